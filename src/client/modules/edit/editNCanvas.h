// The drawing context of one pair-edit pane: the window's context or an
// off-screen buffer, the two editor fonts and their metrics, text, fills,
// numbers and mark glyphs in palette colours, the caret and the scroll bar.
#pragma once

#include "editNPalette.h"
#include "platform/dc.h"

#include <memory>
#include <vector>

class CeditNEditBase;

class CeditNCanvas {
public:
    CeditNCanvas();
    virtual ~CeditNCanvas();

    short Bind(CeditNEditBase* pane, CeditNPalette* palette);
    short SetFonts(const LOGFONT* japanese, const LOGFONT* european);
    // Open and close a drawing on the pane's window; virtual so that tests
    // can measure without a window.
    virtual short BeginDraw();
    virtual void EndDraw();
    CDC* BeginBuffer(int width, int height);
    void EndBuffer(int x, int y, int width, int height);
    virtual void SelectFont(int index);
    void SelectDefaultObjects();
    void SetTransparent(int flag);
    void SetColors(int a, int b, int mode);
    void DrawLine(int x1, int y1, int x2, int y2, int pen);
    void FillBack(int x, int y, int width, int height, int index, int useMark);
    void FillRect(int x, int y, int width, int height, int index, int kind);
    void DrawText(int x, int y, const char* text, int length, int bold, int underline);
    void DrawColoredText(int x, int y, const char* text, int length, int a, int b, int mode, int bold,
                         int underline);
    virtual int TextWidth(const char* text, int length);
    // Where each byte of a run starts when the run is drawn in the selected
    // font, and the run's advance last (CDC::GetTextEdges).
    virtual void RunEdges(const char* text, int length, std::vector<double>& edges);
    // Counts the font changes: what was measured with other fonts is stale.
    unsigned GetFontSerial() const { return m_nFontSerial; }
    void DrawNumber(int x, int y, long number, int textIndex, int backIndex, int selected, const char* format);
    void DrawSmallNumber(int x, int y, int number, int inverse);
    void DrawBookmarkFlag(int x, int y, COLORREF colour);
    void DrawTranslationLockMark(int x, int y, int inverse);
    void DrawUserLockMark(int x, int y, int inverse);
    void DrawKindMark1(int x, int y, int inverse);
    void DrawKindMark2(int x, int y, int inverse);
    void DrawKindMark3(int x, int y, int inverse);
    void DrawKindMark4(int x, int y, int inverse);
    void DrawKindMark5(int x, int y, int inverse);
    void ShowCaretAt(int x, int y, int mode);
    void SetScroll(int count, int top);

    int GetCharWidth() const { return m_nCharWidth; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetScrollScale() const { return m_nScrollScale; }
    CDC* GetDC() const { return m_pDC; }
    CeditNPalette* GetPalette() const { return m_pPalette; }
    // FONT CondenseLines: the line height loses half the internal leading.
    void SetCondenseLines(int on) { m_nCondenseLines = on; }
    const LOGFONT& GetLogFont(int index) const { return m_log[index & 1]; }
    // Whether text in font `index` leaves part of a line's height unpainted
    // (a cell lower than the line, or lowered onto the common baseline), so
    // that an opaque line must fill under it.
    bool CellShort(int index) const { return m_cellShort[index & 1]; }

protected:
    CeditNEditBase* m_pWnd = nullptr;
    CeditNPalette* m_pPalette = nullptr;
    CDC* m_pDC = nullptr;
    CDC* m_pMemDC = nullptr;
    CDC* m_pWndDC = nullptr;
    CFont* m_pOldFont = nullptr;
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
    CBitmap* m_pOldBitmap = nullptr;
    int m_nFont = -1;
    CFont m_font[2];
    int m_nCharWidth = 0;
    int m_nLineHeight = 0;
    int m_nScrollScale = 1;

private:
    void markPen(int normalPen, int inversePen, int inverse);
    std::unique_ptr<CDC> m_windowDC;
    std::unique_ptr<CDC> m_memDC;
    std::unique_ptr<CBitmap> m_bitmap;
    LOGFONT m_log[2];
    int m_nCondenseLines = 0;
    // Ascent of each font, and how far its text goes down so that both
    // fonts share one baseline: the Japanese and the European font of a line
    // have their own ascents, and text drawn from the line's top would sit
    // at two heights.
    int m_nAscents[2] = {};
    int m_nBaseOffset[2] = {};
    bool m_cellShort[2] = {};
    int textTop(int y) const { return y + (m_nFont >= 0 ? m_nBaseOffset[m_nFont] : 0); }
    // Widths of single characters by font and code (a byte, or lead << 8 |
    // trail), -1 until measured: wrapping and hit testing measure one
    // character at a time.
    std::vector<int> m_widths[2];
    unsigned m_nFontSerial = 0;
    // The same lines are painted again and again (scrolling, selecting,
    // typing): their texts are shaped once.
    platform::TextCache m_textCache;
};
