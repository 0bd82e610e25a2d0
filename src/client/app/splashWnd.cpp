// The splash window: a frameless tool window that paints its bitmap.
#include "splashWnd.h"

#include "platform/codepage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>

// Builds a zero-sized label window, fills it from an image file and shows it at once or fading in.
// Create comes first, since LoadBitmap reads its flags and needs its label; Show then applies the
// size and position LoadBitmap stored. Hide also destroys the window.
BOOL CsplashWnd::Create(CWnd* pParent, LPCSTR, UINT nTimeOut, DWORD dwFlags)
{
    m_pParent = pParent;
    m_nTimeOut = nTimeOut;
    m_dwFlags = dwFlags;
    auto* w = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool);
    // The drop shadow is the window manager's; a frameless window keeps none otherwise.
    if (!(dwFlags & SPLASH_SHADOW))
        w->setAttribute(Qt::WA_X11NetWmWindowTypeSplash);
    w->setGeometry(0, 0, 0, 0);
    return CWnd::Create(w, nullptr, 0, 0);
}

BOOL CsplashWnd::LoadBitmap(LPCSTR lpszFileName, int, int, int)
{
    QString path = platform::fromCp932(lpszFileName ? lpszFileName : "");
    // Done after decoding, because a CP932 trail byte can equal the backslash.
    path.replace('\\', '/');
    QPixmap pixmap;
    // Failing here leaves the earlier picture and size untouched.
    if (path.isEmpty() || !pixmap.load(path))
        return FALSE;
    m_bitmap = pixmap;
    m_nWidth = pixmap.width();
    m_nHeight = pixmap.height();
    if (m_dwFlags & SPLASH_CENTER) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect full = screen->geometry();
            // A 400x300 picture on a 1920x1080 screen lands at (760, 390).
            m_pos = {(full.width() - m_nWidth) / 2, (full.height() - m_nHeight) / 2};
        }
    }
    if (auto* label = qobject_cast<QLabel*>(widget()))
        label->setPixmap(m_bitmap);
    return TRUE;
}

void CsplashWnd::Show()
{
    QWidget* w = widget();
    if (!w)
        return;
    w->setGeometry(m_pos.x, m_pos.y, m_nWidth, m_nHeight);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_dwFlags & SPLASH_BLEND) {
        // Transparent before showing, so no opaque flash; the fade, given no start value, begins
        // from this 0.
        w->setWindowOpacity(0.0);
        w->show();
        auto* blend = new QPropertyAnimation(w, "windowOpacity", w);
        blend->setDuration(500);
        blend->setEndValue(1.0);
        blend->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        w->show();
    }
}

void CsplashWnd::Hide()
{
    if (QWidget* w = widget())
        w->hide();
    DestroyWindow();
}
