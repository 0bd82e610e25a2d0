// Frame windows (CFrameWnd, CMDIFrameWnd), menus registered by resource id with
// command routing and update handlers, and the status bar.
#pragma once

#include "platform/accel.h"
#include "platform/stdids.h"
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

class CDocument;
class CMenu;
class CView;
class CMDIChildWnd;
struct CCreateContext;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // A top-level window with the menu of resource nIDResource (when one is
    // registered) and the title of the string resource of that id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr);
    // The same with a creation context: OnCreateClient makes the view it names.
    // On failure the window is gone again and the object is left to the caller.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext);

    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    // Text of the status bar's first pane.
    void SetMessageText(LPCSTR lpszText);
    virtual void ActivateFrame(int nCmdShow = -1);
    // Files dropped on the frame are opened through the application's
    // OpenDocumentFile, in the order dropped (OnDropFiles).
    void DragAcceptFiles(BOOL bAccept = TRUE);
    virtual void OnDropFiles(const std::vector<std::string>& files);

    // The view that takes the frame's commands first; null when none.
    CView* GetActiveView() const;
    // Tells the old view it lost the activation and (with bNotify) the new
    // one that it has it.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // The active view's document.
    virtual CDocument* GetActiveDocument();
    // The active document window of an MDI frame, else this frame.
    virtual CFrameWnd* GetActiveFrame();
    // Makes the view of the context inside the frame; null on failure.
    CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The first update of every view, then, when visible, the frame shows
    // and activates; the title follows the document.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // With FWS_ADDTOTITLE the caption shows the active document's title.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // Commands go to the active view (and its document), the frame, then to
    // the application object.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Before a pop-up of the menu bar shows and before its update handlers run;
    // changes to the pop-up's item texts show in the menu.
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
    {
        (void)pPopupMenu;
        (void)nIndex;
        (void)bSysMenu;
    }

    // The menu bar's menu while one of its pop-ups is being prepared
    // (OnInitMenuPopup); null at any other time. Changes to its pop-ups show.
    CMenu* GetMenu() const { return m_pShownMenu; }
    // Set by the menu layer around OnInitMenuPopup.
    CMenu* m_pShownMenu = nullptr;

    // Keys go through the frame's accelerator table to the frame.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The table the frame translates keys with; null for none.
    virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }
    // The accelerator table of the frame's resource, loaded with the frame.
    HACCEL m_hAccelTable = nullptr;

    // The frame's QMainWindow (inside the sub-window for a document window).
    QMainWindow* mainWindow() const;
    UINT menuResource() const { return m_nIDResource; }

    // The first field of the frame's string resource (the application title).
    CString m_strTitle;

protected:
    // The central widget of the frame; a plain frame has none.
    virtual QWidget* createClient() { return nullptr; }
    // Default: the context's view, added to the context's document and made
    // the active view. FALSE fails the frame's creation.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // The menus of the resource on the frame's menu bar.
    void loadMenu(QMainWindow* w, UINT nIDResource);

    // Asks the document whether it may close; the last frame of a document
    // closes the document, which destroys the frame.
    afx_msg void OnClose();

    UINT m_nIDResource = 0;
    BOOL m_bAcceptFiles = FALSE;
    // Set while LoadFrame runs: a failing creation does not delete the object.
    BOOL m_bInLoadFrame = FALSE;
    // The title field of string resource nIDResource into m_strTitle; FALSE without one.
    BOOL takeResourceTitle(UINT nIDResource);
    // OnCreateClient with a creation record; a frame whose client fails is destroyed.
    BOOL createClientOrDestroy(HWND parent, DWORD dwStyle, CCreateContext* pContext, int cx, int cy);
    CView* m_pViewActive = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
public:
    // The active document window; null while there is none. Tracked here,
    // since Qt reports no active sub-window while the main window itself is
    // inactive (always so offscreen).
    virtual CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    // The document windows, in the order they were created.
    std::vector<CMDIChildWnd*> MDIChildren() const;
    QMdiArea* mdiArea() const;

    CDocument* GetActiveDocument() override;
    CFrameWnd* GetActiveFrame() override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The active document window sees the command first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* createClient() override;

private:
    friend class CMDIChildWnd;
    // Makes `child` (null: none) the active one and sends the activation
    // notifications to the windows that changed.
    void setActiveChild(CMDIChildWnd* child);
    // WM_MDINEXT: the next visible window after the active one, round the end.
    void activateNext(bool previous);
    void showMenuOf(CMDIChildWnd* child);
    UINT m_nShownMenu = 0;
    // The child is being destroyed: the most recently active other visible
    // child takes its place.
    void childDestroyed(CMDIChildWnd* child);

    HWND m_hActiveChild = nullptr;
    std::vector<HWND> m_activation;  // least recently active first
    unsigned m_nActivationSerial = 0;  // counts the activations the program asked for
    bool m_bDestroying = false;

    DECLARE_MESSAGE_MAP()
};

// A document window: a sub-window of the MDI frame's client area, with a
// QMainWindow inside for its view and status bar. Deletes itself when its
// window is destroyed.
class CMDIChildWnd : public CFrameWnd {
public:
    using CFrameWnd::LoadFrame;
    // pParentWnd is the MDI frame; null means the application's main window.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) override;

    CMDIFrameWnd* GetMDIFrame() const;
    // A document window has no menu of its own: its keys become commands of
    // the MDI frame.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    // Shows the window (SW_HIDE hides it) and makes it the active one.
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The view, the document and the window; the application only when the
    // command did not come through the MDI frame, which asks it itself.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Activation changes reach the window being activated and the one being
    // deactivated; the default tells the active view.
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

protected:
    void PostNcDestroy() override;

private:
    friend class CMDIFrameWnd;
    HWND m_hMDIFrame = nullptr;
    bool m_bRoutedByFrame = false;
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
