// The pane's drawing canvas over the platform's device contexts.
#include "editNCanvas.h"

#include "editNEditBase.h"
#include "client/modules/util/utilSjis.h"
#include "platform/gdi.h"
#include "platform/ime.h"
#include "platform/surface.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>

// Draws for one pane on whichever device context is current: m_pDC is the window's context after
// BeginDraw and the memory context between BeginBuffer and EndBuffer, so text, fills and marks
// need not know which. Bind comes first, as it supplies the window, the palette and two start
// fonts; SetFonts derives the character width and line height that marks, numbers and caret are
// sized by. BeginDraw tells the caller whether it opened the drawing, and only the opener is to
// call EndDraw. With no drawing open, the drawing methods return without effect.
CeditNCanvas::CeditNCanvas() = default;

// A buffer still open is closed before the drawing it belongs to; the zero sizes discard its
// picture instead of copying it. Inside a destructor the virtual EndDraw resolves to this class's
// own version.
CeditNCanvas::~CeditNCanvas()
{
    if (m_pMemDC)
        EndBuffer(0, 0, 0, 0);
    if (m_pDC)
        EndDraw();
}

short CeditNCanvas::Bind(CeditNEditBase* pane, CeditNPalette* palette)
{
    if (!pane || !palette)
        return -1;
    m_pWnd = pane;
    m_pPalette = palette;
    // Qt paints the exact colours asked for: the four greys always stay distinct.
    palette->m_nGreyLevels = 1;
    // Both start fonts are the stock system font and differ only in the character set, which is
    // Shift-JIS for the first.
    LOGFONT stock[2];
    CDC::GetStockFont(SYSTEM_FONT)->GetLogFont(&stock[0]);
    stock[1] = stock[0];
    stock[0].lfCharSet = SHIFTJIS_CHARSET;
    SetFonts(&stock[0], &stock[1]);
    return 0;
}

// Index 0 is the Japanese font, index 1 the European one. Besides replacing both, the method drops
// the widths measured with them, recomputes the shared metrics and, once the window exists,
// rebuilds the caret and repaints, because the line height may have changed.
short CeditNCanvas::SetFonts(const LOGFONT* japanese, const LOGFONT* european)
{
    if (!japanese || !european)
        return -1;
    const LOGFONT* given[2] = {japanese, european};
    // Lines wrapped before no longer hold once a font is gone, even when
    // the next one cannot be made.
    ++m_nFontSerial;
    for (int i = 0; i < 2; ++i) {
        // Style is stripped from the stored font: DrawText makes bold on demand from m_log and
        // paints underlines as fills.
        LOGFONT log = *given[i];
        if (i == 0)
            log.lfCharSet = SHIFTJIS_CHARSET;
        log.lfItalic = 0;
        log.lfUnderline = 0;
        log.lfWeight = FW_NORMAL;
        // A font still selected in the open context is swapped out before it is deleted; its
        // replacement is selected again after the loop.
        if (m_pDC && m_nFont == i)
            m_pDC->SelectObject(m_pOldFont);
        m_font[i].DeleteObject();
        if (!m_font[i].CreateFontIndirect(&log))
            return -1;
        m_log[i] = log;
        m_widths[i].clear();
    }
    if (m_pDC && m_nFont >= 0)
        m_pDC->SelectObject(&m_font[m_nFont]);
    // The metrics need only the fonts, not the window.
    m_nCharWidth = 0;
    m_nLineHeight = 0;
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc(&scratch);
    int cell[2] = {};
    for (int i = 0; i < 2; ++i) {
        dc.SelectObject(&m_font[i]);
        // The digit 8 gives the width that columns and numbers are laid out by, taken from the
        // wider of the two fonts.
        m_nCharWidth = std::max<int>(m_nCharWidth, dc.GetTextExtent("8", 1).cx);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        // With condensing on, a height of 20 with an internal leading of 6 counts as 17. The line
        // takes the larger result of the two fonts.
        int h = m_nCondenseLines ? tm.tmHeight - tm.tmInternalLeading / 2 : tm.tmHeight;
        m_nLineHeight = std::max(m_nLineHeight, h);
        m_nAscents[i] = tm.tmAscent;
        cell[i] = tm.tmHeight;
    }
    // The common baseline is the deeper one; a font is lowered onto it only
    // as far as its cell still ends inside the line.
    const int baseline = std::max(m_nAscents[0], m_nAscents[1]);
    for (int i = 0; i < 2; ++i) {
        // Example: ascents 16 and 13 give baseline 16. With cells of 20 and 17 in a line of 20,
        // the second font goes down by 3; in a condensed line of 18 there is room for only 1.
        m_nBaseOffset[i] = std::clamp(baseline - m_nAscents[i], 0, std::max(0, m_nLineHeight - cell[i]));
        m_cellShort[i] = m_nBaseOffset[i] > 0 || cell[i] < m_nLineHeight;
    }
    if (m_pWnd && m_pWnd->m_hWnd) {
        HWND hwnd = m_pWnd->m_hWnd;
        // The caret is as tall as a line, so it is recreated. Caret and composition window are
        // parked at -1000 until ShowCaretAt gives them a real position.
        DestroyCaret();
        CreateCaret(hwnd, 2, m_nLineHeight);
        platform::setImeCompositionPosition(hwnd, POINT{-1000, -1000});
        platform::setImeCompositionFont(hwnd, m_log[0]);
        SetCaretPos(-1000, -1000);
        ShowCaret(hwnd);
        m_pWnd->PlaceInView(0);
        m_pWnd->Redraw(1, 1, -1, 6);
    }
    return 0;
}

// Returns 1 when this call opened the drawing, 0 when one was open already and -1 when there is no
// surface. Callers end the drawing only after a 1, which lets nested painters share one context.
short CeditNCanvas::BeginDraw()
{
    if (m_pDC)
        return 0;
    auto* surface = m_pWnd ? platform::Surface::of(m_pWnd->m_hWnd) : nullptr;
    if (!surface)
        return -1;
    m_windowDC = surface->dc();
    m_pDC = m_windowDC.get();
    m_pDC->SetTextCache(&m_textCache);
    m_pOldPen = m_pDC->SelectObject(m_pPalette->Pen(5));
    m_pOldBrush = m_pDC->SelectObject(m_pPalette->Brush(23));
    // -1 says that neither editor font is selected yet, so m_pOldFont holds nothing to restore.
    m_nFont = -1;
    return 1;
}

void CeditNCanvas::EndDraw()
{
    // The buffer goes first: while it is open, m_pDC is the memory context, and the saved window
    // objects would be restored into the wrong one.
    if (m_pMemDC)
        EndBuffer(0, 0, 0, 0);
    if (!m_pDC)
        return;
    m_pDC->SelectObject(m_pOldPen);
    m_pDC->SelectObject(m_pOldBrush);
    if (m_nFont >= 0)
        m_pDC->SelectObject(m_pOldFont);
    m_nFont = -1;
    m_pDC = nullptr;
    m_windowDC.reset();
}

// Redirects later drawing to a bitmap of at least 1 by 1 pixel. It needs an open drawing and does
// not nest: a second call returns the buffer already open, whatever size it asks for. On failure
// it returns null and m_pDC still points to the window.
CDC* CeditNCanvas::BeginBuffer(int width, int height)
{
    if (!m_pDC)
        return nullptr;
    if (m_pMemDC)
        return m_pMemDC;
    m_memDC = std::make_unique<CDC>();
    m_memDC->CreateCompatibleDC(m_pDC);
    m_bitmap = std::make_unique<CBitmap>();
    if (!m_bitmap->CreateCompatibleBitmap(m_pDC, std::max(1, width), std::max(1, height))) {
        m_memDC.reset();
        m_bitmap.reset();
        return nullptr;
    }
    m_pOldBitmap = m_memDC->SelectObject(m_bitmap.get());
    m_memDC->SetTextCache(&m_textCache);
    // The window's context is kept for the final copy. Font, pen and brush are selected again
    // below because a new context starts with its own.
    m_pWndDC = m_pDC;
    m_pMemDC = m_memDC.get();
    m_pDC = m_pMemDC;
    if (m_nFont >= 0)
        m_pDC->SelectObject(&m_font[m_nFont]);
    m_pDC->SelectObject(m_pPalette->Pen(5));
    m_pDC->SelectObject(m_pPalette->Brush(23));
    return m_pMemDC;
}

// Copies the buffer's top left part to x, y in the window, then makes the window's context current
// again. A zero width or height throws the picture away.
void CeditNCanvas::EndBuffer(int x, int y, int width, int height)
{
    if (!m_pMemDC)
        return;
    if (width > 0 && height > 0)
        m_pWndDC->BitBlt(x, y, width, height, m_pMemDC, 0, 0, SRCCOPY);
    // The bitmap is taken out of the context before either of them is destroyed.
    m_pMemDC->SelectObject(m_pOldBitmap);
    m_memDC.reset();
    m_bitmap.reset();
    m_pMemDC = nullptr;
    m_pDC = m_pWndDC;
    m_pWndDC = nullptr;
}

void CeditNCanvas::SelectFont(int index)
{
    if (!m_pDC || index < 0)
        return;
    // Only the lowest bit counts, so any index that is not negative names one of the two fonts.
    index &= 1;
    CFont* old = m_pDC->SelectObject(&m_font[index]);
    // Later selections replace an editor font, which must not be remembered as the context's
    // original one.
    if (m_nFont < 0)
        m_pOldFont = old;
    m_nFont = index;
}

void CeditNCanvas::SelectDefaultObjects()
{
    if (!m_pDC)
        return;
    m_pDC->SelectObject(m_pPalette->Pen(5));
    m_pDC->SelectObject(m_pPalette->Brush(23));
}

void CeditNCanvas::SetTransparent(int flag)
{
    if (m_pDC)
        m_pDC->SetBkMode(flag ? TRANSPARENT : OPAQUE);
}

void CeditNCanvas::SetColors(int a, int b, int mode)
{
    if (!m_pDC)
        return;
    // Bit 0 of mode takes the background from the mark colours, bit 1 takes the text colour from
    // them. Mode 2 is thus a mark colour on a normal background, and a mode outside 0 to 3 leaves
    // both colours as they were.
    switch (mode) {
    case 0: m_pDC->SetTextColor(m_pPalette->GetColor(a)); m_pDC->SetBkColor(m_pPalette->GetBackColor(b)); break;
    case 1: m_pDC->SetTextColor(m_pPalette->GetColor(a)); m_pDC->SetBkColor(m_pPalette->GetMarkColor(b)); break;
    case 2: m_pDC->SetTextColor(m_pPalette->GetMarkColor(a)); m_pDC->SetBkColor(m_pPalette->GetBackColor(b)); break;
    case 3: m_pDC->SetTextColor(m_pPalette->GetMarkColor(a)); m_pDC->SetBkColor(m_pPalette->GetMarkColor(b)); break;
    default: break;
    }
}

void CeditNCanvas::DrawLine(int x1, int y1, int x2, int y2, int pen)
{
    if (!m_pDC)
        return;
    m_pDC->SelectObject(m_pPalette->Pen(pen));
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
}

void CeditNCanvas::FillBack(int x, int y, int width, int height, int index, int useMark)
{
    if (m_pDC)
        m_pDC->FillSolidRect(x, y, width, height,
                             useMark ? m_pPalette->GetMarkColor(index) : m_pPalette->GetBackColor(index));
}

void CeditNCanvas::FillRect(int x, int y, int width, int height, int index, int kind)
{
    if (!m_pDC)
        return;
    // Kinds 0 to 3 choose a palette table; any other value is itself the colour, so raw colour
    // values 0 to 3 cannot be passed this way.
    COLORREF c = kind == 1 || kind == 3   ? m_pPalette->GetMarkColor(index)
                 : kind == 0 || kind == 2 ? m_pPalette->GetBackColor(index)
                                          : static_cast<COLORREF>(kind);
    m_pDC->FillSolidRect(x, y, width, height, c);
}

void CeditNCanvas::DrawText(int x, int y, const char* text, int length, int bold, int underline)
{
    if (!m_pDC || !text || length <= 0)
        return;
    CFont boldFont;
    CFont* before = nullptr;
    // The bold font lives only for this call, so the font it displaces is selected back before the
    // function returns.
    if (bold == 1 && m_nFont >= 0) {
        LOGFONT log = m_log[m_nFont];
        log.lfWeight = FW_BOLD;
        boldFont.CreateFontIndirect(&log);
        before = m_pDC->SelectObject(&boldFont);
    }
    COLORREF back = m_pDC->GetBkColor();
    // The band starts at the baseline of the selected font: code 1 is four pixels in the colour of
    // brush 28, code 2 four in that of brush 29, and code 3 shows two pixels of each, brush 28 on
    // top.
    if (underline >= 1 && underline <= 3) {
        int w = m_pDC->GetTextExtent(text, length).cx;
        const int font = m_nFont < 0 ? 0 : m_nFont;
        int base = y + m_nBaseOffset[font] + m_nAscents[font];
        COLORREF green = m_pPalette->Brush(28)->m_color, red = m_pPalette->Brush(29)->m_color;
        m_pDC->FillSolidRect(x, base, w, 4, underline == 1 ? green : red);
        if (underline == 3)
            m_pDC->FillSolidRect(x, base, w, 2, green);
        // FillSolidRect changes the context's background colour, so the one meant for the text is
        // put back.
        m_pDC->SetBkColor(back);
    }
    m_pDC->TextOut(x, textTop(y), text, length);
    if (before)
        m_pDC->SelectObject(before);
}

void CeditNCanvas::DrawColoredText(int x, int y, const char* text, int length, int a, int b, int mode, int bold,
                                   int underline)
{
    SetColors(a, b, mode);
    DrawText(x, y, text, length, bold, underline);
}

// Texts of one or two bytes are cached per font in a table of 65,536 entries, made on first use.
// The bytes 0x82 0xA0 have key 0x82A0, a single "A" has key 65. Longer texts are measured each
// time, and font 0 stands in while none is selected.
int CeditNCanvas::TextWidth(const char* text, int length)
{
    if (!text || length <= 0)
        return 0;
    int font = m_nFont < 0 ? 0 : m_nFont;
    unsigned key = 0;
    bool cacheable = length <= 2;
    if (cacheable) {
        key = length == 2 ? (static_cast<unsigned char>(text[0]) << 8) | static_cast<unsigned char>(text[1])
                          : static_cast<unsigned char>(text[0]);
        if (m_widths[font].empty())
            m_widths[font].assign(65536, -1);
        if (m_widths[font][key] >= 0)
            return m_widths[font][key];
    }
    // Measuring on a scratch image means that no drawing has to be open.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc(&scratch);
    dc.SelectObject(&m_font[font]);
    int w = dc.GetTextExtent(text, length).cx;
    if (cacheable)
        m_widths[font][key] = w;
    return w;
}

void CeditNCanvas::RunEdges(const char* text, int length, std::vector<double>& edges)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc(&scratch);
    dc.SelectObject(&m_font[m_nFont < 0 ? 0 : m_nFont]);
    dc.GetTextEdges(text, length, edges);
}

void CeditNCanvas::DrawNumber(int x, int y, long number, int textIndex, int backIndex, int selected,
                              const char* format)
{
    if (!m_pDC)
        return;
    if (selected == 1)
        SetColors(8, 9, 3);
    else {
        // Text indexes outside 0 to 4 fall back to 6, background indexes outside 0 to 15 to 0.
        int t = (textIndex & 0x8000) || textIndex < 0 || textIndex > 4 ? 6 : textIndex;
        int b = backIndex >= 16 || backIndex < 0 ? 0 : backIndex;
        SetColors(t, b, 3);
    }
    char buf[32];
    // A given format has to consume exactly one long.
    std::snprintf(buf, sizeof buf, format ? format : "%ld", number);
    int len = static_cast<int>(std::strlen(buf));
    // Aligns right at x, counting each character as m_nCharWidth: three digits of width 8 at x =
    // 100 start at 77.
    m_pDC->TextOut(x - len * m_nCharWidth + 1, textTop(y), buf, len);
}

void CeditNCanvas::DrawSmallNumber(int x, int y, int number, int inverse)
{
    if (!m_pDC)
        return;
    if (inverse == 1) {
        m_pDC->SetTextColor(m_pPalette->GetMarkColor(8));
        m_pDC->SetBkColor(m_pPalette->GetBackColor(6));
    } else
        SetColors(6, 13, 3);
    char buf[16];
    // The cast keeps the low 16 bits as a signed number, so 70000 prints as 4464.
    std::snprintf(buf, sizeof buf, "%d", static_cast<short>(number));
    m_pDC->TextOut(x, y, buf, static_cast<int>(std::strlen(buf)));
}

// Callers have tested m_pDC; it is not tested again here.
void CeditNCanvas::markPen(int normalPen, int inversePen, int inverse)
{
    m_pDC->SelectObject(m_pPalette->Pen(inverse == 1 ? inversePen : normalPen));
}

void CeditNCanvas::DrawBookmarkFlag(int x, int y, COLORREF colour)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth;
    // An odd width gives the pole a middle column: a character width of 8 gives w = 7, the pole at
    // x + 3 and a height of 11.
    const int w = cw % 2 == 0 ? cw - 1 : cw;
    const int h = cw * 7 / 5;
    m_pDC->SelectObject(m_pPalette->Pen(9));
    m_pDC->SelectObject(m_pPalette->Brush(27));
    m_pDC->MoveTo(x + w / 2, y);
    m_pDC->LineTo(x + w / 2, y + h);
    int d = std::max(1, cw / 6);
    // This brush is local; SelectDefaultObjects at the end takes it out of the context before it
    // is destroyed.
    CBrush cloth(colour);
    m_pDC->SelectObject(m_pPalette->Pen(7));
    m_pDC->SelectObject(&cloth);
    m_pDC->Rectangle(x + d, y, x + w - d, y + 2 * h / 3);
    int left = x + d, q = (w - 2 * d) / 4;
    m_pDC->SelectObject(m_pPalette->Pen(8));
    m_pDC->SelectObject(m_pPalette->Brush(26));
    // In a very narrow flag the quarter width q is 0 and the stripe is left out.
    if (q > 0)
        m_pDC->Rectangle(left + q, y + q, left + 2 * q, y + 2 * h / 3);
    m_pDC->SelectObject(m_pPalette->Pen(7));
    m_pDC->SelectObject(&cloth);
    m_pDC->Rectangle(x, y + 2 * h / 3 - 1, x + w, y + 2 * h / 3);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawTranslationLockMark(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    markPen(3, 4, inverse);
    m_pDC->SelectObject(m_pPalette->Brush(inverse == 1 ? 24 : 23));
    // With a line height of 16 the body spans y + 6 to y + 14 and the shackle's box y + 2 to y +
    // 8, so the two overlap a little.
    m_pDC->Rectangle(x, y + lh / 2 - lh / 8, x + cw, y + lh - lh / 8);
    CBrush* old = m_pDC->SelectObject(static_cast<CBrush*>(nullptr));
    m_pDC->Arc(x + 1, y + lh / 8, x + cw - 1, y + lh - lh / 2, x + cw, y + lh / 4, x + cw, y + lh / 4 + 1);
    m_pDC->SelectObject(old);
    markPen(4, 3, inverse);
    m_pDC->MoveTo(x + cw - cw / 4, y + lh - lh / 8);
    m_pDC->LineTo(x + cw - cw / 4, y + lh - lh / 8 - lh / 2);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawUserLockMark(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    markPen(3, 4, inverse);
    // The fill is the reverse of the translation lock's, brush 24 normally and 23 when inverse,
    // which tells the two locks apart.
    m_pDC->SelectObject(m_pPalette->Brush(inverse == 1 ? 23 : 24));
    int top = y + lh / 2 - lh / 8, bottom = y + lh - lh / 8;
    m_pDC->Rectangle(x, top, x + cw, bottom);
    m_pDC->MoveTo(x, top);
    m_pDC->LineTo(x + cw - 1, top);
    m_pDC->LineTo(x + cw - 1, bottom - 1);
    m_pDC->LineTo(x, bottom - 1);
    m_pDC->LineTo(x, top);
    int boxTop = y + lh / 8, boxBottom = y + lh - lh / 2;
    // With a line height of 16 this is y + 9, just below the arc's box, so the arc is open only at
    // the bottom.
    int mid = (boxTop + boxBottom) / 2 + lh / 4;
    m_pDC->Arc(x + 1, boxTop, x + cw, boxBottom, x + cw, mid, x + 1, mid);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawKindMark1(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    markPen(3, 4, inverse);
    // A T shape: at line height 16 the bar lies at y + 4 and the stem ends at y + 12.
    m_pDC->MoveTo(x, y + lh / 4);
    m_pDC->LineTo(x + cw, y + lh / 4);
    m_pDC->MoveTo(x + cw / 2, y + lh / 4);
    m_pDC->LineTo(x + cw / 2, y + lh - lh / 4);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawKindMark2(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    markPen(3, 4, inverse);
    m_pDC->SelectObject(m_pPalette->Brush(inverse == 1 ? 23 : 24));
    m_pDC->Rectangle(x + cw / 8, y + lh / 3, x + cw - cw / 8, y + lh - lh / 3);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawKindMark3(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    markPen(3, 4, inverse);
    // Start and end both lie on the right edge, above and below the middle, which leaves a C open
    // to the right.
    m_pDC->Arc(x, y + lh / 4, x + cw, y + lh - lh / 4, x + cw, y + lh / 4 + lh / 8, x + cw,
               y + lh - lh / 4 - lh / 8);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawKindMark4(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    markPen(3, 4, inverse);
    m_pDC->SelectObject(m_pPalette->Brush(inverse == 1 ? 24 : 23));
    m_pDC->MoveTo(x + cw - cw / 8, y + lh / 3);
    m_pDC->LineTo(x + cw / 8, y + lh - lh / 3);
    // The filled corner at the lower left turns the diagonal stroke into an arrow head.
    POINT tri[3] = {{x + cw / 8, y + lh / 2}, {x + cw / 8, y + lh - lh / 3}, {x + cw / 2, y + lh - lh / 3}};
    m_pDC->Polygon(tri, 3);
    SelectDefaultObjects();
}

void CeditNCanvas::DrawKindMark5(int x, int y, int inverse)
{
    if (!m_pDC)
        return;
    const int cw = m_nCharWidth, lh = m_nLineHeight;
    COLORREF c = m_pPalette->Brush(inverse == 1 ? 24 : 23)->m_color;
    COLORREF back = m_pDC->GetBkColor();
    int x0 = x + cw / 2 - 1;
    // Two bars with a gap between them: at line height 16 the upper covers y + 4 to y + 8 and the
    // lower y + 11. Solid fills change the background colour, hence the save and restore around
    // them.
    m_pDC->FillSolidRect(x0, y + lh / 4, 2, lh / 2 + lh / 8 - 1 - lh / 4, c);
    m_pDC->FillSolidRect(x0, y + lh / 2 + lh / 8 + 1, 2, lh - lh / 4 - (lh / 2 + lh / 8 + 1), c);
    m_pDC->SetBkColor(back);
}

// A negative mode only recreates the caret at the current line height, 0 hides it, and other modes
// move and show it. Hiding and moving happen only while the window has the focus, since the caret
// is shared between windows.
void CeditNCanvas::ShowCaretAt(int x, int y, int mode)
{
    if (!m_pWnd || !m_pWnd->m_hWnd)
        return;
    HWND hwnd = m_pWnd->m_hWnd;
    if (mode < 0 || (mode & 0x8000)) {
        DestroyCaret();
        CreateCaret(hwnd, 2, m_nLineHeight);
        return;
    }
    if (GetFocus() != hwnd)
        return;
    if (mode == 0) {
        // Hide calls add up, so a second one is avoided; otherwise the single ShowCaret below
        // would not bring the caret back.
        if (platform::caretState().hideCount == 0)
            HideCaret(hwnd);
        return;
    }
    platform::setImeCompositionPosition(hwnd, POINT{x, y});
    platform::setImeCompositionFont(hwnd, m_log[0]);
    if (platform::caretState().owner != hwnd)
        CreateCaret(hwnd, 2, m_nLineHeight);
    SetCaretPos(x, y);
    // The caret is shown once, whatever the number of show requests.
    if (platform::caretState().hideCount > 0)
        ShowCaret(hwnd);
}

void CeditNCanvas::SetScroll(int count, int top)
{
    if (!m_pWnd || !m_pWnd->m_hWnd)
        return;
    HWND hwnd = m_pWnd->m_hWnd;
    // A negative top updates the range alone and leaves position and scale as they were.
    if (top < 0) {
        SetScrollRange(hwnd, SB_VERT, 1, count, TRUE);
        return;
    }
    // Equal range ends make a Win32 scroll bar disappear, so a single sentence gets the range 1 to
    // 2.
    if (count == 1)
        count = 2;
    // Keeps positions within 16 bits, the size scroll messages carry: 75,000 sentences give scale
    // 3 and a range up to 25,000. GetScrollScale lets the reader of a position multiply it back.
    int scale = count / 30000 + 1;
    SetScrollRange(hwnd, SB_VERT, 1, count / scale, FALSE);
    SetScrollPos(hwnd, SB_VERT, top / scale, TRUE);
    m_nScrollScale = scale;
}
