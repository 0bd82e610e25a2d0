// Figures of the find core: finding the one occurrence in the last sentence
// of a 100,000-sentence document from its top, and replacing 10,000 hits at
// once with the undo record that takes them back.
#include "client/modules/edit/veltoEdit.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/docview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A pane on a document of `sentences` one-line pairs, every `every`-th
// holding "marker" (none when every is 0), the last one holding "needle".
struct Document {
    Document(int sentences, int every)
    {
        auto* top = new QWidget;
        view.CWnd::Create(top);
        view.m_pDocument = &doc;
        pane = std::make_unique<CveltoEdit>(0, &view);
        static int number = 9500;
        const std::string work = QDir::tempPath().toStdString() + "/";
        pane->Create(&view, 0x0500, nullptr, 4, "/sys/", work.c_str(), ++number);
        top->resize(1200, 800);
        pane->SetPaneRect(0, 0, 1200, 800, 1);
        CdataNBase* m = pane->GetModel();
        const std::string trn = platform::utf8ToCp932("翻訳者は文を確認します。");
        for (int i = 1; i <= sentences; ++i) {
            std::string src = "The translator checks the sentence \xe2\x80\x9cnumber\xe2\x80\x9d again.";
            if (every && i % every == 0)
                src = "A marker stands in this sentence.";
            if (i == sentences)
                src = "The needle is at the very end.";
            m->InsertSentence(m->GetRowCount(), src.c_str(), trn.c_str(), 1, 0, 0, "", 1, 0, 0);
        }
        if (m->GetSentenceCount() > sentences)
            m->DeleteSentence(1, 1);
    }
    CDocument doc;
    CView view;
    std::unique_ptr<CveltoEdit> pane;
};

void BM_FindLastOccurrence(benchmark::State& state)
{
    Document d(100000, 0);
    d.pane->m_astrSearch.RemoveAll();
    d.pane->m_astrSearch.Add("needle");
    for (auto _ : state) {
        d.pane->ClearMarks(0);
        d.pane->MoveCaret(1, 0, 0);
        if (d.pane->FindText(0x000A, nullptr, nullptr, 0) < 1)
            state.SkipWithError("not found");
    }
}

void BM_ReplaceAllTenThousand(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Document>(20001, 2);
        d->pane->m_astrSearch.RemoveAll();
        d->pane->m_astrSearch.Add("marker");
        d->pane->MoveCaret(1, 0, 0);
        state.ResumeTiming();
        const int count = d->pane->ReplaceAll(0x000E, "signpost");
        state.PauseTiming();
        state.counters["replaced"] = count;
        d.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FindLastOccurrence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CmsgApi::SetInteractive(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
