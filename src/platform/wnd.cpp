// CWnd: message dispatch through the map, and the window calls on its handle.
#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/window.h"

#include <QWidget>

#include <algorithm>

// Ties a CWnd object to a Qt widget by a handle in the window table. Attach enters the widget and
// sets m_hWnd; windowGone clears it when the window ends, and between the two the wrappers pass
// the handle to the global function of the same name. An incoming message goes through WindowProc
// to OnWndMsg, which looks for a map entry or sends WM_COMMAND by way of OnCommand to OnCmdMsg.
// What is left unhandled ends in DefWindowProc, which also keeps the window's text.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd) {
        // Keeps windowGone from calling PostNcDestroy on an object that is already being
        // destroyed.
        m_destroying = true;
        ::DestroyWindow(m_hWnd);
    }
}

// On FALSE the widget still belongs to the caller; this happens for a null widget or when the
// object already has a window.
BOOL CWnd::Attach(QWidget* widget, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (!widget || m_hWnd)
        return FALSE;
    // Must come before show(), since Qt hides a widget when its parent changes. A widget that
    // already has a parent keeps it.
    if (pParentWnd && pParentWnd->widget() && !widget->parentWidget())
        widget->setParent(pParentWnd->widget());
    m_dwStyle = dwStyle;
    m_hWnd = enterTable(widget, nID);
    if (dwStyle & WS_DISABLED)
        widget->setEnabled(false);
    // A child without WS_VISIBLE is hidden explicitly, because Qt would otherwise show it together
    // with its parent. A top-level widget needs no such call.
    if (dwStyle & WS_VISIBLE)
        widget->show();
    else if (!widget->isWindow())
        widget->hide();
    return TRUE;
}

// Takes the widget over from the moment of the call: after FALSE it is deleted and the caller must
// not touch it.
BOOL CWnd::Create(QWidget* widget, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    if (Attach(widget, pParentWnd, nID, dwStyle))
        return TRUE;
    delete widget;  // ours either way
    return FALSE;
}

BOOL CWnd::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* w = new QWidget(pParentWnd ? pParentWnd->widget() : nullptr);
    // An empty or inverted rectangle leaves Qt's default geometry. {10, 20, 110, 70} puts a window
    // of 100 by 50 at (10, 20).
    if (rect.right > rect.left && rect.bottom > rect.top)
        w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (!Attach(w, pParentWnd, nID, dwStyle)) {
        delete w;
        return FALSE;
    }
    if (lpszWindowName && *lpszWindowName)
        SetWindowText(lpszWindowName);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// The handle goes first, so that whatever is called from here already finds no window.
// PostNcDestroy comes last because an override may delete the object; no member may be used after
// it.
void CWnd::windowGone()
{
    m_hWnd = nullptr;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window's end is the application's end.
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    if (!m_destroying)
        PostNcDestroy();
}

QWidget* CWnd::widget() const
{
    return platformWidgetOf(m_hWnd);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND child : platform::childWindows(m_hWnd)) {
        // A handler may destroy windows on the way.
        if (!IsWindow(child))
            continue;
        ::SendMessageA(child, message, wParam, lParam);
        // The walk goes deeper only through children that have a CWnd object; a child without one
        // gets the message but its own children do not.
        if (bDeep)
            if (CWnd* w = FromHandle(child))
                w->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Returns 0 without a window. On Windows a null handle would start a timer that belongs to no
// window.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return m_hWnd ? ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return m_hWnd ? ::KillTimer(m_hWnd, nIDEvent) : FALSE;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

// The result is the visibility before the call, not success. Any command other than SW_HIDE simply
// shows the window.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* w = widget();
    if (!w)
        return FALSE;
    // The window's own visibility flag: a child of a hidden parent is visible
    // in this sense when it will show with its parent.
    const bool was = w->isWindow() ? w->isVisible() : (m_dwStyle & WS_VISIBLE) != 0;
    if (nCmdShow == SW_HIDE) {
        m_dwStyle &= ~static_cast<DWORD>(WS_VISIBLE);
        w->hide();
    } else {
        // The flag is set before show(), so code that runs during the showing already reads the
        // new state.
        m_dwStyle |= WS_VISIBLE;
        platform::ShowGuard showing;
        w->show();
    }
    return was ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    ::SetWindowTextA(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    const int length = GetWindowTextLength();
    // One byte more than the length for the closing null, which the resize below takes off again:
    // a text of 5 bytes uses a buffer of 6.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int n = ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(n > 0 ? n : 0));
    rString = buffer;
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthA(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// FALSE means that nobody handled the message, and WindowProc then asks DefWindowProc. *pResult is
// written only when TRUE is returned.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    const auto* entry = findMessageEntry(message);
    if (!entry)
        return FALSE;
    ::platform::MsgCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    *pResult = entry->thunk(this, call);
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Gives screen coordinates of the widget's own area, without the frame the system draws around it.
// Without a widget the rectangle is all zero.
void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{};
    if (QWidget* w = widget()) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        *lpRect = RECT{at.x(), at.y(), at.x() + w->width(), at.y() + w->height()};
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    // The same rectangle GetWindowRect gives back (the window's own area).
    if (QWidget* w = widget()) {
        // Qt counts the position from the parent's corner for a child and from the screen for a
        // top-level window. Negative sizes become 0.
        w->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
        if (bRepaint)
            w->update();
    }
}

// Offers the message to its target window first and then to each parent, until one of them returns
// TRUE. For a key in a dialog's edit field that is the field, then the dialog, and no further. A
// null message gives FALSE.
BOOL platform::preTranslateMessage(MSG* msg)
{
    for (HWND h = msg ? msg->hwnd : nullptr; h; h = GetParent(h)) {
        CWnd* wnd = CWnd::FromHandle(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        // The walk ends at the top-level window: a dialog's keys never reach
        // the frame that owns it.
        QWidget* widget = platformWidgetOf(h);
        if (!widget || widget->isWindow())
            break;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    // A key runs its command only while the command is enabled, as a key of a
    // greyed menu item does nothing.
    if (!lParam && HIWORD(wParam) == 1) {
        // A high word of 1 without a control handle marks an accelerator. The command's state is
        // asked at this moment, and for a disabled command TRUE is returned, so the key counts as
        // handled and nothing runs.
        CCmdUI state;
        state.m_nID = nID;
        state.DoUpdate(this, FALSE);
        if (!state.enabled())
            return TRUE;
    }
    // Menus and accelerators (no control window) are plain commands.
    const int nCode = lParam ? static_cast<int>(HIWORD(wParam)) : CN_COMMAND;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // The text is kept as code page 932 bytes and converted only for the widget's title. The
        // length returned by WM_GETTEXTLENGTH is therefore in bytes: a single kanji counts as 2.
        m_text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (QWidget* w = widget())
            w->setWindowTitle(platform::fromCp932(m_text));
        return TRUE;
    case WM_GETTEXT:
        return platform::copyText(m_text, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m_text.size());
    case WM_CLOSE:
        // The object may delete itself in PostNcDestroy during this call, so nothing after it may
        // use a member.
        DestroyWindow();
        return 0;
    default:
        return 0;
    }
}

void CWnd::OnTimer(UINT_PTR)
{
}

// An override that does not call this one keeps the window open.
void CWnd::OnClose()
{
    DefWindowProc(WM_CLOSE, 0, 0);
}

void CWnd::OnDestroy()
{
}

// Packs the control ID low and the code high. The handle in lParam is what makes the parent's
// OnCommand take the high word as a notification code and not as a menu or accelerator mark. The
// message is sent, not posted, so the parent has dealt with it on return.
void CWnd::NotifyParent(UINT code)
{
    const HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}
