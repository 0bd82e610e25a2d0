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

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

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

}  // namespace
