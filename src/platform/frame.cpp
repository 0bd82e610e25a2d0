// Frame windows on QMainWindow (MDI frames with a QMdiArea, document windows
// as its sub-windows, command routing through views and documents), menus from
// resources whose actions post WM_COMMAND to their frame, and the status bar.
#include "platform/frame.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/cstring.h"
#include "platform/recentfiles.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QWindow>

#include <algorithm>
#include <map>

#define ID_FILE_MRU_FIRST 57616

namespace platform {
namespace {
std::map<UINT, std::vector<MenuItem>>& menus()
{
    static std::map<UINT, std::vector<MenuItem>> table;
    return table;
}

// The update handler of a menu item sets the action's state.
class ActionCmdUI : public CCmdUI {
public:
    explicit ActionCmdUI(QAction* action) : m_action(action) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_action->setEnabled(bOn);
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        m_action->setCheckable(true);
        m_action->setChecked(nCheck != 0);
    }
    void SetText(LPCSTR lpszText) override
    {
        CCmdUI::SetText(lpszText);
        m_action->setText(fromCp932(lpszText ? lpszText : ""));
    }

private:
    QAction* m_action;
};

// The item with the id of the first recent file stands for the list: the
// application's recent files are shown in its place ("&1 name" ...), the item
// itself only while the list is empty.
void updateRecentFiles(QMenu* menu, CFrameWnd* frame)
{
    QAction* anchor = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->property("quillonRecent").toBool())
            delete a;
        else if (a->data().toUInt() == ID_FILE_MRU_FIRST)
            anchor = a;
    }
    CWinApp* app = AfxGetApp();
    if (!anchor || !app || !app->m_pRecentFileList)
        return;
    CRecentFileList& list = *app->m_pRecentFileList;
    int shown = 0;
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i].IsEmpty())
            continue;
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(fromCp932(list[i].GetString())), menu);
        const UINT id = list.startId() + static_cast<UINT>(i);
        a->setData(id);
        a->setProperty("quillonRecent", true);
        const HWND h = frame->GetSafeHwnd();
        QObject::connect(a, &QAction::triggered, [h, id] { PostMessageA(h, WM_COMMAND, id, 0); });
        menu->insertAction(anchor, a);
        ++shown;
    }
    anchor->setVisible(shown == 0);
    anchor->setEnabled(false);
    anchor->setProperty("quillonRecentAnchor", true);
}

void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, CFrameWnd* frame)
{
    for (const MenuItem& item : items) {
        if (!item.items.empty()) {
            QMenu* sub = menu->addMenu(fromCp932(item.text));
            fillMenu(sub, item.items, frame);
        } else if (item.id == 0 && item.text.empty()) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(fromCp932(item.text));
            a->setData(item.id);
            const HWND h = frame->GetSafeHwnd();
            const UINT id = item.id;
            QObject::connect(a, &QAction::triggered, [h, id] { PostMessageA(h, WM_COMMAND, id, 0); });
        }
    }
    // As with WM_INITMENUPOPUP: each command's update handler runs before the menu shows.
    QObject::connect(menu, &QMenu::aboutToShow, [menu, frame] {
        updateRecentFiles(menu, frame);
        for (QAction* a : menu->actions()) {
            if (a->menu() || a->isSeparator() || a->property("quillonRecentAnchor").toBool())
                continue;
            ActionCmdUI ui(a);
            ui.m_nID = a->data().toUInt();
            ui.DoUpdate(frame, TRUE);
        }
    });
}
}  // namespace

void setMenuResource(UINT id, std::vector<MenuItem> items)
{
    menus()[id] = std::move(items);
}

const std::vector<MenuItem>* findMenuResource(UINT id)
{
    auto it = menus().find(id);
    return it == menus().end() ? nullptr : &it->second;
}

}  // namespace platform

namespace {
// Takes file drops for its frame (the frame is found by handle, so a drop on a
// window being destroyed reaches nobody).
class DropFilter : public QObject {
public:
    DropFilter(HWND frame, QObject* parent) : QObject(parent), m_frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData() && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            std::vector<std::string> files;
            if (d->mimeData())
                for (const QUrl& url : d->mimeData()->urls())
                    if (url.isLocalFile())
                        files.push_back(platform::toCp932(url.toLocalFile()));
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_frame)); frame && !files.empty()) {
                d->acceptProposedAction();
                frame->OnDropFiles(files);
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    HWND m_frame;
};
}  // namespace

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

void CFrameWnd::DragAcceptFiles(BOOL bAccept)
{
    m_bAcceptFiles = bAccept;
    QWidget* w = widget();
    if (!w)
        return;
    w->setAcceptDrops(bAccept);
    QObject* filter = w->findChild<QObject*>(QStringLiteral("quillonDropFilter"), Qt::FindDirectChildrenOnly);
    if (bAccept && !filter) {
        auto* f = new DropFilter(m_hWnd, w);
        f->setObjectName(QStringLiteral("quillonDropFilter"));
        w->installEventFilter(f);
    } else if (!bAccept && filter) {
        delete filter;
    }
}

void CFrameWnd::OnDropFiles(const std::vector<std::string>& files)
{
    ActivateFrame();
    CWinApp* app = AfxGetApp();
    for (const std::string& f : files)
        if (app)
            app->OpenDocumentFile(f.c_str());
}

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

QMainWindow* CFrameWnd::mainWindow() const
{
    QWidget* w = widget();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
        return qobject_cast<QMainWindow*>(sub->widget());
    return qobject_cast<QMainWindow*>(w);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd)
{
    return LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, nullptr);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDResource = nIDResource;
    auto* w = new QMainWindow(pParentWnd ? pParentWnd->widget() : nullptr);
    if (!Attach(w, nullptr, 0, dwDefaultStyle & ~WS_VISIBLE)) {
        delete w;
        return FALSE;
    }
    if (QWidget* client = createClient())
        w->setCentralWidget(client);
    loadMenu(w, nIDResource);
    if (takeResourceTitle(nIDResource))
        SetWindowText(m_strTitle);
    w->resize(800, 600);
    return createClientOrDestroy(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, dwDefaultStyle, pContext, 800, 600);
}

BOOL CFrameWnd::takeResourceTitle(UINT nIDResource)
{
    const char* title = FindResourceString(nIDResource);
    if (!title)
        return FALSE;
    // The first field of a document string is the window title.
    const std::string t(title);
    m_strTitle = t.substr(0, t.find('\n'));
    return TRUE;
}

BOOL CFrameWnd::createClientOrDestroy(HWND parent, DWORD dwStyle, CCreateContext* pContext, int cx, int cy)
{
    CREATESTRUCT cs;
    cs.lpCreateParams = pContext;
    cs.hwndParent = parent;
    cs.style = static_cast<LONG>(dwStyle);
    cs.cx = cx;
    cs.cy = cy;
    m_bInLoadFrame = TRUE;
    const BOOL ok = OnCreateClient(&cs, pContext);
    if (!ok)
        DestroyWindow();
    m_bInLoadFrame = FALSE;
    return ok;
}

void CFrameWnd::loadMenu(QMainWindow* w, UINT nIDResource)
{
    if (const auto* items = platform::findMenuResource(nIDResource)) {
        for (const platform::MenuItem& top : *items) {
            QMenu* m = w->menuBar()->addMenu(platform::fromCp932(top.text));
            platform::fillMenu(m, top.items, this);
        }
    }
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!pContext || !pContext->m_newView)
        return TRUE;
    CView* view = CreateView(pContext);
    if (!view)
        return FALSE;
    SetActiveView(view, FALSE);
    return TRUE;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_newView)
        return nullptr;
    CView* view = pContext->m_newView();
    if (!view)
        return nullptr;
    const RECT none{};
    // A failing Create has disposed of the view already.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, nID, pContext))
        return nullptr;
    if (QMainWindow* w = mainWindow(); w && !w->centralWidget())
        w->setCentralWidget(view->widget());
    pContext->m_pLastView = view;
    return view;
}

CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    m_pViewActive = nullptr;
    if (old)
        old->OnActivateView(FALSE, pViewNew, old);
    // The old view's handler may have chosen a view itself.
    if (m_pViewActive)
        return;
    m_pViewActive = pViewNew;
    if (pViewNew && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

namespace {
// The frame's first view: the one with the first pane's id, else any.
CView* firstView(HWND parent)
{
    CView* any = nullptr;
    for (HWND h : platform::childWindows(parent)) {
        auto* view = dynamic_cast<CView*>(CWnd::FromHandle(h));
        if (view && view->GetDlgCtrlID() == AFX_IDW_PANE_FIRST)
            return view;
        if (!any)
            any = view;
    }
    if (any)
        return any;
    for (HWND h : platform::childWindows(parent))
        if (CView* view = firstView(h))
            return view;
    return nullptr;
}
}  // namespace

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    CView* view = nullptr;
    if (!GetActiveView()) {
        view = firstView(m_hWnd);
        if (view)
            SetActiveView(view, FALSE);
    }
    // The views of a frame that stays hidden get their first update too.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (bMakeVisible) {
        ActivateFrame();
        if (view && GetActiveView() == view)
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || m_strTitle.IsEmpty())
        return;
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    SetWindowText(doc ? doc->GetTitle() + " - " + m_strTitle : m_strTitle);
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Every document is asked once, whichever window is active.
        if (!app->SaveAllModified())
            return;
        // The documents take their own frames with them; the main window goes last.
        app->CloseAllDocuments(FALSE);
        if (m_hWnd)
            DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && doc->m_bAutoDelete) {
        bool other = false;
        for (POSITION pos = doc->GetFirstViewPosition(); pos && !other;)
            other = doc->GetNextView(pos)->GetParentFrame() != this;
        if (!other) {
            // Destroys this frame (and a document window's object with it).
            doc->OnCloseDocument();
            return;
        }
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view first; it hands on to its document.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
    QWidget* w = widget();
    if (!w || !p)
        return FALSE;
    const QRect r = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    p->flags = 0;
    p->showCmd = w->isMaximized() ? SW_SHOWMAXIMIZED : w->isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    p->rcNormalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT* p)
{
    QWidget* w = widget();
    if (!w || !p)
        return FALSE;
    const RECT& r = p->rcNormalPosition;
    if (r.right > r.left && r.bottom > r.top)
        w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    switch (p->showCmd) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        w->showMinimized();
        break;
    default:
        w->showNormal();
        break;
    }
    return TRUE;
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    if (QMainWindow* w = mainWindow())
        w->statusBar()->showMessage(platform::fromCp932(lpszText ? lpszText : ""));
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    QWidget* w = widget();
    if (!w)
        return;
    if (nCmdShow == SW_HIDE) {
        w->hide();
        return;
    }
    if (w->isMinimized() || nCmdShow == SW_RESTORE)
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
END_MESSAGE_MAP()

namespace {
CMDIChildWnd* childOf(QMdiSubWindow* sub)
{
    // A sub-window that has left the table (being destroyed) names nobody:
    // handleOf would find the MDI frame above it.
    return sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(platform::handleOf(sub))) : nullptr;
}

QMdiSubWindow* subOf(const CMDIChildWnd* child)
{
    return child ? qobject_cast<QMdiSubWindow*>(child->widget()) : nullptr;
}

// A hidden document window has no tab: QMdiArea keeps a tab for every
// sub-window, in creation order, whether shown or not. Called where the
// window is shown or hidden on purpose, never while Qt hides a dying one
// (changing the current tab then makes Qt show and hide windows in turn).
void syncTab(QMdiSubWindow* sub)
{
    static bool busy = false;
    if (busy)
        return;
    struct Busy {
        Busy() { busy = true; }
        ~Busy() { busy = false; }
    } guard;
    QMdiArea* area = sub->mdiArea();
    QTabBar* tabs = area ? area->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!tabs)
        return;
    const int index = static_cast<int>(area->subWindowList(QMdiArea::CreationOrder).indexOf(sub));
    const bool visible = !sub->isHidden();
    // Hiding the current tab makes Qt show another sub-window, which comes
    // back here: only a change is passed on.
    if (index >= 0 && index < tabs->count() && tabs->isTabVisible(index) != visible)
        tabs->setTabVisible(index, visible);
}

// The sub-window's close button and Qt's closing of sub-windows become
// WM_CLOSE, so that the frame and its document decide.
class SubWindowCloser : public QObject {
public:
    SubWindowCloser(HWND child, QObject* parent) : QObject(parent), m_child(child) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close && IsWindow(m_child)) {
            e->ignore();
            SendMessageA(m_child, WM_CLOSE, 0, 0);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    HWND m_child;
};
}  // namespace

QWidget* CMDIFrameWnd::createClient()
{
    auto* area = new QMdiArea;
    area->setViewMode(QMdiArea::TabbedView);
    const HWND h = m_hWnd;
    // A user's click on a tab or a sub-window activates it.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [h](QMdiSubWindow* sub) {
        auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h));
        CMDIChildWnd* child = childOf(sub);
        if (frame && child && !frame->m_bDestroying)
            frame->setActiveChild(child);
    });
    return area;
}

QMdiArea* CMDIFrameWnd::mdiArea() const
{
    QMainWindow* w = mainWindow();
    return w ? qobject_cast<QMdiArea*>(w->centralWidget()) : nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    if (pbMaximized)
        *pbMaximized = FALSE;
    auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_hActiveChild));
    if (child && pbMaximized)
        if (QMdiSubWindow* sub = subOf(child))
            *pbMaximized = sub->isMaximized();
    return child;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    if (!child || child->GetMDIFrame() != this)
        return;
    setActiveChild(child);
    QMdiSubWindow* sub = subOf(child);
    QMdiArea* area = mdiArea();
    if (sub && area && !sub->isHidden() && area->currentSubWindow() != sub)
        area->setActiveSubWindow(sub);
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::MDIChildren() const
{
    std::vector<CMDIChildWnd*> result;
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
            if (CMDIChildWnd* child = childOf(sub))
                result.push_back(child);
    return result;
}

void CMDIFrameWnd::setActiveChild(CMDIChildWnd* child)
{
    const HWND h = child ? child->m_hWnd : nullptr;
    if (h == m_hActiveChild)
        return;
    auto* old = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_hActiveChild));
    m_hActiveChild = h;
    if (h) {
        m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), h), m_activation.end());
        m_activation.push_back(h);
    }
    if (old)
        old->OnMDIActivate(FALSE, child, old);
    // A handler may have activated another window meanwhile.
    if (child && m_hActiveChild == h && IsWindow(h))
        child->OnMDIActivate(TRUE, child, old);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::childDestroyed(CMDIChildWnd* child)
{
    const HWND h = child->m_hWnd;
    m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), h), m_activation.end());
    if (m_hActiveChild != h)
        return;
    m_hActiveChild = nullptr;
    child->OnMDIActivate(FALSE, nullptr, child);
    if (m_bDestroying)
        return;
    for (auto it = m_activation.rbegin(); it != m_activation.rend(); ++it) {
        auto* next = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(*it));
        QMdiSubWindow* sub = subOf(next);
        if (next && sub && !sub->isHidden()) {
            MDIActivate(next);
            return;
        }
    }
    OnUpdateFrameTitle(TRUE);
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || m_strTitle.IsEmpty())
        return;
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = bAddToTitle && child ? child->GetActiveDocument() : nullptr;
    // An MDI frame names itself first: "application - document".
    SetWindowText(doc ? m_strTitle + " - " + doc->GetTitle() : m_strTitle);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CMDIChildWnd* child = MDIGetActive()) {
        const HWND h = child->m_hWnd;
        child->m_bRoutedByFrame = true;
        const BOOL done = child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        // The handler may have closed the window.
        if (CWnd::FromHandle(h) == child)
            child->m_bRoutedByFrame = false;
        if (done)
            return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMDIFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The frame hears of its destruction before its children: no child is
    // activated in place of another any more.
    if (message == WM_DESTROY)
        m_bDestroying = true;
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// ------------------------------------------------------------ document windows

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    QMdiArea* area = mdi ? mdi->mdiArea() : nullptr;
    if (!area || m_hWnd)
        return FALSE;
    m_nIDResource = nIDResource;
    m_hMDIFrame = mdi->m_hWnd;
    auto* sub = new QMdiSubWindow;
    // The window's destruction deletes the sub-window, never Qt's closing.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* inner = new QMainWindow;
    sub->setWidget(inner);
    inner->show();
    area->addSubWindow(sub);
    sub->hide();
    if (!Attach(sub, nullptr, 0, dwDefaultStyle & ~WS_VISIBLE)) {
        delete sub;
        return FALSE;
    }
    sub->installEventFilter(new SubWindowCloser(m_hWnd, sub));
    syncTab(sub);
    takeResourceTitle(nIDResource);
    return createClientOrDestroy(mdi->m_hWnd, dwDefaultStyle, pContext, 0, 0);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(m_hMDIFrame));
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy()
{
    DestroyWindow();
}

void CMDIChildWnd::MDIMaximize()
{
    if (QMdiSubWindow* sub = subOf(this))
        sub->showMaximized();
}

void CMDIChildWnd::MDIRestore()
{
    if (QMdiSubWindow* sub = subOf(this))
        sub->showNormal();
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    QMdiSubWindow* sub = subOf(this);
    if (!sub)
        return;
    if (nCmdShow == SW_HIDE) {
        ShowWindow(SW_HIDE);
        syncTab(sub);
        return;
    }
    ShowWindow(SW_SHOW);
    syncTab(sub);
    if (nCmdShow == SW_SHOWMAXIMIZED)
        sub->showMaximized();
    else if (nCmdShow == SW_RESTORE || sub->isMinimized())
        sub->showNormal();
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    if (doc)
        SetWindowText(doc->GetTitle());
    else if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_bRoutedByFrame)
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        if (CMDIFrameWnd* frame = GetMDIFrame())
            frame->childDestroyed(this);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    CView* view = GetActiveView();
    if (!view)
        return;
    if (bActivate && pActivateWnd == this)
        view->OnActivateView(TRUE, view, view);
    else if (!bActivate)
        view->OnActivateView(FALSE, view, view);
}

void CMDIChildWnd::PostNcDestroy()
{
    // A document window belongs to its window; a failed LoadFrame leaves the
    // object to the one who made it.
    if (!m_bInLoadFrame)
        delete this;
}

BOOL CStatusBar::Create(CWnd* pParentWnd)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return FALSE;
    QStatusBar* bar = w->statusBar();
    // The bar belongs to its frame; the window table only refers to it.
    return Attach(bar, nullptr, 0, WS_CHILD | WS_VISIBLE);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = qobject_cast<QStatusBar*>(widget());
    if (!bar)
        return FALSE;
    for (QWidget* p : m_panes)
        delete p;
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        auto* label = new QLabel;
        const char* text = lpIDArray[i] ? FindResourceString(lpIDArray[i]) : nullptr;
        label->setText(platform::fromCp932(text ? text : ""));
        if (i == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        m_panes.push_back(label);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return FALSE;
    static_cast<QLabel*>(m_panes[nIndex])->setText(platform::fromCp932(lpszNewText ? lpszNewText : ""));
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return CString();
    return CString(platform::toCp932(static_cast<QLabel*>(m_panes[nIndex])->text()).c_str());
}
