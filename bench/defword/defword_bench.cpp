// Defined-word extraction over a document of 100,000 sentences, as the
// defined-word dialog and the open path run it: the texts copied, the worker
// running the staged English pattern file, the progress dialog shown and
// repainted meanwhile. Aim: under 2 s. The worker alone is measured too.
#include "defwordAssign.h"
#include "defwordExtract.h"
#include "defwordProgress.h"

#include "client/modules/data/dataNBase.h"
#include "dataNQuietPane.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <memory>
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
    for (auto _ : state) {
        CdefwordExtractor extractor(&model);
        if (extractor.Extract() != 0)
            state.SkipWithError("extraction failed");
        found = size_t(extractor.m_results.GetSize());
    }
    state.counters["candidates"] = double(found);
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
