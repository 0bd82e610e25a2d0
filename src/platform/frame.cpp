// Frame windows on QMainWindow (MDI frames with a QMdiArea), menus from
// resources whose actions post WM_COMMAND to their frame, and the status bar.
#include "platform/frame.h"

#include "platform/app.h"
#include "platform/codepage.h"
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
#include <QWindow>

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
END_MESSAGE_MAP()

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
    return qobject_cast<QMainWindow*>(widget());
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd)
{
    m_nIDResource = nIDResource;
    auto* w = new QMainWindow(pParentWnd ? pParentWnd->widget() : nullptr);
    if (!Attach(w, nullptr, 0, dwDefaultStyle & ~WS_VISIBLE)) {
        delete w;
        return FALSE;
    }
    if (QWidget* client = createClient())
        w->setCentralWidget(client);
    if (const auto* items = platform::findMenuResource(nIDResource)) {
        for (const platform::MenuItem& top : *items) {
            QMenu* m = w->menuBar()->addMenu(platform::fromCp932(top.text));
            platform::fillMenu(m, top.items, this);
        }
    }
    if (const char* title = FindResourceString(nIDResource)) {
        // The first field of a document string is the window title.
        std::string t(title);
        SetWindowText(t.substr(0, t.find('\n')).c_str());
    }
    w->resize(800, 600);
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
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

QWidget* CMDIFrameWnd::createClient()
{
    auto* area = new QMdiArea;
    area->setViewMode(QMdiArea::TabbedView);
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
    QMdiArea* area = mdiArea();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub)
        return nullptr;
    if (pbMaximized)
        *pbMaximized = sub->isMaximized();
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(platform::handleOf(sub->widget())));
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
