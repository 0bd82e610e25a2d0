// MDI frames with a QMdiArea and document windows as its sub-windows, with
// their own activation tracking and tabs only for the shown ones.
#include "platform/frame.h"

#include "platform/app.h"
#include "platform/docview.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>

#include <QMenuBar>
#include <algorithm>
#include <utility>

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

// The main frame whose area is letting go of a window that was not the
// active one: what the area then activates is not the program's choice.
HWND g_hDetachingFrame = nullptr;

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
    // A user's click on a tab or a sub-window activates it. The area also
    // activates sub-windows from inside Qt's show of the widget tree; the
    // window's activation (which may start a server and wait for it) then runs
    // from the event loop once the show is over, unless the program has
    // activated a window meanwhile.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [h, area](QMdiSubWindow* activated) {
        auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h));
        CMDIChildWnd* child = childOf(activated);
        if (!frame || !child || frame->m_bDestroying || g_hDetachingFrame == h)
            return;
        if (!platform::ShowGuard::Showing()) {
            frame->setActiveChild(child);
            return;
        }
        QPointer<QMdiSubWindow> sub(activated);
        const unsigned serial = frame->m_nActivationSerial;
        QMetaObject::invokeMethod(
            area,
            [h, sub, serial] {
                auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h));
                CMDIChildWnd* child = sub ? childOf(sub) : nullptr;
                if (frame && child && !frame->m_bDestroying && frame->m_nActivationSerial == serial)
                    frame->setActiveChild(child);
            },
            Qt::QueuedConnection);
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

void CMDIFrameWnd::showMenuOf(CMDIChildWnd* child)
{
    // The menu bar shows the active document window's menu, as an MDI frame
    // does; the commands still come to this frame, which routes them.
    const UINT menu = child && platform::findMenuResource(child->menuResource()) ? child->menuResource()
                                                                                : m_nIDResource;
    QMainWindow* w = mainWindow();
    if (!w || menu == m_nShownMenu || !platform::findMenuResource(menu))
        return;
    w->menuBar()->clear();
    loadMenu(w, menu);
    m_nShownMenu = menu;
}

void CMDIFrameWnd::activateNext(bool previous)
{
    QMdiArea* area = mdiArea();
    if (!area)
        return;
    // The visible windows in creation order, turned round for the previous one.
    std::vector<CMDIChildWnd*> order;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        if (CMDIChildWnd* child = childOf(sub); child && !sub->isHidden())
            order.push_back(child);
    if (previous)
        std::reverse(order.begin(), order.end());
    if (order.size() < 2)
        return;
    auto it = std::find(order.begin(), order.end(), MDIGetActive());
    const size_t next = it == order.end() ? 0 : (static_cast<size_t>(it - order.begin()) + 1) % order.size();
    MDIActivate(order[next]);
}

void CMDIFrameWnd::setActiveChild(CMDIChildWnd* child)
{
    ++m_nActivationSerial;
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
    showMenuOf(child);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::childDestroyed(CMDIChildWnd* child)
{
    const HWND h = child->m_hWnd;
    m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), h), m_activation.end());
    if (m_hActiveChild != h) {
        // The active window stays active, as when any other window goes.
        // Left in the area, the dying sub-window would make the area activate
        // one of its own choosing when it is deleted, later, in the middle of
        // whatever the active window is doing then (a translation run that
        // loses its engine connection).
        QMdiSubWindow* sub = subOf(child);
        QMdiArea* area = mdiArea();
        if (sub && area && m_hActiveChild && !m_bDestroying && area->subWindowList().contains(sub)) {
            const HWND saved = std::exchange(g_hDetachingFrame, m_hWnd);
            area->removeSubWindow(sub);
            auto* active = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_hActiveChild));
            if (QMdiSubWindow* keep = subOf(active); keep && !keep->isHidden() && area->currentSubWindow() != keep)
                area->setActiveSubWindow(keep);
            g_hDetachingFrame = saved;
        }
        return;
    }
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
    if (message == WM_MDINEXT) {
        activateNext(lParam != 0);
        return 0;
    }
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
    m_hAccelTable = LoadAccelerators(nIDResource);
    takeResourceTitle(nIDResource);
    return createClientOrDestroy(mdi->m_hWnd, dwDefaultStyle, pContext, 0, 0);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(m_hMDIFrame));
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    HACCEL hAccel = GetDefaultAccelerator();
    CMDIFrameWnd* frame = GetMDIFrame();
    return hAccel && frame && TranslateAccelerator(frame->m_hWnd, hAccel, pMsg);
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
