// Menus from resources whose actions post WM_COMMAND to their frame, with the
// update handlers run before a menu shows and the recent-file list in its place.
#include "platform/frame.h"

#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/menu.h"
#include "platform/recentfiles.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include <map>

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
void dropRecentFiles(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (a->property("quillonRecent").toBool())
            delete a;
}

void updateRecentFiles(QMenu* menu, CFrameWnd* frame)
{
    QAction* anchor = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == ID_FILE_MRU_FILE1)
            anchor = a;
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

// The entries of a shown menu as a menu resource holds them.
std::vector<MenuItem> entriesOf(QWidget* menu)
{
    std::vector<MenuItem> entries;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            entries.push_back(MenuItem{});
        else if (a->menu())
            entries.push_back(MenuItem{0, toCp932(a->text()), entriesOf(a->menu())});
        else
            entries.push_back(MenuItem{a->data().toUInt(), toCp932(a->text()), {}});
    }
    return entries;
}

bool sameShape(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].items.empty() != b[i].items.empty() || !sameShape(a[i].items, b[i].items))
            return false;
    return true;
}

void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, CFrameWnd* frame);

void addItems(QMenu* menu, const std::vector<MenuItem>& items, CFrameWnd* frame)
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
}

// WM_INITMENUPOPUP: the frame sees the pop-up as a menu, a pop-up of the menu
// bar as a sub-menu of the bar's menu (which GetMenu answers meanwhile), as
// one menu handle would be reached either way. Changed texts go back to the
// actions; items added or removed make the pop-up new from what the frame left.
void initMenuPopup(QMenu* menu, CFrameWnd* frame)
{
    QWidget* parent = menu->parentWidget();
    const QList<QAction*> siblings = parent ? parent->actions() : QList<QAction*>();
    const UINT index = static_cast<UINT>(std::max<qsizetype>(siblings.indexOf(menu->menuAction()), 0));
    CMenu bar, own;
    CMenu* popup = nullptr;
    if (qobject_cast<QMenuBar*>(parent)) {
        bar.m_items = entriesOf(parent);
        popup = bar.GetSubMenu(static_cast<int>(index));
    }
    if (!popup) {
        own.m_items = entriesOf(menu);
        popup = &own;
    }
    const std::vector<MenuItem> before = popup->items();
    frame->m_pShownMenu = popup == &own ? nullptr : &bar;
    frame->OnInitMenuPopup(popup, index, FALSE);
    frame->m_pShownMenu = nullptr;
    const std::vector<MenuItem>& after = popup->items();
    if (!sameShape(before, after)) {
        for (QAction* a : menu->actions())
            if (a->menu())
                a->menu()->deleteLater();
        menu->clear();
        addItems(menu, after, frame);
        return;
    }
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size() && i < qsizetype(after.size()); ++i) {
        if (actions[i]->isSeparator())
            continue;
        const QString text = fromCp932(after[size_t(i)].text);
        if (actions[i]->text() != text)
            actions[i]->setText(text);
    }
}

void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, CFrameWnd* frame)
{
    addItems(menu, items, frame);
    // As with WM_INITMENUPOPUP: each command's update handler runs before the
    // menu shows. The recent files are put in only after the frame saw the
    // pop-up, which holds just their item then.
    QObject::connect(menu, &QMenu::aboutToShow, [menu, frame] {
        dropRecentFiles(menu);
        initMenuPopup(menu, frame);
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

void CFrameWnd::loadMenu(QMainWindow* w, UINT nIDResource)
{
    if (const auto* items = platform::findMenuResource(nIDResource)) {
        for (const platform::MenuItem& top : *items) {
            QMenu* m = w->menuBar()->addMenu(platform::fromCp932(top.text));
            platform::fillMenu(m, top.items, this);
        }
    }
}
