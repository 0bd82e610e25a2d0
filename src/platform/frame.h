// Frame windows (CFrameWnd, CMDIFrameWnd), menus registered by resource id with
// command routing and update handlers, and the status bar.
#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

class QMainWindow;
class QMdiArea;

#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define FWS_ADDTOTITLE 0x00008000L

#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_RESTORE 9

#define ID_SEPARATOR 0

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

namespace platform {

// One entry of a menu resource: a command (id and text), a separator (id 0,
// empty text) or a pop-up (entries in `items`). Texts are CP932 with "&" marks
// and an optional "\t" before the accelerator text.
struct MenuItem {
    UINT id = 0;
    std::string text;
    std::vector<MenuItem> items;
};

// The menu resources, registered at start as the resource script would.
void setMenuResource(UINT id, std::vector<MenuItem> items);
const std::vector<MenuItem>* findMenuResource(UINT id);

}  // namespace platform

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // A top-level window with the menu of resource nIDResource (when one is
    // registered) and the title of the string resource of that id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr);

    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    // Text of the status bar's first pane.
    void SetMessageText(LPCSTR lpszText);
    void ActivateFrame(int nCmdShow = -1);
    // Files dropped on the frame are opened through the application's
    // OpenDocumentFile, in the order dropped (OnDropFiles).
    void DragAcceptFiles(BOOL bAccept = TRUE);
    virtual void OnDropFiles(const std::vector<std::string>& files);

    // Commands go to the frame, then to the application object.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    QMainWindow* mainWindow() const;
    UINT menuResource() const { return m_nIDResource; }

protected:
    // The central widget of the frame; a plain frame has none.
    virtual QWidget* createClient() { return nullptr; }

    UINT m_nIDResource = 0;
    BOOL m_bAcceptFiles = FALSE;

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
    // The active document window; null while there is none.
    virtual CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    QMdiArea* mdiArea() const;

protected:
    QWidget* createClient() override;

    DECLARE_MESSAGE_MAP()
};

// Document windows are not built yet: the class exists for the accessors that
// ask for the active one.
class CMDIChildWnd : public CFrameWnd {
};

class CStatusBar : public CWnd {
public:
    // The frame's status bar.
    BOOL Create(CWnd* pParentWnd);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText);
    CString GetPaneText(int nIndex) const;

private:
    std::vector<QWidget*> m_panes;
};
