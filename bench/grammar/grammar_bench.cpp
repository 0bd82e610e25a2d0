// The English check's own cost: 10,000 sentences through the glue and the
// checker (hunspell and the rule set), each sentence a call as the check
// command makes it; errors are skipped in their dialog at once.
#include "../benchSentences.h"

#include "grammarCheckDlg.h"
#include "grammarGc.h"

#include "platform/dialog.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The fixture sentences, a fifth of them with an error for the dialog.
std::vector<std::string> sentences(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string s = kSentences[i % std::size(kSentences)];
        if (i % 5 == 4)
            s.insert(0, "Yes , ");
        out.push_back(s);
    }
    return out;
}

void BM_CheckSentences(benchmark::State& state)
{
    const std::vector<std::string> all = sentences(static_cast<int>(state.range(0)));
    int dialogs = 0;
    platform::setModalHandler([&](CDialog& d) {
        ++dialogs;
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    for (auto _ : state) {
        for (const std::string& s : all)
            PloverCheckGc(nullptr, 36102, 36103, s.c_str(), static_cast<int>(s.size()), 0, static_cast<int>(s.size()),
                          1);
    }
    state.counters["dialogs"] = dialogs;
    platform::setModalHandler(nullptr);
}

}  // namespace

BENCHMARK(BM_CheckSentences)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::setInteractive(false);
    if (PloverInitGc(nullptr, nullptr, "Quillon", QUILLON_STAGE_DIR "/common/", 1, GC_IDD_CHECK) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PloverTermGc();
    return 0;
}
