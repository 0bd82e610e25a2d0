// Pop-up menus on QMenu.
#include "platform/menu.h"

#include "platform/codepage.h"
#include "platform/window.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Keeps a menu as a tree of entries, with sets of greyed and checked ids beside it, and builds a
// QMenu from them just for the time it is tracked. Reads and edits go through items() and
// entries(), which lead to the menu's own list or, for a pop-up from GetSubMenu, to the list
// inside the parent's entry. A chooser, when set, takes the place of the QMenu.
std::function<UINT(const CMenu&)> g_chooser;

void collect(const std::vector<platform::MenuItem>& items, std::vector<UINT>& out)
{
    for (const auto& item : items) {
        if (!item.items.empty())
            collect(item.items, out);
        else if (item.id)
            out.push_back(item.id);
    }
}

void build(QMenu* menu, const std::vector<platform::MenuItem>& items, const CMenu& owner)
{
    for (const auto& item : items) {
        // Children are tested first, so a pop-up with id 0 and no text is not taken for a
        // separator.
        if (!item.items.empty())
            build(menu->addMenu(platform::fromCp932(item.text)), item.items, owner);
        else if (item.id == 0 && item.text.empty())
            menu->addSeparator();
        else {
            QAction* a = menu->addAction(platform::fromCp932(item.text));
            // The id travels with the action; TrackPopupMenu reads it back from the one chosen.
            a->setData(item.id);
            // States come from the tracked menu at every depth, not from the CMenu of a pop-up.
            a->setEnabled(!owner.IsGrayed(item.id));
            if (owner.IsChecked(item.id)) {
                // An action must be checkable before setChecked has an effect.
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
}

}  // namespace

BOOL CMenu::LoadMenu(UINT id)
{
    const auto* items = platform::findMenuResource(id);
    if (!items)
        return FALSE;
    // A copy, so later edits leave the registered resource as it was.
    m_items = *items;
    m_pParentItems = nullptr;
    m_subMenus.clear();
    m_grayed.clear();
    m_checked.clear();
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    DestroyMenu();
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    if (nFlags & MF_SEPARATOR) {
        entries().push_back({});
        return TRUE;
    }
    const UINT id = static_cast<UINT>(nIDNewItem);
    // Id 0 with a text is an item that runs nothing (a popup's header).
    if (!id && (!lpszNewItem || !*lpszNewItem))
        return FALSE;
    entries().push_back({id, lpszNewItem ? lpszNewItem : "", {}});
    // Both calls run for every appended item, so adding an id without MF_GRAYED or MF_CHECKED
    // clears a state it had before.
    EnableMenuItem(id, nFlags & MF_GRAYED);
    CheckMenuItem(id, nFlags & MF_CHECKED);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    entries().clear();
    m_subMenus.clear();
    m_grayed.clear();
    m_checked.clear();
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int pos)
{
    auto& list = entries();
    if (pos < 0 || pos >= static_cast<int>(list.size()) || list[pos].items.empty())
        return nullptr;
    // One CMenu per entry, matched by index. After an AppendMenu from 3 to 4 entries the next call
    // makes 4 fresh objects, so a pointer from before must be fetched again.
    if (m_subMenus.size() != list.size())
        m_subMenus.assign(list.size(), CMenu());
    CMenu& sub = m_subMenus[pos];
    // Set on every call, because growth of the parent's list can move its entries.
    sub.m_pParentItems = &list[pos].items;
    return &sub;
}

UINT CMenu::GetMenuItemCount() const
{
    return static_cast<UINT>(items().size());
}

UINT CMenu::GetMenuItemID(int pos) const
{
    const auto& list = items();
    if (pos < 0 || pos >= static_cast<int>(list.size()) || !list[pos].items.empty())
        return static_cast<UINT>(-1);
    return list[pos].id;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    rString.Empty();
    const auto& list = items();
    if (!(nFlags & MF_BYPOSITION) || nIDItem >= list.size())
        return 0;
    rString = list[nIDItem].text.c_str();
    return rString.GetLength();
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    auto& list = entries();
    if (!(nFlags & MF_BYPOSITION) || nPosition >= list.size())
        return FALSE;
    platform::MenuItem& item = list[nPosition];
    item.text = lpszNewItem ? lpszNewItem : "";
    // With MF_POPUP the id and children stay; without it the children go and the entry becomes a
    // plain item.
    if (!(nFlags & MF_POPUP)) {
        item.id = static_cast<UINT>(nIDNewItem);
        item.items.clear();
    }
    return TRUE;
}

namespace {
bool deleteCommand(std::vector<platform::MenuItem>& items, UINT id)
{
    bool found = false;
    for (auto it = items.begin(); it != items.end();) {
        if (!it->items.empty()) {
            // The recursive call stands first so that an earlier match does not short-circuit it
            // and leave this pop-up unsearched.
            found = deleteCommand(it->items, id) || found;
            ++it;
        } else if (it->id == id) {
            it = items.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found;
}
}  // namespace

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    auto& list = entries();
    // A pop-up handed out before stays valid only while its entry stays where it was.
    m_subMenus.clear();
    // Separators have id 0, so deleting by that id would take them all; it is refused.
    if (!(nFlags & MF_BYPOSITION))
        return nPosition != 0 && deleteCommand(list, nPosition);
    if (nPosition >= list.size())
        return FALSE;
    list.erase(list.begin() + nPosition);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT id, UINT flags)
{
    UINT old = IsGrayed(id) ? MF_GRAYED : MF_ENABLED;
    if (flags & MF_GRAYED)
        m_grayed.insert(id);
    else
        m_grayed.erase(id);
    return old;
}

UINT CMenu::CheckMenuItem(UINT id, UINT flags)
{
    const UINT old = IsChecked(id) ? MF_CHECKED : MF_UNCHECKED;
    if (flags & MF_CHECKED)
        m_checked.insert(id);
    else
        m_checked.erase(id);
    return old;
}

std::vector<UINT> CMenu::CommandIds() const
{
    std::vector<UINT> out;
    collect(items(), out);
    return out;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    UINT chosen = 0;
    if (g_chooser)
        chosen = g_chooser(*this);
    else {
        QMenu menu(owner ? owner->widget() : nullptr);
        build(&menu, items(), *this);
        // Blocks until the menu closes; a null action means it was dismissed and leaves 0.
        if (QAction* a = menu.exec(QPoint(x, y)))
            chosen = a->data().toUInt();
    }
    // A chooser may return a greyed id, which counts here as nothing chosen.
    if (chosen && IsGrayed(chosen))
        chosen = 0;
    if (chosen && !(flags & TPM_RETURNCMD) && owner)
        owner->SendMessage(WM_COMMAND, chosen, 0);
    return chosen;
}

namespace platform {

void setPopupMenuChooser(std::function<UINT(const CMenu&)> chooser) { g_chooser = std::move(chooser); }

}  // namespace platform
