// The translation style list: names, kinds and the style files of both directions.
#include "dataStyleInfo.h"

#include "dataAppParam.h"
#include "dataAppParamLocal.h"
#include "dataDocParam.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/files.h"

#include <vector>

using namespace appparam;

namespace {

// Keeps the translation styles of two directions, 0 and 1, and ties each entry to an .ini file.
// Fill builds the list from the system and user folders; lookups then match on name and direction,
// some also on a mask of kind bits. Paths join a direction's folder to GetFileName, and only after
// IsValidName has passed the name. RenameStyle changes file and list together. Without an app
// param Fill does nothing and the path methods return empty strings.
const char kNoStyleFileTitle[] = "#default#";
const char kStyleExt[] = ".ini";

BOOL fileExists(const CString& path)
{
    const DWORD attr = GetFileAttributesA(path.GetString());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns bare file names with their extension. The folder must end in a separator, since the
// pattern is appended to it directly. The names are gathered before the caller acts, so copying
// files cannot disturb the search.
std::vector<CString> styleFiles(const CString& folder)
{
    std::vector<CString> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*" + kStyleExt).GetString(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const CString name(data.cFileName);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

}  // namespace

CString CdataStyleInfo::GetFileName() const
{
    // The no-style entry is stored under a fixed title, so its file name does not depend on its
    // displayed name; SetFromFileName maps it back.
    return (m_strName == NoStyleName() ? CString(kNoStyleFileTitle) : m_strName) + kStyleExt;
}

// Writes *kind only for the no-style file: "#default#.ini" gives STYLEKIND_NONE, while "news.ini"
// gives the name "news" and leaves the caller's kind as it was. The object's own m_nKind is not
// set here.
BOOL CdataStyleInfo::SetFromFileName(const char* fileName, int* kind)
{
    const CString file(fileName ? fileName : "");
    const int ext = file.Find(kStyleExt);
    if (ext < 0)
        return FALSE;
    m_strName = file.Left(ext);
    if (m_strName == kNoStyleFileTitle) {
        m_strName = NoStyleName();
        if (kind)
            *kind = STYLEKIND_NONE;
    }
    return TRUE;
}

BOOL CdataStyleInfoList::IsValidName(const char* name)
{
    const CString text(name ? name : "");
    if (text.GetLength() > 128)
        return FALSE;
    // Accepted before the character checks because GetFileName replaces this name with the fixed
    // title, so its own characters never reach a path.
    if (text == NoStyleName())
        return TRUE;
    if (text.IsEmpty() || text.Find("..") >= 0)
        return FALSE;
    // Bytes of a CP932 trail byte may equal '\\'; a name is refused only for
    // separators and reserved characters that stand as single-byte characters.
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // For the pair 0x83 0x5C, the first byte is in the lead range, so the second is stepped
        // over here; tested by itself it would count as a backslash and the name would be refused.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
            continue;
        }
        if (c < 0x20 || CString("\\/:*?\"<>|").Find(static_cast<char>(c)) >= 0)
            return FALSE;
    }
    return TRUE;
}

// Compares for equality, so kind must be a single kind and not a mask; both directions are counted
// together.
int CdataStyleInfoList::CountByKind(int kind) const
{
    int n = 0;
    for (const auto& s : m_list)
        n += s->m_nKind == kind;
    return n;
}

// Does not look for duplicates; callers check first. The returned position stays valid until its
// own entry is erased, as list iterators do.
CdataStyleInfoList::Position CdataStyleInfoList::Add(const char* name, int direction, int kind)
{
    auto info = std::make_unique<CdataStyleInfo>();
    info->m_strName = name ? name : "";
    info->m_nDirection = direction;
    info->m_nKind = kind;
    m_list.push_back(std::move(info));
    return std::prev(m_list.end());
}

void CdataStyleInfoList::AddFromFileName(const char* fileName, int direction, int kind)
{
    auto info = std::make_unique<CdataStyleInfo>();
    // kind is passed by address so that the no-style file overrides the kind the caller gave for
    // its folder.
    if (!info->SetFromFileName(fileName, &kind))
        return;
    info->m_nDirection = direction;
    info->m_nKind = kind;
    m_list.push_back(std::move(info));
}

void CdataStyleInfoList::Remove(const char* name, int direction)
{
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
        if ((*it)->m_strName == name && (*it)->m_nDirection == direction) {
            m_list.erase(it);
            // The erased iterator must not be advanced, so the search ends with the first match.
            return;
        }
}

// Compares file names rather than style names, so "#default#.ini" matches the no-style entry.
BOOL CdataStyleInfoList::Exists(const char* fileName, int direction) const
{
    for (const auto& s : m_list)
        if (s->m_nDirection == direction && s->GetFileName() == fileName)
            return TRUE;
    return FALSE;
}

// kindMask combines STYLEKIND bits: SYSTEM | USER is 6, which matches a user style (4 & 6) but not
// the no-style entry (1 & 6 is 0). A mask of 0 matches nothing.
BOOL CdataStyleInfoList::Find(const char* name, int direction, int kindMask) const
{
    for (const auto& s : m_list)
        if (s->m_strName == name && s->m_nDirection == direction && (s->m_nKind & kindMask))
            return TRUE;
    return FALSE;
}

CString CdataStyleInfoList::GetKindLabel(const char* name, int direction) const
{
    for (const auto& s : m_list)
        if (s->m_strName == name && s->m_nDirection == direction) {
            if (s->m_nKind == STYLEKIND_SYSTEM)
                return J("システム");
            if (s->m_nKind == STYLEKIND_USER)
                return J("ユーザー");
            return CString();
        }
    return CString();
}

// The path is in the user folder even for a system style, whose file Fill copies there. A kindMask
// of 0 skips the list check, which lets MakeUniqueName and RenameStyle ask for names not yet
// listed. The file itself need not exist.
CString CdataStyleInfoList::GetStylePath(const char* name, int direction, int kindMask) const
{
    if (!m_pAppParam || !IsValidName(name))
        return CString();
    if (kindMask != 0 && !Find(name, direction, kindMask))
        return CString();
    CdataStyleInfo info;
    info.m_strName = name;
    CString path;
    path.Format("%s%s", m_pAppParam->GetUserStylePath(direction).GetString(), info.GetFileName().GetString());
    return path;
}

CString CdataStyleInfoList::GetSystemStylePath(const char* name, int direction) const
{
    if (!m_pAppParam || !IsValidName(name) || !Find(name, direction, STYLEKIND_SYSTEM))
        return CString();
    CdataStyleInfo info;
    info.m_strName = name;
    return m_pAppParam->GetSystemStylePath(direction) + info.GetFileName();
}

// Tests files on disk, not list entries, and reserves nothing. With base "news", numberFirst FALSE
// and news.ini and news2.ini present, it tries "news", "news2" and returns "news3"; numberFirst
// starts at "news1". A custom format must take the base string and then the number.
CString CdataStyleInfoList::MakeUniqueName(const char* base, int direction, BOOL numberFirst, const char* format) const
{
    const char* pattern = format && *format ? format : "%s%d";
    for (int i = 1;; ++i) {
        CString candidate;
        if (i == 1 && !numberFirst)
            candidate = base ? base : "";
        else
            candidate.Format(pattern, base ? base : "", i);
        const CString path = GetStylePath(candidate, direction, 0);
        // An unusable name has no file and would never end the search.
        if (path.IsEmpty() || !fileExists(path))
            return candidate;
    }
}

BOOL CdataStyleInfoList::StyleFileExists(const char* name, int direction) const
{
    const CString path = GetStylePath(name, direction, 0);
    return !path.IsEmpty() && fileExists(path);
}

BOOL CdataStyleInfoList::RenameStyle(const char* oldName, const char* newName, int direction)
{
    if (CString(oldName ? oldName : "") == (newName ? newName : ""))
        return FALSE;
    const CString oldPath = GetStylePath(oldName, direction, 0);
    const CString newPath = GetStylePath(newName, direction, 0);
    CmsgApi* msg = CdataDocParam::Services()->GetMsgApi();
    if (oldPath.IsEmpty() || newPath.IsEmpty()) {
        msg->Display(MSGSTYLE_BOX_ERROR, J("スタイル名(%s)はファイル名に使えません。").c_str(),
                     newPath.IsEmpty() ? newName : oldName);
        return FALSE;
    }
    // The copy below would overwrite the other style's file, and the list would
    // hold two entries of the name.
    if (Find(newName, direction, STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER) || fileExists(newPath)) {
        msg->Display(MSGSTYLE_BOX_ERROR, J("スタイル(%s)は既にあります。別の名前を指定して下さい。").c_str(), newName);
        return FALSE;
    }
    // A missing old file is no failure: then only the list entry is renamed.
    if (fileExists(oldPath) && !CopyFileA(oldPath.GetString(), newPath.GetString(), FALSE)) {
        msg->Display(MSGSTYLE_BOX_ERROR, J("スタイル(%s)を保存できません。").c_str(), newName);
        return FALSE;
    }
    // Reached only once the copy has succeeded or there was nothing to copy. The new entry is a
    // user style whatever kind the old one had.
    Remove(oldName, direction);
    Add(newName, direction, STYLEKIND_USER);
    if (fileExists(oldPath))
        DeleteFileA(oldPath.GetString());
    return TRUE;
}

void CdataStyleInfoList::Fill()
{
    if (!m_pAppParam)
        return;
    // System files come first, so that their copies in the user folder are already listed as
    // system styles when the user pass meets them. The list is not cleared; the Exists and Find
    // checks keep a repeated call from adding entries twice.
    for (int dir = 0; dir < 2; ++dir) {
        const CString system = m_pAppParam->GetSystemStylePath(dir);
        const CString user = m_pAppParam->GetUserStylePath(dir);
        for (const CString& name : styleFiles(system)) {
            // A file already in the user folder is kept, so changes made to a system style there
            // survive the next start.
            if (!fileExists(user + name))
                CopyFileA((system + name).GetString(), (user + name).GetString(), TRUE);
            if (!Exists(name, dir))
                AddFromFileName(name, dir, STYLEKIND_SYSTEM);
        }
        for (const CString& name : styleFiles(user)) {
            // sizeof counts the terminating NUL, so 4 characters are cut: "news.ini" becomes
            // "news".
            const CString title = name.Left(name.GetLength() - int(sizeof kStyleExt - 1));
            if (IsValidName(title) && !Exists(name, dir))
                AddFromFileName(name, dir, STYLEKIND_USER);
        }
        // Needed only when neither folder held a "#default#.ini", which would already have added
        // this entry.
        if (!Find(NoStyleName(), dir, STYLEKIND_NONE))
            Add(NoStyleName(), dir, STYLEKIND_NONE);
    }
}
