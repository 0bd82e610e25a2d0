// Docking panes, command tool bars, the tray icon and the saved bar layout, on
// QDockWidget, QToolBar and QSystemTrayIcon.
#include "platform/bars.h"

#include "platform/app.h"
#include "platform/cmdtarget.h"
#include "platform/codepage.h"

#include <algorithm>

#include <QAction>
#include <QDockWidget>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QToolBar>

namespace {

Qt::DockWidgetArea dockArea(DWORD side)
{
    if (side & CBRS_ALIGN_LEFT)
        return Qt::LeftDockWidgetArea;
    if (side & CBRS_ALIGN_RIGHT)
        return Qt::RightDockWidgetArea;
    if (side & CBRS_ALIGN_BOTTOM)
        return Qt::BottomDockWidgetArea;
    return Qt::TopDockWidgetArea;
}

Qt::ToolBarArea toolBarArea(DWORD side)
{
    if (side & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (side & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    if (side & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

// A plain drawn icon: the glyph on a rounded square, for buttons the theme lacks.
QIcon drawnIcon(const char* glyph)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 90, 120));
    p.setBrush(QColor(225, 232, 242));
    p.drawRoundedRect(QRectF(1.5, 1.5, 19, 19), 4, 4);
    QFont font = p.font();
    const QString text = QString::fromUtf8(glyph ? glyph : "");
    font.setPixelSize(text.size() > 1 ? 9 : 13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 50, 90));
    p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// A button's state as the command-update handlers set it.
class ActionCmdUI : public CCmdUI {
public:
    explicit ActionCmdUI(QAction* action) : m_action(action) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_action->setEnabled(bOn != 0);
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        m_action->setCheckable(true);
        m_action->setChecked(nCheck != 0);
    }

private:
    QAction* m_action;
};

}  // namespace

// ------------------------------------------------------------ docking panes

BOOL CDockPane::Create(CFrameWnd* frame, UINT nID, LPCSTR caption, DWORD side, LPCSTR placeholder)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return FALSE;
    auto* dock = new QDockWidget(platform::fromCp932(caption ? caption : ""), w);
    dock->setObjectName(QStringLiteral("pane%1").arg(nID));
    auto* label = new QLabel(platform::fromCp932(placeholder ? placeholder : ""));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    dock->setWidget(label);
    w->addDockWidget(dockArea(side), dock);
    return Attach(dock, nullptr, nID, WS_CHILD | WS_VISIBLE);
}

void CDockPane::EnableDocking(DWORD dwDockStyle)
{
    auto* dock = qobject_cast<QDockWidget*>(widget());
    if (!dock)
        return;
    Qt::DockWidgetAreas areas;
    for (DWORD side : {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM})
        if (dwDockStyle & side)
            areas |= dockArea(side);
    dock->setAllowedAreas(areas);
}

void CDockPane::DockAt(DWORD side, int row, double fraction, int size)
{
    auto* dock = qobject_cast<QDockWidget*>(widget());
    auto* w = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!w)
        return;
    static const char* const kRow = "quillonDockRow";
    const Qt::DockWidgetArea area = dockArea(side);
    const bool upright = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const Qt::Orientation along = upright ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation across = upright ? Qt::Horizontal : Qt::Vertical;
    // The latest pane docked on this side in the same row, and in another.
    QDockWidget *sameRow = nullptr, *otherRow = nullptr;
    for (QDockWidget* other : w->findChildren<QDockWidget*>()) {
        if (other == dock || w->dockWidgetArea(other) != area || !other->property(kRow).isValid())
            continue;
        (other->property(kRow).toInt() == row ? sameRow : otherRow) = other;
    }
    dock->setProperty(kRow, row);
    if (sameRow)
        w->splitDockWidget(sameRow, dock, along);
    else if (otherRow)
        w->splitDockWidget(otherRow, dock, across);
    else
        w->addDockWidget(area, dock, along);
    w->resizeDocks({dock}, {size}, across);
    if (fraction > 0 && fraction < 1) {
        const int length = upright ? w->height() : w->width();
        w->resizeDocks({dock}, {static_cast<int>(length * fraction)}, along);
    }
}

void CDockPane::SetContents(QWidget* contents)
{
    if (auto* dock = qobject_cast<QDockWidget*>(widget())) {
        delete dock->widget();
        dock->setWidget(contents);
    }
}

QWidget* CDockPane::GetContents() const
{
    auto* dock = qobject_cast<QDockWidget*>(widget());
    return dock ? dock->widget() : nullptr;
}

void CDockPane::ShowPane(BOOL show)
{
    if (QWidget* w = widget())
        w->setVisible(show != 0);
}

BOOL CDockPane::IsPaneVisible() const { return widget() && !widget()->isHidden(); }

// ------------------------------------------------------------ tool bars

BOOL CCommandToolBar::Create(CFrameWnd* frame, UINT nID, LPCSTR caption, const std::vector<Button>& buttons,
                             DWORD side, BOOL breakBefore)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return FALSE;
    auto* bar = new QToolBar(platform::fromCp932(caption ? caption : ""), w);
    bar->setObjectName(QStringLiteral("bar%1").arg(nID));
    bar->setIconSize(QSize(22, 22));
    const HWND target = frame->GetSafeHwnd();
    m_hOwner = target;
    for (const Button& b : buttons) {
        if (!b.id) {
            bar->addSeparator();
            continue;
        }
        const QIcon fallback = drawnIcon(b.glyph);
        QAction* action = bar->addAction(b.themeIcon ? QIcon::fromTheme(QString::fromLatin1(b.themeIcon), fallback)
                                                     : fallback,
                                         platform::fromCp932(b.tip ? b.tip : ""));
        action->setData(b.id);
        const UINT id = b.id;
        QObject::connect(action, &QAction::triggered, bar, [target, id] {
            if (CWnd* wnd = CWnd::FromHandle(target))
                wnd->SendMessage(WM_COMMAND, id, 0);
        });
    }
    if (breakBefore)
        w->addToolBarBreak(toolBarArea(side));
    w->addToolBar(toolBarArea(side), bar);
    return Attach(bar, nullptr, nID, WS_CHILD | WS_VISIBLE);
}

void CCommandToolBar::UpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar || !target)
        return;
    for (QAction* action : bar->actions()) {
        const UINT id = action->data().toUInt();
        if (!id)
            continue;
        ActionCmdUI ui(action);
        ui.m_nID = id;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CCommandToolBar::ShowBar(BOOL show)
{
    if (QWidget* w = widget())
        w->setVisible(show != 0);
}

BOOL CCommandToolBar::IsBarVisible() const { return widget() && !widget()->isHidden(); }

BOOL CCommandToolBar::IsButtonEnabled(UINT id) const
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (bar)
        for (QAction* action : bar->actions())
            if (action->data().toUInt() == id)
                return action->isEnabled();
    return FALSE;
}

LRESULT CCommandToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_hOwner)
        return ::SendMessageA(m_hOwner, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CCommandToolBar::GetButtonRect(UINT id, RECT* rect) const
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar || !rect)
        return FALSE;
    for (QAction* action : bar->actions()) {
        QWidget* button = action->data().toUInt() == id ? bar->widgetForAction(action) : nullptr;
        if (!button || !button->isVisible())
            continue;
        const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
        *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + button->width(), topLeft.y() + button->height()};
        return TRUE;
    }
    return FALSE;
}

void CCommandToolBar::InsertWidget(UINT afterId, QWidget* contents)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar)
        return;
    // A control keeps the width it was created with, as on the kit's bars;
    // the bar would otherwise shrink it to its contents.
    if (contents->testAttribute(Qt::WA_Resized))
        contents->setMinimumWidth(contents->width());
    const QList<QAction*> actions = bar->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->data().toUInt() == afterId) {
            QAction* before = i + 1 < actions.size() ? actions[i + 1] : nullptr;
            before ? bar->insertWidget(before, contents) : bar->addWidget(contents);
            return;
        }
    bar->addWidget(contents);
}

int CCommandToolBar::GetWidestButton() const
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    int widest = 0;
    if (bar)
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action); button && action->data().toUInt())
                widest = std::max(widest, button->sizeHint().width());
    return widest;
}

// ------------------------------------------------------------ bar state

void EnableFrameDocking(CFrameWnd* frame, const std::vector<DWORD>& sidesInOrder)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return;
    auto rank = [&](DWORD side) {
        return std::find(sidesInOrder.begin(), sidesInOrder.end(), side) - sidesInOrder.begin();
    };
    const struct {
        Qt::Corner corner;
        DWORD upright, level;
    } corners[] = {{Qt::TopLeftCorner, CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP},
                   {Qt::TopRightCorner, CBRS_ALIGN_RIGHT, CBRS_ALIGN_TOP},
                   {Qt::BottomLeftCorner, CBRS_ALIGN_LEFT, CBRS_ALIGN_BOTTOM},
                   {Qt::BottomRightCorner, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM}};
    for (const auto& c : corners)
        w->setCorner(c.corner, dockArea(rank(c.upright) < rank(c.level) ? c.upright : c.level));
}

BOOL SaveBarState(CFrameWnd* frame, LPCSTR section)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    CWinApp* app = AfxGetApp();
    if (!w || !app)
        return FALSE;
    return app->WriteProfileString(section, "BarState", w->saveState().toHex().constData());
}

BOOL LoadBarState(CFrameWnd* frame, LPCSTR section)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    CWinApp* app = AfxGetApp();
    if (!w || !app)
        return FALSE;
    const CString hex = app->GetProfileString(section, "BarState", "");
    return !hex.IsEmpty() && w->restoreState(QByteArray::fromHex(hex.GetString()));
}

// ------------------------------------------------------------ tray icon

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() { delete m_pIcon; }

void CTrayIcon::SetTip(LPCSTR tip)
{
    if (!m_pIcon)
        m_pIcon = new QSystemTrayIcon(QIcon::fromTheme(QStringLiteral("system-run"), drawnIcon("Q")));
    m_pIcon->setToolTip(platform::fromCp932(tip ? tip : ""));
}

void CTrayIcon::Show(BOOL show)
{
    m_bShown = show;
    if (!m_pIcon)
        SetTip("");
    // Without a notification area (offscreen, a bare X server) the state is kept only.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_pIcon->setVisible(show != 0);
}
