// Docking panes, command tool bars, the tray icon and the saved bar layout, on
// QDockWidget, QToolBar and QSystemTrayIcon.
#include "platform/bars.h"

#include "platform/app.h"
#include "platform/cmdtarget.h"
#include "platform/codepage.h"
#include "platform/menu.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidgetAction>
#include <QDockWidget>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QToolBar>

namespace {

// Puts docking panes, command tool bars and a tray icon on Qt widgets while the program goes on
// using window handles, command ids and messages. A tool bar keeps descriptions of its known
// buttons, makes an action from one when it is first needed, and lays out any list of ids from
// these. A click goes to the owner window as WM_COMMAND or opens a menu, and UpdateCmdUI fetches
// the buttons' states from a command target. SaveBarState and LoadBarState store button lists and
// Qt's layout, which finds panes and bars by the object names Create gives them.
Qt::DockWidgetArea dockArea(DWORD side)
{
    // The first match wins when several side bits are set, and a value with none of the three
    // means the top.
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
    // Tested in the same order as in dockArea, so the same flags put a bar and a pane on the same
    // side.
    if (side & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (side & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    if (side & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

// The desktop's icon theme, with the one the set-up installs behind it: a
// bare X server or the offscreen platform names none, or only "hicolor",
// which holds no action icons.
void useIconTheme()
{
    // The initialiser of a local static runs once, so callers may call this before each icon they
    // make.
    static const bool done = [] {
        const QString kInstalled = QStringLiteral("Adwaita");
        // Where the system's packages put their themes, whatever the
        // session's data folders say.
        const QString kSystemIcons = QStringLiteral("/usr/share/icons");
        if (!QIcon::themeSearchPaths().contains(kSystemIcons))
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << kSystemIcons);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(kInstalled);
        QIcon::setFallbackThemeName(kInstalled);
        return true;
    }();
    (void)done;
}

// The workbench's own button: its glyph on a sheet of paper with a folded
// corner, in the colours of the theme's document icons (grey outline, light
// page, blue mark), at one and two pixels a unit.
QPixmap drawnPixmap(const QString& text, int size, qreal ratio)
{
    // The pixmap has size times ratio pixels, 44 by 44 for size 22 at ratio 2. With the ratio set
    // on it, the painter still works in units of size, so the drawing below is the same for both
    // ratios.
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The shape is laid out on a grid of 22 units. At size 16 the scale is about 0.73, which puts
    // the page's right edge, 18.5, at about 13.5.
    const qreal s = size / 22.0;
    QPainterPath page;
    page.moveTo(3.5 * s, 1.5 * s);
    page.lineTo(14.5 * s, 1.5 * s);
    page.lineTo(18.5 * s, 5.5 * s);
    page.lineTo(18.5 * s, 20.5 * s);
    page.lineTo(3.5 * s, 20.5 * s);
    page.closeSubpath();
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(1, QColor(0xe0, 0xe2, 0xdf));
    p.setPen(QPen(QColor(0x88, 0x8a, 0x85), 1.0));
    p.setBrush(fill);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(14.5 * s, 1.5 * s);
    fold.lineTo(14.5 * s, 5.5 * s);
    fold.lineTo(18.5 * s, 5.5 * s);
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    p.drawPath(fold);
    QFont font = p.font();
    // A longer text gets a smaller font to fit the page: at size 22 one character is 12 pixels
    // high, two or more are 8.
    font.setPixelSize(int((text.size() > 1 ? 8 : 12) * s));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x4a, 0x87));
    p.drawText(QRectF(2 * s, 5 * s, 18 * s, 15 * s), Qt::AlignCenter, text);
    return pixmap;
}

// An icon of our own for a button the theme has none for.
QIcon drawnIcon(const char* glyph)
{
    // Without a glyph the icon is the empty page.
    const QString text = QString::fromUtf8(glyph ? glyph : "");
    QIcon icon;
    // Each size is drawn on its own at both ratios, so Qt need not scale one of them into a blur.
    for (int size : {16, 22, 24})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(drawnPixmap(text, size, ratio));
    return icon;
}

// A button's state as the command-update handlers set it.
class ActionCmdUI : public CCmdUI {
public:
    // Made for a single update of one button; the action belongs to the tool bar.
    explicit ActionCmdUI(QAction* action) : m_action(action) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_action->setEnabled(bOn != 0);
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        // An action shows a check only when it is checkable, so this comes first. setChecked does
        // not emit triggered, so an update sends no command.
        m_action->setCheckable(true);
        m_action->setChecked(nCheck != 0);
    }

private:
    QAction* m_action;
};

// A command's state as the update handlers set it, on an item of a menu.
class MenuCmdUI : public CCmdUI {
public:
    // The caller sets m_nID before DoUpdate; it picks the menu item that the two overrides change.
    explicit MenuCmdUI(CMenu* menu) : m_menu(menu) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_menu->EnableMenuItem(m_nID, bOn ? MF_ENABLED : MF_GRAYED);
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        m_menu->CheckMenuItem(m_nID, nCheck ? MF_CHECKED : MF_UNCHECKED);
    }

private:
    CMenu* m_menu;
};

// The return key in a control, passed on and still handled by the control.
class ReturnKeyFilter : public QObject {
public:
    // The parent is also the object watched, so the filter goes when that does.
    ReturnKeyFilter(QObject* parent, std::function<void()> onReturn) : QObject(parent), m_onReturn(std::move(onReturn))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Return is the main key and Enter the one on the number pad. The callback runs before
            // the control itself has handled the key.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_onReturn();
        }
        return false;
    }

private:
    std::function<void()> m_onReturn;
};

// Tells a pane each size its contents take.
class ContentsSizeFilter : public QObject {
public:
    // Holds the pane by plain pointer, so the pane has to outlive the contents that own this
    // filter.
    ContentsSizeFilter(QObject* parent, CDockPane* pane) : QObject(parent), m_pane(pane) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The event comes once the new size is in force, so the widget's own width and height are
        // current. The filter sits on the contents, not on the dock, so the title bar is not
        // counted.
        if (e->type() == QEvent::Resize)
            if (auto* w = qobject_cast<QWidget*>(o))
                m_pane->OnSize(SIZE_RESTORED, w->width(), w->height());
        return false;
    }

private:
    CDockPane* m_pane;
};

// Whatever moves, sizes, shows or hides a frame's tool bars, once the frame
// has laid them out each bar is asked for the length it takes of what its row
// leaves it, and held to it; a bar that takes all of it is left to the frame's
// own layout. One keeper a frame; it runs once for any number of changes.
class BarLengthKeeper : public QObject {
public:
    explicit BarLengthKeeper(QMainWindow* window) : QObject(window), m_window(window)
    {
        // The class has no Q_OBJECT and so no type information of its own: the name is what lets
        // of() tell the keeper from the window's other children.
        setObjectName(QStringLiteral("barLengthKeeper"));
        window->installEventFilter(this);
    }
    static BarLengthKeeper* of(QMainWindow* window)
    {
        // Made on first use and owned by the window, so nobody has to delete it.
        auto* keeper = window->findChild<BarLengthKeeper*>(QStringLiteral("barLengthKeeper"), Qt::FindDirectChildrenOnly);
        return keeper ? keeper : new BarLengthKeeper(window);
    }
    void watch(QToolBar* bar)
    {
        // Size, place and visibility arrive as events, floating and turning as signals; both ways
        // lead to queue().
        bar->installEventFilter(this);
        connect(bar, &QToolBar::topLevelChanged, this, [this] { queue(); });
        connect(bar, &QToolBar::orientationChanged, this, [this] { queue(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            queue();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A hidden or floating bar takes no room in a row, so it is neither limited nor counted.
    static bool docked(QMainWindow* w, QToolBar* bar) { return !bar->isHidden() && !bar->isFloating() && bar->parentWidget() == w; }
    void queue()
    {
        if (m_queued)
            return;
        m_queued = true;
        // Queued, so the pass runs after the frame has laid out its bars. The flag is cleared
        // before apply(), so a change that apply() itself causes can ask for another pass.
        QMetaObject::invokeMethod(this, [this] { m_queued = false; apply(); }, Qt::QueuedConnection);
    }
    void apply()
    {
        const QList<QToolBar*> bars = m_window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
        for (QToolBar* bar : bars) {
            // A tool bar without a CCommandToolBar behind it has no LimitedLength to ask and is
            // left alone.
            auto* tools = dynamic_cast<CCommandToolBar*>(CWnd::FromHandle(platform::handleOf(bar)));
            if (!tools)
                continue;
            const bool horizontal = bar->orientation() == Qt::Horizontal;
            // Qt's value for no limit. It stays for a bar that floats or is hidden, which lifts a
            // limit set while it was docked.
            int limit = QWIDGETSIZE_MAX;
            // In a frame 800 wide, with neighbours that want 200 and 150, the bar is offered 450.
            // If LimitedLength answers 300, it is held to 300; if it answers 450, it gets no
            // limit.
            if (docked(m_window, bar)) {
                // The row: the bars of the same side standing on the same line.
                int requested = horizontal ? m_window->width() : m_window->height();
                // Bars less than 4 pixels apart across the row count as one line. They are counted
                // by the size they want, not the one they have, so a stretched neighbour does not
                // shrink the offer.
                for (QToolBar* other : bars)
                    if (other != bar && docked(m_window, other) && m_window->toolBarArea(other) == m_window->toolBarArea(bar) &&
                        std::abs(horizontal ? other->y() - bar->y() : other->x() - bar->x()) < 4)
                        requested -= horizontal ? other->sizeHint().width() : other->sizeHint().height();
                // The neighbours may want more than the frame has, which would make the offer
                // negative.
                requested = std::max(requested, 0);
                const int length = tools->LimitedLength(requested);
                if (length != requested)
                    limit = std::max(length, 0);
            }
            // A new maximum can resize the bar and so queue another pass. Skipping a limit already
            // in force lets that pass end without a change; otherwise the passes could go on
            // forever.
            if ((horizontal ? bar->maximumWidth() : bar->maximumHeight()) == limit)
                continue;
            if (horizontal) {
                // A turned bar may still carry the limit of its former direction, which would now
                // squeeze its thickness.
                bar->setMaximumHeight(QWIDGETSIZE_MAX);
                bar->setMaximumWidth(limit);
            } else {
                bar->setMaximumWidth(QWIDGETSIZE_MAX);
                bar->setMaximumHeight(limit);
            }
        }
    }

    QMainWindow* m_window;
    // True from the first change until the queued pass begins.
    bool m_queued = false;
};

}  // namespace

// ------------------------------------------------------------ docking panes

BOOL CDockPane::Create(CFrameWnd* frame, UINT nID, LPCSTR caption, DWORD side, LPCSTR placeholder)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return FALSE;
    auto* dock = new QDockWidget(platform::fromCp932(caption ? caption : ""), w);
    // saveState and restoreState know a dock by this name, so nID has to be unique in the frame
    // and the same from run to run.
    dock->setObjectName(QStringLiteral("pane%1").arg(nID));
    auto* label = new QLabel(platform::fromCp932(placeholder ? placeholder : ""));
    label->setAlignment(Qt::AlignCenter);
    // Disabled so that the placeholder shows as greyed text.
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
    // Starts with no area: a style without any side bit leaves a pane that can float but not dock.
    Qt::DockWidgetAreas areas;
    // Tested one by one because dockArea gives a single area even for several bits.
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
    // The row number is kept on the dock widget itself, where later calls look for it. Panes that
    // were not placed through DockAt lack it and are passed over.
    static const char* const kRow = "quillonDockRow";
    const Qt::DockWidgetArea area = dockArea(side);
    const bool upright = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    // A row runs along its side of the frame: on the left or right its panes stand one below
    // another and further rows lie beside it; at the top or bottom it is the other way round.
    const Qt::Orientation along = upright ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation across = upright ? Qt::Horizontal : Qt::Vertical;
    // The latest pane docked on this side in the same row, and in another.
    QDockWidget *sameRow = nullptr, *otherRow = nullptr;
    // The loop runs to the end without a break, so the last match in each group is the one that
    // stays.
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
    // The size is the pane's thickness, its width on the left or right and its height at the top
    // or bottom. The frame's layout may grant a different one.
    w->resizeDocks({dock}, {size}, across);
    // The fraction is of the whole frame's length: 0.25 in a frame 800 high asks for 200. At 0 or
    // 1 and beyond, the length is left to Qt.
    if (fraction > 0 && fraction < 1) {
        const int length = upright ? w->height() : w->width();
        w->resizeDocks({dock}, {static_cast<int>(length * fraction)}, along);
    }
}

void CDockPane::SetContents(QWidget* contents)
{
    if (auto* dock = qobject_cast<QDockWidget*>(widget())) {
        // The former contents, at first the placeholder label, are destroyed together with their
        // size filter, so pointers to them go stale. The dock owns the new contents; passing the
        // widget it already holds is not allowed, as it would be deleted here. Null leaves the
        // pane empty.
        delete dock->widget();
        dock->setWidget(contents);
        if (contents)
            contents->installEventFilter(new ContentsSizeFilter(contents, this));
    }
}

QWidget* CDockPane::GetContents() const
{
    // Until SetContents is called this is the placeholder label, not null.
    auto* dock = qobject_cast<QDockWidget*>(widget());
    return dock ? dock->widget() : nullptr;
}

void CDockPane::ShowPane(BOOL show)
{
    if (QWidget* w = widget())
        w->setVisible(show != 0);
}

// isHidden asks about the pane itself, so a pane in a frame that is not on the screen yet still
// counts as visible.
BOOL CDockPane::IsPaneVisible() const { return widget() && !widget()->isHidden(); }

// ------------------------------------------------------------ tool bars

BOOL CCommandToolBar::Create(CFrameWnd* frame, UINT nID, LPCSTR caption, const std::vector<Button>& buttons,
                             DWORD side, BOOL breakBefore)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return FALSE;
    auto* bar = new QToolBar(platform::fromCp932(caption ? caption : ""), w);
    // The key by which Qt's saved layout finds the bar again, as with the panes.
    bar->setObjectName(QStringLiteral("bar%1").arg(nID));
    bar->setIconSize(QSize(22, 22));
    // Has to be set before SetButtons below, because notify() sends nothing without an owner.
    m_hOwner = frame->GetSafeHwnd();
    // The break has to go in before the bar, since it starts a new row for whatever is added after
    // it.
    if (breakBefore)
        w->addToolBarBreak(toolBarArea(side));
    w->addToolBar(toolBarArea(side), bar);
    if (!Attach(bar, nullptr, nID, WS_CHILD | WS_VISIBLE))
        return FALSE;
    BarLengthKeeper::of(w)->watch(bar);
    // Known first, shown second: SetButtons skips an id that has no description. At the start the
    // bar shows the whole list in the order given.
    AddKnownButtons(buttons);
    std::vector<UINT> ids;
    for (const Button& b : buttons)
        ids.push_back(b.id);
    SetButtons(ids);
    return TRUE;
}

void CCommandToolBar::AddKnownButtons(const std::vector<Button>& buttons)
{
    // Id 0 marks a separator and needs no description. The first description of an id stays; later
    // ones are ignored.
    for (const Button& b : buttons)
        if (b.id && !IsKnownButton(b.id))
            m_known.push_back({b.id, b.themeIcon ? b.themeIcon : "", b.glyph ? b.glyph : "", b.tip ? b.tip : ""});
}

BOOL CCommandToolBar::IsKnownButton(UINT id) const
{
    return std::any_of(m_known.begin(), m_known.end(), [id](const Known& k) { return k.id == id; });
}

QAction* CCommandToolBar::actionFor(UINT id)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    // An action is made once for an id and reused each time the button list changes. Null means
    // that the id is unknown or the bar has no widget.
    if (auto it = m_actions.find(id); it != m_actions.end() || !bar)
        return it == m_actions.end() ? nullptr : it->second;
    auto known = std::find_if(m_known.begin(), m_known.end(), [id](const Known& k) { return k.id == id; });
    if (known == m_known.end())
        return nullptr;
    useIconTheme();
    const QIcon fallback = drawnIcon(known->glyph.c_str());
    auto* action = new QAction(known->themeIcon.empty()
                                   ? fallback
                                   : QIcon::fromTheme(QString::fromLatin1(known->themeIcon.c_str()), fallback),
                               platform::fromCp932(known->tip.c_str()), bar);
    // GetButtons, UpdateCmdUI and the lookups by id read the id back from here.
    action->setData(id);
    // The click handler keeps the handle, not this, and looks the object up at each click; if no
    // tool bar is found behind the handle, the click does nothing.
    const HWND self = m_hWnd;
    QObject::connect(action, &QAction::triggered, bar, [self, id] {
        if (auto* me = dynamic_cast<CCommandToolBar*>(CWnd::FromHandle(self)))
            me->onButton(id);
    });
    m_actions[id] = action;
    return action;
}

void CCommandToolBar::onButton(UINT id)
{
    CWnd* owner = CWnd::FromHandle(m_hOwner);
    auto menu = m_menus.find(id);
    if (!owner)
        return;
    // A button without a menu sends its id as a plain command.
    if (menu == m_menus.end()) {
        owner->SendMessage(WM_COMMAND, id, 0);
        return;
    }
    CMenu resource;
    CMenu* sub = resource.LoadMenu(menu->second.first) ? resource.GetSubMenu(menu->second.second) : nullptr;
    // The menu opens at the button, so one that is off the bar or not visible opens none.
    RECT button{};
    if (!sub || !GetButtonRect(id, &button))
        return;
    // A menu of its own: whoever is shown it may keep it.
    CMenu popup;
    popup.m_items = sub->items();
    // The items take their state from the owner just before the menu shows. The TRUE is what
    // UpdateCmdUI calls disableIfNoHandler.
    for (UINT item : popup.CommandIds()) {
        MenuCmdUI ui(&popup);
        ui.m_nID = item;
        ui.DoUpdate(owner, TRUE);
    }
    popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, owner);
}

std::vector<UINT> CCommandToolBar::GetButtons() const
{
    // Yields the form SetButtons takes, with 0 for a separator, so a list can be saved and set
    // again.
    std::vector<UINT> ids;
    if (auto* bar = qobject_cast<QToolBar*>(widget()))
        for (QAction* action : bar->actions())
            ids.push_back(action->isSeparator() ? 0 : action->data().toUInt());
    return ids;
}

void CCommandToolBar::SetButtons(const std::vector<UINT>& ids)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar)
        return;
    // The buttons' actions are kept for the next list; the separators are made anew.
    for (QAction* action : bar->actions()) {
        // actions() returns a list of its own, so removing from the bar does not disturb the loop.
        // removeAction does not delete; a separator has to be deleted here or it would stay behind
        // as a child of the bar.
        bar->removeAction(action);
        if (action->isSeparator())
            delete action;
    }
    for (UINT id : ids) {
        if (!id) {
            bar->addSeparator();
            continue;
        }
        QAction* action = actionFor(id);
        // An id without a description is skipped, so a saved list may name buttons that are no
        // longer known.
        if (!action)
            continue;
        // Adding an action that is already on the bar moves it, so an id given twice yields one
        // button, at its last place.
        bar->addAction(action);
        // Sent each time the control is put on the bar, not just the first, so the owner has to
        // expect it again.
        if (auto* control = qobject_cast<QWidgetAction*>(action))
            notify(control->defaultWidget(), NOTICE_CREATED);
    }
}

BOOL CCommandToolBar::SaveButtons(LPCSTR section) const
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return FALSE;
    // Buttons 101 and 102 with a separator between them give "101,0,102".
    std::string list;
    for (UINT id : GetButtons())
        list += (list.empty() ? "" : ",") + std::to_string(id);
    CString key;
    // The bar's id is part of the key, so several bars can share a section: the bar with id 7 uses
    // "Buttons7".
    key.Format("Buttons%u", static_cast<UINT>(GetDlgCtrlID()));
    return app->WriteProfileString(section, key, list.c_str());
}

BOOL CCommandToolBar::LoadButtons(LPCSTR section)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return FALSE;
    CString key;
    key.Format("Buttons%u", static_cast<UINT>(GetDlgCtrlID()));
    const CString list = app->GetProfileString(section, key, "");
    // With nothing stored the bar keeps the buttons it has.
    if (list.IsEmpty())
        return FALSE;
    std::vector<UINT> ids;
    // Fields that are not unsigned numbers are dropped and the rest still counts: "101,x,0" gives
    // 101 and a separator.
    for (const QString& field : QString::fromLatin1(list.GetString()).split(QLatin1Char(','))) {
        bool ok = false;
        const UINT id = field.trimmed().toUInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    SetButtons(ids);
    return TRUE;
}

void CCommandToolBar::SetButtonWidget(UINT id, QWidget* contents)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar || !contents)
        return;
    // A control keeps the width it was created with, as on the kit's bars;
    // the bar would otherwise shrink it to its contents.
    if (contents->testAttribute(Qt::WA_Resized))
        contents->setMinimumWidth(contents->width());
    // The action takes ownership of contents, and the bar owns the action.
    auto* control = new QWidgetAction(bar);
    control->setDefaultWidget(contents);
    control->setData(id);
    const HWND self = m_hWnd;
    // contents can be held by plain pointer because the filter that calls this belongs to contents
    // or to its edit line, and so does not outlive it.
    const auto onReturn = [self, contents] {
        if (auto* me = dynamic_cast<CCommandToolBar*>(CWnd::FromHandle(self)))
            me->notify(contents, NOTICE_RETURN);
    };
    // An editable box takes the keys in its line.
    auto* box = qobject_cast<QComboBox*>(contents);
    QWidget* keys = box && box->lineEdit() ? box->lineEdit() : contents;
    keys->installEventFilter(new ReturnKeyFilter(keys, onReturn));
    QAction* old = m_actions.count(id) ? m_actions[id] : nullptr;
    m_actions[id] = control;
    // A button already on the bar is replaced in its place, and the owner is told at once.
    // Otherwise the control waits for a SetButtons that names its id, which sends the notice then.
    if (old && bar->actions().contains(old)) {
        bar->insertAction(old, control);
        notify(contents, NOTICE_CREATED);
    }
    // Deleted last, since insertAction needs the old action to mark the place. Deleting it takes
    // it off the bar, and if it carried a control, that control goes too.
    delete old;
}

void CCommandToolBar::SetButtonMenu(UINT id, UINT menuResource, int subMenu)
{
    // Just noted here; onButton loads the menu at the click, so a wrong resource shows up as a
    // button that opens nothing.
    m_menus[id] = {menuResource, subMenu};
}

void CCommandToolBar::notify(QWidget* control, UINT code) const
{
    // The same text gives the same message number wherever it is registered, so the owner can
    // register it too and compare.
    static const UINT notice = RegisterWindowMessageA("WM_SECTOOLBARWNDNOTIFY");
    const HWND hwnd = platform::handleOf(control);
    CWnd* wnd = hwnd ? CWnd::FromHandle(hwnd) : nullptr;
    // The low word of wParam is the control's id, the high word the notice code, and lParam the
    // control's handle. The owner has handled it when this returns.
    if (m_hOwner && wnd)
        ::SendMessageA(m_hOwner, notice, MAKEWPARAM(wnd->GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(hwnd));
}

void CCommandToolBar::UpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar || !target)
        return;
    for (QAction* action : bar->actions()) {
        // A separator carries no data, so its id reads as 0 and it is skipped.
        const UINT id = action->data().toUInt();
        // A control is enabled by its owner, not by a command's state.
        if (!id || qobject_cast<QWidgetAction*>(action))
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
    // Looks only at what is on the bar now: a button that is known but not shown counts as
    // disabled.
    if (bar)
        for (QAction* action : bar->actions())
            if (action->data().toUInt() == id)
                return action->isEnabled();
    return FALSE;
}

LRESULT CCommandToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Commands that reach the bar's window go on to the owner, which thus handles them as its own.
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
        // An action may have no widget, or one that is hidden for lack of room; neither has a
        // place to report, and *rect stays as it was.
        if (!button || !button->isVisible())
            continue;
        // The rectangle is in screen coordinates, with right and bottom just past the button, as
        // TrackPopupMenu in onButton uses them.
        const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
        *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + button->width(), topLeft.y() + button->height()};
        return TRUE;
    }
    return FALSE;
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

UINT CCommandToolBar::GetDockBarId() const
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    auto* w = bar ? qobject_cast<QMainWindow*>(bar->parentWidget()) : nullptr;
    // A floating bar is at no side, so it gets 0.
    if (!w || bar->isFloating())
        return 0;
    switch (w->toolBarArea(bar)) {
    case Qt::TopToolBarArea: return AFX_IDW_DOCKBAR_TOP;
    case Qt::LeftToolBarArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightToolBarArea: return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::BottomToolBarArea: return AFX_IDW_DOCKBAR_BOTTOM;
    default: return 0;
    }
}

BOOL CCommandToolBar::IsFloating() const
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    return bar && bar->isFloating();
}

std::vector<RECT> CCommandToolBar::GetDockBarNeighbours() const
{
    std::vector<RECT> rects;
    auto* bar = qobject_cast<QToolBar*>(widget());
    auto* w = bar ? qobject_cast<QMainWindow*>(bar->parentWidget()) : nullptr;
    if (!w || bar->isFloating())
        return rects;
    // Bars on the same side of the frame, whatever their row; hidden and floating ones take no
    // room there.
    for (QToolBar* other : w->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (other != bar && !other->isHidden() && !other->isFloating() && w->toolBarArea(other) == w->toolBarArea(bar)) {
            // In the frame's coordinates, unlike GetButtonRect. QRect's right() is the last pixel
            // inside, so one is added: left 10 and width 50 give right() 59 and an edge of 60.
            const QRect g = other->geometry();
            rects.push_back(RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1});
        }
    return rects;
}

// ------------------------------------------------------------ bar state

void EnableFrameDocking(CFrameWnd* frame, const std::vector<DWORD>& sidesInOrder)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    if (!w)
        return;
    // The place in the list is the rank, the lower the stronger; a side that is not listed ranks
    // after all that are.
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
    // The stronger side gets the corner, and a tie goes to the top or bottom. For the order left,
    // top: both left corners go to the left side, the top right one to the top, and the bottom
    // right one, with neither side listed, to the bottom.
    for (const auto& c : corners)
        w->setCorner(c.corner, dockArea(rank(c.upright) < rank(c.level) ? c.upright : c.level));
}

BOOL SaveBarState(CFrameWnd* frame, LPCSTR section)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    CWinApp* app = AfxGetApp();
    if (!w || !app)
        return FALSE;
    // Qt's state covers where the bars are, not which buttons they hold, so each command bar
    // stores its list itself.
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        if (auto* tools = dynamic_cast<CCommandToolBar*>(CWnd::FromHandle(platform::handleOf(bar))))
            tools->SaveButtons(section);
    // The state is binary and goes into the profile as hex text. The result tells of this write
    // alone.
    return app->WriteProfileString(section, "BarState", w->saveState().toHex().constData());
}

BOOL LoadBarState(CFrameWnd* frame, LPCSTR section)
{
    QMainWindow* w = frame ? frame->mainWindow() : nullptr;
    CWinApp* app = AfxGetApp();
    if (!w || !app)
        return FALSE;
    // The buttons first: the bars are placed at the lengths they will have.
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        if (auto* tools = dynamic_cast<CCommandToolBar*>(CWnd::FromHandle(platform::handleOf(bar))))
            tools->LoadButtons(section);
    const CString hex = app->GetProfileString(section, "BarState", "");
    // Panes and bars have to exist by now, since restoreState matches them by object name. On
    // FALSE the button lists loaded above stay in force.
    return !hex.IsEmpty() && w->restoreState(QByteArray::fromHex(hex.GetString()));
}

// ------------------------------------------------------------ tray icon

CTrayIcon::CTrayIcon() = default;

// Deleting the icon also ends its connection, whose handler uses this object.
CTrayIcon::~CTrayIcon() { delete m_pIcon; }

void CTrayIcon::SetTip(LPCSTR tip)
{
    // The icon is made on the first call; later calls change just the text.
    if (!m_pIcon) {
        useIconTheme();
        m_pIcon = new QSystemTrayIcon(QIcon::fromTheme(QStringLiteral("system-run"), drawnIcon("Q")));
        QObject::connect(m_pIcon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            // A plain click is reported as the left button's release and a request for the context
            // menu as the right one's; other activations give 0 and send nothing.
            const LPARAM button = reason == QSystemTrayIcon::Trigger ? WM_LBUTTONUP
                                  : reason == QSystemTrayIcon::Context ? WM_RBUTTONUP
                                                                       : 0;
            // The target is read at each activation, so SetNotify may come before or after the
            // icon is made. Without a window or a message number nothing is sent.
            if (button && m_hNotifyWnd && m_nNotifyMessage)
                ::SendMessage(m_hNotifyWnd, m_nNotifyMessage, m_nNotifyId, button);
        });
    }
    m_pIcon->setToolTip(platform::fromCp932(tip ? tip : ""));
}

void CTrayIcon::SetNotify(HWND wnd, UINT message, UINT id)
{
    m_hNotifyWnd = wnd;
    m_nNotifyMessage = message;
    m_nNotifyId = id;
}

void CTrayIcon::Show(BOOL show)
{
    m_bShown = show;
    // SetTip makes the icon, so Show works without a tip having been set.
    if (!m_pIcon)
        SetTip("");
    // Without a notification area (offscreen, a bare X server) the state is kept only.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_pIcon->setVisible(show != 0);
}
