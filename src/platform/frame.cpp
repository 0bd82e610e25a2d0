// Frame windows on QMainWindow: creation from a resource id, views, command
// routing through views and documents, placement and file drops.
#include "platform/frame.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/docview.h"
#include "platform/cstring.h"

#include <QDropEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace {
// Takes file drops for its frame (the frame is found by handle, so a drop on a
// window being destroyed reaches nobody).
class DropFilter : public QObject {
public:
    DropFilter(HWND frame, QObject* parent) : QObject(parent), m_frame(frame) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Qt delivers a drop only where the drag was accepted, so these events must be answered
        // too. Their classes derive from QDropEvent, which is why one cast serves both.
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
            // A drop without any local file falls through to the default handling.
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
    // Starts at the parent, so a frame asking for its own parent frame does not get itself.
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
    // The object name marks the filter, so repeated calls install only one. Only direct children
    // are searched, as a child frame inside this widget may have a filter of its own.
    QObject* filter = w->findChild<QObject*>(QStringLiteral("quillonDropFilter"), Qt::FindDirectChildrenOnly);
    if (bAccept && !filter) {
        auto* f = new DropFilter(m_hWnd, w);
        f->setObjectName(QStringLiteral("quillonDropFilter"));
        w->installEventFilter(f);
    } else if (!bAccept && filter) {
        // Destroying a QObject also removes it as an event filter.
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
    // A document window's widget is a QMdiSubWindow around the QMainWindow; any other frame is the
    // QMainWindow itself. The result is null if neither holds.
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
    // The widget is attached without WS_VISIBLE, while the full style still reaches OnCreateClient
    // through its CREATESTRUCT. If attaching fails, the widget still belongs to this function and
    // is deleted here.
    if (!Attach(w, nullptr, 0, dwDefaultStyle & ~WS_VISIBLE)) {
        delete w;
        return FALSE;
    }
    // Set before the views are made: CreateView puts a view in the centre only if that place is
    // still empty.
    if (QWidget* client = createClient())
        w->setCentralWidget(client);
    loadMenu(w, nIDResource);
    m_hAccelTable = LoadAccelerators(nIDResource);
    if (takeResourceTitle(nIDResource))
        SetWindowText(m_strTitle);
    w->resize(800, 600);
    // On FALSE the window is already destroyed, so the caller has nothing to close.
    return createClientOrDestroy(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, dwDefaultStyle, pContext, 800, 600);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Only key messages can be accelerators; anything else is left to normal handling.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    HACCEL hAccel = GetDefaultAccelerator();
    return hAccel && TranslateAccelerator(m_hWnd, hAccel, pMsg);
}

BOOL CFrameWnd::takeResourceTitle(UINT nIDResource)
{
    const char* title = FindResourceString(nIDResource);
    if (!title)
        return FALSE;
    // The first field of a document string is the window title.
    const std::string t(title);
    // "App\nDoc" gives "App". Without a '\n', find returns npos and the whole string is the title.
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
    // Stays set until after a possible DestroyWindow. The flag is a member, so this object must
    // outlive its window here.
    m_bInLoadFrame = TRUE;
    const BOOL ok = OnCreateClient(&cs, pContext);
    if (!ok)
        DestroyWindow();
    m_bInLoadFrame = FALSE;
    return ok;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A frame without a view to create is a success, not a failure.
    if (!pContext || !pContext->m_newView)
        return TRUE;
    CView* view = CreateView(pContext);
    if (!view)
        return FALSE;
    // The view becomes active without being told, as the frame is still being built.
    SetActiveView(view, FALSE);
    return TRUE;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_newView)
        return nullptr;
    // m_newView is a callable that makes the view object; Create below then makes its window as a
    // child of this frame.
    CView* view = pContext->m_newView();
    if (!view)
        return nullptr;
    const RECT none{};
    // A failing Create has disposed of the view already.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, nID, pContext))
        return nullptr;
    // Only the first view fills the frame, and a widget from createClient keeps its place.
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
    // Cleared before the old view is told, so the test below can see whether its handler activated
    // a view. In that case the handler's choice stands and pViewNew is dropped.
    m_pViewActive = nullptr;
    if (old)
        old->OnActivateView(FALSE, pViewNew, old);
    // The old view's handler may have chosen a view itself.
    if (m_pViewActive)
        return;
    m_pViewActive = pViewNew;
    // bNotify concerns only the new view; the old one has been told in either case.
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
    // Searches level by level: a direct child with the first pane's id wins, then the first direct
    // child that is a view, and only then the children's own children. A frame without views gives
    // null.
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
    // A view that is already active is kept, and view then stays null, so the notice further down
    // is not sent.
    if (!GetActiveView()) {
        view = firstView(m_hWnd);
        if (view)
            SetActiveView(view, FALSE);
    }
    // The views of a frame that stays hidden get their first update too.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (bMakeVisible) {
        ActivateFrame();
        // Updating the views or activating the frame may have made another view active, so the
        // notice goes out only if this one still is.
        if (view && GetActiveView() == view)
            view->OnActivateView(TRUE, view, view);
    }
    // Comes last because the title depends on the active view's document.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE) || m_strTitle.IsEmpty())
        return;
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    // A document "a.txt" in a frame titled "App" shows "a.txt - App"; without a document the
    // frame's title stands alone.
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
        // Closing the documents may already have destroyed this window.
        if (m_hWnd)
            DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    // The document can refuse, and then the frame stays open.
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && doc->m_bAutoDelete) {
        bool other = false;
        // Stops at the first view that is in another frame. Such a document lives on, and only
        // this frame is closed.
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

// Tries the active view, this frame and then the application, and stops at the first that handles
// the command. A view can thus override a command that the frame or application also handles.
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
    // normalGeometry is the place a maximized or minimized window returns to; the current geometry
    // serves when Qt has none.
    const QRect r = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    p->flags = 0;
    p->showCmd = w->isMaximized() ? SW_SHOWMAXIMIZED : w->isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    // RECT's right and bottom lie just outside the window, while QRect::right() is one less. Left
    // 10 and width 100 must give 110, so the sums are written out.
    p->rcNormalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT* p)
{
    QWidget* w = widget();
    if (!w || !p)
        return FALSE;
    const RECT& r = p->rcNormalPosition;
    // An empty rectangle keeps the present place. The geometry is set before showing, so that a
    // maximized window has this rectangle to return to.
    if (r.right > r.left && r.bottom > r.top)
        w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    platform::ShowGuard showing;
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
    // Showing the area makes Qt activate a document window of its own choice
    // (the last made); the one the program made active before the show stays so.
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(this); mdi && p->showCmd != SW_HIDE)
        if (CMDIChildWnd* active = mdi->MDIGetActive())
            mdi->MDIActivate(active);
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
    // A minimized window must be restored to be seen. Otherwise show() is used, which leaves a
    // maximized window maximized.
    if (w->isMinimized() || nCmdShow == SW_RESTORE)
        w->showNormal();
    else
        w->show();
    // raise only changes the stacking order; activateWindow asks for the keyboard focus.
    w->raise();
    w->activateWindow();
}
