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
void updateRecentFiles(QMenu* menu, CFrameWnd* frame)
{
    QAction* anchor = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->property("quillonRecent").toBool())
            delete a;
        else if (a->data().toUInt() == ID_FILE_MRU_FILE1)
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

// The entries of a shown menu as a menu resource holds them.
std::vector<MenuItem> entriesOf(QMenu* menu)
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

// WM_INITMENUPOPUP: the frame sees the pop-up as a menu; the texts it changes
// go back to the actions.
void initMenuPopup(QMenu* menu, CFrameWnd* frame)
{
    QWidget* parent = menu->parentWidget();
    const QList<QAction*> siblings = parent ? parent->actions() : QList<QAction*>();
    const UINT index = static_cast<UINT>(std::max<qsizetype>(siblings.indexOf(menu->menuAction()), 0));
    CMenu popup;
    popup.m_items = entriesOf(menu);
    frame->OnInitMenuPopup(&popup, index, FALSE);
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size() && i < qsizetype(popup.m_items.size()); ++i) {
        if (actions[i]->isSeparator())
            continue;
        const QString text = fromCp932(popup.m_items[size_t(i)].text);
        if (actions[i]->text() != text)
            actions[i]->setText(text);
    }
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
        initMenuPopup(menu, frame);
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
