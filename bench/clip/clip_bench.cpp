// Figures of the clipboard commands: select all and copy of a
// 100,000-sentence document (both sides), and a paste of 10,000 lines as
// sentences into a one-sentence document.
#include "client/modules/data/dataNClip.h"
#include "client/modules/edit/veltoEdit.h"
#include "libs/mrmsg/msgApi.h"
#include "../widgetBenchMain.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// One window with a pane on a document of `sentences` pairs.
struct Editor {
    explicit Editor(int sentences)
    {
        top = new QWidget;  // the view's window owns it
        view.CWnd::Create(top);
        view.m_pDocument = &doc;
        pane = std::make_unique<CveltoEdit>(0, &view);
        // Counts on across editors, so those alive together in the paste rounds each get their own
        // number; the first is 9101.
        static int number = 9100;
        const std::string work = QDir::tempPath().toStdString() + "/";
        pane->Create(&view, 0x0500, nullptr, 4, "/sys/", work.c_str(), ++number);
        LOGFONT jp = platform::logFont("MS Gothic", -15, SHIFTJIS_CHARSET);
        LOGFONT en = platform::logFont("DejaVu Sans", -15, ANSI_CHARSET);
        pane->GetCanvas()->SetFonts(&jp, &en);
        top->resize(1400, 800);
        pane->SetPaneRect(0, 0, 1400, 800, 1);
        // The sources stay UTF-8 here and are converted at each insertion, while the translations
        // are converted once, in the array.
        const std::string src[] = {"The translator checks the “sentence”.", "Bookmarks mark places to come back to.",
                                   "Every pair shows its number and marks."};
        const std::string trn[] = {platform::utf8ToCp932("翻訳者は文を確認します。"),
                                   platform::utf8ToCp932("ブックマークは戻る場所を示します。"),
                                   platform::utf8ToCp932("各対訳には番号と印が付きます。")};
        CdataNBase* m = pane->GetModel();
        for (int i = 0; i < sentences; ++i)
            m->InsertSentence(m->GetRowCount(), platform::utf8ToCp932(src[i % 3]).c_str(), trn[i % 3].c_str(), 1, 0,
                              0, "", 1, 0, 0);
        // Insertions go in at the row count, so if the model counts more than were asked for, the
        // surplus one is taken to be at the front and sentence 1 is deleted. The paste benchmark
        // depends on this for its one-sentence start.
        if (m->GetSentenceCount() > sentences)
            m->DeleteSentence(1, 1);
        // The filling must not stay in the undo history the measured commands start with.
        m->ClearUndo();
        pane->MoveCaret(1, 0, 0);
    }
    CDocument doc;
    CView view;
    QWidget* top = nullptr;
    // Declared last so that it is destroyed first: it was built on the view, and the view points
    // to doc.
    std::unique_ptr<CveltoEdit> pane;
};

void BM_SelectAllAndCopy(benchmark::State& state)
{
    Editor e(int(state.range(0)));
    for (auto _ : state) {
        e.pane->SelectAll(2);
        // Bit 0x8000 in the result counts as failure. SkipWithError does not leave the loop body
        // by itself.
        if (e.pane->GetModel()->GetClip()->Copy() & 0x8000)
            state.SkipWithError("copy failed");
    }
    // Read after the loop, so the conversion is not timed; it gives the UTF-8 size of the last
    // copy.
    state.counters["bytes"] = double(QGuiApplication::clipboard()->text().toUtf8().size());
}

// The panes the paste rounds filled, kept as the editor benchmark keeps its
// windows, and dropped while the application still stands.
std::vector<std::unique_ptr<Editor>> pasted;

void BM_PasteLinesAsSentences(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString::fromUtf8("Line %1 holds a “quoted” word.\n").arg(i);
    for (auto _ : state) {
        state.PauseTiming();
        // A paste changes its document, so each round needs a new one. Making it and setting the
        // clipboard fall in the pause, and keeping it in the vector leaves its destruction out of
        // the timing too.
        pasted.push_back(std::make_unique<Editor>(1));
        Editor* e = pasted.back().get();
        QGuiApplication::clipboard()->setText(text);
        state.ResumeTiming();
        if (e->pane->GetModel()->GetClip()->Paste(0) < 0)
            state.SkipWithError("paste failed");
        state.PauseTiming();
        state.counters["sentences"] = e->pane->GetModel()->GetSentenceCount();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_SelectAllAndCopy)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteLinesAsSentences)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Left to static destruction, the vector would free its widgets only after main returns, too
    // late for Qt, which needs the application object while widgets are destroyed.
    return runWidgetBenchmarks(argc, argv, [] { pasted.clear(); });
}
