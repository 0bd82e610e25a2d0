// Figures of the find core: finding the one occurrence in the last sentence
// of a 100,000-sentence document from its top, and replacing 10,000 hits at
// once with the undo record that takes them back; each beside a peer doing the
// same on the same text: Qt's text document finding from its start, and a
// string replacing every hit in a copy kept as the way back.
#include "client/modules/edit/veltoEdit.h"
#include "libs/mrmsg/msgApi.h"
#include "../widgetBenchMain.h"
#include "platform/codepage.h"
#include "platform/docview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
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

// The documents' source texts as lines of one text, for the peers.
QString peerText(int sentences, int every)
{
    QStringList lines;
    lines.reserve(sentences);
    for (int i = 1; i <= sentences; ++i) {
        QString src = QString::fromUtf8("The translator checks the sentence \xe2\x80\x9cnumber\xe2\x80\x9d again.");
        if (every && i % every == 0)
            src = QStringLiteral("A marker stands in this sentence.");
        if (i == sentences)
            src = QStringLiteral("The needle is at the very end.");
        lines << src;
    }
    return lines.join('\n');
}

void BM_PeerTextDocumentFindLast(benchmark::State& state)
{
    QTextDocument doc(peerText(100000, 0));
    for (auto _ : state) {
        const QTextCursor hit = doc.find(QStringLiteral("needle"), 0);
        if (hit.isNull())
            state.SkipWithError("not found");
    }
}

void BM_PeerStringReplaceTenThousand(benchmark::State& state)
{
    const QString text = peerText(20001, 2);
    for (auto _ : state) {
        QString replaced = text;
        const QString kept = text;  // the way back, as the undo record is
        replaced.replace(QStringLiteral("marker"), QStringLiteral("signpost"));
        benchmark::DoNotOptimize(replaced.data());
        benchmark::DoNotOptimize(kept.data());
        state.PauseTiming();
        state.counters["replaced"] = static_cast<double>(replaced.count(QStringLiteral("signpost")));
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FindLastOccurrence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerTextDocumentFindLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerStringReplaceTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{ return runWidgetBenchmarks(argc, argv); }
