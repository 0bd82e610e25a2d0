// A small English-to-Japanese document in a real pane window with the real
// fonts: pair lines, numbers, a translation lock, a bookmark and a selection.
// Offscreen it checks the painted pixels; with QUILLON_SHOW_MS set (under a
// display, QT_QPA_PLATFORM=xcb) it keeps the window up that long for a
// screenshot.
#include "client/modules/edit/veltoEdit.h"
#include "client/modules/util/utilSjis.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/gdi.h"
#include "platform/ime.h"
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTextCharFormat>
#include <QMouseEvent>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <memory>
#include <string_view>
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
    explicit Window(const std::vector<std::pair<std::string, std::string>>& pairs, int number, int width = 900)
    {
        CmsgApi::SetInteractive(false);
        auto* top = new QWidget;
        top->resize(width, 300);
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
        pane.SetPaneRect(0, 0, width, 300, 1);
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

// One side of a sentence as Qt lays it out of itself in the pane's fonts: a
// double-byte character in the Japanese font, other characters in the side's
// font, each run of one font shaped as a whole (kerning, contextual forms)
// and set after the one before. `bytes[k]` is where character k starts in the
// CP932 text.
struct NaturalLine {
    struct Run {
        std::unique_ptr<QTextLayout> layout;
        int first = 0, last = 0;  // its characters
        double x = 0;
    };
    std::vector<Run> runs;
    std::vector<int> units;  // where character k starts in its run's text
    std::vector<int> bytes;
    double width = 0;
    int chars() const { return int(bytes.size()) - 1; }
    double edge(int k) const
    {
        for (const Run& r : runs)
            if (k >= r.first && k < r.last)
                return r.x + r.layout->lineAt(0).cursorToX(units[size_t(k)]);
        return width;
    }
    void draw(QPainter& p, double y) const
    {
        for (const Run& r : runs)
            r.layout->draw(&p, QPointF(r.x, y));
    }
    double height() const { return runs.empty() ? 0 : runs.front().layout->lineAt(0).height(); }
};

NaturalLine naturalLine(CeditNCanvas* canvas, const std::string& cp932, bool japaneseSide)
{
    NaturalLine n;
    const QFont jp = platform::fontFromLogFont(canvas->GetLogFont(0));
    const QFont en = platform::fontFromLogFont(canvas->GetLogFont(1));
    QString text;
    const QFont* font = nullptr;
    auto flush = [&] {
        if (text.isEmpty())
            return;
        NaturalLine::Run& r = n.runs.back();
        r.layout = std::make_unique<QTextLayout>(text, *font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        r.layout->setTextOption(option);
        r.layout->beginLayout();
        r.layout->createLine();
        r.layout->endLayout();
        r.last = int(n.units.size());
        r.x = n.width;
        n.width += r.layout->lineAt(0).naturalTextWidth();
        text.clear();
    };
    for (size_t i = 0; i < cp932.size();) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        const size_t bytes = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        const QFont* f = bytes == 2 || japaneseSide ? &jp : &en;
        if (f != font) {
            flush();
            n.runs.emplace_back();
            n.runs.back().first = int(n.bytes.size());
            font = f;
        }
        n.units.push_back(int(text.size()));
        n.bytes.push_back(int(i));
        text += platform::fromCp932(std::string_view(cp932.data() + i, bytes));
        i += bytes;
    }
    n.bytes.push_back(int(cp932.size()));
    flush();
    return n;
}

// The columns of `band` (a line of text) that hold dark pixels.
std::vector<bool> inkColumns(const QImage& band)
{
    std::vector<bool> ink(size_t(band.width()), false);
    for (int x = 0; x < band.width(); ++x)
        for (int y = 0; y < band.height() && !ink[size_t(x)]; ++y)
            ink[size_t(x)] = qGray(band.pixel(x, y)) < 140;
    return ink;
}

// Caret, clicks and the drawn glyphs agree with Qt's own layout of the line's
// runs to a pixel: English with kerning pairs, Japanese, and mixed lines with curly
// quotes and an ellipsis (double-byte in the English text), on both sides.
TEST(EditWindow, CaretAndClicksStandOnTheDrawnGlyphEdges)
{
    const std::string longEnglish =
        "AVAST! Today Wanda typed \"Yes, we'll try\" to 7 reviewers; Tom, Ava & Lyle waved back quickly.";
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {longEnglish, J("今日は翻訳者が七人の査読者に「はい、やってみます」と入力しました。")},
        {J("The “Quillon” workbench shows 翻訳メモリ hits… 3 of them, said Dr. Ono’s team."),
         J("Qt 6の“API”で、caretはglyphの端に立つ。")},
    };
    Window w(pairs, 7010, 1900);
    CeditNDispPair* display = w.pane.GetDisplay();
    CdataNBase* model = w.pane.GetModel();
    CeditNCanvas* canvas = w.pane.GetCanvas();
    const QImage& img = w.pane.GetSurface()->image();
    const int lh = canvas->GetLineHeight();
    const qreal dpr = img.devicePixelRatio();
    for (int s = 1; s <= 2; ++s)
        for (int side = 0; side <= 1; ++side) {
            SCOPED_TRACE("sentence " + std::to_string(s) + " side " + std::to_string(side));
            const std::string text = model->GetText(s, side, 1);
            const NaturalLine natural = naturalLine(canvas, text, side == 1);
            const int chars = natural.chars();
            int left = 0, top = 0;
            ASSERT_EQ(display->PositionToPoint(s, 0, 0, side, &left, &top), -1);
            const int right = side == 0 ? display->GetTranslationLeft() : w.pane.m_nTextWidth;
            ASSERT_LT(left + natural.width, right) << "the line must not wrap";
            // Every caret position, the end included.
            // A position counts the shown bytes before it.
            auto position = [&](int k) { return model->GetCharIndex(s, side, natural.bytes[size_t(k)], 1); };
            for (int k = 0; k <= chars; ++k) {
                int x = 0, y = 0;
                display->PositionToPoint(s, position(k), 0, side, &x, &y);
                const double want = left + natural.edge(k);
                EXPECT_LE(std::abs(x - want), 1.0) << "caret before character " << k << " at " << x << ", glyph edge "
                                                    << want;
                EXPECT_EQ(y, top);
            }
            // A click just left of a character's middle puts the caret before it.
            for (int k = 0; k < chars; ++k) {
                const double a = natural.edge(k), b = natural.edge(k + 1);
                if (b - a < 4)
                    continue;
                int hs = 0, hp = 0;
                short sub = 0, area = 0, edge = 0;
                display->HitTest(left + int(std::floor((a + b) / 2)) - 1, top + lh / 2, &hs, &hp, &sub, &area, &edge);
                EXPECT_EQ(hs, s);
                EXPECT_EQ(hp, position(k)) << "click in character " << k;
                EXPECT_EQ(sub, 0);
            }
            // The pane's glyphs stand where Qt's layout puts them: the columns
            // with ink match within a pixel.
            const int width = int(std::ceil(natural.width)) + 4;
            QImage drawn = img.copy(QRect(QPoint(left, top) * dpr, QSize(width, lh) * dpr))
                               .scaled(width, lh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            QImage natural1(width, lh, QImage::Format_RGB32);
            natural1.fill(Qt::white);
            {
                QPainter p(&natural1);
                p.setPen(Qt::black);
                natural.draw(p, (lh - natural.height()) / 2);
            }
            const std::vector<bool> got = inkColumns(drawn), want = inkColumns(natural1);
            auto near = [](const std::vector<bool>& ink, int x) {
                for (int d = -1; d <= 1; ++d)
                    if (x + d >= 0 && x + d < int(ink.size()) && ink[size_t(x + d)])
                        return true;
                return false;
            };
            int inked = 0;
            for (int x = 0; x < width; ++x) {
                inked += got[size_t(x)] ? 1 : 0;
                EXPECT_TRUE(!got[size_t(x)] || near(want, x)) << "ink at column " << x << " where Qt draws none";
                EXPECT_TRUE(!want[size_t(x)] || near(got, x)) << "no ink at column " << x << " where Qt draws a glyph";
            }
            EXPECT_GT(inked, width / 3);
        }
}

// Wrapping measures as the lines are drawn: no wrapped line runs past its
// column.
TEST(EditWindow, WrappedLinesFitTheirColumnAsDrawn)
{
    const std::string text =
        "Wrapping which 'measures' each character alone, with whole pixels, cuts the last glyph of a long line; "
        "the layout that draws the line must be the one that measures it, for “every” line of the paragraph.";
    Window w({{text, J("折り返しは、描くときと同じ並べ方で幅を測る。長い行の最後の字が欠けないように、段落のどの行でも同じにする。")}}, 7011,
             700);
    CeditNDispPair* display = w.pane.GetDisplay();
    CeditNCanvas* canvas = w.pane.GetCanvas();
    CdataNBase* model = w.pane.GetModel();
    const int m = w.pane.m_nMargin;
    for (int side = 0; side <= 1; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        const std::string all = model->GetText(1, side, 1);
        const int right = (side == 0 ? display->GetTranslationLeft() : w.pane.m_nTextWidth) - m;
        // The characters of each screen line, found from the caret's row.
        const NaturalLine whole = naturalLine(canvas, all, side == 1);
        const int chars = whole.chars();
        int lines = 0, lineFirst = 0, rowTop = -1;
        std::string lineText;
        auto check = [&](int) {
            const NaturalLine n = naturalLine(canvas, lineText, side == 1);
            int left = 0, y = 0;
            display->PositionToPoint(1, lineFirst, 0, side, &left, &y);
            EXPECT_LE(left + n.width, right + 0.5)
                << "line " << lines << " (" << platform::fromCp932(lineText).toStdString() << ") runs past the column";
        };
        for (int k = 0; k < chars; ++k) {
            const int b = whole.bytes[size_t(k)], e = whole.bytes[size_t(k) + 1];
            const int p = model->GetCharIndex(1, side, b, 1);
            int x = 0, y = 0;
            display->PositionToPoint(1, p, 0, side, &x, &y);
            if (y != rowTop) {
                if (rowTop >= 0)
                    check(k);
                ++lines;
                rowTop = y;
                lineFirst = p;
                lineText.clear();
            }
            lineText += all.substr(size_t(b), size_t(e - b));
        }
        check(chars);
        EXPECT_GE(lines, 3);
    }
}

void clickAt(CveltoEdit& pane, int x, int y)
{
    QWidget* surface = pane.GetSurface();
    const QPointF at(x, y), global = surface->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    QCoreApplication::sendEvent(surface, &release);
}

// Closing the input method on the English side means direct input there: the
// window stays connected to the input method, so that the user can switch
// Japanese input on again and compose in the English text.
TEST(EditWindow, EnglishSideTakesDirectInputAndJapaneseCanBeSwitchedOnThere)
{
    Window w({{"Direct input here.", J("ここは日本語入力。")}}, 7012);
    CveltoEdit& pane = w.pane;
    CeditNDispPair* display = pane.GetDisplay();
    QWidget* surface = pane.GetSurface();
    const HWND hwnd = pane.m_hWnd;
    const int y = pane.m_nMargin + pane.GetCanvas()->GetLineHeight() / 2;
    auto hints = [&] { return Qt::InputMethodHints(surface->inputMethodQuery(Qt::ImHints).toInt()); };

    clickAt(pane, display->GetTranslationLeft() + 20, y);
    EXPECT_TRUE(ImeGetOpenStatus(hwnd));
    EXPECT_FALSE(hints() & Qt::ImhPreferLatin);
    clickAt(pane, display->GetSourceLeft() + 20, y);
    EXPECT_FALSE(ImeGetOpenStatus(hwnd)) << "the English side closes the input method";
    EXPECT_TRUE(hints() & Qt::ImhPreferLatin);
    EXPECT_TRUE(surface->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(surface->inputMethodQuery(Qt::ImEnabled).toBool()) << "the input method can still be switched on";

    // The user switches Japanese input on and composes in the English text.
    const int caretBefore = pane.GetDisplay()->m_caret.nPos;
    QInputMethodEvent preedit(QString::fromUtf8("にほん"), {});
    QCoreApplication::sendEvent(surface, &preedit);
    EXPECT_TRUE(ImeGetOpenStatus(hwnd)) << "composing shows the input method open";
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本"));
    QCoreApplication::sendEvent(surface, &commit);
    const std::string source = pane.GetModel()->GetText(1, 0, 1);
    EXPECT_NE(source.find(J("日本")), std::string::npos) << platform::fromCp932(source).toStdString();
    EXPECT_EQ(pane.GetDisplay()->m_caret.nPos, caretBefore + 4) << "two characters of two bytes";
    // Back on the Japanese side and again on the English one, the sides set it.
    clickAt(pane, display->GetTranslationLeft() + 20, y);
    EXPECT_TRUE(ImeGetOpenStatus(hwnd));
    clickAt(pane, display->GetSourceLeft() + 20, y);
    EXPECT_FALSE(ImeGetOpenStatus(hwnd));
}

// The text being composed stands at the caret with the input method's
// clauses: the selected clause in its colours, the others underlined, and the
// composition's cursor; the candidate window is asked for at that cursor.
TEST(EditWindow, CompositionIsDrawnAtTheCaretWithItsClausesAndCursor)
{
    Window w({{"Compose after this.", J("ここに入力する。")}}, 7013);
    CveltoEdit& pane = w.pane;
    CeditNDispPair* display = pane.GetDisplay();
    platform::Surface* surface = pane.GetSurface();
    QWidget* top = surface->window();
    top->activateWindow();
    pane.SetFocus();
    const int lh = pane.GetCanvas()->GetLineHeight();
    clickAt(pane, display->GetTranslationLeft() + 40, pane.m_nMargin + lh / 2);
    const auto caret = platform::caretState();
    ASSERT_EQ(caret.owner, pane.m_hWnd);

    const QString text = QString::fromUtf8("日本語をにゅうりょく");
    const QColor selectedBack(0, 0, 160), selectedText(255, 255, 255);
    QTextCharFormat selected, plain;
    selected.setBackground(selectedBack);
    selected.setForeground(selectedText);
    selected.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    plain.setUnderlineStyle(QTextCharFormat::DashUnderline);
    const QList<QInputMethodEvent::Attribute> attributes = {
        {QInputMethodEvent::TextFormat, 0, 4, selected},
        {QInputMethodEvent::TextFormat, 4, 6, plain},
        {QInputMethodEvent::Cursor, 4, 1, QVariant()},
    };
    QInputMethodEvent composing(text, attributes);
    QCoreApplication::sendEvent(surface, &composing);

    if (const char* ms = std::getenv("QUILLON_SHOW_MS")) {
        top->raise();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < std::atoi(ms)) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    const QImage img = surface->grabImage();
    if (const char* out = std::getenv("QUILLON_SAVE_PNG"))
        img.save(QString::fromLocal8Bit(out));

    QTextLayout layout(text, platform::fontFromLogFont(pane.GetCanvas()->GetLogFont(0)));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QTextLine line = layout.lineAt(0);
    const int x0 = caret.pos.x, y0 = caret.pos.y;
    const int clauseEnd = x0 + int(line.cursorToX(4)), end = x0 + int(line.cursorToX(text.size()));
    auto count = [&](QRect r, auto pred) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += pred(QColor(img.pixel(x, y))) ? 1 : 0;
        return n;
    };
    const QRect first(x0 + 1, y0 + 1, clauseEnd - x0 - 3, lh - 2), second(clauseEnd + 3, y0, end - clauseEnd - 6, lh);
    // The selected clause fills with its background from the caret on.
    EXPECT_GT(count(first, [&](QColor c) { return c == selectedBack; }), first.width() * first.height() / 3);
    EXPECT_GT(count(first, [&](QColor c) { return c == selectedText; }), 10) << "its text in its own colour";
    EXPECT_EQ(count(second, [&](QColor c) { return c == selectedBack; }), 0);
    // The other clause is underlined: a row near its bottom dashed with ink.
    int bestRow = 0;
    for (int y = y0 + lh / 2; y < y0 + lh + 2; ++y)
        bestRow = std::max(bestRow, count(QRect(second.left(), y, second.width(), 1),
                                          [](QColor c) { return qGray(c.rgb()) < 128; }));
    EXPECT_GT(bestRow, second.width() / 3) << "an underline under the unconverted clause";
    // The composition's cursor: a dark upright line at the clause boundary.
    int cursorInk = 0;
    for (int x = clauseEnd - 1; x <= clauseEnd + 1; ++x)
        cursorInk = std::max(cursorInk, count(QRect(x, y0 + 2, 1, lh - 4), [](QColor c) { return qGray(c.rgb()) < 100; }));
    EXPECT_GE(cursorInk, lh / 2);
    // The candidate window goes to the composition's cursor.
    const QRect r = static_cast<QWidget*>(surface)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_LE(std::abs(r.x() - clauseEnd), 1);
    EXPECT_EQ(r.y(), y0);
    EXPECT_EQ(r.height(), caret.height);
    // Nothing is in the text until the input method commits.
    EXPECT_EQ(pane.GetModel()->GetText(1, 1, 1), J("ここに入力する。"));
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本語を入力"));
    QCoreApplication::sendEvent(surface, &commit);
    EXPECT_TRUE(surface->preedit().isEmpty());
    EXPECT_NE(std::string(pane.GetModel()->GetText(1, 1, 1)).find(J("日本語を入力")), std::string::npos);
    const QRect after = static_cast<QWidget*>(surface)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(after.topLeft(), QPoint(platform::caretState().pos.x, platform::caretState().pos.y));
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
