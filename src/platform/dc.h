// GDI device contexts and objects on QPainter: pens, solid brushes, fonts from
// LOGFONT (the Windows Japanese faces mapped to the installed CJK fonts), text
// metrics, memory contexts with compatible bitmaps, and BitBlt.
#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <memory>
#include <vector>

class QImage;
class QFont;
class QFontMetrics;
class QPaintDevice;
class QPainter;

#define PS_SOLID 0
#define TRANSPARENT 1
#define OPAQUE 2
#define SRCCOPY 0x00CC0020
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#ifndef LOGPIXELSY
#define LOGPIXELSY 90
#endif

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(LONG x, LONG y) { cx = x; cy = y; }
};

class CGdiObject {
public:
    virtual ~CGdiObject() = default;
    virtual BOOL DeleteObject() = 0;
    bool IsValid() const { return m_valid; }

protected:
    bool m_valid = false;
};

class CPen : public CGdiObject {
public:
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL DeleteObject() override;
    COLORREF m_color = 0;
    int m_nWidth = 1;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL DeleteObject() override;
    COLORREF m_color = 0;
};

class CFont : public CGdiObject {
public:
    CFont();
    ~CFont() override;
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL DeleteObject() override;
    int GetLogFont(LOGFONT* pLogFont) const;
    // The Qt font the description maps to (valid fonts only).
    const QFont& qfont() const;

private:
    LOGFONT m_log;
    std::unique_ptr<QFont> m_font;
};

class CDC;

namespace platform {
// Laid-out texts by font and text, kept by whoever draws the same lines again
// and again (an editor pane): TextOut through a context that has one shapes a
// text once. The oldest half goes when it is full.
class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
}  // namespace platform

class CRgn;

class CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL DeleteObject() override;
    QImage* image() const { return m_image.get(); }

private:
    std::unique_ptr<QImage> m_image;
};

// A device context draws into an image: a window's surface (GetDC of a painted
// window) or the bitmap selected into a memory context. Text is CP932.
class CDC {
public:
    CDC();
    // Draws into `target`, which outlives the context.
    explicit CDC(QImage* target);
    // Draws with a painter already begun on a device (a printer page), which
    // outlives the context; text is measured for that device.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // The stock system font (SYSTEM_FONT, DEFAULT_GUI_FONT).
    static CFont* GetStockFont(int index);

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetTextColor() const { return m_text; }
    COLORREF GetBkColor() const { return m_back; }
    int SetBkMode(int mode);
    COLORREF GetNearestColor(COLORREF color) const { return color; }

    BOOL TextOut(int x, int y, const char* text, int length);
    // Texts drawn from now on are laid out through `cache` (null: none).
    void SetTextCache(platform::TextCache* cache) { m_textCache = cache; }
    CSize GetTextExtent(const char* text, int length) const;
    // Where each byte of `text` starts as TextOut lays the text out in the
    // selected font, from the text's left: edges[k] for byte k (a trail byte
    // takes its lead's), edges[length] the whole advance. Caret and hit
    // tests measure with it, so that they agree with the drawn glyphs to the
    // fraction of a pixel that kerning and fractional advances make.
    void GetTextEdges(const char* text, int length, std::vector<double>& edges) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
    // LOGPIXELSX/Y, HORZRES, VERTRES of the device (an image: the screen's dots per inch).
    int GetDeviceCaps(int index) const;

    void MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    // Outlines with the pen, fills with the brush; right and bottom excluded.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    // Counter-clockwise from the start point's angle to the end point's.
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Polygon(const POINT* points, int count);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    int FillRect(LPCRECT rect, CBrush* pBrush);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    // Moves the pixels of the scroll rectangle by (dx, dy), changing only those
    // inside the clip rectangle (null: the whole image); what the move uncovers
    // keeps its old pixels for the caller to paint, and its bounds go to
    // lpRectUpdate. No update region is kept: pRgnUpdate must be null.
    BOOL ScrollDC(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* pRgnUpdate, LPRECT lpRectUpdate);

    QImage* target() const { return m_target; }
    // Whether this context changed a pixel of its target: one that only
    // measured text leaves the window as it was.
    bool drew() const { return m_drew; }

private:
    QPainter* painter();
    void endPainting();
    const QFont& font() const;
    QFontMetrics metrics(const QFont& f) const;

    QImage* m_target = nullptr;
    QPainter* m_external = nullptr;  // a printer's painter, not owned
    std::unique_ptr<QPainter> m_painter;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CFont* m_font = nullptr;
    CBitmap* m_bitmap = nullptr;
    std::unique_ptr<CBitmap> m_stockBitmap;  // the 1x1 bitmap of a new memory context
    COLORREF m_text = 0;
    COLORREF m_back = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    POINT m_pos;
    const QFont* m_metricsFont = nullptr;  // the font m_ascent was taken from
    int m_ascent = 0;
    platform::TextCache* m_textCache = nullptr;
    bool m_drew = false;
};

namespace platform {

// The installed family a Windows face name maps to: the Japanese faces (MS
// Gothic, MS Mincho, Meiryo, ... and their Japanese names) and any face with
// SHIFTJIS_CHARSET go to Noto Sans/Serif CJK JP; others stay as they are
// when installed.
QFont fontFromLogFont(const LOGFONT& log);
// A description with the face name (CP932, cut to LF_FACESIZE - 1 bytes).
LOGFONT logFont(const char* face, LONG height, BYTE charset);

}  // namespace platform
