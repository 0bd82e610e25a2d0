// A small English-to-Japanese document in a real pane window with the real
// fonts: pair lines, numbers, a translation lock, a bookmark and a selection.
// Offscreen it checks the painted pixels; with QUILLON_SHOW_MS set (under a
// display, QT_QPA_PLATFORM=xcb) it keeps the window up that long for a
// screenshot.
#include "client/modules/edit/veltoEdit.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string J(const char* utf8) { return platform::utf8ToCp932(utf8); }

LOGFONT font(const char* face, BYTE charset) { return platform::logFont(face, -15, charset); }

bool hasColour(const QImage& img, QRect r, QRgb colour)
{
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == colour)
                return true;
    return false;
}

QRgb rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(EditWindow, ShowsPairsNumbersMarksAndSelection)
{
    CmsgApi::SetInteractive(false);
    CDocument doc;
    CView view;
    auto* top = new QWidget;
    top->setWindowTitle(QString::fromUtf8("Quillon – pair editor"));
    top->resize(900, 360);
    ASSERT_TRUE(view.CWnd::Create(top));
    view.m_pDocument = &doc;
    CveltoEdit pane(0, &view);
    std::string work = QDir::tempPath().toStdString() + "/";
    ASSERT_EQ(pane.Create(&view, 0x0500, nullptr, 4, "/sys/", work.c_str(), 7001), 0);
    CdataNBase* model = pane.GetModel();
    CeditNDispPair* display = pane.GetDisplay();
    display->SetMetric(EDITN_OPT_BOOKMARK, 1);
    display->SetMetric(EDITN_OPT_RULED, 1);
    LOGFONT jp = font("MS Gothic", SHIFTJIS_CHARSET), en = font("DejaVu Sans", ANSI_CHARSET);
    pane.GetCanvas()->SetFonts(&jp, &en);

    const std::pair<std::string, std::string> pairs[] = {
        {"This is a pen.", J("これはペンです。")},
        {"The translator checks every sentence of the document before it is sent to the customer.",
         J("翻訳者は、文書を顧客に送る前にすべての文を確認します。")},
        {"Locked sentences keep their translation.", J("ロックされた文は訳文を保持します。")},
        {"Bookmarks mark the places to come back to.", J("ブックマークは戻る場所を示します。")},
        {"A sentence without a translation.", ""},
    };
    for (const auto& [src, trn] : pairs)
        ASSERT_GT(model->InsertSentence(model->GetRowCount(), src.c_str(), trn.c_str(), trn.empty() ? 0 : 1, 0, 0,
                                        src.c_str(), 1, 0, 0),
                  0);
    model->DeleteSentence(1, 1);  // the empty sentence of the first paint, if any
    if (model->GetSentenceCount() > 5)
        model->DeleteSentence(1, 1);
    model->SetLock(3, 1, 1, 1);
    model->SetBookmark(4, 1, 1, 1);
    model->SetFlags(2, 0x0401, 1, 1);  // a near translation-memory hit
    top->show();
    pane.SetPaneRect(0, 0, 900, 360, 1);
    pane.SetFocus();
    display->ScrollToLine(1, 1);
    pane.SetSelection(1, 6, 1, 1, 14, 1, 2);  // "ペンです" of the first translation
    pane.Redraw(1, 1, -1, 6);
    doc.SetModifiedFlag(FALSE);

    if (const char* ms = std::getenv("QUILLON_SHOW_MS")) {
        top->raise();
        top->activateWindow();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < std::atoi(ms)) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    QImage img = pane.GetSurface()->grabImage();
    if (const char* out = std::getenv("QUILLON_SAVE_PNG"))
        img.save(QString::fromLocal8Bit(out));

    CeditNPalette* pal = pane.GetPalette();
    const int lh = pane.GetCanvas()->GetLineHeight(), m = pane.m_nMargin;
    auto lineRect = [&](int s, int x0, int x1) {
        for (int i = 1; i <= pane.m_nVisibleLines; ++i)
            if (display->GetLines()[i].nSentence == s && display->GetLines()[i].nLine == 1)
                return QRect(x0, m + (i - 1) * lh, x1 - x0, lh);
        return QRect();
    };
    const int markLeft = display->GetMetric(EDITN_M_BOOKMARK);
    const int markRight = markLeft + display->GetMetric(EDITN_M_MARK);
    // The selection shows in the highlight colour inside the first translation.
    EXPECT_TRUE(hasColour(img, lineRect(1, display->GetTranslationLeft(), pane.m_nTextWidth),
                          rgb(pal->GetBackColor(7))));
    // The translation-lock mark of sentence 3 (dark blue body).
    EXPECT_TRUE(hasColour(img, lineRect(3, markLeft, markRight), qRgb(0, 0, 128)));
    // The bookmark column of sentence 4 has its flag in the category colour.
    EXPECT_TRUE(hasColour(img, lineRect(4, 0, markLeft), rgb(model->GetCurrentCategoryColor())));
    // Numbers are drawn: dark pixels in the number column of sentence 1.
    EXPECT_TRUE(hasColour(img, lineRect(1, display->GetNumberLeft(), display->GetSourceLeft()), qRgb(0, 0, 0)));
    // The near-hit translation of sentence 2 is drawn in mark colour 4.
    EXPECT_TRUE(hasColour(img, lineRect(2, display->GetTranslationLeft(), pane.m_nTextWidth),
                          rgb(pal->GetMarkColor(4))));
    EXPECT_FALSE(doc.IsModified());
    // With the focus (under a display) the caret stands at the selection's end.
    if (pane.GetSurface()->hasFocus()) {
        const auto c = platform::caretState();
        EXPECT_EQ(img.pixel(c.pos.x, c.pos.y + lh / 2), qRgb(0, 0, 0));
    }
    // The scroll bar shows the top sentence of five.
    int lo = 0, hi = 0;
    GetScrollRange(pane.m_hWnd, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(GetScrollPos(pane.m_hWnd, SB_VERT), 1);
}

// The lowest row of dark pixels inside r: where flat-bottomed letters end.
int lowestInk(const QImage& img, QRect r)
{
    r = r.intersected(img.rect());
    for (int y = r.bottom(); y >= r.top(); --y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 96)
                return y;
    return -1;
}

// A pane of one window with the editor's two fonts, on `pairs`.
struct Window {
    explicit Window(const std::vector<std::pair<std::string, std::string>>& pairs, int number)
    {
        CmsgApi::SetInteractive(false);
        auto* top = new QWidget;
        top->resize(900, 300);
        view.CWnd::Create(top);
        view.m_pDocument = &doc;
        std::string work = QDir::tempPath().toStdString() + "/";
        pane.Create(&view, 0x0500, nullptr, 4, "/sys/", work.c_str(), number);
        LOGFONT jp = font("MS Gothic", SHIFTJIS_CHARSET), en = font("DejaVu Sans", ANSI_CHARSET);
        pane.GetCanvas()->SetFonts(&jp, &en);
        CdataNBase* model = pane.GetModel();
        for (const auto& [src, trn] : pairs)
            model->InsertSentence(model->GetRowCount(), src.c_str(), trn.c_str(), trn.empty() ? 0 : 1, 0, 0, "", 1, 0,
                                  0);
        if (model->GetSentenceCount() > int(pairs.size()))
            model->DeleteSentence(1, 1);
        top->show();
        pane.SetPaneRect(0, 0, 900, 300, 1);
        pane.GetDisplay()->ScrollToLine(1, 1);
        pane.Redraw(1, 1, -1, 6);
    }
    CDocument doc;
    CView view;
    CveltoEdit pane{0, &view};
};

TEST(EditWindow, JapaneseAndEuropeanTextOfALineShareOneBaseline)
{
    // "H" on the English side is drawn in the European font, on the Japanese
    // side in the Japanese one; both letters end on the baseline.
    Window w({{"HHHH", "HHHH"}}, 7002);
    CeditNDispPair* display = w.pane.GetDisplay();
    const int lh = w.pane.GetCanvas()->GetLineHeight(), m = w.pane.m_nMargin;
    const QImage& img = w.pane.GetSurface()->image();
    const int source = lowestInk(img, QRect(display->GetSourceLeft() + 2 * m, m, 60, lh));
    const int translation = lowestInk(img, QRect(display->GetTranslationLeft() + 2 * m, m, 60, lh));
    ASSERT_GE(source, 0);
    ASSERT_GE(translation, 0);
    EXPECT_LE(std::abs(source - translation), 1) << "source " << source << ", translation " << translation;
}

// Typing repaints only the screen lines that changed: what stays on screen
// must be what a full repaint shows, also when the sentence gains a line.
TEST(EditWindow, TypedLineRepaintsLeaveTheImageOfAFullRepaint)
{
    std::string text;
    while (text.size() < 400)
        text += "words of a long sentence ";
    Window w({{text, J("長い文の訳です。")}, {"After it.", J("その後。")}}, 7003);
    CveltoEdit& pane = w.pane;
    CeditNDispPair* display = pane.GetDisplay();
    pane.SetCaretPos(1, 200, 0, 0, 1, 0);
    auto screen = [&] { return pane.GetSurface()->image().copy(); };
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 3; ++k)
            display->InsertChar('x', 0x0801, FALSE);
        display->OnKey(EDITN_KEY_BACK, FALSE, FALSE);
        const QImage typed = screen();
        pane.Redraw(0, 1, -1, 6);
        EXPECT_TRUE(typed == screen()) << "round " << round;
    }
    // Enough characters for one more display line: the lines below move.
    const int lines = display->LinesOfSentence(1);
    while (display->LinesOfSentence(1) == lines)
        display->InsertChar('y', 0x0801, FALSE);
    const QImage typed = screen();
    pane.Redraw(0, 1, -1, 6);
    EXPECT_TRUE(typed == screen());
}

// Scrolling to the caret moves the lines that stay on screen instead of
// painting them again: the image must be what a full repaint shows, for
// scrolls down and up by a line, a few lines and almost a screen, over lines
// with lock and kind marks in their mark columns.
TEST(EditWindow, ScrollToTheCaretLeavesTheImageOfAFullRepaint)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 1; i <= 60; ++i) {
        std::string text = "Sentence " + std::to_string(i) + " of the document";
        for (int k = 0; k < i % 4; ++k)
            text += ", which goes on for a while and wraps onto more lines of the pane";
        pairs.emplace_back(text + ".", i % 3 ? J("文の訳です。") : "");
    }
    Window w(pairs, 7004);
    CveltoEdit& pane = w.pane;
    CeditNDispPair* display = pane.GetDisplay();
    CdataNBase* model = pane.GetModel();
    for (int s = 2; s <= 60; s += 5)
        model->SetFlags(s, 0x0003, 1, 0);
    for (int s = 4; s <= 60; s += 7)
        model->SetKind(s, WORD(1 + s % 3), 1, 0);
    pane.Redraw(1, 1, -1, 6);
    auto screen = [&] { return pane.GetSurface()->image().copy(); };
    // The caret goes to the sentence's end, so that a wrapped sentence's last
    // line must come into view.
    for (int sentence : {8, 9, 11, 14, 13, 12, 6, 30, 31, 33, 28, 1, 60, 59, 55}) {
        const int top = display->GetTopSentence();
        pane.SetCaretPos(sentence, int(std::strlen(model->GetText(sentence, 0, 1))), 0, 0, 1, 0);
        pane.EnsureCaretVisible();
        const QImage scrolled = screen();
        pane.Redraw(0, 1, -1, 6);
        EXPECT_TRUE(scrolled == screen()) << "caret to sentence " << sentence << " from top sentence " << top
                                          << " to " << display->GetTopSentence();
    }
}

// Paced, a repaint asked for within a frame of the last paint waits: the
// screen stays as it was until the frame is over, and then shows what a full
// repaint shows. Ending the pacing paints what is due at once.
TEST(EditWindow, PacedRepaintsWaitForTheFrameAndThenPaintThePaneWhole)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 1; i <= 60; ++i)
        pairs.emplace_back("Sentence " + std::to_string(i) + ".", J("文の訳です。"));
    auto screen = [](CveltoEdit& pane) { return pane.GetSurface()->image().copy(); };
    for (bool byTimer : {true, false}) {
        Window w(pairs, 7005);
        CveltoEdit& pane = w.pane;
        CdataNBase* model = pane.GetModel();
        pane.PaceRepaints(TRUE);
        QElapsedTimer clock;
        clock.start();
        pane.SetCaretPos(20, 0, 0, 0, 1, 0);
        pane.EnsureCaretVisible();  // the first paint of the frame goes through
        const QImage first = screen(pane);
        model->SetText(20, 1, J("新しい訳です。").c_str(), 1, 0);
        pane.RepaintSentence(20);
        pane.SetCaretPos(40, 0, 0, 0, 1, 0);
        pane.EnsureCaretVisible();
        const QImage waiting = screen(pane);
        if (clock.elapsed() >= 40)
            GTEST_SKIP() << "the machine took a whole frame for two repaints";
        EXPECT_GT(pane.GetDisplay()->GetTopSentence(), 20);
        EXPECT_TRUE(waiting == first) << (byTimer ? "by the timer" : "by the end of the pacing");
        if (byTimer) {
            QElapsedTimer t;
            t.start();
            while (screen(pane) == first && t.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            EXPECT_FALSE(screen(pane) == first) << "the frame's end painted nothing";
        }
        pane.PaceRepaints(FALSE);
        const QImage paced = screen(pane);
        EXPECT_FALSE(paced == first);
        pane.Redraw(0, 1, -1, 6);
        EXPECT_TRUE(paced == screen(pane)) << (byTimer ? "by the timer" : "by the end of the pacing");
    }
}

}  // namespace
