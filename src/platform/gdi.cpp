// System colours and metrics, key state, capture, the caret, scroll bars,
// cursors, and the painted-window surface that shows them.
#include "platform/gdi.h"

#include "platform/codepage.h"
#include "platform/ime.h"
#include "platform/surface.h"
#include "platform/window.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>
#include <QTimer>
#include <map>
#include <optional>

namespace {

// Answers Windows-style calls for colours, metrics, key state, capture, caret, scroll bars and
// cursors from Qt, and provides the Surface widget behind a painted window. Drawing through
// Surface::dc() lands in a backing image; paintEvent copies that image to the screen and lays the
// caret and any text being composed over it, so neither is stored in the picture. Qt input events
// are turned into calls on the surface's SurfaceInput, wrapped in an EventScope so that
// GetKeyState answers for the event being handled. Capture, caret and current cursor are single
// process-wide values, and the caret calls reach a surface through its window handle.
COLORREF colorref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// May name a window that has since been destroyed; GetCapture checks it with IsWindow before
// giving it out.
HWND g_capture = nullptr;
// One caret serves the whole process, so a surface must compare owner with its own handle before
// it draws or updates anything for it.
platform::CaretState g_caret;
// The wheel setting a test chose; the desktop's otherwise.
std::optional<UINT> g_wheelLines;
// Modifiers of the input event being delivered: a handler that asks for the
// key state sees the state of its own event, as Windows' queue does.
Qt::KeyboardModifiers g_eventModifiers;
// Depth of nested event scopes. A separate count is needed because an event without modifiers is a
// valid state, so g_eventModifiers alone cannot tell whether an event is being delivered.
int g_inEvent = 0;

// Holds an event's modifiers for the length of a handler. The previous ones are saved and put
// back, so when a handler causes another event to be delivered inside it, the outer handler sees
// its own modifiers again afterwards.
struct EventScope {
    explicit EventScope(Qt::KeyboardModifiers m)
    {
        saved = g_eventModifiers;
        g_eventModifiers = m;
        ++g_inEvent;
    }
    ~EventScope()
    {
        g_eventModifiers = saved;
        --g_inEvent;
    }
    Qt::KeyboardModifiers saved;
};

// Builds the MK_ flags from the buttons still held. In a release event Qt leaves the released
// button out of buttons(), so its flag is absent there too.
UINT mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// Returns 0 for a key without a mapping, which callers take as "no key message". Backtab maps to
// VK_TAB, so Shift+Tab differs from Tab only by the Shift state.
UINT virtualKey(int key)
{
    static const std::map<int, UINT> keys = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Menu, VK_APPS},      {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},       {Qt::Key_Insert, VK_INSERT},
    };
    auto it = keys.find(key);
    if (it != keys.end())
        return it->second;
    // Qt numbers these keys by their upper-case ASCII codes, as Windows does, so the value passes
    // unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    // Both ranges are consecutive: F5 is four past Key_F1 and becomes VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    return 0;
}

}  // namespace

COLORREF GetSysColor(int nIndex)
{
    // Windows' classic colours without an application (tests before QApplication).
    QPalette pal = qApp ? QApplication::palette() : QPalette();
    // Each branch of this switch returns, so the palette lookups below run only when an
    // application exists.
    if (!qApp) {
        switch (nIndex) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        case COLOR_GRAYTEXT: return RGB(109, 109, 109);
        case COLOR_MENU: return RGB(240, 240, 240);
        case COLOR_3DLIGHT: return RGB(227, 227, 227);
        case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
        case COLOR_INACTIVEBORDER: return RGB(244, 247, 252);
        case COLOR_BTNFACE: return RGB(240, 240, 240);
        case COLOR_BTNSHADOW: return RGB(160, 160, 160);
        case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
        default: return RGB(0, 0, 0);
        }
    }
    switch (nIndex) {
    case COLOR_WINDOW: return colorref(pal.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return colorref(pal.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT: return colorref(pal.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return colorref(pal.color(QPalette::Active, QPalette::HighlightedText));
    // Grey text comes from the Disabled group; the Active group would give the colour of ordinary
    // text.
    case COLOR_GRAYTEXT: return colorref(pal.color(QPalette::Disabled, QPalette::Text));
    case COLOR_MENU: return colorref(pal.color(QPalette::Active, QPalette::Window));
    case COLOR_MENUTEXT: return colorref(pal.color(QPalette::Active, QPalette::WindowText));
    case COLOR_3DLIGHT: return colorref(pal.color(QPalette::Active, QPalette::Light));
    case COLOR_3DDKSHADOW: return colorref(pal.color(QPalette::Active, QPalette::Shadow));
    case COLOR_BTNFACE: return colorref(pal.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW: return colorref(pal.color(QPalette::Active, QPalette::Dark));
    case COLOR_BTNTEXT: return colorref(pal.color(QPalette::Active, QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return colorref(pal.color(QPalette::Active, QPalette::Light));
    case COLOR_INACTIVEBORDER: return colorref(pal.color(QPalette::Inactive, QPalette::Window));
    default: return colorref(pal.color(QPalette::Active, QPalette::WindowText));
    }
}

// Only the scroll bar width and caption height are known, and any other index gives 0. The fixed
// sizes serve callers that run before there is an application.
int GetSystemMetrics(int nIndex)
{
    if (nIndex == SM_CXVSCROLL)
        return qApp ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    if (nIndex == SM_CYCAPTION)
        return qApp ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 19;
    return 0;
}

BOOL SystemParametersInfoA(UINT uiAction, UINT, void* pvParam, UINT)
{
    // Only the wheel setting is answered. It comes from setWheelScrollLines if that was called,
    // else from the desktop with negative values raised to 0, else it is 3.
    if (uiAction != SPI_GETWHEELSCROLLLINES || !pvParam)
        return FALSE;
    *static_cast<UINT*>(pvParam) =
        g_wheelLines ? *g_wheelLines : qApp ? UINT(std::max(0, QApplication::wheelScrollLines())) : 3u;
    return TRUE;
}

// Inside an EventScope the event's own modifiers count, otherwise Qt's current ones. Only Shift,
// Control and Alt can be reported as down; other keys read as up, and the toggle bit is never set.
SHORT GetKeyState(int nVirtKey)
{
    Qt::KeyboardModifiers m = g_inEvent ? g_eventModifiers : QGuiApplication::keyboardModifiers();
    bool down = (nVirtKey == VK_SHIFT && (m & Qt::ShiftModifier)) ||
                (nVirtKey == VK_CONTROL && (m & Qt::ControlModifier)) ||
                (nVirtKey == VK_MENU && (m & Qt::AltModifier));
    // The high bit makes the SHORT negative, so both a test for < 0 and a mask with 0x8000 work.
    return down ? SHORT(0x8000) : SHORT(0);
}

HWND SetCapture(HWND hWnd)
{
    HWND old = g_capture;
    g_capture = hWnd;
    return old;
}

BOOL ReleaseCapture()
{
    g_capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return g_capture && IsWindow(g_capture) ? g_capture : nullptr;
}

BOOL CreateCaret(HWND hWnd, int width, int height)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Must come before g_caret is replaced: the area to repaint is read from it, and the old
    // caret's cells would otherwise stay on the screen.
    platform::updateCaret();
    g_caret = platform::CaretState();
    g_caret.owner = hWnd;
    // A width below 1 becomes 1, so that a caret asked for with width 0 can still be seen.
    g_caret.width = width < 1 ? 1 : width;
    g_caret.height = height;
    return TRUE;
}

BOOL DestroyCaret()
{
    platform::updateCaret();
    g_caret = platform::CaretState();
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    if (!g_caret.owner)
        return FALSE;
    // The first call marks the cells the caret leaves and the second those it enters, since
    // updateCaret knows only the current position.
    platform::updateCaret();
    g_caret.pos.x = x;
    g_caret.pos.y = y;
    platform::updateCaret();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = g_caret.pos;
    return TRUE;
}

// Undoes one HideCaret: the caret is drawn only at hideCount 0, so two hides need two shows. It
// fails when the caret is already showing or belongs to another window; a null handle means
// whichever window owns it.
BOOL ShowCaret(HWND hWnd)
{
    if (!g_caret.owner || (hWnd && hWnd != g_caret.owner) || g_caret.hideCount == 0)
        return FALSE;
    --g_caret.hideCount;
    platform::updateCaret();
    return TRUE;
}

BOOL HideCaret(HWND hWnd)
{
    if (!g_caret.owner || (hWnd && hWnd != g_caret.owner))
        return FALSE;
    ++g_caret.hideCount;
    platform::updateCaret();
    return TRUE;
}

BOOL SetScrollRange(HWND hWnd, int, int nMinPos, int nMaxPos, BOOL)
{
    auto* s = platform::Surface::of(hWnd);
    if (!s || !s->m_scroll)
        return FALSE;
    s->m_settingScroll = true;
    // An upper end below the lower one is raised to it, so a range of 0 to -1 becomes 0 to 0.
    s->m_scroll->setRange(nMinPos, std::max(nMinPos, nMaxPos));
    s->m_settingScroll = false;
    return TRUE;
}

// Returns the position before the change. Qt clamps the new one to the current range, so a larger
// range has to be set before a position inside it. Setting the value this way does not emit
// actionTriggered, so the window gets no scroll call back.
int SetScrollPos(HWND hWnd, int, int nPos, BOOL)
{
    auto* s = platform::Surface::of(hWnd);
    if (!s || !s->m_scroll)
        return 0;
    int old = s->m_scroll->value();
    s->m_settingScroll = true;
    s->m_scroll->setValue(nPos);
    s->m_settingScroll = false;
    return old;
}

int GetScrollPos(HWND hWnd, int)
{
    auto* s = platform::Surface::of(hWnd);
    return s && s->scrollBar() ? s->scrollBar()->value() : 0;
}

BOOL GetScrollRange(HWND hWnd, int, int* lpMinPos, int* lpMaxPos)
{
    auto* s = platform::Surface::of(hWnd);
    if (!s || !s->scrollBar() || !lpMinPos || !lpMaxPos)
        return FALSE;
    *lpMinPos = s->scrollBar()->minimum();
    *lpMaxPos = s->scrollBar()->maximum();
    return TRUE;
}

// A cursor handle is the address of one cursor object kept for the process.
struct HCURSOR__ {
    QCursor cursor;
};

HCURSOR LoadCursorA(void*, LPCSTR lpCursorName)
{
    static std::map<uintptr_t, HCURSOR__*> cursors;
    // The name is read as a number, not as text: the pointer value itself is the resource id and
    // the key in the map.
    auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    auto& slot = cursors[id];
    if (!slot) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (id == 32513)
            shape = Qt::IBeamCursor;
        else if (id == 32514)
            shape = Qt::WaitCursor;
        else if (id < 32512)
            // The program's own cursors of the mark and number columns: a
            // pointing hand says "this selects or toggles the sentence".
            shape = Qt::PointingHandCursor;
        // Created once per id and never deleted, so the same id gives the same handle and a handle
        // stays valid for the life of the process.
        slot = new HCURSOR__{QCursor(shape)};
    }
    return slot;
}

// Remembers the handle in any case, but changes a widget's cursor only if a surface holds the
// capture. A null handle is remembered too and leaves the widget's cursor as it was.
HCURSOR SetCursor(HCURSOR hCursor)
{
    static HCURSOR current = nullptr;
    HCURSOR old = current;
    current = hCursor;
    if (auto* s = platform::Surface::of(GetCapture()); s && hCursor)
        s->setCursorHandle(hCursor);
    return old;
}

namespace platform {

CaretState caretState() { return g_caret; }
// The value overrides the desktop's setting from then on; nothing here clears it again.
void setWheelScrollLines(UINT lines) { g_wheelLines = lines; }

// Only the caret's cells change, unless text being composed is shown at it.
void updateCaret()
{
    // Without an owner the lookup gives null and nothing is repainted, so callers need not check
    // first.
    if (auto* s = Surface::of(g_caret.owner))
        s->updateCaretArea();
}

// ------------------------------------------------------------------ surface

namespace {

// What a surface talks to once its window has gone.
class NoInput : public SurfaceInput {
public:
    void surfaceKeyDown(UINT) override {}
    void surfaceChar(BYTE) override {}
    void surfaceButtonDown(int, int, UINT, bool) override {}
    void surfaceButtonUp(int, int, UINT, bool) override {}
    void surfaceDoubleClick(int, int, UINT) override {}
    void surfaceMouseMove(int, int, UINT) override {}
    void surfaceWheel(int, UINT) override {}
    void surfaceVScroll(int, int) override {}
    void surfaceFocus(bool) override {}
    void surfaceSize(int, int) override {}
    void surfacePaint() override {}
    void surfaceComposition(bool) override {}
};

// It has no state, so all detached surfaces can share this one object.
NoInput g_noInput;

}  // namespace

SurfaceInput* noInput() { return &g_noInput; }

namespace {

// Draws straight into the surface's backing image, and so must not outlive the surface.
class SurfaceDC : public CDC {
public:
    SurfaceDC(QImage* image, Surface* s) : CDC(image), m_surface(s) {}
    // Measuring opens a context too; only drawing makes the window paint again.
    ~SurfaceDC() override
    {
        if (drew())
            m_surface->notePainted();
    }

private:
    Surface* m_surface;
};

// The window's picture in the screen's pixels, so that text is as sharp as
// the screen can show it; painted in units of the window's coordinates.
QImage backingImage(const QSize& size, qreal scale)
{
    // Rounds up so that the last partly covered pixel exists: 101 units at scale 1.25 are 126.25
    // and give 127 pixels. The minimum of 1 keeps an empty window's image from being null, which
    // paintEvent reads as not yet painted. The pixels are not initialised here.
    QImage image(std::max(1, qCeil(size.width() * scale)), std::max(1, qCeil(size.height() * scale)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    return image;
}

// A rectangle in units as the image's pixels.
QRect pixelRect(const QRect& r, qreal scale)
{
    if (scale == 1.0)
        return r;
    // Grows outward to whole pixels so that no edge is lost: x 1, width 3 at scale 1.5 spans 1.5
    // to 6 and becomes x 1, width 5.
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect();
}

}  // namespace

Surface::Surface(SurfaceInput* input, bool vscroll, QWidget* parent) : QWidget(parent), m_input(input)
{
    // Qt need not erase the background first, because paintEvent covers the region from the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // Moves are reported without a pressed button as well.
    setMouseTracking(true);
    if (vscroll) {
        m_scroll = new QScrollBar(Qt::Vertical, this);
        // Qt raises a maximum below the minimum to it, so the bar starts with the single position
        // 1 until SetScrollRange is called.
        m_scroll->setRange(1, 0);
        // A Windows scroll bar without page size: the thumb does not grow
        // with a short range.
        m_scroll->setPageStep(1);
        connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: break;
            }
            // The window moves the thumb itself after it scrolled.
            if (code >= 0 && code != SB_THUMBTRACK) {
                // Qt takes over the slider position after this signal returns. Putting back the
                // old value cancels Qt's own step, so the bar does not move in addition to what
                // the window sets.
                int keep = m_scroll->value();
                m_scroll->setSliderPosition(keep);
            }
            // For a drag this is the place the thumb was dragged to; for the other codes it is the
            // unchanged value. m_input is read at each call, so a detach takes effect here too.
            if (code >= 0)
                m_input->surfaceVScroll(code, m_scroll->sliderPosition());
        });
    }
    // Created stopped; paintEvent starts it once the surface paints with the focus and owns the
    // caret.
    m_blink = new QTimer(this);
    m_blink->setInterval(530);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        if (caretState().owner == handleOf(this))
            updateCaretArea();
    });
}

// While text is composed the whole widget is updated, since that text can be wider than the caret
// and can start away from it.
void Surface::updateCaretArea()
{
    const CaretState c = caretState();
    if (m_preedit.isEmpty())
        update(c.pos.x, c.pos.y, c.width, c.height);
    else
        update();
}

Surface::~Surface() = default;

// The handlers call m_input without a null check, so it is pointed at the do-nothing input rather
// than cleared. The widget can then go on receiving events after its window is gone.
void Surface::detach() { m_input = &g_noInput; }

// Gives null for a null handle and for a window whose widget is not a Surface; the scroll and
// caret functions rely on both.
Surface* Surface::of(HWND hWnd) { return hWnd ? dynamic_cast<Surface*>(platformWidgetOf(hWnd)) : nullptr; }

std::unique_ptr<CDC> Surface::dc()
{
    if (m_image.isNull())
        m_image = backingImage(size(), devicePixelRatioF());
    return std::make_unique<SurfaceDC>(&m_image, this);
}

QImage Surface::grabImage() { return grabImage(QRect(QPoint(0, 0), m_image.deviceIndependentSize().toSize())); }

// Copies a part of the picture, given in window units, and adds the caret and composition to the
// copy only. The blink phase is not looked at here; paintEvent decides on it before calling.
QImage Surface::grabImage(const QRect& part)
{
    QImage out = m_image.copy(pixelRect(part, m_image.devicePixelRatio()));
    out.setDevicePixelRatio(m_image.devicePixelRatio());
    if (out.isNull())
        return out;
    QPainter p(&out);
    // Shifts the origin so that caret and composition are drawn with their window coordinates
    // although the copy starts at the part's corner.
    p.translate(-part.topLeft());
    CaretState c = caretState();
    if (c.owner == handleOf(this) && c.hideCount == 0 && hasFocus()) {
        // XOR with white inverts what lies beneath, so the caret shows on light and dark pixels
        // alike. The normal mode must return before the composition is drawn.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(c.pos.x, c.pos.y, c.width, c.height, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!m_preedit.isEmpty() && c.owner == handleOf(this))
        drawComposition(p, c);
    return out;
}

void Surface::paintEvent(QPaintEvent* e)
{
    // The owner is asked to paint only while there is no picture at all. Later paint events just
    // copy what was drawn through dc().
    if (m_image.isNull())
        m_input->surfacePaint();
    QPainter p(this);
    CaretState c = caretState();
    bool showCaret = c.owner == handleOf(this) && c.hideCount == 0 && hasFocus() && m_blinkOn;
    // Only what is to be painted is copied: the caret moves for each sentence a
    // translation run passes, and copying the whole image each time cost more
    // than the run's own work.
    const QRect whole(QPoint(0, 0), m_image.deviceIndependentSize().toSize());
    for (const QRect& r : e->region()) {
        // Only a visible caret or composition needs the extra copy from grabImage; otherwise the
        // pixels go directly from the image to the widget.
        if (showCaret || !m_preedit.isEmpty())
            p.drawImage(r.topLeft(), grabImage(r & whole));
        else
            p.drawImage(QRectF(r), m_image, QRectF(pixelRect(r, m_image.devicePixelRatio())));
    }
    if (hasFocus() && c.owner == handleOf(this) && !m_blink->isActive())
        m_blink->start();
}

void Surface::resizeEvent(QResizeEvent*)
{
    int sb = m_scroll ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    if (m_scroll)
        m_scroll->setGeometry(width() - sb, 0, sb, height());
    // The old picture is kept at the top left and newly exposed area is white until the owner
    // draws it.
    QImage next = backingImage(size(), devicePixelRatioF());
    next.fill(QColor(255, 255, 255));
    if (!m_image.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_image);
    }
    m_image = next;
    // Called after the new image is in place, so that what the owner draws in answer goes there.
    // The width includes the strip under the scroll bar.
    m_input->surfaceSize(width(), height());
}

// A double-byte character arrives as two calls, lead byte first: hiragana "a" is sent as 0x82,
// then 0xA0. The loop variable is unsigned so that such bytes do not turn negative.
void Surface::sendBytes(const std::string& bytes)
{
    for (unsigned char b : bytes)
        m_input->surfaceChar(b);
}

// Offers a key to the message filters as a Windows key message before the widget handles it, and
// returns true if one took it. A key without a virtual code, or a receiver without a handle, is
// never offered.
bool preTranslateKey(QWidget* receiver, const QKeyEvent* e)
{
    const UINT vk = virtualKey(e->key());
    const HWND h = handleOf(receiver);
    if (!vk || !h)
        return false;
    EventScope scope(e->modifiers());
    MSG msg;
    msg.hwnd = h;
    msg.message = (e->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = vk;
    // Repeat count 1; bit 30 for a key that was already down.
    msg.lParam = 1 | (e->isAutoRepeat() ? LPARAM(1) << 30 : 0);
    return preTranslateMessage(&msg) != FALSE;
}

void Surface::keyPressEvent(QKeyEvent* e)
{
    EventScope scope(e->modifiers());
    UINT vk = virtualKey(e->key());
    // The key-down call comes before the character bytes, the order in which Windows delivers
    // WM_KEYDOWN and WM_CHAR.
    if (vk)
        m_input->surfaceKeyDown(vk);
    // Keys that make characters also give their bytes, as TranslateMessage does.
    // Alt+letter is a menu key (WM_SYSKEYDOWN), which TranslateMessage turns
    // into no character.
    QString text = e->text();
    // Both Enter keys give a carriage return, whatever text Qt supplies with them.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        text = QStringLiteral("\r");
    if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        sendBytes(toCp932(text));
}

void Surface::mousePressEvent(QMouseEvent* e)
{
    // The painted windows take the left and the right button only; another
    // button is no left click.
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)
        return;
    EventScope scope(e->modifiers());
    // Taken before the click is passed on, so that a focus change is reported ahead of the button.
    setFocus(Qt::MouseFocusReason);
    QPoint pt = e->position().toPoint();
    m_input->surfaceButtonDown(pt.x(), pt.y(), mouseFlags(e->buttons(), e->modifiers()),
                               e->button() == Qt::RightButton);
}

void Surface::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)
        return;
    EventScope scope(e->modifiers());
    QPoint pt = e->position().toPoint();
    m_input->surfaceButtonUp(pt.x(), pt.y(), mouseFlags(e->buttons(), e->modifiers()), e->button() == Qt::RightButton);
}

// Qt sends this event in place of the second press, so the second click of a left double-click
// reaches the window as surfaceDoubleClick and not as another surfaceButtonDown.
void Surface::mouseDoubleClickEvent(QMouseEvent* e)
{
    EventScope scope(e->modifiers());
    QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_input->surfaceDoubleClick(pt.x(), pt.y(), mouseFlags(e->buttons(), e->modifiers()));
}

void Surface::mouseMoveEvent(QMouseEvent* e)
{
    EventScope scope(e->modifiers());
    QPoint pt = e->position().toPoint();
    m_input->surfaceMouseMove(pt.x(), pt.y(), mouseFlags(e->buttons(), e->modifiers()));
}

void Surface::wheelEvent(QWheelEvent* e)
{
    EventScope scope(e->modifiers());
    // A wheel's notch is 120; a touchpad sends many small steps, in angle or
    // only in pixels (a notch's worth being the lines of one notch of text).
    // They add up, and each whole notch is one wheel message, so that the
    // pane scrolls by the distance moved and not by the number of events.
    int delta = e->angleDelta().y();
    if (delta == 0 && !e->pixelDelta().isNull()) {
        UINT lines = 3;
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // With 3 lines and a font height of 20 a notch is 60 pixels, so a move of 30 pixels counts
        // as 60, half a wheel notch. The limits of 1 and 100 lines keep the divisor above zero and
        // the product small when the setting is 0 or huge.
        const int notch = std::max(1, int(std::max(1u, std::min(lines, 100u))) * fontMetrics().height());
        delta = e->pixelDelta().y() * WHEEL_DELTA / notch;
    }
    // A change of direction drops the unfinished part, so that the first movement back is not
    // spent on cancelling it.
    if ((m_wheelRest > 0 && delta < 0) || (m_wheelRest < 0 && delta > 0))
        m_wheelRest = 0;
    m_wheelRest += delta;
    // A total of 250 sends two steps of 120 and keeps 10 for the next event.
    while (std::abs(m_wheelRest) >= WHEEL_DELTA) {
        const int step = m_wheelRest > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
        m_wheelRest -= step;
        m_input->surfaceWheel(step, mouseFlags(e->buttons(), e->modifiers()));
    }
    e->accept();
}

void Surface::focusInEvent(QFocusEvent*)
{
    m_input->surfaceFocus(true);
    // The caret is drawn only with the focus, so gaining or losing it calls for a repaint.
    update();
}

void Surface::focusOutEvent(QFocusEvent*)
{
    m_input->surfaceFocus(false);
    update();
}

// Reports composition in a fixed order: start, committed bytes, end. The preedit text is stored
// first, so the surface's state is already current during those calls. A commit that empties the
// preedit sends its bytes and then surfaceComposition(false); one that arrives without any preedit
// before it sends the same end call with no start.
void Surface::inputMethodEvent(QInputMethodEvent* e)
{
    bool wasComposing = !m_preedit.isEmpty();
    m_preedit = e->preeditString();
    m_preeditAttributes = e->attributes();
    if (!m_preedit.isEmpty())
        noteComposing(handleOf(this));
    if (!wasComposing && !m_preedit.isEmpty())
        m_input->surfaceComposition(true);
    if (!e->commitString().isEmpty())
        sendBytes(toCp932(e->commitString()));
    if ((wasComposing || !e->commitString().isEmpty()) && m_preedit.isEmpty())
        m_input->surfaceComposition(false);
    // Makes the input method ask for the cursor rectangle again, so that its candidate window
    // follows the text.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    update();
    e->accept();
}

// A position set for the input method wins over the caret, unless one of its coordinates is
// negative: (-1, 5) falls back to the caret's position.
QPoint Surface::compositionOrigin() const
{
    const ImeState ime = imeState(handleOf(this));
    const CaretState c = caretState();
    // A position left of or above the window is where a pane parks the
    // caret while it rebuilds it, not where text is composed.
    if (ime.hasPosition && ime.position.x >= 0 && ime.position.y >= 0)
        return QPoint(ime.position.x, ime.position.y);
    return QPoint(c.pos.x, c.pos.y);
}

// Lays the preedit text out as one unwrapped line and returns the cursor's index in it. Drawing
// and the cursor rectangle query both use this, so the candidate window opens where the cursor is
// drawn.
int Surface::layOutComposition(QTextLayout& layout, bool* cursorShown) const
{
    const ImeState ime = imeState(handleOf(this));
    layout.setText(m_preedit);
    layout.setFont(ime.hasFont ? fontFromLogFont(ime.font) : font());
    QList<QTextLayout::FormatRange> formats;
    // Without a cursor attribute the cursor stands at the end and cursorShown stays false. An
    // attribute of length 0 places the cursor but hides it.
    int cursor = int(m_preedit.size());
    *cursorShown = false;
    for (const QInputMethodEvent::Attribute& a : m_preeditAttributes) {
        if (a.type == QInputMethodEvent::Cursor) {
            cursor = std::clamp(a.start, 0, int(m_preedit.size()));
            *cursorShown = a.length != 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid() && a.length > 0)
                formats.append({a.start, a.length, format});
        }
    }
    // An input method that gives no clauses still shows its text as not yet
    // entered.
    if (formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        formats.append({0, int(m_preedit.size()), underline});
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return cursor;
}

void Surface::drawComposition(QPainter& p, const CaretState& c) const
{
    QTextLayout layout;
    bool cursorShown = false;
    const int cursor = layOutComposition(layout, &cursorShown);
    const QTextLine line = layout.lineAt(0);
    if (!line.isValid())
        return;
    const QPoint at = compositionOrigin();
    // The box is at least as high as the caret and the text is centred in it: a caret of 20 and a
    // line of 16 put the text 2 lower. The 2 added to the width leaves room for the cursor after
    // the last character.
    const double height = std::max<double>(c.height, line.height());
    p.fillRect(QRectF(at.x(), at.y(), line.naturalTextWidth() + 2, height), Qt::white);
    p.setPen(Qt::black);
    layout.draw(&p, QPointF(at.x(), at.y() + (height - line.height()) / 2));
    if (cursorShown)
        layout.drawCursor(&p, QPointF(at.x(), at.y() + (height - line.height()) / 2), cursor, 2);
}

QVariant Surface::inputMethodQuery(Qt::InputMethodQuery query) const
{
    ImeState ime = imeState(handleOf(this));
    CaretState c = caretState();
    switch (query) {
    case Qt::ImEnabled: return testAttribute(Qt::WA_InputMethodEnabled);
    case Qt::ImCursorRectangle: {
        // The candidate window opens under the composition's cursor, which
        // starts at the caret.
        QPoint at = compositionOrigin();
        if (!m_preedit.isEmpty()) {
            QTextLayout layout;
            bool cursorShown = false;
            const int cursor = layOutComposition(layout, &cursorShown);
            // Moves from the start of the text to its cursor, so the rectangle advances as the
            // user types or steps through clauses.
            if (layout.lineCount() > 0)
                at.rx() += int(std::lround(layout.lineAt(0).cursorToX(cursor)));
        }
        // The height is at least 1, so the input method gets a non-empty rectangle even when there
        // is no caret.
        return QRect(at.x(), at.y(), 2, std::max(1, c.height));
    }
    case Qt::ImFont: return ime.hasFont ? fontFromLogFont(ime.font) : font();
    default: return QWidget::inputMethodQuery(query);
    }
}

// A null handle leaves the present cursor in place.
void Surface::setCursorHandle(HCURSOR cursor)
{
    if (cursor)
        setCursor(cursor->cursor);
}

}  // namespace platform
