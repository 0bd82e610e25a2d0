// A painted window: a widget with a backing image that device contexts draw
// into, the caret drawn over it, an optional vertical scroll bar, and the
// keyboard, mouse, wheel, focus and input-method events handed on as the
// Windows messages a painting window receives.
#pragma once

#include "platform/dc.h"
#include "platform/wintypes.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QWidget>
#include <memory>
#include <string>

class QKeyEvent;
class QPainter;
class QScrollBar;
class QTextLayout;
class QTimer;

namespace platform {

struct CaretState;

// A key pressed in `receiver`'s window, offered as WM_KEYDOWN (WM_SYSKEYDOWN
// with Alt held) to the windows' PreTranslateMessage before the widget sees
// it (preTranslateMessage); true when a window took it.
bool preTranslateKey(QWidget* receiver, const QKeyEvent* e);

// What a painted window receives, in Windows terms: virtual keys, CP932 bytes
// (an input-method commit arrives as the bytes of its CP932 text, two per
// double-byte character, as WM_CHAR does), client coordinates, MK_* flags.
class SurfaceInput {
public:
    virtual ~SurfaceInput() = default;
    virtual void surfaceKeyDown(UINT vk) = 0;
    virtual void surfaceChar(BYTE ch) = 0;
    virtual void surfaceButtonDown(int x, int y, UINT flags, bool right) = 0;
    virtual void surfaceButtonUp(int x, int y, UINT flags, bool right) = 0;
    virtual void surfaceDoubleClick(int x, int y, UINT flags) = 0;
    virtual void surfaceMouseMove(int x, int y, UINT flags) = 0;
    virtual void surfaceWheel(int delta, UINT flags) = 0;
    virtual void surfaceVScroll(int code, int pos) = 0;
    virtual void surfaceFocus(bool in) = 0;
    virtual void surfaceSize(int width, int height) = 0;
    // The surface was exposed; the window repaints what it shows.
    virtual void surfacePaint() = 0;
    virtual void surfaceComposition(bool started) = 0;
};

class Surface : public QWidget {
public:
    explicit Surface(SurfaceInput* input, bool vscroll, QWidget* parent = nullptr);
    ~Surface() override;

    // The surface of a window, null when the window is not painted.
    static Surface* of(HWND hWnd);

    // A context onto the backing image (the window's client area).
    std::unique_ptr<CDC> dc();
    const QImage& image() const { return m_image; }
    // The image with the caret and the composition as the screen shows them.
    QImage grabImage();
    // The part of grabImage() inside `part`.
    QImage grabImage(const QRect& part);
    // Asks for a paint of the caret's cells (of the whole window while text
    // is being composed at the caret).
    void updateCaretArea();
    QScrollBar* scrollBar() const { return m_scroll; }
    void setCursorHandle(HCURSOR cursor);
    // Text being composed by the input method, shown at the caret.
    const QString& preedit() const { return m_preedit; }
    void notePainted() { update(); }
    // The input's owner is going: events from now on reach nobody (the widget
    // may outlive it until its parent deletes it).
    void detach();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void sendBytes(const std::string& bytes);
    // The composition stands at the caret (or where the pane last asked for
    // it), laid out with the input method's clause formats.
    QPoint compositionOrigin() const;
    int layOutComposition(QTextLayout& layout, bool* cursorShown) const;
    void drawComposition(QPainter& p, const CaretState& c) const;

    SurfaceInput* m_input;
    QImage m_image;
    QScrollBar* m_scroll = nullptr;
    QTimer* m_blink = nullptr;
    bool m_blinkOn = true;
    bool m_settingScroll = false;
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    // Wheel movement short of a whole notch, kept for the next event.
    int m_wheelRest = 0;
    friend BOOL(::SetScrollRange)(HWND, int, int, int, BOOL);
    friend int(::SetScrollPos)(HWND, int, int, BOOL);
};

// An input that takes every event and does nothing (a detached surface's).
SurfaceInput* noInput();

// Repaints the caret of the window that owns it (the layer calls this).
void updateCaret();

}  // namespace platform
