// Device contexts and GDI objects over QPainter and QImage.
#include "platform/dc.h"

#include "platform/codepage.h"
#include "platform/desktop.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStaticText>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Draws GDI calls through a QPainter that a context opens on its image at the first drawing call
// and keeps until endPainting, or through a printer's painter handed in from outside. Pens,
// brushes, fonts and bitmaps are selected by bare pointer and read at each call, so they must
// outlive their selection. Drawing methods fetch the painter, give up when there is none, then set
// pen and brush themselves. An open painter has to end before its image is replaced, freed, copied
// from or moved directly. Text passes from CP932 to QString, either straight to the painter or
// through a cache of laid-out texts.
QColor qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Faces of Japanese Windows that the program's settings name, in CP932 and in
// their ASCII forms; the mincho faces take the serif family.
struct FaceMap {
    const char* face;
    bool serif;
};
// Matched byte for byte against the face name, which is why a face needs an entry for each
// spelling. For example, "MS Mincho" yields serif true and "Meiryo" yields false.
const FaceMap kJapaneseFaces[] = {
    {"MS Gothic", false},      {"MS PGothic", false},       {"MS UI Gothic", false}, {"Meiryo", false},
    {"Meiryo UI", false},      {"Yu Gothic", false},        {"MS Mincho", true},     {"MS PMincho", true},
    {"Yu Mincho", true},       {"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", false},
    {"\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", false},
    {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", true}, {"\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9", true},
    {"\x83\x81\x83\x43\x83\x8a\x83\x49", false},
};

}  // namespace

namespace platform {

QFont fontFromLogFont(const LOGFONT& log)
{
    // A face name may fill the whole array with no NUL, so the length is bounded by LF_FACESIZE.
    std::string_view face(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
    QString family;
    bool japanese = log.lfCharSet == SHIFTJIS_CHARSET;
    bool serif = false;
    for (const auto& f : kJapaneseFaces)
        if (face == f.face) {
            japanese = true;
            serif = f.serif;
        }
    // An unlisted face with SHIFTJIS_CHARSET, and an empty name, both end in the sans family,
    // because only a table hit can set serif.
    if (japanese || face.empty())
        family = serif ? QStringLiteral("Noto Serif CJK JP") : QStringLiteral("Noto Sans CJK JP");
    else
        family = fromCp932(face);
    QFont font(family);
    // Fallbacks keep Japanese characters in the CJK face when a Latin face is named.
    font.setFamilies({family, QStringLiteral("Noto Sans CJK JP")});
    // A negative height is the character height, a positive one the cell
    // height, which includes the internal leading (about a fifth for CJK faces).
    int px = log.lfHeight < 0 ? -log.lfHeight : log.lfHeight > 0 ? std::max(1, log.lfHeight * 4 / 5) : 12;
    // Qt needs a pixel size above zero. Height -13 gives 13, 20 gives 20 * 4 / 5 = 16, 1 would
    // give 0 and is raised to 1, and 0 takes the default of 12.
    font.setPixelSize(px);
    // Only two weights come out: 700 and above is bold, and anything lower, such as 600, is
    // normal.
    font.setWeight(log.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

LOGFONT logFont(const char* face, LONG height, BYTE charset)
{
    LOGFONT log;
    log.lfHeight = height;
    log.lfCharSet = charset;
    // A null face becomes an empty name, which fontFromLogFont later turns into the Japanese sans
    // family. A longer name is cut by bytes, not characters.
    std::strncpy(log.lfFaceName, face ? face : "", LF_FACESIZE - 1);
    return log;
}

}  // namespace platform

// ------------------------------------------------------------------ objects

BOOL CPen::CreatePen(int, int nWidth, COLORREF crColor)
{
    m_color = crColor;
    // Width 0 means a one-pixel pen in GDI, so anything below 1 is raised to 1.
    m_nWidth = nWidth < 1 ? 1 : nWidth;
    m_valid = true;
    return TRUE;
}

BOOL CPen::DeleteObject()
{
    // The old state is the result: the first call on a live object returns TRUE, a second one
    // FALSE. The other DeleteObject methods here follow the same pattern.
    BOOL was = m_valid;
    m_valid = false;
    return was;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_color = crColor;
    m_valid = true;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    BOOL was = m_valid;
    m_valid = false;
    return was;
}

// The QFont exists from construction on, valid or not, so qfont() has an object to refer to even
// before CreateFontIndirect.
CFont::CFont() : m_font(std::make_unique<QFont>()) {}
CFont::~CFont() = default;

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    // A font that is still valid is not overwritten; call DeleteObject first to give the same
    // object a new description.
    if (!lpLogFont || m_valid)
        return FALSE;
    m_log = *lpLogFont;
    *m_font = platform::fontFromLogFont(m_log);
    m_valid = true;
    return TRUE;
}

BOOL CFont::DeleteObject()
{
    // Only the flag is cleared. A context that still has this font selected then falls back to the
    // stock font, as font() checks IsValid.
    BOOL was = m_valid;
    m_valid = false;
    return was;
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (!m_valid || !pLogFont)
        return 0;
    *pLogFont = m_log;
    // The size of the structure signals success, and 0 means there is no valid font or no place to
    // copy to.
    return sizeof(LOGFONT);
}

const QFont& CFont::qfont() const { return *m_font; }

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    // As many pixels per unit as the context's image has.
    const qreal scale = pDC && pDC->target() ? pDC->target()->devicePixelRatio() : 1.0;
    // The size is rounded up so that a fractional scale still covers the last unit: 101 units at
    // 1.5 make 151.5, hence 152 pixels. The ratio set on the image next lets painters go on
    // working in units.
    m_image = std::make_unique<QImage>(qCeil(nWidth * scale), qCeil(nHeight * scale), QImage::Format_RGB32);
    m_image->setDevicePixelRatio(scale);
    m_image->fill(Qt::black);
    m_valid = true;
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    BOOL was = m_valid;
    // Frees the pixels. A context keeps a bare pointer to the selected bitmap's image, so select
    // another bitmap before deleting this one.
    m_image.reset();
    m_valid = false;
    return was;
}

// ----------------------------------------------------------------- contexts

CDC::CDC() = default;
CDC::CDC(QImage* target) : m_target(target) {}
CDC::CDC(QPainter* painter) : m_external(painter) {}

// Members are destroyed in reverse order, which would free the stock bitmap's image before the
// painter open on it. Ending the painter here prevents that.
CDC::~CDC() { endPainting(); }

BOOL CDC::CreateCompatibleDC(CDC*)
{
    endPainting();
    // Gives the new context something to draw on at once. It is also what the first SelectObject
    // of a bitmap returns, so that callers can put it back before they delete their own.
    m_stockBitmap = std::make_unique<CBitmap>();
    m_stockBitmap->CreateCompatibleBitmap(this, 1, 1);
    m_bitmap = m_stockBitmap.get();
    m_target = m_bitmap->image();
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    // The painter must let go of the image before the stock bitmap that may own it is freed.
    endPainting();
    m_target = nullptr;
    m_bitmap = nullptr;
    m_stockBitmap.reset();
    return TRUE;
}

// Returns the outside painter if there is one, otherwise opens one on the target on demand and
// reuses it. Null means there is nothing to draw on. Asking for the painter already makes drew()
// true, so methods that only measure must not call this.
QPainter* CDC::painter()
{
    if (m_external) {
        m_drew = true;
        return m_external;
    }
    if (!m_target || m_target->isNull())
        return nullptr;
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(m_target);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
    }
    m_drew = true;
    return m_painter.get();
}

// Ends only the painter this context opened; the outside one belongs to its owner. Safe to repeat,
// and the next drawing call opens a new painter with default state.
void CDC::endPainting()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // Null is a usable selection: without a pen, lines and outlines come out black and one unit
    // wide.
    CPen* old = m_pen;
    m_pen = pPen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    // Without a brush, shapes are left unfilled.
    CBrush* old = m_brush;
    m_brush = pBrush;
    return old;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    // Reports the stock font when none was selected, so the caller gets a real font to select back
    // afterwards.
    CFont* old = m_font ? m_font : GetStockFont(SYSTEM_FONT);
    m_font = pFont;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!pBitmap || !pBitmap->image())
        return nullptr;
    // The open painter still draws into the previous image, so it has to end before the target
    // changes.
    endPainting();
    CBitmap* old = m_bitmap;
    m_bitmap = pBitmap;
    m_target = pBitmap->image();
    return old;
}

CFont* CDC::GetStockFont(int)
{
    // Built once on first use and kept until the program ends, whichever index is asked for.
    // Callers must not delete it, since contexts without a valid font of their own draw and
    // measure with it.
    static CFont* stock = [] {
        auto* f = new CFont;
        LOGFONT log;
        log.lfHeight = -13;
        log.lfCharSet = SHIFTJIS_CHARSET;
        std::strcpy(log.lfFaceName, "MS UI Gothic");
        f->CreateFontIndirect(&log);
        return f;
    }();
    return stock;
}

const QFont& CDC::font() const
{
    const CFont* f = m_font && m_font->IsValid() ? m_font : GetStockFont(SYSTEM_FONT);
    return f->qfont();
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    COLORREF old = m_text;
    m_text = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    COLORREF old = m_back;
    m_back = color;
    return old;
}

int CDC::SetBkMode(int mode)
{
    int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

struct platform::TextCache::Impl {
    // A screen of the pane holds a few hundred texts; the rest keeps those of
    // the screens scrolled past. Measured (editor_bench, one EJ screen painted
    // again, median of 5, load 75): 1, 64, 8,192 and 65,536 texts kept gave
    // 6.0, 4.9, 4.8 and 5.2 ms of CPU: a larger cache costs nothing there.
    static constexpr size_t kMax = 8192;
    struct Entry {
        QStaticText text;
        unsigned long long used;
    };
    std::unordered_map<QString, Entry> texts;
    QString fontKey;
    unsigned long long clock = 0;

    // Returns the laid-out text, shaping it only on a miss. The reference holds until a later call
    // drops the entry, so use it before asking for another text.
    const QStaticText& get(const QFont& font, const QString& s)
    {
        // One font at a time is the common case; the key tells them apart.
        QString key = font.key();
        // A NUL between font key and text keeps the two apart, so that no font and text pair runs
        // together into the key of another.
        key += QChar(0);
        key += s;
        auto it = texts.find(key);
        if (it == texts.end()) {
            if (texts.size() >= kMax)
                dropOldest();
            QStaticText laid(s);
            // Without this Qt guesses the format, and a text that looks like markup would be drawn
            // as rich text.
            laid.setTextFormat(Qt::PlainText);
            laid.setPerformanceHint(QStaticText::AggressiveCaching);
            // Laid out now, with the font TextOut also sets on the painter, so that size() is
            // known for the background and drawing need not shape again.
            laid.prepare(QTransform(), font);
            it = texts.emplace(std::move(key), Entry{std::move(laid), 0}).first;
        }
        // Each lookup gets a new, higher stamp, which dropOldest compares to find the texts unused
        // for longest.
        it->second.used = ++clock;
        return it->second.text;
    }
    void dropOldest()
    {
        // Runs only when 8,192 texts are kept, so clock is at least that and the subtraction
        // cannot wrap. If each was drawn once, clock is 8192 and cut 4096: stamps 1 to 4095 go,
        // 4096 to 8192 stay. Dropping many at once spares a scan on every following miss.
        const unsigned long long cut = clock - kMax / 2;
        for (auto it = texts.begin(); it != texts.end();)
            it = it->second.used < cut ? texts.erase(it) : std::next(it);
    }
};

platform::TextCache::TextCache() : m_impl(std::make_unique<Impl>()) {}
platform::TextCache::~TextCache() = default;

BOOL CDC::TextOut(int x, int y, const char* text, int length)
{
    QPainter* p = painter();
    // A negative length would turn into a huge size in the string_view. Length 0 is accepted and
    // draws an empty text.
    if (!p || !text || length < 0)
        return FALSE;
    QString s = platform::fromCp932(std::string_view(text, length));
    const QFont& f = font();
    if (m_metricsFont != &f) {
        m_ascent = metrics(f).ascent();
        m_metricsFont = &f;
    }
    p->setFont(f);
    p->setPen(qcolor(m_text));
    if (m_textCache) {
        const QStaticText& laid = m_textCache->m_impl->get(f, s);
        // Opaque text fills its own cell, as ExtTextOut does.
        if (m_bkMode == OPAQUE)
            p->fillRect(QRectF(x, y, laid.size().width(), metrics(f).height()), qcolor(m_back));
        // Static text is placed by its top left corner, while drawText below takes the baseline
        // and so needs the ascent added to y.
        p->drawStaticText(x, y, laid);
        return TRUE;
    }
    // Opaque text fills its own cell, as ExtTextOut does.
    p->setBackgroundMode(m_bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(qcolor(m_back));
    p->drawText(x, y + m_ascent, s);
    return TRUE;
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    // An empty text still reports the font's height, so callers can get a line height from it.
    if (!text || length <= 0)
        return CSize(0, metrics(font()).height());
    QFontMetrics fm = metrics(font());
    return CSize(fm.horizontalAdvance(platform::fromCp932(std::string_view(text, length))), fm.height());
}

void CDC::GetTextEdges(const char* text, int length, std::vector<double>& edges) const
{
    // Sized before any early return, so callers find length + 1 edges, all zero if nothing could
    // be laid out.
    edges.assign(size_t(std::max(length, 0)) + 1, 0.0);
    if (!text || length <= 0)
        return;
    // One UTF-16 unit for each CP932 character (all of them are in the basic
    // plane); a byte that converts to nothing keeps the edge before it.
    QString s;
    // Maps each byte to its UTF-16 position, with one more slot for the end. An ASCII letter
    // followed by a double-byte character gives 0, 1, 1, 2.
    std::vector<int> unitOf(size_t(length) + 1, 0);
    for (int i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end has no partner and counts as a single byte, which keeps the
        // read inside the text.
        const int bytes = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < length ? 2 : 1;
        for (int k = 0; k < bytes; ++k)
            unitOf[size_t(i + k)] = int(s.size());
        s += platform::fromCp932(std::string_view(text + i, size_t(bytes)));
        i += bytes;
    }
    unitOf[size_t(length)] = int(s.size());
    const QFont& f = font();
    QTextLayout layout(s, f, m_external ? m_external->device() : nullptr);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    for (int k = 0; k <= length; ++k)
        edges[size_t(k)] = line.cursorToX(unitOf[size_t(k)]);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* m) const
{
    if (!m)
        return FALSE;
    const QFont& f = font();
    QFontMetrics fm = metrics(f);
    m->tmAscent = fm.ascent();
    m->tmDescent = fm.descent();
    m->tmHeight = fm.ascent() + fm.descent();
    // The part of the cell above the character height, never below 0: ascent 15 and descent 4 with
    // a pixel size of 13 give 19 - 13 = 6.
    m->tmInternalLeading = std::max<LONG>(0, m->tmHeight - f.pixelSize());
    m->tmExternalLeading = std::max(0, fm.leading());
    m->tmAveCharWidth = fm.averageCharWidth();
    m->tmMaxCharWidth = fm.maxWidth();
    return TRUE;
}

QFontMetrics CDC::metrics(const QFont& f) const
{
    // A printer's resolution differs from the screen's, so with an outside painter the font is
    // measured for that painter's device.
    return m_external && m_external->device() ? QFontMetrics(f, m_external->device()) : QFontMetrics(f);
}

int CDC::GetDeviceCaps(int index) const
{
    const QPaintDevice* device = m_external ? m_external->device() : nullptr;
    switch (index) {
    // An image has no resolution of its own to report here, so both axes answer with the screen's
    // single value.
    case LOGPIXELSX: return device ? device->logicalDpiX() : platform::screenLogPixelsY();
    case LOGPIXELSY: return device ? device->logicalDpiY() : platform::screenLogPixelsY();
    case HORZRES: return device ? device->width() : m_target ? m_target->width() : 0;
    case VERTRES: return device ? device->height() : m_target ? m_target->height() : 0;
    default: return 0;
    }
}

void CDC::MoveTo(int x, int y)
{
    m_pos.x = x;
    m_pos.y = y;
}

BOOL CDC::LineTo(int x, int y)
{
    QPainter* p = painter();
    if (!p)
        return FALSE;
    COLORREF c = m_pen ? m_pen->m_color : 0;
    p->setPen(QPen(qcolor(c), m_pen ? m_pen->m_nWidth : 1));
    // GDI leaves out the end point of a line; one pixel less does the same
    // for the straight lines the program draws.
    int ex = x, ey = y;
    // From (0, 0) to (10, 0) the line is drawn to x = 9; going left from 10 to 0 it stops at x =
    // 1.
    if (y == m_pos.y && x != m_pos.x)
        ex += x > m_pos.x ? -1 : 1;
    else if (x == m_pos.x && y != m_pos.y)
        ey += y > m_pos.y ? -1 : 1;
    if (x != m_pos.x || y != m_pos.y)
        p->drawLine(m_pos.x, m_pos.y, ex, ey);
    // The position moves to the requested point, not the shortened one, so the next segment starts
    // on the corner pixel this one left out.
    m_pos.x = x;
    m_pos.y = y;
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    QPainter* p = painter();
    if (!p || x2 <= x1 || y2 <= y1)
        return FALSE;
    if (m_brush)
        p->fillRect(x1, y1, x2 - x1, y2 - y1, qcolor(m_brush->m_color));
    p->setPen(qcolor(m_pen ? m_pen->m_color : 0));
    p->setBrush(Qt::NoBrush);
    // Qt's outline covers one pixel more than the width it is given. For x1 = 0 and x2 = 10 a
    // width of 9 marks columns 0 to 9, which keeps x2 excluded.
    p->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    QPainter* p = painter();
    if (!p || x2 <= x1 || y2 <= y1)
        return FALSE;
    p->setPen(qcolor(m_pen ? m_pen->m_color : 0));
    p->setBrush(m_brush ? QBrush(qcolor(m_brush->m_color)) : QBrush());
    p->drawEllipse(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    QPainter* p = painter();
    if (!p || x2 <= x1 || y2 <= y1)
        return FALSE;
    double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    // Qt's angles run counter-clockwise with y up, as GDI's arc direction does.
    auto angle = [&](int x, int y) { return std::atan2(cy - y, x - cx) * 180.0 / M_PI; };
    double start = angle(x3, y3);
    double span = angle(x4, y4) - start;
    // Makes the sweep run counter-clockwise: a start of 90 and an end of 0 degrees give -90, which
    // becomes 270. Equal angles give 360, the whole ellipse.
    while (span <= 0)
        span += 360;
    p->setPen(qcolor(m_pen ? m_pen->m_color : 0));
    p->setBrush(Qt::NoBrush);
    // Qt takes angles in sixteenths of a degree, so a sweep of 90 degrees is passed as 1440.
    p->drawArc(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), int(start * 16), int(span * 16));
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    QPainter* p = painter();
    if (!p || !points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    p->setPen(qcolor(m_pen ? m_pen->m_color : 0));
    p->setBrush(m_brush ? QBrush(qcolor(m_brush->m_color)) : QBrush());
    p->drawPolygon(poly);
    return TRUE;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    QPainter* p = painter();
    if (p && cx > 0 && cy > 0)
        p->fillRect(x, y, cx, cy, qcolor(color));
    // The colour also becomes the background colour, as in the class library, even when the
    // rectangle is empty. Opaque text drawn later uses it.
    m_back = color;
}

int CDC::FillRect(LPCRECT rect, CBrush* pBrush)
{
    QPainter* p = painter();
    if (!p || !rect || !pBrush)
        return 0;
    p->fillRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, qcolor(pBrush->m_color));
    return 1;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD)
{
    QPainter* p = painter();
    if (!p || !pSrcDC || !pSrcDC->m_target)
        return FALSE;
    // The source's pending drawing must reach its image first.
    pSrcDC->endPainting();
    // The source rectangle is in the source's own pixels (more than one per
    // unit on a high-density screen).
    const qreal scale = pSrcDC->m_target->devicePixelRatio();
    p->drawImage(QRectF(x, y, nWidth, nHeight), *pSrcDC->m_target,
                 QRectF(xSrc * scale, ySrc * scale, nWidth * scale, nHeight * scale));
    return TRUE;
}

BOOL CDC::ScrollDC(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* pRgnUpdate, LPRECT lpRectUpdate)
{
    // Rows are moved as whole bytes, so images with less than a byte per pixel are refused. A
    // context on an outside painter has no image here and fails too.
    if (!m_target || m_target->isNull() || m_target->depth() % 8 || pRgnUpdate)
        return FALSE;
    // Rectangles in units; the pixels move in the image's own pixels, more
    // than one per unit on a high-density screen.
    const int scale = std::max(1, qRound(m_target->devicePixelRatio()));
    const QRect whole(0, 0, m_target->width() / scale, m_target->height() / scale);
    auto rectOf = [&](LPCRECT r) {
        // QRect built from two points includes both, hence the -1 on right and bottom. Cutting to
        // the image keeps the row copies inside its memory.
        return r ? QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)) & whole : whole;
    };
    const QRect clip = rectOf(lpRectClip);
    const QRect moved = rectOf(lpRectScroll) & clip;
    // Where the pixels land, cut to the clip. Shifting it back gives a source within the moved
    // rectangle, so both ends of the copy stay in the image.
    const QRect toUnits = moved.translated(dx, dy) & clip;
    // What is drawn so far must be in the image before its pixels move.
    endPainting();
    if (!toUnits.isEmpty()) {
        const QRect to(toUnits.topLeft() * scale, toUnits.size() * scale);
        const QRect from = to.translated(-dx * scale, -dy * scale);
        const int bytes = m_target->depth() / 8;
        const size_t span = size_t(to.width()) * size_t(bytes);
        m_drew = true;
        // Rows in the order that never reads a row already written.
        for (int k = 0; k < to.height(); ++k) {
            // With dy = 5 and 100 rows, row 99 is filled from 94 first; going from the top would
            // overwrite row 5 before row 10 had read it. Within a single row, memmove copes with
            // the overlap of a sideways move.
            const int row = dy > 0 ? to.height() - 1 - k : k;
            std::memmove(m_target->scanLine(to.top() + row) + to.left() * bytes,
                         m_target->constScanLine(from.top() + row) + from.left() * bytes, span);
        }
    }
    if (lpRectUpdate) {
        const QRect& to = toUnits;
        // For a move along one axis only the strip left behind is reported: 100 rows moved by dy =
        // -10 land on 0 to 89, so the result has top 90 and bottom 100. Otherwise, as in a
        // diagonal move or when nothing lands inside the clip, the whole moved rectangle is
        // reported.
        QRect uncovered = moved;
        if (dx == 0 && dy < 0 && !to.isEmpty())
            uncovered.setTop(to.bottom() + 1);
        else if (dx == 0 && dy > 0 && !to.isEmpty())
            uncovered.setBottom(to.top() - 1);
        else if (dy == 0 && dx < 0 && !to.isEmpty())
            uncovered.setLeft(to.right() + 1);
        else if (dy == 0 && dx > 0 && !to.isEmpty())
            uncovered.setRight(to.left() - 1);
        *lpRectUpdate = uncovered.isEmpty() ? RECT{0, 0, 0, 0}
                                            : RECT{uncovered.left(), uncovered.top(), uncovered.right() + 1,
                                                   uncovered.bottom() + 1};
    }
    return TRUE;
}
