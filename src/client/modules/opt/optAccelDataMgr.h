// CoptAccelDataMgr: the workbench's keyboard accelerators. Key tables from the
// accelerator resources and the user's file "user.acl", the accelerator tables
// of the three menus, and the key texts behind the tab of every menu item.
#pragma once

#include "platform/accel.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <memory>
#include <stdexcept>
#include <vector>

class CdataAppParam;
class CMenu;

// The magic number that opens "user.acl".
#define OPT_ACCEL_FILE_MAGIC 0xF80AA08Fu
// The dynamic items the panes add to their menus at run time.
#define OPT_ACCEL_DYNAMIC_FIRST 37000
#define OPT_ACCEL_DYNAMIC_LAST 37199
// System commands.
#define OPT_ACCEL_SYSTEM_FIRST 0xF000

// A packed key: the virtual key in bits 0-15, the accelerator flags in bits 16-23.
inline DWORD OptPackKey(BYTE flags, WORD vk)
{
    return (DWORD(flags) << 16) | vk;
}
inline WORD OptKeyVk(DWORD key)
{
    return WORD(key & 0xFFFF);
}
inline BYTE OptKeyFlags(DWORD key)
{
    return BYTE((key >> 16) & 0xFF);
}

// The name of a virtual key ("F5", "Enter", "Num 3"); empty when it has none.
CString GetKeyName(UINT vk);
// "Ctrl+Alt+Shift+<key>" of the modifiers in `flags`; with modifiersOnly the
// modifiers alone.
CString GetAccelText(UINT vk, BYTE flags, BOOL modifiersOnly = FALSE);

// The keys of one command; the first is the one the menus show.
class CoptAccelParam {
public:
    explicit CoptAccelParam(UINT cmd) : m_nCmd(cmd) {}
    UINT GetCmd() const { return m_nCmd; }
    int GetCount() const { return static_cast<int>(m_keys.size()); }
    DWORD GetAt(int index) const { return m_keys.at(static_cast<size_t>(index)); }
    void Add(DWORD key) { m_keys.push_back(key); }
    // Both throw std::out_of_range for an index outside the keys.
    void RemoveAt(int index) { m_keys.erase(m_keys.begin() + checked(index, 0)); }
    void InsertAt(int index, DWORD key) { m_keys.insert(m_keys.begin() + checked(index, 1), key); }
    BOOL FindKey(DWORD key, int* index = nullptr) const;
    void Swap(int a, int b);

private:
    long checked(int index, int extra) const
    {
        if (index < 0 || index >= GetCount() + extra)
            throw std::out_of_range("key index");
        return index;
    }
    UINT m_nCmd;
    std::vector<DWORD> m_keys;
};

// A key table: a key belongs to at most one command of it.
class CoptAccelData {
public:
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CoptAccelParam* GetAt(int index) const { return m_entries.at(static_cast<size_t>(index)).get(); }
    CoptAccelParam* FindCmd(UINT cmd) const;
    // The entry that holds the key; null when none does.
    CoptAccelParam* FindKey(DWORD key) const;
    CoptAccelParam* AddCmd(UINT cmd);
    // The entry of the command, appended when the table has none.
    CoptAccelParam* FindOrAddCmd(UINT cmd);
    void RemoveAt(int index) { m_entries.erase(m_entries.begin() + index); }
    void RemoveAll() { m_entries.clear(); }
    void Copy(const CoptAccelData& source);

private:
    std::vector<std::unique_ptr<CoptAccelParam>> m_entries;
};

// One menu command as the user sees it.
class CoptAccelMenuElement {
public:
    CoptAccelMenuElement(UINT cmd, const char* name) : m_strName(name ? name : ""), m_nCmd(cmd) {}
    virtual ~CoptAccelMenuElement() = default;
    CString GetName() const { return m_strName; }
    UINT GetCmd() const { return m_nCmd; }

private:
    CString m_strName;
    UINT m_nCmd;
};

// One category: a top-level menu and its commands, sub-menus flattened as
// "sub / item".
class CoptAccelMenuParam {
public:
    explicit CoptAccelMenuParam(const char* name) : m_strName(name ? name : "") {}
    virtual ~CoptAccelMenuParam() = default;
    CString GetName() const { return m_strName; }
    int GetCount() const { return static_cast<int>(m_elements.size()); }
    CoptAccelMenuElement* GetAt(int index) const { return m_elements.at(static_cast<size_t>(index)).get(); }
    // The element of the command with that name (ignoring case).
    CoptAccelMenuElement* Find(UINT cmd, const char* name) const;
    CoptAccelMenuElement* Add(UINT cmd, const char* name);

private:
    CString m_strName;
    std::vector<std::unique_ptr<CoptAccelMenuElement>> m_elements;
};

// The catalogue of every menu command, by category in menu order.
class CoptAccelMenuData {
public:
    virtual ~CoptAccelMenuData() = default;
    int GetCount() const { return static_cast<int>(m_categories.size()); }
    CoptAccelMenuParam* GetAt(int index) const { return m_categories.at(static_cast<size_t>(index)).get(); }
    CoptAccelMenuParam* Find(const char* name) const;
    CoptAccelMenuParam* Add(const char* name);
    // "[category] name" of every element of the command.
    std::vector<CString> GetDisplayNames(UINT cmd) const;
    void RemoveAll() { m_categories.clear(); }

private:
    std::vector<std::unique_ptr<CoptAccelMenuParam>> m_categories;
};

class CoptAccelDataMgr {
public:
    // The user folder comes from the parameters; without them there is no user file.
    explicit CoptAccelDataMgr(CdataAppParam* appParam);
    virtual ~CoptAccelDataMgr();
    CoptAccelDataMgr(const CoptAccelDataMgr&) = delete;
    CoptAccelDataMgr& operator=(const CoptAccelDataMgr&) = delete;

    // Sort weight: modifier rank times 1000 plus the key's own weight.
    virtual int GetKeyOrder(DWORD key);
    virtual int CompareKey(DWORD a, DWORD b);
    virtual BOOL IsInitialized();
    virtual BOOL SetMenuKeyText(const CoptAccelData* table, CMenu* menu, BOOL recurse);
    virtual void UpdateMenuText(CMenu* menu, BOOL recurse);
    // 611, 612, 610; null for any other menu resource.
    virtual HACCEL GetAccelTable(int menuResourceId);
    virtual HACCEL GetAccelTableAt(int index);
    virtual BOOL CreateAccelTable(const CoptAccelData* table, const std::vector<UINT>& commands, HACCEL& handle);
    virtual BOOL CreateAccelTables();
    virtual BOOL LoadMenuCommands(int menuResourceId, std::vector<UINT>& commands);
    virtual BOOL LoadAllMenuCommands();
    virtual BOOL IsAllowedKey(DWORD key);
    virtual void SetUserAccelData(const CoptAccelData* table);
    virtual BOOL WriteAccelFile(LPCSTR path, const CoptAccelData* table);
    virtual BOOL SaveUserAccel();
    virtual BOOL ReadAccelFile(LPCSTR path, CoptAccelData* table);
    virtual BOOL LoadUserAccel();
    virtual BOOL IsExcludedCommand(UINT cmd);
    virtual BOOL SetAccelData(const ACCEL* entries, int count, CoptAccelData* table);
    virtual BOOL LoadAccelResource(int resourceId, CoptAccelData* table);
    virtual BOOL LoadAccelResources(CoptAccelData* table);
    virtual BOOL ApplyAndSave();
    virtual BOOL Initialize();
    virtual void SortKeys(CoptAccelData* table);
    // 611, 612, 610 for 0, 1, 2; -1 gives their count.
    virtual int GetMenuResourceId(int index);
    // Drops every entry whose command no menu holds.
    virtual void ReconcileWithMenus(CoptAccelData* table);
    virtual CString GetUserAccelPath();

    // mode 0: cut at the first tab; 1: at the first "(&"; 99: " / ".
    virtual void TrimMenuText(CString& text, int mode);
    virtual BOOL ScanPopupMenu(CMenu* popup, const char* prefix, CoptAccelMenuParam* category);
    virtual BOOL ScanMenuResource(int menuResourceId, CoptAccelMenuData* data);
    virtual BOOL ScanMenuResources(CoptAccelMenuData* data);

    const CoptAccelData& GetDefaultData() const { return m_defaultData; }
    const CoptAccelMenuData& GetMenuData() const { return m_menuData; }
    const CoptAccelData& GetUserData() const { return m_userData; }

private:
    // A command the menu catalogue holds: in a menu and not excluded.
    BOOL isMenuCommand(UINT cmd);

    CdataAppParam* m_pAppParam;
    HACCEL m_hAccel[3] = {nullptr, nullptr, nullptr};
    std::vector<UINT> m_commands[3];
    CoptAccelMenuData m_menuData;
    CoptAccelData m_defaultData;
    CoptAccelData m_userData;
    BOOL m_bInitialized = FALSE;
};
