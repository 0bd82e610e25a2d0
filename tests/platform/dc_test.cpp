// The drawing floor: Japanese faces mapped to the CJK fonts, text metrics,
// memory contexts copied with BitBlt, pixels moved with ScrollDC, the caret and the scroll bar of a surface.
#include "platform/dc.h"
#include "platform/surface.h"
#include "platform/window.h"

#include "testPump.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <cstring>
#include <functional>

namespace {

LOGFONT face(const char* name, LONG height, BYTE charset = DEFAULT_CHARSET)
{
    return platform::logFont(name, height, charset);
}

// A shown surface of the given size in its own window, with the focus.
platform::Surface* shownSurface(CWnd& wnd, int width, int height, bool vscroll)
{
    auto* surface = new platform::Surface(platform::noInput(), vscroll);
    if (!wnd.Create(surface))
        return nullptr;
    surface->resize(width, height);
    surface->show();
    surface->setFocus();
    return surface;
}

TEST(Dc, JapaneseWindowsFacesMapToNotoCjk)
{
    // "ＭＳ 明朝" in CP932 takes the serif family, "MS Gothic" the sans family.
    EXPECT_EQ(platform::fontFromLogFont(face("\x82\x6c\x82\x72 \x96\xbe\x92\xa9", -16)).family(),
              "Noto Serif CJK JP");
    EXPECT_EQ(platform::fontFromLogFont(face("MS Gothic", -16)).family(), "Noto Sans CJK JP");
    EXPECT_EQ(platform::fontFromLogFont(face("Unknown", -16, SHIFTJIS_CHARSET)).family(), "Noto Sans CJK JP");
    QFont f = platform::fontFromLogFont(face("MS Gothic", -16));
    EXPECT_TRUE(QFontInfo(f).family().contains("Noto Sans CJK"));
    EXPECT_EQ(f.pixelSize(), 16);
}

TEST(Dc, TextMetricsComeFromTheRealFont)
{
    CFont font;
    LOGFONT log = face("MS Gothic", -16, SHIFTJIS_CHARSET);
    ASSERT_TRUE(font.CreateFontIndirect(&log));
    QImage img(10, 10, QImage::Format_RGB32);
    CDC dc(&img);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // 日本 in CP932: a double-byte character is about twice a digit's width.
    CSize kanji = dc.GetTextExtent("\x93\xfa\x96\x7b", 4);
    CSize digits = dc.GetTextExtent("88", 2);
    EXPECT_GT(kanji.cx, digits.cx);
    EXPECT_EQ(dc.GetTextExtent("", 0).cx, 0);
}

// Also on a high-density image (two pixels a unit), whose memory bitmap takes
// the same density.
TEST(Dc, MemoryContextIsCopiedWithBitBlt)
{
    for (int s : {1, 2}) {
        QImage screen(40 * s, 20 * s, QImage::Format_RGB32);
        screen.setDevicePixelRatio(s);
        screen.fill(Qt::white);
        CDC window(&screen);
        CDC mem;
        mem.CreateCompatibleDC(&window);
        CBitmap bmp;
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&window, 10, 10));
        CBitmap* old = mem.SelectObject(&bmp);
        ASSERT_NE(old, nullptr);
        mem.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
        window.BitBlt(5, 5, 10, 10, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
        window.FillSolidRect(0, 0, 1, 1, RGB(0, 0, 255));
        // The window context's pending drawing reaches the image when it ends.
        window.DeleteDC();
        EXPECT_EQ(screen.pixel(5 * s, 5 * s), qRgb(255, 0, 0)) << s;
        EXPECT_EQ(screen.pixel(15 * s - 1, 15 * s - 1), qRgb(255, 0, 0)) << s;
        EXPECT_EQ(screen.pixel(15 * s, 15 * s), qRgb(255, 255, 255)) << s;
        EXPECT_EQ(screen.pixel(s - 1, s - 1), qRgb(0, 0, 255)) << s;
    }
}

// Every pixel of the scroll rectangle lands (dx, dy) away when the clip lets
// it; the rest of the image keeps its pixels, and the update rectangle bounds
// what the move uncovered. Drawing not yet in the image moves with it.
TEST(Dc, ScrollDcMovesThePixelsInsideTheClip)
{
    const struct {
        int dx, dy;
        RECT scroll, clip;
        RECT update;
    } cases[] = {
        {0, -5, {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 15, 20, 20}},
        {0, 5, {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 20, 5}},
        {-3, 0, {0, 0, 20, 20}, {0, 0, 20, 20}, {17, 0, 20, 20}},
        {3, 0, {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 3, 20}},
        {0, -4, {2, 2, 18, 12}, {2, 2, 18, 12}, {2, 8, 18, 12}},
        {2, 2, {0, 0, 20, 20}, {4, 4, 10, 10}, {4, 4, 10, 10}},
        {0, -30, {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 20, 20}},
    };
    auto colour = [](int x, int y) { return qRgb(x * 12, y * 12, 7); };
    // Rectangles and steps are in units: on a high-density image (two pixels
    // a unit) the pixels move twice as far.
    for (int s : {1, 2})
    for (const auto& c : cases) {
        QImage image(20 * s, 20 * s, QImage::Format_RGB32);
        image.setDevicePixelRatio(s);
        for (int y = 0; y < 20 * s; ++y)
            for (int x = 0; x < 19 * s; ++x)
                image.setPixel(x, y, colour(x / s, y / s));
        CDC dc(&image);
        for (int y = 0; y < 20; ++y)
            dc.FillSolidRect(19, y, 1, 1, RGB(19 * 12, y * 12, 7));
        RECT update{-1, -1, -1, -1};
        ASSERT_TRUE(dc.ScrollDC(c.dx, c.dy, &c.scroll, &c.clip, nullptr, &update));
        dc.DeleteDC();
        auto inside = [](const RECT& r, int x, int y) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        for (int py = 0; py < 20 * s; ++py)
            for (int px = 0; px < 20 * s; ++px) {
                const int x = px / s, y = py / s;
                const int fx = x - c.dx, fy = y - c.dy;
                const bool moved = inside(c.clip, x, y) && inside(c.scroll, fx, fy) && inside(c.clip, fx, fy);
                ASSERT_EQ(image.pixel(px, py), moved ? colour(fx, fy) : colour(x, y))
                    << "by " << c.dx << "," << c.dy << " at " << px << "," << py << ", " << s << " a unit";
            }
        EXPECT_EQ(update.left, c.update.left);
        EXPECT_EQ(update.top, c.update.top);
        EXPECT_EQ(update.right, c.update.right);
        EXPECT_EQ(update.bottom, c.update.bottom);
    }
}

TEST(Dc, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CDC dc(&img);
        CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        CBrush brush(RGB(0, 255, 0));
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.Rectangle(1, 1, 6, 6);
    }
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(6, 6), qRgb(255, 255, 255));
}


TEST(Dc, CaretIsDrawnOverTheSurfaceWhileShown)
{
    CWnd wnd;
    auto* surface = shownSurface(wnd, 100, 50, true);
    ASSERT_TRUE(surface);
    {
        auto dc = surface->dc();
        dc->FillSolidRect(0, 0, 100, 50, RGB(255, 255, 255));
    }
    ASSERT_TRUE(CreateCaret(wnd.m_hWnd, 2, 16));
    SetCaretPos(10, 5);
    EXPECT_EQ(surface->grabImage().pixel(10, 5), qRgb(255, 255, 255));  // hidden until shown
    ShowCaret(wnd.m_hWnd);
    if (surface->hasFocus()) {
        EXPECT_EQ(surface->grabImage().pixel(10, 5), qRgb(0, 0, 0));
    }
    HideCaret(wnd.m_hWnd);
    EXPECT_EQ(surface->grabImage().pixel(10, 5), qRgb(255, 255, 255));
    DestroyCaret();

    ASSERT_TRUE(SetScrollRange(wnd.m_hWnd, SB_VERT, 1, 500, TRUE));
    SetScrollPos(wnd.m_hWnd, SB_VERT, 42, TRUE);
    EXPECT_EQ(GetScrollPos(wnd.m_hWnd, SB_VERT), 42);
}

// A context of a surface opened to measure text leaves the window unpainted;
// one that drew or moved pixels has it painted again.
TEST(Dc, SurfacePaintsAgainOnlyAfterItsContextChangedPixels)
{
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    };
    CWnd wnd;
    auto* surface = shownSurface(wnd, 100, 50, false);
    ASSERT_TRUE(surface);
    PaintCount count;
    surface->installEventFilter(&count);
    CFont font;
    LOGFONT en = face("DejaVu Sans", -15, ANSI_CHARSET);
    ASSERT_TRUE(font.CreateFontIndirect(&en));
    const RECT all{0, 0, 100, 50};
    const struct {
        const char* name;
        std::function<void(CDC&)> use;
        bool paints;
    } cases[] = {
        {"measuring", [&](CDC& dc) { dc.SelectObject(&font); EXPECT_GT(dc.GetTextExtent("Pen", 3).cx, 0); }, false},
        {"filling", [](CDC& dc) { dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255)); }, true},
        {"writing", [&](CDC& dc) { dc.SelectObject(&font); dc.TextOut(2, 2, "Pen", 3); }, true},
        {"scrolling", [&](CDC& dc) { dc.ScrollDC(0, -10, &all, &all, nullptr, nullptr); }, true},
    };
    pumpFor(150);  // the first paint of the shown window
    for (const auto& c : cases) {
        count.paints = 0;
        {
            auto dc = surface->dc();
            c.use(*dc);
        }
        pumpFor(150);  // beyond the frame that holds paints back
        EXPECT_EQ(count.paints > 0, c.paints) << c.name;
    }
}

// The window as painted, the caret's cells at a time, shows what a paint of the
// whole surface shows: the caret where it is, nothing where it was.
TEST(Dc, MovedCaretLeavesTheWindowAsAWholePaintShowsIt)
{
    CWnd wnd;
    auto* surface = shownSurface(wnd, 120, 60, true);
    ASSERT_TRUE(surface);
    surface->activateWindow();
    surface->setFocus();
    {
        auto dc = surface->dc();
        dc->FillSolidRect(0, 0, 120, 60, RGB(255, 255, 255));
        for (int x = 0; x < 120; x += 12)
            dc->FillSolidRect(x, 0, 6, 60, RGB(40, 160, 90));
    }
    ASSERT_TRUE(CreateCaret(wnd.m_hWnd, 2, 16));
    ShowCaret(wnd.m_hWnd);
    for (POINT at : {POINT{10, 5}, POINT{41, 20}, POINT{87, 33}, POINT{3, 40}}) {
        SetCaretPos(at.x, at.y);
        pumpFor(60);
    }
    pumpFor(60);
    QImage want = surface->grabImage();
    QImage shown = surface->screen()->grabWindow(surface->winId()).toImage().convertToFormat(want.format());
    DestroyCaret();
    ASSERT_EQ(shown.size(), want.size());
    // The caret blinks: its own cells may show either way.
    for (QImage* image : {&want, &shown}) {
        QPainter p(image);
        p.fillRect(3, 40, 2, 16, Qt::red);
    }
    // Left of the scroll bar, which the surface does not paint.
    const int width = 120 - GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_TRUE(shown.copy(0, 0, width, 60) == want.copy(0, 0, width, 60));
}

// Text laid out once through a cache draws what the plain TextOut draws,
// opaque cell included, in each of two fonts.
TEST(Dc, TextThroughTheTextCacheDrawsTheSamePixels)
{
    CFont japanese, european;
    LOGFONT jp = face("MS Gothic", -15, SHIFTJIS_CHARSET), en = face("DejaVu Sans", -15, ANSI_CHARSET);
    ASSERT_TRUE(japanese.CreateFontIndirect(&jp));
    ASSERT_TRUE(european.CreateFontIndirect(&en));
    const char text[] = "Pen \x83\x79\x83\x93";  // "Pen ペン"
    auto draw = [&](platform::TextCache* cache) {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CDC dc(&image);
            dc.SetTextCache(cache);
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(RGB(200, 220, 255));
            for (int pass = 0; pass < 2; ++pass) {  // the second pass draws from the cache
                dc.SelectObject(&japanese);
                dc.TextOut(4, 4, text, int(std::strlen(text)));
                dc.SelectObject(&european);
                dc.TextOut(4, 30, text, 4);
            }
        }
        return image;
    };
    platform::TextCache cache;
    EXPECT_TRUE(draw(nullptr) == draw(&cache));
}

}  // namespace
