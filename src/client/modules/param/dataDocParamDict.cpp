// A document's dictionary settings: the defaults with the folder scans and
// list files, the registry and style-file stores, the pair-file block, and
// the summaries of the active list.
#include "dataDocParam.h"

#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>

using namespace appparam;

namespace {

// The window-text colour of the system palette the workbench draws with.
COLORREF windowText() { return RGB(0, 0, 0); }

// A folder that happens to carry a dictionary's name does not count, nor does a path whose
// attributes cannot be read.
BOOL isPlainFile(const CString& path)
{
    const DWORD attr = GetFileAttributesA(path.GetString());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// The basic dictionary is known by the fixed DICTID_BASIC and not by an ID from the frame's
// manager. readDictList looks for no file behind an entry of this kind. setDefaultDict adds it
// once after the dictionaries named in the defaults.
CengineAccessDataDict basicDict()
{
    CengineAccessDataDict d;
    d.SetPathName("");
    d.SetDictName(J("基本語辞書").c_str());
    d.SetKind(DICTKIND_BASIC);
    d.SetColor(windowText());
    d.SetID(DICTID_BASIC);
    d.SetUsed(TRUE);
    return d;
}

// Takes the later of the two separators, so "C:\dic/med" gives "med". With neither present both
// searches return -1 and the whole text is the title.
CString fileTitleOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// The available list outlives the documents that fill it from the defaults:
// a dictionary already listed is not listed again.
void addOnce(CengineAccessDataDictList* list, const CengineAccessDataDict& d)
{
    // The path is the key, so the first source to list a dictionary wins and its name, kind and
    // colour stay.
    if (list->Find(d.GetPathName()) < 0)
        list->Add(d);
}

// Appends one string record at *offset when it fits the buffer.
BOOL putRecord(BYTE* buffer, int capacity, int* offset, const char* text)
{
    // The room is checked before anything is written: when the record does not fit, buffer and
    // offset are unchanged and the caller gives up the block.
    const int size = StringRecordSize(int(strlen(text)));
    if (*offset + size > capacity)
        return FALSE;
    // The record is zeroed over its full size first, so bytes that PackString may leave behind the
    // text are zero and not old buffer contents.
    memset(buffer + *offset, 0, size_t(size));
    PackString(reinterpret_cast<DWORD*>(buffer + *offset), text);
    *offset += size;
    return TRUE;
}

// The pair file's block buffer.
constexpr int kDictBlockCapacity = 64000;

}  // namespace

// Kind 0 is the EJ direction, another value JE. m_strLearnDic holds the path without this
// extension, which the summaries append for display.
CString CdataDocParam::learnDicExt() const { return CString(m_nKind ? ".jld" : ".ldc"); }

// Dictionary paths are kept without their extension throughout the lists; this is the part to
// append when the file itself is meant.
CString CdataDocParam::userDictExt() const { return CdataAppParam::GetUserDictExt(m_nKind); }

// Null when the document parameters have no frame.
CengineAccessManageDictID* CdataDocParam::dictIDs() const { return m_pFrame ? m_pFrame->GetDictIDManager() : nullptr; }

// Expects a list path, which has no extension. A path that already carries one would be tested
// with the extension doubled.
BOOL CdataDocParam::dictFileExists(const CString& path) const { return isPlainFile(path + userDictExt()); }

// Compares with the paths exactly as LoadDict recorded them. writeDictList relies on this to keep
// another user's dictionaries out of the stored lists.
BOOL CdataDocParam::isForeignDict(const CString& path) const
{
    for (const CString& foreign : m_arrForeignDicts)
        if (foreign == path)
            return TRUE;
    return FALSE;
}

// The dotted form names the section in the default ini file. The backslash form is the base
// section in the setting stores, under which "\A" holds the active list and "\P" the available
// one.
CString CdataDocParam::GetDictSection(BOOL dot) const
{
    return CString(dot ? (m_nKind ? "DICT.JE" : "DICT.EJ") : (m_nKind ? "DICT\\JE" : "DICT\\EJ"));
}

// Looks at the flag alone: an active entry counts even when it is switched off by its used flag.
BOOL CdataDocParam::HasYougoDict() const
{
    for (int i = 0; i < m_dictInfo.m_dictList.GetCount(); ++i)
        if (m_dictInfo.m_dictList.GetAt(i)->IsYougo())
            return TRUE;
    return FALSE;
}

// The direction is seen from the document: nonzero copyIn takes the record over into the document,
// zero fills the record from it. A null record changes nothing.
void CdataDocParam::ExchangeDictSettings(DdataDocParamDictInfo* record, int copyIn)
{
    if (!record)
        return;
    if (copyIn)
        m_dictInfo = *record;
    else
        *record = m_dictInfo;
}

// A null target means the document's own settings. The lists and paths come from setDefaultDict;
// after that the learning dictionary is switched on and left writable unless the ini file has
// other values.
void CdataDocParam::ReadDictDefaults(DdataDocParamDictInfo* target, CengineAccessBase* engine)
{
    DdataDocParamDictInfo* t = target ? target : &m_dictInfo;
    const CString section = GetDictSection(TRUE);
    setDefaultDict(section, engine, t);
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    t->m_nUseLearnDic = ini->GetInt(section.str(), "UseLearnDic", 1);
    t->m_nLearnDicReadOnly = ini->GetInt(section.str(), "LearnDicReadOnly", 0);
    // setDefaultDict sets the available list of m_dictInfo alone, so a separate target still needs
    // its pointer here.
    if (!t->m_pAvailList)
        t->m_pAvailList = GetSharedDictList();
}

// Lists the files that match the pattern as unused dictionaries. The kind passed in lasts only
// when the engine can name the dictionary; otherwise the entry becomes a field dictionary titled
// by its file name. That is the case for the whole folder when engine is null, as in SetDefaults.
// m_pAvailList must be set before the call.
void CdataDocParam::scanDictFolder(const CString& pattern, int kind, CengineAccessBase* engine)
{
    CengineAccessDataDictList* avail = m_dictInfo.m_pAvailList;
    const int slash = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
    // The separator stays on the folder, so the found name can be appended directly:
    // "C:\sys\dic\*.x" gives "C:\sys\dic\".
    const CString folder = pattern.Left(slash + 1);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.GetString(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        CString path = folder + data.cFileName;
        // Cuts at the last dot, because list paths have no extension: "med.v2.x" becomes "med.v2".
        // The lookup by path and dictFileExists both depend on this form.
        const int dot = path.ReverseFind('.');
        if (dot >= 0)
            path = path.Left(dot);
        CengineAccessDataDict d;
        d.SetPathName(path);
        d.SetKind(kind);
        CString name;
        if (engine && GetEngineDictName(engine, path, &name)) {
            d.SetDictName(name);
        } else {
            d.SetDictName(fileTitleOf(path));
            d.SetKind(DICTKIND_FIELD);
        }
        d.SetColor(windowText());
        // Being found makes a dictionary available, not active; the active list is chosen
        // separately in setDefaultDict or read from a store.
        d.SetUsed(FALSE);
        d.AssignDictID(dictIDs());
        addOnce(avail, d);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// Reads lines of the form "name;path" or "name=path" and adds the dictionaries whose files exist.
// Blank lines and lines starting with ';' or '#' are passed over. A file that cannot be opened
// leaves the list as it is, so callers may name an optional one.
void CdataDocParam::ReadDictListFile(const char* file, CengineAccessBase* engine, CengineAccessDataDictList* list)
{
    FILE* fp = fopen(platform::toOsPath(file ? file : "").c_str(), "rb");
    if (!fp)
        return;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, fp)) {
        CString line(buffer);
        line.TrimRight("\r\n");
        if (line.IsEmpty() || line[0] == ';' || line[0] == '#')
            continue;
        // The semicolon is tried first, so a name may contain an equals sign: "A=B;C:\med" splits
        // into "A=B" and "C:\med". Only a line without a semicolon is split at its first '='.
        int sep = line.Find(';');
        if (sep < 0)
            sep = line.Find('=');
        // Drops a line with no separator, where sep is -1, and one with no name in front of it,
        // where sep is 0.
        if (sep <= 0)
            continue;
        const CString name = line.Left(sep);
        CString path = line.Mid(sep + 1);
        path.Trim();
        // Network and drive paths stand as they are; the rest are relative to the system folder.
        // One leading backslash is removed first, so "\dic\med" and "dic\med" lead to the same
        // file and to the same list key.
        const BOOL network = path.Left(2) == "\\\\";
        const BOOL drive = path.GetLength() >= 2 && path[1] == ':';
        if (!network && !drive) {
            if (!path.IsEmpty() && path[0] == '\\')
                path = path.Mid(1);
            path = m_pAppParam->GetSystemPath() + path;
        }
        // The path is kept as written: lower-cased, a file whose path has capitals
        // was never found on a file system that tells cases apart.
        if (!dictFileExists(path))
            continue;
        CengineAccessDataDict d;
        d.SetPathName(path);
        d.SetDictName(name);
        // Without an engine the kind stays undetermined. A read-only user dictionary from a list
        // file is filed as a system one, so it does not count as the user's own when
        // setDefaultDict checks whether there is a user dictionary.
        int kind = DICTKIND_NO_DESC;
        if (engine) {
            kind = GetEngineDictKind(engine, path);
            if (kind == DICTKIND_USER_READONLY)
                kind = DICTKIND_SYSTEM;
        }
        d.SetKind(kind);
        d.AssignDictID(dictIDs());
        d.SetColor(windowText());
        d.SetUsed(FALSE);
        addOnce(list, d);
    }
    fclose(fp);
}

// Works in two stages. First the available list is filled from the user dictionary, the two folder
// scans and the two list files; then the active list is built from it. The order of the sources
// matters because addOnce keeps the first entry for a path. The available list used is the
// document's own, even when another target receives the active list.
void CdataDocParam::setDefaultDict(const char* section, CengineAccessBase* engine, DdataDocParamDictInfo* target)
{
    DdataDocParamDictInfo* t = target ? target : &m_dictInfo;
    if (!m_dictInfo.m_pAvailList)
        m_dictInfo.m_pAvailList = GetSharedDictList();
    CengineAccessDataDictList* avail = m_dictInfo.m_pAvailList;
    CutilDefaultIni* ini = m_pAppParam->GetDefaultIni();
    ini->SetSection(section);
    const char* sub = m_nKind ? "je\\" : "ej\\";
    // An ini value has its path macros expanded, while the fallback is used as given because it is
    // already built from real folders.
    const auto value = [&](const char* key, const CString& fallback) {
        const CString text(ini->GetString(key, ""));
        return text.IsEmpty() ? fallback : m_pAppParam->ExpandPathMacro(text);
    };
    t->m_strLearnDic = value("LearnDic", m_pAppParam->GetUserPath() + sub + J("学習"));
    t->m_strUserDic = value("UserDic", m_pAppParam->GetUserPath() + sub + "user");
    const CString listFile = value("OptDicList", m_pAppParam->GetSystemPath() + sub + "dic\\"
                                                     + (m_nKind ? "DicLstJE.ini" : "DicLstEJ.ini"));
    CString second;
    second.Format(m_nKind ? "%sDicLstJE.ini" : "%sDicLstEJ.ini", m_pAppParam->GetInfoPath().GetString());
    const CString listFile2 = value("OptDicList2", second);
    std::vector<CString> names;
    // The keys run UseDic01, UseDic02 and so on up to the first gap: with 01, 02 and 04 present,
    // only two names are taken.
    for (int i = 1;; ++i) {
        char key[24];
        snprintf(key, sizeof key, "UseDic%02d", i);
        const CString name(ini->GetString(key, ""));
        if (name.IsEmpty())
            break;
        names.push_back(name);
    }

    CengineAccessDataDict user;
    BOOL haveUser = FALSE;
    // The user dictionary goes in before the folder scans. When the scan of the user folder meets
    // the same path again, addOnce passes it over and the entry keeps its writable kind, its name
    // and its used flag.
    if (isPlainFile(t->m_strUserDic + userDictExt())) {
        user.SetPathName(t->m_strUserDic);
        user.SetDictName(J("ユーザー辞書").c_str());
        user.SetKind(DICTKIND_USER);
        user.SetColor(windowText());
        user.SetUsed(TRUE);
        user.AssignDictID(dictIDs());
        addOnce(avail, user);
        haveUser = TRUE;
    }

    CString pattern;
    pattern.Format("%sdic\\*%s", m_pAppParam->GetSystemSubPath(m_nKind).GetString(), userDictExt().GetString());
    scanDictFolder(pattern, DICTKIND_SYSTEM, engine);
    pattern.Format("%s*%s", m_pAppParam->GetUserSubPath(m_nKind).GetString(), userDictExt().GetString());
    scanDictFolder(pattern, DICTKIND_USER_READONLY, engine);

    // The list files come last, so a dictionary already found by a scan keeps the name and kind
    // from the scan.
    ReadDictListFile(listFile, engine, avail);
    ReadDictListFile(listFile2, engine, avail);

    // Searches the whole available list, including what earlier documents put there. When no user
    // dictionary of either kind turns up, the flag is raised, and WriteDefaultStyle later answers
    // it by calling AddUserDict.
    BOOL anyUser = FALSE;
    for (int i = 0; i < avail->GetCount(); ++i) {
        const int kind = avail->GetAt(i)->GetKind();
        anyUser |= kind == DICTKIND_USER || kind == DICTKIND_USER_READONLY;
    }
    if (!anyUser)
        m_dictInfo.m_bAddUserDict = 1;

    // The active list is rebuilt from nothing in the order of the UseDic keys, with the basic
    // dictionary after them. A name that Find2 cannot match in the available list is left out.
    t->m_dictList.Clear();
    for (const CString& name : names) {
        const int at = avail->Find2(name);
        if (at < 0)
            continue;
        // The kind is set on the available entry itself before it is copied, so both lists show
        // the dictionary as a field dictionary.
        avail->GetAt(at)->SetKind(DICTKIND_FIELD);
        t->m_dictList.Add(*avail->GetAt(at));
    }
    t->m_dictList.Add(basicDict());
    // Only a user dictionary that exists goes to the front: when other user
    // dictionaries were found instead, the list keeps no unfilled entry.
    if (!m_dictInfo.m_bAddUserDict && haveUser)
        t->m_dictList.Insert(0, user);
}

// A named source is opened in the one file store this object holds, so a store pointer from an
// earlier call then refers to the new source. A null or empty source selects the application's
// dictionary store.
CutilSettingStore* CdataDocParam::dictStore(const char* source)
{
    if (source && *source) {
        m_dictFileStore.SetFileSection(source, "");
        return &m_dictFileStore;
    }
    return m_pAppParam->GetDictStore();
}

// Serves both stored lists. The active list is replaced as a whole, with its use flags. The
// available list is merged by path, so dictionaries found by the scans stay even when the store
// does not know them.
void CdataDocParam::readDictList(CutilSettingStore* store, const std::string& section, CengineAccessDataDictList* list,
                                 BOOL withUse, BOOL available)
{
    store->SetSection(section);
    const int count = store->GetInt("_Count", 0);
    // A section without a count reads as zero and leaves the list alone. That is how the defaults
    // survive a store that has never been written.
    if (count > 0 && !available)
        list->Clear();
    for (int i = 0; i < count; ++i) {
        // Entries are numbered from 00, as writeDictList numbers them: the first one reads KIND00,
        // PATH00 and NAME00.
        char key[24];
        const auto k = [&](const char* f) {
            snprintf(key, sizeof key, "%s%02d", f, i);
            return std::string(key);
        };
        const int kind = store->GetInt(k("KIND"), 0);
        if (kind == DICTKIND_NONE)
            continue;
        CString path(store->GetString(k("PATH"), ""));
        if (!path.IsEmpty())
            path = m_pAppParam->ExpandPathMacro(path);
        CengineAccessDataDict d;
        d.SetKind(kind);
        d.SetPathName(path);
        d.SetDictName(CString(store->GetString(k("NAME"), "")));
        d.AssignDictID(dictIDs());
        // Has to follow AssignDictID, so that the fixed ID is the one that stays. The ID value in
        // the store is not read back; IDs are assigned afresh through the frame's manager.
        if (kind == DICTKIND_BASIC)
            d.SetID(DICTID_BASIC);
        // An entry stored without these values counts as used and not as a yougo dictionary.
        if (withUse) {
            d.SetUsed(store->GetInt(k("USE"), 1));
            d.SetYougo(store->GetInt(k("YOUGO"), 0));
        }
        d.SetColor(COLORREF(store->GetInt(k("COLOR"), int(windowText()))));
        // A dictionary whose file has gone is left out of the list. The basic dictionary is
        // exempt, since no file is looked for.
        if (kind != DICTKIND_BASIC && !dictFileExists(path))
            continue;
        // Replacing in place keeps the position of an available dictionary. The active list is not
        // searched and takes the entries in stored order.
        const int at = available ? list->Find(path) : -1;
        if (at >= 0)
            list->ReplaceAt(at, d);
        else
            list->Add(d);
    }
}

// Values absent from the store fall back to the ones already held, so the defaults should be read
// first. A null target means the document's own settings.
void CdataDocParam::ReadDictSettings(const char* source, DdataDocParamDictInfo* target, int)
{
    DdataDocParamDictInfo* t = target ? target : &m_dictInfo;
    CutilSettingStore* store = dictStore(source);
    const std::string base = GetDictSection(FALSE).str();
    store->SetSection(base);
    const CString learn(store->GetString("LearnDic", t->m_strLearnDic.str()));
    // A path stored as empty stays empty and is not passed to the macro expansion.
    t->m_strLearnDic = learn.IsEmpty() ? learn : m_pAppParam->ExpandPathMacro(learn);
    readDictList(store, base + "\\A", &t->m_dictList, TRUE, FALSE);
    // Only the application's own store carries the available list. A style file selects active
    // dictionaries and leaves the list of known ones untouched.
    if (!(source && *source)) {
        if (!t->m_pAvailList)
            t->m_pAvailList = GetSharedDictList();
        readDictList(store, base + "\\P", t->m_pAvailList, FALSE, TRUE);
    }
    // readDictList has moved the store to a list section, so the base section must be selected
    // again or the two switches would be looked up in the wrong place.
    store->SetSection(base);
    t->m_nUseLearnDic = store->GetInt("UseLearnDic", m_dictInfo.m_nUseLearnDic);
    t->m_nLearnDicReadOnly = store->GetInt("LearnDicReadOnly", m_dictInfo.m_nLearnDicReadOnly);
    if (!t->m_pAvailList)
        t->m_pAvailList = GetSharedDictList();
}

// Writes the keys that readDictList reads. Foreign dictionaries from a loaded pair file are left
// out, which keeps them from reaching the user's settings.
void CdataDocParam::writeDictList(CutilSettingStore* store, const std::string& section,
                                  const CengineAccessDataDictList& list, BOOL withUse)
{
    store->SetSection(section);
    // The old entries are removed first. If five were stored and three are written now, the
    // entries numbered 03 and 04 would otherwise remain in the section.
    if (store->GetInt("_Count", 0) > 0)
        store->DeleteSection();
    store->SetSection(section);
    int written = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CengineAccessDataDict* d = list.GetAt(i);
        if (isForeignDict(d->GetPathName()))
            continue;
        // Numbered by what is written, not by list position, so a skipped entry leaves no hole.
        // With a foreign dictionary in the middle of three, the others become 00 and 01 and the
        // count is 2.
        const int n = written++;
        char key[24];
        const auto k = [&](const char* f) {
            snprintf(key, sizeof key, "%s%02d", f, n);
            return std::string(key);
        };
        store->WriteInt(k("KIND"), d->GetKind());
        store->WriteString(k("PATH"), d->GetPathName().str());
        store->WriteString(k("NAME"), d->GetDictName().str());
        store->WriteInt(k("ID"), d->GetID());
        store->WriteInt(k("COLOR"), int(d->GetColor()));
        if (withUse) {
            store->WriteInt(k("USE"), d->IsUsed() ? 1 : 0);
            store->WriteInt(k("YOUGO"), d->IsYougo() ? 1 : 0);
        }
    }
    store->WriteInt("_Count", written);
}

// Mirrors ReadDictSettings: the same sections, and the available list goes only to the
// application's store. The base section is selected again after the lists because writeDictList
// changes it.
void CdataDocParam::WriteDictSettings(const char* source, int)
{
    CutilSettingStore* store = dictStore(source);
    const std::string base = GetDictSection(FALSE).str();
    store->SetSection(base);
    store->WriteString("LearnDic", m_dictInfo.m_strLearnDic.str());
    writeDictList(store, base + "\\A", m_dictInfo.m_dictList, TRUE);
    if (!(source && *source) && m_dictInfo.m_pAvailList)
        writeDictList(store, base + "\\P", *m_dictInfo.m_pAvailList, FALSE);
    store->SetSection(base);
    store->WriteInt("UseLearnDic", m_dictInfo.m_nUseLearnDic);
    store->WriteInt("LearnDicReadOnly", m_dictInfo.m_nLearnDicReadOnly);
}

// Builds the block LoadDict reads: a label record, the entry count, then for each dictionary a
// path record, a name record and three words for kind, ID and colour. The buffer must hold
// kDictBlockCapacity bytes. If something does not fit, the result is 0 and *length stays 0, so a
// partial block is not reported as usable.
int CdataDocParam::SaveDict(BYTE* buffer, int* length)
{
    int offset = 0;
    *length = 0;
    if (!putRecord(buffer, kDictBlockCapacity, &offset, J("辞書設定").c_str()) || offset + 4 > kDictBlockCapacity)
        return 0;
    PutBlockWord(buffer + offset, 0, m_dictInfo.m_dictList.GetCount());
    offset += 4;
    for (int i = 0; i < m_dictInfo.m_dictList.GetCount(); ++i) {
        const CengineAccessDataDict* d = m_dictInfo.m_dictList.GetAt(i);
        if (!putRecord(buffer, kDictBlockCapacity, &offset, d->GetPathName())
            || !putRecord(buffer, kDictBlockCapacity, &offset, d->GetDictName()) || offset + 12 > kDictBlockCapacity)
            return 0;
        PutBlockWord(buffer + offset, 0, d->GetKind());
        PutBlockWord(buffer + offset, 1, d->GetID());
        PutBlockWord(buffer + offset, 2, int32_t(d->GetColor()));
        offset += 12;
        CtraceApi::TraceMsg("SaveDict %s(%s) kind=%d id=%d\n", d->GetDictName().GetString(),
                            d->GetPathName().GetString(), d->GetKind(), d->GetID());
        // An entry of kind none ends the block even if the count promised more. LoadDict stops at
        // the same entry, so the two agree.
        if (d->GetKind() == DICTKIND_NONE)
            break;
    }
    *length = offset;
    return 1;
}

// Replaces the active list with the one in a pair file and sorts its entries into known, missing
// and foreign dictionaries. The lists are cleared before the block is read: a return of 0 for a
// block that ends too early leaves only the entries read up to that point.
int CdataDocParam::LoadDict(const BYTE* block, int length)
{
    CengineAccessDataDictList& active = m_dictInfo.m_dictList;
    CengineAccessDataDictList* avail = m_dictInfo.m_pAvailList;
    const CengineAccessDataDict* writable = active.GetWriteUserDicInfo();
    const BOOL hadWritable = writable != nullptr;
    // A copy is needed, since the pointer refers to an entry of the active list, which is cleared
    // next.
    const CengineAccessDataDict earlier = writable ? *writable : CengineAccessDataDict();
    active.Clear();
    m_arrMissingDicts.clear();
    m_arrForeignDicts.clear();

    int offset = 0;
    CString label;
    int32_t count = 0;
    if (!ReadBlockRecord(block, length, &offset, &label) || !ReadBlockWord(block, length, &offset, &count))
        return 0;
    int userEntries = 0;
    for (int32_t i = 0; i < count; ++i) {
        CString path, name;
        int32_t kind = 0, id = 0, color = 0;
        if (!ReadBlockRecord(block, length, &offset, &path) || !ReadBlockRecord(block, length, &offset, &name)
            || !ReadBlockWord(block, length, &offset, &kind) || !ReadBlockWord(block, length, &offset, &id)
            || !ReadBlockWord(block, length, &offset, &color))
            return 0;
        // Counted before the file is looked for, so a user dictionary that is missing on this
        // machine still counts for the replacement at the end.
        userEntries += kind == DICTKIND_USER;
        CengineAccessDataDict d;
        d.SetPathName(path);
        d.SetDictName(name);
        d.SetKind(kind);
        // These entries need no file and are accepted without a search. The ID from the block is
        // used unless it is negative.
        if (kind == DICTKIND_NONE || kind == DICTKIND_BASIC || path.IsEmpty()) {
            if (kind == DICTKIND_BASIC)
                d.SetPathName("");
            if (id >= 0)
                d.SetID(id);
        } else if (avail && avail->Find(path) >= 0) {
            if (id >= 0)
                d.SetID(id);
        } else if (!dictFileExists(path)) {
            // Collected as "name(path)" lines instead of failing the load; the dictionary itself
            // does not become active.
            CString line;
            line.Format("%s(%s)\n", name.GetString(), path.GetString());
            m_arrMissingDicts.push_back(line);
            continue;
        } else {
            // A dictionary of someone else's file serves this document only:
            // the shared list of the direction stays the user's own and the
            // path is never written into the user's settings.
            d.AssignDictID(dictIDs());
            m_arrForeignDicts.push_back(path);
        }
        d.SetUsed(TRUE);
        d.SetColor(COLORREF(color));
        if (kind == DICTKIND_NONE)
            break;
        active.Add(d);
    }
    // When the block named a user dictionary but no writable one became active, the document's
    // earlier writable dictionary returns to the front. It must still be in the available list,
    // which also supplies its current ID. A block without user dictionaries gets no such
    // replacement.
    if (userEntries > 0 && !active.IsWriteUserDic() && hadWritable && avail) {
        const int at = avail->Find(earlier.GetPathName());
        if (at >= 0) {
            CengineAccessDataDict d = earlier;
            d.SetID(avail->GetAt(at)->GetID());
            active.Insert(0, d);
        }
    }
    return 1;
}

// Rebuilds the available list to follow the ID manager. Dictionaries the manager knows come in its
// order with its IDs; the rest receive new IDs and go in front. Without a manager or an available
// list nothing changes.
void CdataDocParam::RenumberDicts(CengineAccessManageDictID* ids)
{
    CengineAccessDataDictList* avail = m_dictInfo.m_pAvailList;
    if (!ids || !avail)
        return;
    CengineAccessDataDictList fresh;
    for (int i = 0; i < ids->GetCount(); ++i) {
        const int id = ids->GetIDAt(i);
        const int at = avail->Find(ids->GetPath(id));
        if (at < 0)
            continue;
        CengineAccessDataDict d = *avail->GetAt(at);
        d.SetID(id);
        fresh.Add(d);
    }
    // Walking backwards while inserting at the front keeps the remaining dictionaries in their old
    // order: A and B are handled as B, then A, and end up as A, B.
    for (int i = avail->GetCount() - 1; i >= 0; --i) {
        if (fresh.Find(avail->GetAt(i)->GetPathName()) >= 0)
            continue;
        CengineAccessDataDict d = *avail->GetAt(i);
        d.AssignDictID(ids);
        fresh.Insert(0, d);
    }
    *avail = fresh;
}

// Uses m_dictInfo as working space for the defaults, because the write methods take their values
// from there. The document's own dictionary settings are saved first and put back at the end. Mode
// and spelling are written as the document currently has them.
void CdataDocParam::WriteDefaultStyle(CengineAccessBase* engine)
{
    const DdataDocParamDictInfo kept = m_dictInfo;
    const CString file = m_pAppParam->GetStyleList().GetStylePath(NoStyleName(), m_nKind, 0);
    ReadDictDefaults(nullptr, engine);
    WriteSettings(file, 1, nullptr);
    // Runs when setDefaultDict found no user dictionary. Once AddUserDict has been called, the
    // dictionary defaults are read again, and only that part of the style file is rewritten.
    if (m_dictInfo.m_bAddUserDict && engine) {
        AddUserDict(engine);
        ReadDictDefaults(nullptr, engine);
        WriteDictSettings(file, 1);
    }
    m_dictInfo = kept;
}

// Lists the active dictionaries as plain text with name, kind and path. The extension is added for
// display and left off where an entry has no path.
CString CdataDocParam::GetDictSummaryText()
{
    CString s = J("<辞書>\r\n　使用中の辞書一覧\r\n");
    const CString ext = CengineAccessDataDict::GetDictExt(m_nKind);
    for (int i = 0; i < m_dictInfo.m_dictList.GetCount(); ++i) {
        const CengineAccessDataDict* d = m_dictInfo.m_dictList.GetAt(i);
        CString lower = ext;
        lower.MakeLower();
        s.AppendFormat(J("　　%s [%s] %s%s\r\n").c_str(), d->GetDictName().GetString(),
                       d->GetKindName().GetString(), d->GetPathName().GetString(),
                       d->GetPathName().IsEmpty() ? "" : lower.GetString());
    }
    const BOOL used = m_dictInfo.IsLearnDicUsed();
    s += J("<学習辞書>\r\n");
    s.AppendFormat(J("　学習辞書を使用する (%s) ").c_str(), used ? "+" : "-");
    // Whether the dictionary learns is of interest only while it is in use; its path is printed in
    // either case.
    if (used)
        s.AppendFormat(J("　%s").c_str(), J(m_dictInfo.m_nLearnDicReadOnly ? "学習しない(読込専用)" : "学習する").c_str());
    s += "\r\n";
    s.AppendFormat(J("　学習辞書 = %s%s").c_str(), m_dictInfo.m_strLearnDic.GetString(), learnDicExt().GetString());
    return s;
}

CString CdataDocParam::GetDictSummaryHtml()
{
    CString s = J("<div class=\"TABLE_TITLE\">辞書</div>\n");
    s += "<table border=1 width=100% cellspacing=0>\n";
    s += J("<tr class=\"TABLE_HEADER\">\n<td colspan=3>\n使用中の辞書\n</td>\n</tr>\n");
    CString ext = CengineAccessDataDict::GetDictExt(m_nKind);
    ext.MakeLower();
    for (int i = 0; i < m_dictInfo.m_dictList.GetCount(); ++i) {
        const CengineAccessDataDict* d = m_dictInfo.m_dictList.GetAt(i);
        CString cell;
        cell.Format("%s [%s]", d->GetDictName().GetString(), d->GetKindName().GetString());
        // The basic dictionary is recognised by its fixed ID and gets a dash row, as it has no
        // location to show.
        if (d->GetID() == DICTID_BASIC) {
            s.AppendFormat("<tr>\n<td width=120>\n%s\n</td>\n<td align=center colspan=2>\n%s\n</td>\n</tr>\n",
                           cell.GetString(), "---");
            continue;
        }
        CString location = d->GetPathName();
        CString network;
        // A dictionary that is known under a shared location is shown by that network path; the
        // entry in the list keeps its own path.
        if (Services()->FindSharedDictPath(m_nKind, location, &network))
            location = network;
        CString where;
        where.Format("%s%s", location.GetString(), location.IsEmpty() ? "" : ext.GetString());
        s.AppendFormat("<tr>\n<td width=120>\n%s\n</td>\n<td colspan=2>\n%s\n</td>\n</tr>\n", cell.GetString(),
                       where.GetString());
    }
    s += J("<tr class=\"TABLE_HEADER\">\n<td colspan=3>\n学習辞書\n</td>\n</tr>\n");
    if (m_dictInfo.IsLearnDicUsed()) {
        CString where;
        where.Format("%s%s", m_dictInfo.m_strLearnDic.GetString(), learnDicExt().GetString());
        s.AppendFormat("<tr>\n<td width=120 align=center>\n%s\n</td>\n<td width=120 align=center>\n%s\n</td>\n"
                       "<td>\n%s\n</td>\n</tr>\n",
                       J("使用する").c_str(), J(m_dictInfo.m_nLearnDicReadOnly ? "学習しない" : "学習する").c_str(),
                       where.GetString());
    } else {
        s.AppendFormat("<tr>\n<td align=center colspan=3>\n%s\n</td>\n</tr>\n", J("使用しない").c_str());
    }
    s += "</table>\n";
    return s;
}
