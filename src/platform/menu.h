// Pop-up menus from the menu resources or built item by item: a copy of the
// entries, greyed and checked items, and TrackPopupMenu on a QMenu (or on a
// chooser in tests and automation, where nothing may wait for a person).
#pragma once

#include "platform/cstring.h"
#include "platform/frame.h"
#include "platform/wintypes.h"

#include <functional>
#include <set>
#include <vector>

class CWnd;

#define MF_BYCOMMAND 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_STRING 0x0000
#define MF_BYPOSITION 0x0400
#define MF_POPUP 0x0010
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_SEPARATOR 0x0800
#define MF_MENUBARBREAK 0x0020  // a column break on Windows; one column here
#define TPM_LEFTALIGN 0x0000
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_RETURNCMD 0x0100

class CMenu {
public:
    // The entries of menu resource `id`; FALSE when none is registered.
    BOOL LoadMenu(UINT id);
    // An empty pop-up to fill with AppendMenu.
    BOOL CreatePopupMenu();
    // A command (MF_STRING, with MF_GRAYED or MF_CHECKED) or a separator at the end.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL DestroyMenu();
    // Pop-up `pos` of the menu; null when there is none. Owned by this menu,
    // and a change to it is a change to this menu's pop-up.
    CMenu* GetSubMenu(int pos);
    UINT GetMenuItemCount() const;
    // The command id at `pos`; 0 for a separator, (UINT)-1 for a pop-up or a
    // position outside the menu.
    UINT GetMenuItemID(int pos) const;
    // The text at `nIDItem` (only MF_BYPOSITION); its length, 0 outside the menu.
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // Replaces the item at `nPosition` (only MF_BYPOSITION) by a string item
    // (MF_STRING, a command id) or, with MF_POPUP, gives the pop-up a new text.
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem);
    // Removes the item at a position (MF_BYPOSITION) or every item of a
    // command id, in the pop-ups too (MF_BYCOMMAND); FALSE when there was none.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    UINT EnableMenuItem(UINT id, UINT flags);
    bool IsGrayed(UINT id) const { return m_grayed.count(id) != 0; }
    // MF_CHECKED or MF_UNCHECKED; answers the state before.
    UINT CheckMenuItem(UINT id, UINT flags);
    bool IsChecked(UINT id) const { return m_checked.count(id) != 0; }
    // Every command id of the menu and its pop-ups, in order.
    std::vector<UINT> CommandIds() const;
    // Shows the menu at the screen point; the chosen command goes to the
    // owner as WM_COMMAND, or is returned with TPM_RETURNCMD. 0: nothing chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

    // The entries of a loaded menu; a pop-up's entries live in its parent.
    std::vector<platform::MenuItem> m_items;
    const std::vector<platform::MenuItem>& items() const { return m_pParentItems ? *m_pParentItems : m_items; }

private:
    std::vector<platform::MenuItem>& entries() { return m_pParentItems ? *m_pParentItems : m_items; }
    std::vector<platform::MenuItem>* m_pParentItems = nullptr;
    std::set<UINT> m_grayed;
    std::set<UINT> m_checked;
    std::vector<CMenu> m_subMenus;
};

namespace platform {

// While set, TrackPopupMenu asks it instead of showing a menu; it gets the
// menu (with its greyed and checked items) and returns the chosen id or 0.
void setPopupMenuChooser(std::function<UINT(const CMenu&)> chooser);

}  // namespace platform
