// The accelerator manager: key tables from the resources and "user.acl", the
// three accelerator tables and the key texts of the menus.
#include "optAccelDataMgr.h"

#include "platform/byteorder.h"
#include "dataAppParam.h"
#include "msgApi.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the tables that map commands to keys and turns the user's table into accelerator handles,
// menu key texts and the saved key file. These three ids name both a menu and an accelerator
// resource, and their order is the index order of m_commands and m_hAccel. Initialize has to run
// before LoadUserAccel: it fills the command lists, and ReconcileWithMenus drops a command found
// in none of them. After a change, SetUserAccelData replaces the user's table and ApplyAndSave
// rebuilds the handles and writes the keys out.
const int kMenuResources[3] = {611, 612, 610};
// Menu texts are read up to this length, as GetMenuString with a fixed buffer.
const int kMenuTextMax = 1024;

CString menuText(const CMenu& menu, UINT pos)
{
    CString text;
    menu.GetMenuString(pos, text, MF_BYPOSITION);
    return text.GetLength() > kMenuTextMax ? text.Left(kMenuTextMax) : text;
}

// A menu text holds its caption and key text with a tab between them; this keeps the caption.
CString cutAtTab(const CString& text)
{
    const int tab = text.Find('\t');
    return tab < 0 ? text : text.Left(tab);
}

// An empty part adds nothing, not even the "+", so no sign is left dangling.
void join(CString& text, const CString& part)
{
    if (part.IsEmpty())
        return;
    if (!text.IsEmpty())
        text += "+";
    text += part;
}

// Fixes the byte order as little-endian, matching readU32: 1 is stored as 01 00 00 00.
void putU32(std::string& bytes, DWORD value)
{
    char le[4];
    platform::putLe32(le, value);
    bytes.append(le, 4);
}

// Reads 4 little-endian bytes at `pos`; FALSE (and 0) past the end.
BOOL readU32(const std::string& bytes, size_t& pos, DWORD& value)
{
    value = 0;
    // The position is tested first because the unsigned subtraction would wrap if it lay past the
    // end. It advances only on success.
    if (pos > bytes.size() || bytes.size() - pos < 4)
        return FALSE;
    value = platform::getLe32(bytes.data() + pos);
    pos += 4;
    return TRUE;
}

}  // namespace

// Looks in the fixed names, then the left/right pairs, then the computed ranges. A code found in
// none of them gives an empty string, which callers have to expect.
CString GetKeyName(UINT vk)
{
    struct Named {
        UINT vk;
        const char* name;
    };
    static const Named kNames[] = {
        {3, "Break"},         {4, "Mid Button"},   {8, "Back Space"}, {9, "Tab"},          {12, "Clear"},
        {13, "Enter"},        {16, "Shift"},       {17, "Control"},   {18, "Alt"},         {19, "Pause"},
        {20, "Caps Lock"},    {21, "Kana"},        {23, "Junja"},     {24, "Final"},       {25, "Kanji"},
        {27, "Esc"},          {28, "Convert"},     {29, "No Convert"}, {30, "Accept"},     {31, "Mode Change"},
        {32, "Space"},        {35, "End"},         {36, "Home"},      {37, "Left"},        {38, "Up"},
        {39, "Right"},        {40, "Down"},        {41, "Select"},    {42, "Print"},       {43, "Execute"},
        {44, "Snapshot"},     {45, "Insert"},      {46, "Delete"},    {47, "Help"},        {93, "Application"},
        {106, "Num *"},       {107, "Num +"},      {108, "Separator"}, {109, "Num -"},     {110, "Num ."},
        {111, "Num /"},       {144, "Num Lock"},   {145, "Scroll Lock"}, {229, "Process"}, {246, "Attn"},
        {247, "Crsel"},       {248, "Exsel"},      {249, "Ereof"},    {250, "Play"},       {251, "Zoom"},
        {252, "Noname"},      {253, "Pa1"},        {254, "Oem Clear"}};
    for (const Named& n : kNames)
        if (n.vk == vk)
            return CString(n.name);
    // The pairs of left and right keys name their side.
    struct Sided {
        UINT first;
        const char* format;
    };
    static const Sided kSided[] = {{1, "%s Button"}, {91, "%s Windows"}, {160, "%s Shift"}, {162, "%s Ctrl"},
                                   {164, "%s Menu"}};
    CString name;
    // Each row covers two neighbouring codes, the left key first: 160 gives "Left Shift" and 161
    // "Right Shift".
    for (const Sided& s : kSided)
        if (vk == s.first || vk == s.first + 1) {
            name.Format(s.format, vk == s.first ? "Left" : "Right");
            return name;
        }
    // The number shown is the distance from the start of the range: 116 - 111 gives "F5", and 101
    // - 96 gives "Num 5".
    if (vk == 33 || vk == 34)
        name.Format("Page %s", vk == 33 ? "Up" : "Down");
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        name.Format("%c", static_cast<char>(vk));
    else if (vk >= 96 && vk <= 105)
        name.Format("Num %d", static_cast<int>(vk - 96));
    else if (vk >= 112 && vk <= 135)
        name.Format("F%d", static_cast<int>(vk - 111));
    return name;
}

// The modifiers come in the fixed order Ctrl, Alt, Shift, whatever the flags' bit order: 'S' with
// FVIRTKEY, FSHIFT and FCONTROL gives "Ctrl+Shift+S".
CString GetAccelText(UINT vk, BYTE flags, BOOL modifiersOnly)
{
    CString text;
    if (flags & FCONTROL)
        join(text, "Ctrl");
    if (flags & FALT)
        join(text, "Alt");
    if (flags & FSHIFT)
        join(text, "Shift");
    if (!modifiersOnly) {
        CString key;
        // Without FVIRTKEY the value is a character code, not a virtual key, so it is printed as
        // that character.
        if (flags & FVIRTKEY)
            key = GetKeyName(vk);
        else
            key.Format("%c", static_cast<char>(vk));
        // A key with no name leaves just the modifiers, for example "Ctrl".
        join(text, key);
    }
    return text;
}

// The index is written only when the key is found and the caller passed a pointer; otherwise it
// keeps its old value.
BOOL CoptAccelParam::FindKey(DWORD key, int* index) const
{
    auto it = std::find(m_keys.begin(), m_keys.end(), key);
    if (it == m_keys.end())
        return FALSE;
    if (index)
        *index = static_cast<int>(it - m_keys.begin());
    return TRUE;
}

// at() throws for an index out of range, and a negative one becomes a huge size_t and throws too.
void CoptAccelParam::Swap(int a, int b)
{
    std::swap(m_keys.at(static_cast<size_t>(a)), m_keys.at(static_cast<size_t>(b)));
}

// The table keeps ownership. Entries are allocated singly, so a returned pointer survives later
// additions, but not the removal of its entry.
CoptAccelParam* CoptAccelData::FindCmd(UINT cmd) const
{
    for (const auto& entry : m_entries)
        if (entry->GetCmd() == cmd)
            return entry.get();
    return nullptr;
}

// Searches the keys of all commands. The loaders use it to keep one key from serving two commands.
CoptAccelParam* CoptAccelData::FindKey(DWORD key) const
{
    for (const auto& entry : m_entries)
        if (entry->FindKey(key))
            return entry.get();
    return nullptr;
}

// Does not look for an existing entry. A second one for the same command would be hidden, as
// FindCmd returns the first, so FindOrAddCmd is the call to use when the command may be present.
CoptAccelParam* CoptAccelData::AddCmd(UINT cmd)
{
    m_entries.push_back(std::make_unique<CoptAccelParam>(cmd));
    return m_entries.back().get();
}

CoptAccelParam* CoptAccelData::FindOrAddCmd(UINT cmd)
{
    CoptAccelParam* entry = FindCmd(cmd);
    return entry ? entry : AddCmd(cmd);
}

// Makes a deep copy, so later edits to either table do not reach the other. Copying a table onto
// itself must stop here, because clear() would destroy the source.
void CoptAccelData::Copy(const CoptAccelData& source)
{
    if (&source == this)
        return;
    m_entries.clear();
    for (const auto& entry : source.m_entries)
        m_entries.push_back(std::make_unique<CoptAccelParam>(*entry));
}

CoptAccelDataMgr::CoptAccelDataMgr(CdataAppParam* appParam) : m_pAppParam(appParam) {}

CoptAccelDataMgr::~CoptAccelDataMgr()
{
    for (HACCEL& handle : m_hAccel)
        if (handle)
            DestroyAcceleratorTable(handle);
}

// Gives 1000 times the modifier rank plus a weight of at most 999, so the modifiers decide first
// and the key second. F5 gives 100 + 4 = 104; Ctrl+S gives 1000 + 200 + 18 = 1218 and sorts behind
// it.
int CoptAccelDataMgr::GetKeyOrder(DWORD key)
{
    const BYTE flags = OptKeyFlags(key);
    const UINT vk = OptKeyVk(key);
    // Ranks none, Ctrl, Alt, Shift, Ctrl+Alt, Ctrl+Shift, Alt+Shift, all three,
    // indexed by Ctrl | Alt << 1 | Shift << 2.
    static const int kRank[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    const int rank = kRank[((flags & FCONTROL) ? 1 : 0) | ((flags & FALT) ? 2 : 0) | ((flags & FSHIFT) ? 4 : 0)];
    // Kept by keys that no branch lists, which puts them last among keys with the same modifiers.
    int weight = 999;
    if (vk == VK_ESCAPE)
        weight = 0;
    else if (vk >= 112 && vk <= 135)
        weight = 100 + int(vk - 112);
    else if (vk >= 'A' && vk <= 'Z')
        weight = 200 + int(vk - 'A');
    else if (vk >= '0' && vk <= '9')
        weight = 300 + int(vk - '0');
    else if (vk == 32)
        weight = 400;
    else if (vk == VK_RETURN)
        weight = 410;
    else if (vk == VK_BACK)
        weight = 420;
    else if (vk == 45 || vk == 46)
        weight = 430 + int(vk - 45);
    else if (vk == VK_END || vk == VK_HOME)
        weight = 440 + int(vk - VK_END);
    else if (vk == VK_PRIOR || vk == VK_NEXT)
        weight = 450 + int(vk - VK_PRIOR);
    else if (vk >= VK_LEFT && vk <= VK_DOWN)
        weight = 460 + int(vk - VK_LEFT);
    else if (vk == 106 || vk == 107)
        weight = 500 + int(vk - 106);
    else if (vk >= 109 && vk <= 111)
        weight = 510 + int(vk - 109);
    else if (vk >= 96 && vk <= 105)
        weight = 520 + int(vk - 96);
    return 1000 * rank + weight;
}

// Two different keys can compare as equal when both have the fallback weight and the same
// modifiers, so 0 does not prove identity. The orders stay below 8000, so the difference cannot
// overflow.
int CoptAccelDataMgr::CompareKey(DWORD a, DWORD b)
{
    return a == b ? 0 : GetKeyOrder(a) - GetKeyOrder(b);
}

BOOL CoptAccelDataMgr::IsInitialized()
{
    return m_bInitialized;
}

// Rebuilds the item texts as caption, tab and key text, walking by position because a popup has no
// command id. With F5 as first key, "Save\tCtrl+S" becomes "Save\tF5"; a command with no key loses
// its old key text.
BOOL CoptAccelDataMgr::SetMenuKeyText(const CoptAccelData* table, CMenu* menu, BOOL recurse)
{
    if (!table || !menu)
        return FALSE;
    const UINT count = menu->GetMenuItemCount();
    for (UINT pos = 0; pos < count; ++pos) {
        const CString text = menuText(*menu, pos);
        const CString cut = cutAtTab(text);
        const UINT id = menu->GetMenuItemID(static_cast<int>(pos));
        // GetMenuItemID answers -1 for an item that opens a submenu.
        if (id == static_cast<UINT>(-1)) {
            if (CMenu* popup = menu->GetSubMenu(static_cast<int>(pos))) {
                if (recurse)
                    SetMenuKeyText(table, popup, recurse);
                if (!text.IsEmpty() && !cut.IsEmpty() && text != cut)
                    menu->ModifyMenu(pos, MF_BYPOSITION | MF_POPUP, 0, cut);
            }
            continue;
        }
        // Separators have id 0. They, the system and dynamic id ranges and items without a caption
        // keep the text they have.
        if (id == 0 || id >= OPT_ACCEL_SYSTEM_FIRST || (id >= OPT_ACCEL_DYNAMIC_FIRST && id <= OPT_ACCEL_DYNAMIC_LAST) ||
            text.IsEmpty() || cut.IsEmpty())
            continue;
        CString wanted = cut;
        const CoptAccelParam* entry = table->FindCmd(id);
        if (entry && entry->GetCount() > 0) {
            // Only the command's first key is shown, so the order of the keys within an entry
            // matters here.
            const DWORD key = entry->GetAt(0);
            const CString keyText = GetAccelText(OptKeyVk(key), OptKeyFlags(key));
            if (!keyText.IsEmpty())
                wanted += "\t" + keyText;
        }
        // An item whose text is already right is not modified.
        if (wanted != text)
            menu->ModifyMenu(pos, MF_BYPOSITION | MF_STRING, id, wanted);
    }
    return TRUE;
}

void CoptAccelDataMgr::UpdateMenuText(CMenu* menu, BOOL recurse)
{
    if (menu)
        SetMenuKeyText(&m_userData, menu, recurse);
}

// Null means an unknown id or a menu whose commands have no keys. The manager keeps ownership, and
// the handle is dead after the next CreateAccelTables, so callers should fetch it again rather
// than store it.
HACCEL CoptAccelDataMgr::GetAccelTable(int menuResourceId)
{
    for (int i = 0; i < 3; ++i)
        if (kMenuResources[i] == menuResourceId)
            return m_hAccel[i];
    return nullptr;
}

HACCEL CoptAccelDataMgr::GetAccelTableAt(int index)
{
    return index >= 0 && index < 3 ? m_hAccel[index] : nullptr;
}

// Replaces the handle passed in. The old one is destroyed first, so a failure leaves null and not
// the earlier keys.
BOOL CoptAccelDataMgr::CreateAccelTable(const CoptAccelData* table, const std::vector<UINT>& commands, HACCEL& handle)
{
    if (handle)
        DestroyAcceleratorTable(handle);
    handle = nullptr;
    if (!table)
        return FALSE;
    // Only the commands of the table's own menu get keys in it.
    std::vector<ACCEL> entries;
    // A command found in several menus gets its keys in each of their tables.
    for (UINT cmd : commands) {
        const CoptAccelParam* entry = table->FindCmd(cmd);
        for (int k = 0; entry && k < entry->GetCount(); ++k) {
            const DWORD key = entry->GetAt(k);
            entries.push_back(ACCEL{OptKeyFlags(key), OptKeyVk(key), static_cast<WORD>(cmd)});
        }
    }
    // Having no keys counts as success; the handle simply stays null.
    if (entries.empty())
        return TRUE;
    handle = CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
    return handle != nullptr;
}

// Goes on after a failure, so one bad table does not cost the other two theirs. The loops over the
// menu and accelerator resources work the same way.
BOOL CoptAccelDataMgr::CreateAccelTables()
{
    BOOL ok = TRUE;
    for (int i = 0; i < 3; ++i)
        if (!CreateAccelTable(&m_userData, m_commands[i], m_hAccel[i]))
            ok = FALSE;
    return ok;
}

// The list is emptied first, so after a failed load this menu contributes no commands.
BOOL CoptAccelDataMgr::LoadMenuCommands(int menuResourceId, std::vector<UINT>& commands)
{
    commands.clear();
    CMenu menu;
    if (!menu.LoadMenu(static_cast<UINT>(menuResourceId)))
        return FALSE;
    // An id used by several items is stored once; otherwise CreateAccelTable would enter its keys
    // repeatedly.
    for (UINT id : menu.CommandIds())
        if (id != 0 && std::find(commands.begin(), commands.end(), id) == commands.end())
            commands.push_back(id);
    return TRUE;
}

BOOL CoptAccelDataMgr::LoadAllMenuCommands()
{
    BOOL ok = TRUE;
    for (int i = 0; i < 3; ++i)
        if (!LoadMenuCommands(kMenuResources[i], m_commands[i]))
            ok = FALSE;
    return ok;
}

// Decides which keys a table may hold; SetAccelData and ReadAccelFile both leave out a refused
// key.
BOOL CoptAccelDataMgr::IsAllowedKey(DWORD key)
{
    const BYTE flags = OptKeyFlags(key);
    const UINT vk = OptKeyVk(key);
    // 0x1F covers the five ACCEL flags. Keys must be virtual keys with FNOINVERT set, so one
    // combination has one packed form and keys can be compared as plain numbers.
    if ((flags & ~0x1F) || !(flags & FVIRTKEY) || !(flags & FNOINVERT))
        return FALSE;
    if (vk == VK_ESCAPE || (vk >= 112 && vk <= 135))
        return TRUE;
    const bool ctrlOrAlt = (flags & (FCONTROL | FALT)) != 0;
    // These keys type characters, so Ctrl or Alt is required; with Shift alone the accelerator
    // would swallow ordinary typing.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || (vk >= 96 && vk <= 107) || (vk >= 109 && vk <= 111) ||
        vk == 32)
        return ctrlOrAlt;
    // For these Shift is enough: Shift+Delete is accepted, a bare Delete is not.
    if ((vk >= VK_PRIOR && vk <= VK_DOWN) || vk == 45 || vk == 46 || vk == VK_BACK || vk == VK_RETURN)
        return ctrlOrAlt || (flags & FSHIFT);
    return FALSE;
}

// Copies the table in but leaves the accelerator handles as they are until ApplyAndSave or
// LoadUserAccel rebuilds them. Null changes nothing.
void CoptAccelDataMgr::SetUserAccelData(const CoptAccelData* table)
{
    if (table)
        m_userData.Copy(*table);
}

// Writes the magic, the number of pairs and then command and key for each pair, 4 bytes apiece:
// three pairs take 8 + 24 = 32 bytes. A command with two keys appears twice, one with none is not
// written.
BOOL CoptAccelDataMgr::WriteAccelFile(LPCSTR path, const CoptAccelData* table)
{
    if (!path || !*path || !table)
        return FALSE;
    // The pairs are gathered first because their number has to stand before them.
    std::string pairs;
    DWORD count = 0;
    for (int i = 0; i < table->GetCount(); ++i) {
        const CoptAccelParam* entry = table->GetAt(i);
        for (int k = 0; k < entry->GetCount(); ++k, ++count) {
            putU32(pairs, entry->GetCmd());
            putU32(pairs, entry->GetAt(k));
        }
    }
    std::string bytes;
    putU32(bytes, OPT_ACCEL_FILE_MAGIC);
    putU32(bytes, count);
    bytes += pairs;
    // Replaced whole, so that a failed write leaves the user's earlier keys.
    return platform::replaceFile(platform::toOsPath(path), bytes) ? TRUE : FALSE;
}

BOOL CoptAccelDataMgr::SaveUserAccel()
{
    const CString path = GetUserAccelPath();
    if (path.IsEmpty())
        return FALSE;
    return WriteAccelFile(path, &m_userData);
}

// The table is emptied once the arguments pass, and a failure after that leaves it empty, so the
// caller gets the whole set or nothing. Bytes behind the counted pairs are ignored.
BOOL CoptAccelDataMgr::ReadAccelFile(LPCSTR path, CoptAccelData* table)
{
    if (!path || !*path || !table)
        return FALSE;
    table->RemoveAll();
    std::string bytes;
    if (!platform::readAll(platform::toOsPath(path), bytes))
        return FALSE;
    size_t pos = 0;
    DWORD magic = 0, count = 0;
    if (!readU32(bytes, pos, magic) || magic != OPT_ACCEL_FILE_MAGIC || !readU32(bytes, pos, count))
        return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        DWORD cmd = 0, key = 0;
        // A count larger than the data ends here at the first short read, and the pairs already
        // taken are thrown away.
        if (!readU32(bytes, pos, cmd) || !readU32(bytes, pos, key)) {
            table->RemoveAll();
            return FALSE;
        }
        CoptAccelParam* entry = table->FindOrAddCmd(cmd);
        // The first command to claim a key keeps it; a later claim or a refused key is skipped
        // without failing the read. The command's entry exists by then, so it can end up with no
        // keys.
        if (!table->FindKey(key) && IsAllowedKey(key))
            entry->Add(key);
    }
    return TRUE;
}

// Falls back to the resource keys as a whole when the user's keys cannot be read. Keys that were
// read keep their stored order; only the fallback is sorted. The result is TRUE in both cases.
BOOL CoptAccelDataMgr::LoadUserAccel()
{
    const CString path = GetUserAccelPath();
    m_userData.RemoveAll();
    if (path.IsEmpty() || !ReadAccelFile(path, &m_userData)) {
        m_userData.RemoveAll();
        LoadAccelResources(&m_userData);
        SortKeys(&m_userData);
    }
    // Needs the command lists that Initialize fills. With empty lists no command counts as a menu
    // command, and the table would lose all its entries.
    ReconcileWithMenus(&m_userData);
    CreateAccelTables();
    return TRUE;
}

// The range is inclusive, 16 ids. Such commands are left out of the scanned menu names and,
// through isMenuCommand, lose their entries in the key tables.
BOOL CoptAccelDataMgr::IsExcludedCommand(UINT cmd)
{
    return cmd == 0 || (cmd >= 57616 && cmd <= 57631);
}

// Adds to what the table already holds, as the three resources go into one table. On a conflict
// the earlier entry wins, so a key from resource 611 beats the same key in 612 or 610.
BOOL CoptAccelDataMgr::SetAccelData(const ACCEL* entries, int count, CoptAccelData* table)
{
    if (!entries || !table)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const ACCEL& a = entries[i];
        CoptAccelParam* entry = table->FindOrAddCmd(a.cmd);
        const DWORD key = OptPackKey(a.fVirt, a.key);
        // A repeat for the same command is skipped silently; one for another command is traced as
        // well.
        if (const CoptAccelParam* holder = table->FindKey(key)) {
            if (holder != entry)
                QUILLON_TRACE(8, "CoptAccelDataMgr::SetAccelData() Key duplicate. cmd = %d  key = %x\n", int(a.cmd),
                              unsigned(key));
            continue;
        }
        if (IsAllowedKey(key))
            entry->Add(key);
    }
    return TRUE;
}

BOOL CoptAccelDataMgr::LoadAccelResource(int resourceId, CoptAccelData* table)
{
    HACCEL hAccel = LoadAccelerators(static_cast<UINT>(resourceId));
    if (!hAccel) {
        QUILLON_TRACE(8, "CoptAccelDataMgr::LoadAccelResource() hAccel == NULL ResID = %d\n", resourceId);
        return FALSE;
    }
    // Called without a buffer it returns the number of entries, which sizes the vector for the
    // real copy.
    const int count = CopyAcceleratorTable(hAccel, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<size_t>(count));
    const int copied = count > 0 ? CopyAcceleratorTable(hAccel, entries.data(), count) : 0;
    if (copied != count) {
        QUILLON_TRACE(8, "CoptAccelDataMgr::LoadAccelResource() nCount != nCount2 ResID = %d\n", resourceId);
        return FALSE;
    }
    return SetAccelData(entries.data(), count, table);
}

BOOL CoptAccelDataMgr::LoadAccelResources(CoptAccelData* table)
{
    BOOL ok = TRUE;
    for (int i = 0; i < 3; ++i)
        if (!LoadAccelResource(kMenuResources[i], table))
            ok = FALSE;
    return ok;
}

// The new keys take effect even when saving fails; the result reports only the saving. Handles
// fetched earlier are destroyed here.
BOOL CoptAccelDataMgr::ApplyAndSave()
{
    CreateAccelTables();
    return SaveUserAccel();
}

// Both the id and the name must match, ignoring case, so one command reached by two menu paths has
// two elements. A null name is compared as an empty one.
CoptAccelMenuElement* CoptAccelMenuParam::Find(UINT cmd, const char* name) const
{
    for (const auto& element : m_elements)
        if (element->GetCmd() == cmd && element->GetName().CompareNoCase(name ? name : "") == 0)
            return element.get();
    return nullptr;
}

CoptAccelMenuElement* CoptAccelMenuParam::Add(UINT cmd, const char* name)
{
    m_elements.push_back(std::make_unique<CoptAccelMenuElement>(cmd, name));
    return m_elements.back().get();
}

CoptAccelMenuParam* CoptAccelMenuData::Find(const char* name) const
{
    for (const auto& category : m_categories)
        if (category->GetName().CompareNoCase(name ? name : "") == 0)
            return category.get();
    return nullptr;
}

CoptAccelMenuParam* CoptAccelMenuData::Add(const char* name)
{
    m_categories.push_back(std::make_unique<CoptAccelMenuParam>(name));
    return m_categories.back().get();
}

// Gives one name for each place the command has in the menus, for example "[File] Export / PDF";
// an unknown command gives an empty list.
std::vector<CString> CoptAccelMenuData::GetDisplayNames(UINT cmd) const
{
    std::vector<CString> names;
    for (const auto& category : m_categories)
        for (int i = 0; i < category->GetCount(); ++i)
            if (category->GetAt(i)->GetCmd() == cmd)
                names.push_back("[" + category->GetName() + "] " + category->GetAt(i)->GetName());
    return names;
}

// Mode 0 cuts at the tab and mode 1 at the bracketed mnemonic, with all that follows it:
// "Open(&O)...\tCtrl+O" becomes "Open". Mode 99 replaces the text by the path separator, and other
// modes leave it alone.
void CoptAccelDataMgr::TrimMenuText(CString& text, int mode)
{
    if (mode == 0) {
        text = cutAtTab(text);
    } else if (mode == 1) {
        const int at = text.Find("(&");
        if (at >= 0)
            text = text.Left(at);
    } else if (mode == 99) {
        text = " / ";
    }
}

// Collects the commands of a popup under names that carry their path. The name of a submenu is
// passed down as the prefix, so PDF below Export becomes "Export / PDF".
BOOL CoptAccelDataMgr::ScanPopupMenu(CMenu* popup, const char* prefix, CoptAccelMenuParam* category)
{
    if (!popup || !category)
        return FALSE;
    const CString head = prefix ? prefix : "";
    for (UINT pos = 0; pos < popup->GetMenuItemCount(); ++pos) {
        CString text = menuText(*popup, pos);
        TrimMenuText(text, 1);
        // Still needed after mode 1, because a caption without "(&" keeps its key text until here.
        TrimMenuText(text, 0);
        const CString name = head.IsEmpty() ? text : head + " / " + text;
        if (CMenu* sub = popup->GetSubMenu(static_cast<int>(pos))) {
            ScanPopupMenu(sub, name, category);
            continue;
        }
        const UINT id = popup->GetMenuItemID(static_cast<int>(pos));
        if (id == 0 || id == 0xFFFFFFFFu || IsExcludedCommand(id))
            continue;
        // The same command under the same path, as when several of the menus hold it, is entered
        // once.
        if (!category->Find(id, name))
            category->Add(id, name);
    }
    return TRUE;
}

BOOL CoptAccelDataMgr::ScanMenuResource(int menuResourceId, CoptAccelMenuData* data)
{
    CMenu menu;
    if (!data || !menu.LoadMenu(static_cast<UINT>(menuResourceId)))
        return FALSE;
    for (UINT pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        CString text = menuText(menu, pos);
        TrimMenuText(text, 1);
        // Top-level captions are the categories. Equal captions in the three menus share one, so
        // their commands are merged.
        CoptAccelMenuParam* category = data->Find(text);
        if (!category)
            category = data->Add(text);
        ScanPopupMenu(menu.GetSubMenu(static_cast<int>(pos)), "", category);
    }
    return TRUE;
}

BOOL CoptAccelDataMgr::ScanMenuResources(CoptAccelMenuData* data)
{
    BOOL ok = TRUE;
    for (int resource : kMenuResources)
        if (!ScanMenuResource(resource, data))
            ok = FALSE;
    return ok;
}

// Prepares the menu names, the command lists and the default keys; the user's table is left to
// LoadUserAccel. Failed loads are not reported: the result is TRUE regardless.
BOOL CoptAccelDataMgr::Initialize()
{
    m_defaultData.RemoveAll();
    m_menuData.RemoveAll();
    ScanMenuResources(&m_menuData);
    // The command lists come first: they are what the menus hold.
    LoadAllMenuCommands();
    LoadAccelResources(&m_defaultData);
    SortKeys(&m_defaultData);
    ReconcileWithMenus(&m_defaultData);
    m_bInitialized = TRUE;
    return TRUE;
}

// Sorts the keys within each command by exchanging pairs and leaves the commands in their order.
// With Ctrl+S (1218) and F5 (104), F5 moves to the front and is the one the menu shows.
void CoptAccelDataMgr::SortKeys(CoptAccelData* table)
{
    if (!table)
        return;
    for (int i = 0; i < table->GetCount(); ++i) {
        CoptAccelParam* entry = table->GetAt(i);
        for (int j = 0; j < entry->GetCount(); ++j)
            for (int k = j + 1; k < entry->GetCount(); ++k)
                if (CompareKey(entry->GetAt(j), entry->GetAt(k)) > 0)
                    entry->Swap(j, k);
    }
}

// Index -1 asks for the number of menus; any other index out of range gives 0.
int CoptAccelDataMgr::GetMenuResourceId(int index)
{
    if (index == -1)
        return 3;
    return index >= 0 && index < 3 ? kMenuResources[index] : 0;
}

void CoptAccelDataMgr::ReconcileWithMenus(CoptAccelData* table)
{
    if (!table)
        return;
    // Runs from the end because removing an entry shifts those behind it, which a forward loop
    // would then skip.
    for (int i = table->GetCount() - 1; i >= 0; --i)
        if (!isMenuCommand(table->GetAt(i)->GetCmd()))
            table->RemoveAt(i);
}

// Without the parameters the path is empty; LoadUserAccel then uses the resource keys and
// SaveUserAccel returns FALSE.
CString CoptAccelDataMgr::GetUserAccelPath()
{
    if (!m_pAppParam)
        return CString();
    // The user folder ends in its separator.
    return m_pAppParam->GetUserPath() + "user.acl";
}

// One of the three menus holding the command is enough. The excluded range is refused first, even
// when a menu lists it.
BOOL CoptAccelDataMgr::isMenuCommand(UINT cmd)
{
    if (IsExcludedCommand(cmd))
        return FALSE;
    for (const auto& list : m_commands)
        if (std::find(list.begin(), list.end(), cmd) != list.end())
            return TRUE;
    return FALSE;
}
