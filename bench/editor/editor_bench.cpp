// Figures of the pair editor: painting one full screen of a 100,000-sentence
// document beside QPlainTextEdit painting the same visible text, jumping to
// the last sentence and back at two document sizes, and one keystroke into a
// long sentence up to the repainted line.
#include "client/modules/edit/veltoEdit.h"
#include "libs/mrmsg/msgApi.h"
#include "../widgetBenchMain.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kLines = 40;
constexpr int kWidth = 1400;

LOGFONT font(const char* face, BYTE charset) { return platform::logFont(face, -15, charset); }

// One window with a pane on a document of `sentences` one-line pairs.
struct Editor {
    // Building goes in a fixed order: the pane is attached to the view, created and given its
    // fonts, the model is filled, and only then is the pane sized and scrolled.
    explicit Editor(int sentences)
    {
        auto* top = new QWidget;
        view.CWnd::Create(top);
        view.m_pDocument = &doc;
        pane = std::make_unique<CveltoEdit>(0, &view);
        // The number is raised before use, so the first pane gets 9001 and the next 9002; no two
        // panes of a run share one.
        static int number = 9000;
        std::string work = QDir::tempPath().toStdString() + "/";
        pane->Create(&view, 0x0500, nullptr, 4, "/sys/", work.c_str(), ++number);
        LOGFONT jp = font("MS Gothic", SHIFTJIS_CHARSET), en = font("DejaVu Sans", ANSI_CHARSET);
        pane->GetCanvas()->SetFonts(&jp, &en);
        const std::string src[] = {"The translator checks the sentence.", "Bookmarks mark places to come back to.",
                                   "Every pair shows its number and marks."};
        // The model holds CP932 text, so these UTF-8 literals are converted first; the English
        // ones are plain ASCII and have the same bytes in both encodings.
        const std::string trn[] = {platform::utf8ToCp932("翻訳者は文を確認します。"),
                                   platform::utf8ToCp932("ブックマークは戻る場所を示します。"),
                                   platform::utf8ToCp932("各対訳には番号と印が付きます。")};
        CdataNBase* m = pane->GetModel();
        for (int i = 0; i < sentences; ++i)
            m->InsertSentence(m->GetRowCount(), src[i % 3].c_str(), trn[i % 3].c_str(), 1, 0, 0, "", 1, 0, 0);
        // Should the model count more than the inserted sentences, the first one is taken out; a
        // matching count leaves the document alone.
        if (m->GetSentenceCount() > sentences)
            m->DeleteSentence(1, 1);
        const int lh = pane->GetCanvas()->GetLineHeight();
        // With a line height of 20 and a margin of 4, say, this gives 40 * 20 + 2 * 4 = 808
        // pixels.
        const int height = kLines * lh + 2 * pane->m_nMargin;
        top->resize(kWidth, height);
        pane->SetPaneRect(0, 0, kWidth, height, 1);
        pane->ScrollToSentence(sentences / 2);
    }
    // Members are destroyed in reverse order, so the pane goes before the view and document it
    // points to.
    CDocument doc;
    CView view;
    std::unique_ptr<CveltoEdit> pane;
};

// The windows go before the application does.
std::map<int, std::unique_ptr<Editor>> editors;

// Builds the document on the first request for a size and returns the same one afterwards, so runs
// of one size share its text, scroll position and settings.
Editor& editor(int sentences)
{
    auto& e = editors[sentences];
    if (!e)
        e = std::make_unique<Editor>(sentences);
    return *e;
}

void BM_PaintScreenPairEditor(benchmark::State& state)
{
    Editor& e = editor(100000);
    e.pane->GetDisplay()->m_nTextRendering = static_cast<int>(state.range(0));
    for (auto _ : state)
        e.pane->Redraw(0, 1, -1, 6);
    state.SetLabel(state.range(0) ? "through a line bitmap" : "direct");
}

void BM_PaintScreenQPlainTextEdit(benchmark::State& state)
{
    Editor& e = editor(100000);
    // The same visible text: each line's source and translation.
    QString text;
    CdataNBase* m = e.pane->GetModel();
    const DeditNLine* lines = e.pane->GetDisplay()->GetLines();
    // The line table is read from index 1 up to and including m_nVisibleLines.
    for (int i = 1; i <= e.pane->m_nVisibleLines; ++i) {
        int s = lines[i].nSentence;
        // A sentence's text is added only at its first line, so a wrapped sentence is not
        // repeated; every visible line still adds a newline.
        if (s && lines[i].nLine == 1)
            text += platform::fromCp932(m->GetText(s, 0, 1)) + "    " + platform::fromCp932(m->GetText(s, 1, 1));
        text += "\n";
    }
    QPlainTextEdit edit;
    edit.setFont(platform::fontFromLogFont(font("MS Gothic", SHIFTJIS_CHARSET)));
    edit.setPlainText(text);
    edit.resize(kWidth, e.pane->m_nHeight);
    edit.show();
    QImage image(edit.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        edit.viewport()->render(&image);
}

void BM_JumpToLastAndBack(benchmark::State& state)
{
    Editor& e = editor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        e.pane->ScrollToSentence(-1);
        e.pane->ScrollToSentence(1);
    }
}

void BM_KeystrokeIntoLongSentence(benchmark::State& state)
{
    Editor& e = editor(1000);
    CdataNBase* m = e.pane->GetModel();
    std::string longText;
    // The phrase has 25 characters, so 80 rounds give exactly 2000, and the caret at 1000 below
    // stands in the middle.
    while (longText.size() < 2000)
        longText += "words of a long sentence ";
    m->SetText(1, 0, longText.c_str(), 1, 1);
    e.pane->ScrollToSentence(1);
    e.pane->SetCaretPos(1, 1000, 0, 0, 1, 0);
    for (auto _ : state) {
        e.pane->GetDisplay()->InsertChar('a', 0x0801, FALSE);
        state.PauseTiming();
        // Taking the typed character out again, untimed, keeps the sentence from growing from one
        // iteration to the next.
        e.pane->GetDisplay()->OnKey(EDITN_KEY_BACK, FALSE, FALSE);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PaintScreenPairEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScreenQPlainTextEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastAndBack)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// This run lengthens sentence 1 of the shared 1000-sentence document; registered last, it by
// default leaves the jump figures above on the short text.
BENCHMARK(BM_KeystrokeIntoLongSentence)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The map is a global and would otherwise keep its windows until after main returns.
    return runWidgetBenchmarks(argc, argv, [] { editors.clear(); });
}
