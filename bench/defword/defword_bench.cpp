// Defined-word extraction over a document of 100,000 sentences, as the
// defined-word dialog and the open path run it: the texts copied, the worker
// running the staged English pattern file, the progress dialog shown and
// repainted meanwhile. Aim: under 2 s. The worker alone is measured too, and
// beside it perl running the same pattern file's expressions globally over
// the same lines into a set of the chosen groups.
#include "defwordAssign.h"
#include "defwordExtract.h"
#include "defwordProgress.h"

#include "client/modules/data/dataNBase.h"
#include "dataNQuietPane.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSentences = 100000;

// Contract prose: quoted terms, names of two words, abbreviations in brackets.
const char* const kLines[] = {
    "The \"Service Provider\" shall deliver the Goods to the Licensee within thirty days.",
    "The Licensee (TL) may terminate this Agreement by written notice to the Service Provider.",
    "Payments are due on the first day of each month under the Master Services Agreement.",
    "No party shall disclose any Confidential Information to a third party without consent.",
    "The \u201cEffective Date\u201d is the date on which both parties have signed.",
};

CdataNQuietPane g_pane;

CdataNBase& document()
{
    static std::unique_ptr<CdataNBase> model = [] {
        auto m = std::make_unique<CdataNBase>();
        const std::string work = QDir::tempPath().toStdString() + "/";
        m->Init(&g_pane, 0x0100, "/sys/", work.c_str(), int(::getpid()));
        for (int i = 0; i < kSentences; ++i)
            m->InsertSentence(m->GetRowCount(), kLines[i % std::size(kLines)], "", 0, 0, 0, nullptr, 1, 0, 0);
        return m;
    }();
    return *model;
}

// The whole extraction with its progress dialog (which stays up at least
// 500 ms so that the user sees it).
void BM_ExtractWithDialog(benchmark::State& state)
{
    CdataNBase& model = document();
    size_t found = 0;
    // A 16 ms timer on the user-interface thread: the longest gap between
    // its ticks while the extraction runs says how long the window froze.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    for (auto _ : state) {
        CdefwordExtractor extractor(&model);
        sinceTick.start();
        timer.start();
        if (extractor.Extract() != 0)
            state.SkipWithError("extraction failed");
        timer.stop();
        longestGap = std::max(longestGap, sinceTick.elapsed());
        found = size_t(extractor.m_results.GetSize());
    }
    state.counters["candidates"] = double(found);
    state.counters["ui_ticks"] = double(ticks) / double(state.iterations());
    state.counters["longest_ui_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_ExtractWithDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worker's job alone: every pattern over every text, filtered and sorted.
void BM_WorkerOnly(benchmark::State& state)
{
    CdataNBase& model = document();
    CdefwordExtractor::loadPatterns();
    const auto* patterns = CdefwordExtractor::GetPatterns(DEFWORD_EJ);
    if (!patterns) {
        state.SkipWithError("no pattern file");
        return;
    }
    std::vector<CString> texts;
    for (int s = 1; s <= model.GetSentenceCount(); ++s)
        texts.emplace_back(model.GetText(s, 0, 1));
    for (auto _ : state) {
        CStringArray results;
        CdefwordExtractor::extractFrom(texts, *patterns, DEFWORD_EJ, nullptr, &results);
        benchmark::DoNotOptimize(results.GetSize());
    }
}
BENCHMARK(BM_WorkerOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: perl over the same lines (in UTF-8, as characters), each
// expression of the staged pattern file applied globally and its group kept
// in a hash, the count of distinct candidates printed at the end.
void BM_PeerPerl(benchmark::State& state)
{
    CdataNBase& model = document();
    const std::string folder = QDir::tempPath().toStdString() + "/defword_bench_" + std::to_string(::getpid());
    QDir().mkpath(QString::fromStdString(folder));
    const std::string text = folder + "/document.txt", script = folder + "/extract.pl";
    {
        std::ofstream out(text, std::ios::binary);
        for (int s = 1; s <= model.GetSentenceCount(); ++s)
            out << platform::cp932ToUtf8(model.GetText(s, 0, 1)) << '\n';
    }
    {
        std::ifstream patterns(QUILLON_STAGE_DIR "/ej/data/extr_en.txt", std::ios::binary);
        std::ofstream out(script, std::ios::binary);
        out << "use utf8;\nmy %seen;\nwhile (my $l = <STDIN>) {\n";
        std::string line;
        while (std::getline(patterns, line)) {
            if (line.empty() || line[0] == '#' || line[0] == '\t')
                continue;
            const size_t tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            const int group = std::atoi(line.c_str() + tab + 1);
            if (group <= 0)
                continue;
            const std::string re = platform::cp932ToUtf8(line.substr(0, tab));
            // The expression goes between braces as it stands.
            out << "    while ($l =~ m{" << re << "}g) { $seen{$" << group << "} = 1 if defined $" << group
                << "; }\n";
        }
        out << "}\nprint scalar(keys %seen), \"\\n\";\n";
    }
    const std::string command = "perl -CSD -w " + script + " < " + text;
    double found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("perl did not start");
            break;
        }
        char buffer[64] = {};
        const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
        const int status = ::pclose(pipe);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!read || status != 0) {
            state.SkipWithError("perl failed");
            break;
        }
        found = std::atof(buffer);
    }
    state.counters["candidates"] = found;
    QDir(QString::fromStdString(folder)).removeRecursively();
}
BENCHMARK(BM_PeerPerl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    DefwordSetSystemFolders(QUILLON_STAGE_DIR "/ej/", QUILLON_STAGE_DIR "/je/");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
