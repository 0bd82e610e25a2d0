// CoptAccelDataMgr: the workbench's keyboard accelerators. Key tables from the
// accelerator resources and the user's file "user.acl", the accelerator tables
// of the three menus, and the key texts behind the tab of every menu item.
#pragma once

#include "platform/accel.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <memory>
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
    BOOL FindKey(DWORD key, int* index = nullptr) const;
    void Swap(int a, int b);

private:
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

    const CoptAccelData& GetDefaultData() const { return m_defaultData; }
    const CoptAccelData& GetUserData() const { return m_userData; }

private:
    // A command the menu catalogue holds: in a menu and not excluded.
    BOOL isMenuCommand(UINT cmd);

    CdataAppParam* m_pAppParam;
    HACCEL m_hAccel[3] = {nullptr, nullptr, nullptr};
    std::vector<UINT> m_commands[3];
    CoptAccelData m_defaultData;
    CoptAccelData m_userData;
    BOOL m_bInitialized = FALSE;
};
