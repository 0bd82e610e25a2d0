// Windows and messages: the table of live windows, SendMessage/PostMessage on
// the Qt event loop, registered messages, timers, and CWnd, the owner of one widget.
#pragma once

#include "platform/cmdtarget.h"
#include "platform/cstring.h"
#include "platform/stdids.h"
#include "platform/wintypes.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;
class CWnd;
class CFrameWnd;

#ifndef CALLBACK
#define CALLBACK
#endif

// Window messages the layer answers or sends.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
// wParam SIZE_RESTORED; lParam the client width (low word) and height (high word).
#define WM_SIZE 0x0005
#define SIZE_RESTORED 0
// wParam WA_ACTIVE or WA_INACTIVE, for a top-level window gaining or losing the activation.
#define WM_ACTIVATE 0x0006
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WM_QUIT 0x0012
// Keyboard messages: a key pressed (WM_SYSKEYDOWN while Alt is held); wParam
// the virtual key. The range WM_KEYFIRST..WM_KEYLAST holds every keyboard message.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
// Mouse buttons released; a tray icon's notice carries them in lParam.
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONUP 0x0205
#define WM_USER 0x0400
#define WM_APP 0x8000

// Window styles.
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define SW_HIDE 0
#define SW_SHOW 5

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Posting to it reaches every top-level window of the process.
#define HWND_BROADCAST ((HWND)(UINT_PTR)0xffff)

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
typedef MSG* LPMSG;

// What a window is created with; frames and views carry their CCreateContext
// in lpCreateParams.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

BOOL IsWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
BOOL DestroyWindow(HWND hWnd);

// Synchronous on the window's thread; from another thread the call is carried
// to that thread and waits for the result. 0 for a window that does not exist.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Thread-safe. The message is delivered from the event loop of the user-interface
// thread in posting order; a window destroyed before then gets nothing.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// One number in 0xC000..0xFFFF per name for the whole process; names compare
// without regard to the case of ASCII letters. 0 for an empty name.
UINT RegisterWindowMessageA(LPCSTR lpString);

// Takes the first posted message that matches (all windows when hWnd is null,
// all messages when both limits are 0). With the queue empty it lets Qt process
// pending input and paint events first, so a long operation stays responsive.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);

// Timers run on the user-interface thread. Without a callback the window gets
// WM_TIMER with the id; a second SetTimer with the same id restarts the timer.
// With a null window a new id is returned.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

#ifndef SendMessage
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define RegisterWindowMessage RegisterWindowMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#endif

// The widget behind a window handle; null when the window does not exist.
QWidget* platformWidgetOf(HWND hWnd);

// For the libraries the program loads at run time, which do not link this
// layer: they find these two by name among the program's own symbols, as a
// Windows library calls the system's. The handle of the window whose widget
// is `widget` or its nearest ancestor in the table (call on the interface
// thread); and a message registered by name posted to a window (any thread).
extern "C" {
HWND platformHandleOfWidget(const void* widget);
BOOL platformPostRegisteredMessage(HWND hWnd, const char* name, WPARAM wParam, LPARAM lParam);
}

namespace platform {

// Marks the time Qt shows a widget tree. Handlers that Qt calls from inside
// the show (an MDI area activating its sub-window) must not run work that
// waits in a nested event loop there: they ask Showing() and queue it.
class ShowGuard {
public:
    ShowGuard() { ++s_depth; }
    ~ShowGuard() { --s_depth; }
    ShowGuard(const ShowGuard&) = delete;
    ShowGuard& operator=(const ShowGuard&) = delete;
    static bool Showing() { return s_depth > 0; }

private:
    static inline int s_depth = 0;
};

// Calls f on the user-interface thread whenever its event loop, a modal one's
// too, is about to wait for events. False before the application exists.
bool callWhenIdle(std::function<void()> f);

// Processes every pending event and posted message once.
void pumpMessages();
// For a long loop on the user-interface thread: lets the windows repaint what
// changed (a progress text), at most every hundredth of a second, so that a
// loop may call it at every step. Keys, clicks, timers and posted messages
// wait for the loop's end (they would meet a model half made); a call from
// inside another one, or off the user-interface thread, does nothing.
void keepAlive();
// A widget whose new look keepAlive is to paint at its next turn, as the
// windows' own repaint may wait for the loop's end (a status text changed
// in the middle of long work).
void repaintWhileBusy(QWidget* widget);
// Offers a message to PreTranslateMessage of its window and then of each
// parent up to the top-level window, as the class library's message loop does
// before it dispatches; TRUE when one of them took it.
BOOL preTranslateMessage(MSG* msg);
// The window whose widget is `widget` or its nearest ancestor in the table.
HWND handleOf(const QWidget* widget);
// The child windows of `parent`, in the order they were created.
std::vector<HWND> childWindows(HWND parent);
// Copies CP932 text into a WM_GETTEXT-style buffer of `size` bytes with its NUL,
// never splitting a double-byte character; returns the bytes copied.
int copyText(const std::string& text, size_t size, char* buffer);

}  // namespace platform

// The class library's window: owns one widget, entered in the window table
// while it lives. Messages reach WindowProc, which looks in the message map
// and falls back to DefWindowProc.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // Takes ownership of `widget` (made a child of the parent's widget when it
    // has no parent yet) and enters it in the window table.
    BOOL Create(QWidget* widget, CWnd* pParentWnd = nullptr, UINT nID = 0, DWORD dwStyle = WS_VISIBLE);
    // A plain child or top-level window; the class name is not used.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd);
    QWidget* widget() const;

    CWnd* GetParent() const;
    // The nearest frame window among the ancestors (frame.cpp).
    CFrameWnd* GetParentFrame() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const { return m_dwStyle; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // To every child window, and with bDeep their children too, parents first.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    CWnd* SetFocus();
    // The window's rectangle in screen coordinates.
    void GetWindowRect(LPRECT lpRect) const;
    // A top-level window's rectangle in screen coordinates (as GetWindowRect
    // gives it), a child's in its parent's.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    static CWnd* GetFocus();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A message on its way to this window or one of its children; TRUE keeps
    // it from being dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

protected:
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_COMMAND: routes the id and notification code through OnCmdMsg.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // After the window has left the table; the object may delete itself here.
    virtual void PostNcDestroy() {}

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnDestroy();

    // Sends `code` with the control id to the parent as WM_COMMAND, as a
    // control does when the user acts on it.
    void NotifyParent(UINT code);

    // Enters the widget in the table; shared by every Create.
    BOOL Attach(QWidget* widget, CWnd* pParentWnd, UINT nID, DWORD dwStyle);

    DWORD m_dwStyle = 0;

private:
    friend BOOL DestroyWindow(HWND hWnd);
    // Defined with the table (window.cpp).
    HWND enterTable(QWidget* widget, UINT nID);
    static void leaveTable(HWND hWnd);
    void windowGone();

    bool m_destroying = false;

    std::string m_text;  // CP932 text of a plain window

    DECLARE_MESSAGE_MAP()
};
