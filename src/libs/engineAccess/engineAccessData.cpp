// Dictionary entries and lists, candidate word lists and the dictionary-id table of a window.
#include "engineAccessData.h"

#include "dictCode.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Holds the dictionary entries, their lists, the candidate words and the id table of a window, and
// turns them into and out of the byte forms that servers and saved blocks use. An entry draws its
// id from the id table, which also records the entry's path under that id. The list then writes
// each id as a two-character code, so term lists need their ids assigned before either form of
// codes is built. Candidate lists go the other way, from a server's buffer into words.
CString CengineAccessDataDict::GetKindName() const
{
    // Display names of the kinds; UTF-8 literals converted to CP932 here.
    static const char* const names[] = {"", "基本語辞書", "ユーザー辞書", "ユーザー辞書(参照)", "分野辞書",
                                        "ユーザー辞書", "", "システム辞書", "学習辞書", "学習辞書(参照)", "定義語"};
    // Kinds index the table directly, so the bound must follow its last entry; kinds 0 and 6 are
    // valid but have an empty name.
    if (m_kind < 0 || m_kind > 10)
        return CString();
    return CString(platform::utf8ToCp932(names[m_kind]));
}

CString CengineAccessDataDict::GetBaseName() const
{
    const size_t slash = m_path.find_last_of("\\/");
    return CString(slash == std::string::npos ? m_path : m_path.substr(slash + 1));
}

void CengineAccessDataDict::AssignDictID(CengineAccessManageDictID* ids)
{
    if (!ids)
        return;
    // Takes a new number even when the entry already has one; callers that want to keep an id test
    // for 0 first.
    m_id = ids->NewID();
    ids->Map(m_id, m_path.c_str());
}

std::string CengineAccessDataDict::GetFileName(int direction) const
{
    if (m_path.empty())
        return m_path;
    const std::string ext = (m_kind == 8 || m_kind == 9) ? (direction == 1 ? ".jld" : ".ldc")
                                                         : GetDictExt(direction).GetString();
    // The comparison ignores case, so "my.UDC" stays as it is for EJ, while for JE it becomes
    // "my.UDC.jdc". A path that is nothing but the extension still gets one appended.
    if (m_path.size() > ext.size()
        && CString(m_path.substr(m_path.size() - ext.size()).c_str()).CompareNoCase(ext.c_str()) == 0)
        return m_path;
    return m_path + ext;
}

void CengineAccessDataDictList::Insert(int index, const CengineAccessDataDict& d)
{
    // Out-of-range positions are not refused: a negative one inserts at the front, one past the
    // end appends.
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, d);
}

int CengineAccessDataDictList::Find(LPCSTR path) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)].GetPathName() == CString(path))
            return i;
    return -1;
}

int CengineAccessDataDictList::Find2(LPCSTR name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)].GetDictName() == CString(name))
            return i;
    return -1;
}

CengineAccessDataDict* CengineAccessDataDictList::GetAt(int index)
{
    // The pointer goes into the vector's storage, so adding, inserting or removing entries can
    // invalidate it.
    return index >= 0 && index < GetCount() ? &m_items[size_t(index)] : nullptr;
}

const CengineAccessDataDict* CengineAccessDataDictList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? &m_items[size_t(index)] : nullptr;
}

CengineAccessDataDict* CengineAccessDataDictList::GetAtByID(int id)
{
    // Entries without an id hold 0, so asking for 0 finds the first of those.
    for (auto& d : m_items)
        if (d.GetID() == id)
            return &d;
    return nullptr;
}

BOOL CengineAccessDataDictList::ReplaceAt(int index, const CengineAccessDataDict& d)
{
    if (CengineAccessDataDict* p = GetAt(index)) {
        *p = d;
        return TRUE;
    }
    return FALSE;
}

BOOL CengineAccessDataDictList::RemoveAt(int index)
{
    if (!GetAt(index))
        return FALSE;
    m_items.erase(m_items.begin() + index);
    return TRUE;
}

const CengineAccessDataDict* CengineAccessDataDictList::GetWriteUserDicInfo() const
{
    for (const auto& d : m_items)
        if (d.GetKind() == 2)
            return &d;
    return nullptr;
}

void CengineAccessDataDictList::CreateYougoDicIDs(CengineAccessManageDictID* ids)
{
    // Id 0 means not yet numbered. Repeating the call leaves numbered entries alone, so codes
    // already handed out stay valid.
    for (auto& d : m_items)
        if (d.IsYougo() && d.GetID() == 0)
            d.AssignDictID(ids);
}

CString CengineAccessDataDictList::CreateYougoDicIDs() const
{
    std::string out;
    for (const auto& d : m_items) {
        char code[2];
        // Id 100 gives "A0", 101 "A1" and 162 "B0". An id without a code is left out here, whereas
        // the server list sends "00" for it.
        if (d.IsYougo() && d.GetID() > 0 && enginewire::encodeDictCode(d.GetID(), code))
            out.append(code, 2);
    }
    return CString(out);
}

std::string CengineAccessDataDictList::ToServerList(int direction) const
{
    std::string out;
    for (const auto& d : m_items) {
        char letter;
        std::string file = d.GetPathName().GetString();
        // Kinds 1 and 10 go without a file name; a kind not listed drops the whole record, because
        // continue acts on the loop.
        switch (d.GetKind()) {
        case 1: letter = 'S'; file.clear(); break;
        case 2: letter = 'U'; break;
        case 3: case 7: letter = 'O'; break;
        case 4: letter = 'L'; break;
        case 5: letter = 'M'; break;
        case 8: case 9: letter = 'W'; break;
        case 10: letter = 'Z'; file.clear(); break;
        default: continue;
        }
        if (!file.empty())
            file = d.GetFileName(direction);
        // An id beyond the codes goes as "00", an id of no dictionary, rather
        // than as another dictionary's.
        char code[2] = {'0', '0'};
        // On failure the encoder leaves the array untouched, which is what keeps the "00". A kind
        // 2 entry with id 101 and path "my" becomes "UA1my.jdc" for JE.
        enginewire::encodeDictCode(d.GetID(), code);
        if (!out.empty())
            out += '\t';
        out += letter;
        out.append(code, 2);
        out += file;
    }
    return out;
}

void CengineAccessDataWordList::FromBuffer(const char* data, size_t size)
{
    m_items.clear();
    size_t pos = 0;
    std::vector<std::string> texts;
    while (pos < size && data[pos]) {
        const size_t len = strnlen(data + pos, size - pos);
        // strnlen returns the full remainder when it meets no zero, so reaching size means the
        // terminator is missing.
        if (pos + len >= size)
            break;  // an unterminated last text is not a candidate
        texts.emplace_back(data + pos, len);
        pos += len + 1;
    }
    // The ids are taken only when there is one for every text; else none.
    ++pos;
    const size_t idLen = pos < size ? strnlen(data + pos, size - pos) : 0;
    // The digits must be exactly two per text and zero-terminated themselves. Two texts followed
    // by "0102" get ids 1 and 2; with "010" both get 0.
    const bool ids = idLen == 2 * texts.size() && pos + idLen < size
                     && std::all_of(data + pos, data + pos + idLen, [](char c) { return c >= '0' && c <= '9'; });
    for (size_t i = 0; i < texts.size(); ++i) {
        const int id = ids ? (data[pos + 2 * i] - '0') * 10 + (data[pos + 2 * i + 1] - '0') : 0;
        Add(CengineAccessDataWord(GetCount(), texts[i].c_str(), "", id));
    }
}

// Only reserves the number; the table has no entry for it until Map is called.
int CengineAccessManageDictID::NewID() { return m_next++; }

void CengineAccessManageDictID::Map(int id, LPCSTR path)
{
    for (auto& e : m_entries)
        if (e.first == id) {
            e.second = path ? path : "";
            return;
        }
    m_entries.emplace_back(id, path ? path : "");
    // Keeps NewID ahead of ids given from outside: mapping 150 makes the next one 151, mapping 5
    // changes nothing.
    m_next = std::max(m_next, id + 1);
}

CString CengineAccessManageDictID::GetPath(int id) const
{
    for (const auto& e : m_entries)
        if (e.first == id)
            return CString(e.second);
    return CString();
}

BOOL CengineAccessManageDictID::LoadData(const BYTE* data, int length)
{
    if (!data || length < 8 || std::memcmp(data, "QDID", 4) != 0)
        return FALSE;
    int32_t count;
    std::memcpy(&count, data + 4, 4);
    // Entries are gathered aside so that a block cut short leaves the present table untouched.
    std::vector<std::pair<int, std::string>> entries;
    size_t pos = 8;
    for (int32_t i = 0; i < count; ++i) {
        // At least one byte must follow the id, since even an empty path has its terminating zero.
        if (pos + 4 >= size_t(length))
            return FALSE;
        int32_t id;
        std::memcpy(&id, data + pos, 4);
        pos += 4;
        const size_t len = strnlen(reinterpret_cast<const char*>(data + pos), size_t(length) - pos);
        if (pos + len >= size_t(length))
            return FALSE;
        entries.emplace_back(id, std::string(reinterpret_cast<const char*>(data + pos), len));
        pos += len + 1;
    }
    m_entries = std::move(entries);
    // The counter only rises, so ids handed out before the load are not issued again.
    for (const auto& e : m_entries)
        m_next = std::max(m_next, e.first + 1);
    return TRUE;
}

int CengineAccessManageDictID::SaveData(BYTE* buffer) const
{
    // Eight bytes of header, then per entry the id, the path and its zero: one entry with path
    // "a.udc" needs 8 + 4 + 5 + 1 = 18.
    size_t total = 8;
    for (const auto& e : m_entries)
        total += 4 + e.second.size() + 1;
    // Callers ask for the length first, then pass a buffer of at least that size; no size is
    // checked while writing.
    if (!buffer)
        return int(total);
    std::memcpy(buffer, "QDID", 4);
    const int32_t count = int32_t(m_entries.size());
    std::memcpy(buffer + 4, &count, 4);
    size_t pos = 8;
    for (const auto& e : m_entries) {
        const int32_t id = e.first;
        std::memcpy(buffer + pos, &id, 4);
        std::memcpy(buffer + pos + 4, e.second.c_str(), e.second.size() + 1);
        pos += 4 + e.second.size() + 1;
    }
    return int(total);
}
