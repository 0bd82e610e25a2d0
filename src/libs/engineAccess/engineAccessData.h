// Value classes of the engine-access library: dictionary entries and lists,
// candidate words and lists, and the dictionary-id table of a window.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

class CengineAccessManageDictID;

class CengineAccessDataDict {
public:
    void Clear() { *this = CengineAccessDataDict(); }
    void SetPathName(LPCSTR path) { m_path = path ? path : ""; }
    CString GetPathName() const { return CString(m_path); }
    void SetDictName(LPCSTR name) { m_name = name ? name : ""; }
    CString GetDictName() const { return CString(m_name); }
    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void SetID(int id) { m_id = id; }
    int GetID() const { return m_id; }
    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetColor() const { return m_color; }
    void SetUsed(BOOL used) { m_used = used; }
    BOOL IsUsed() const { return m_used; }
    void SetYougo(BOOL yougo) { m_yougo = yougo; }
    BOOL IsYougo() const { return m_yougo; }
    CString GetKindName() const;
    CString GetBaseName() const;
    // Extension of user dictionaries of a direction: ".udc" EJ, ".jdc" JE.
    static CString GetDictExt(int direction) { return CString(direction == 1 ? ".jdc" : ".udc"); }
    void AssignDictID(CengineAccessManageDictID* ids);
    // The dictionary's file as the engine opens it: the path plus the
    // extension of its kind and direction (the learning dictionary ".ldc" EJ,
    // ".jld" JE), unless the path already ends with it; empty for no path.
    std::string GetFileName(int direction) const;

private:
    std::string m_path, m_name;
    int m_kind = 0, m_id = 0;
    COLORREF m_color = 0;
    BOOL m_used = FALSE, m_yougo = FALSE;
};

class CengineAccessDataDictList {
public:
    enum { LIMIT = 12 };  // records the single-engine server takes
    int GetCount() const { return int(m_items.size()); }
    void Add(const CengineAccessDataDict& d) { m_items.push_back(d); }
    void Insert(int index, const CengineAccessDataDict& d);
    int Find(LPCSTR path) const;   // index of the entry with that path, -1 none
    int Find2(LPCSTR name) const;  // index of the entry with that name, -1 none
    CengineAccessDataDict* GetAt(int index);
    const CengineAccessDataDict* GetAt(int index) const;
    CengineAccessDataDict* GetAtByID(int id);
    BOOL ReplaceAt(int index, const CengineAccessDataDict& d);
    BOOL RemoveAt(int index);
    void Clear() { m_items.clear(); }
    BOOL IsOverLimit() const { return GetCount() >= LIMIT; }
    BOOL IsWriteUserDic() const { return GetWriteUserDicInfo() != nullptr; }
    const CengineAccessDataDict* GetWriteUserDicInfo() const;
    // Gives every term-list entry without an id a fresh one.
    void CreateYougoDicIDs(CengineAccessManageDictID* ids);
    // The codes of the term lists of the list, two characters each, as the
    // servers' list gives them; empty when there is none.
    CString CreateYougoDicIDs() const;
    // The list as the servers take it: TAB-separated fields of kind letter, code
    // and dictionary file.
    std::string ToServerList(int direction) const;

private:
    std::vector<CengineAccessDataDict> m_items;
};

class CengineAccessDataWord {
public:
    CengineAccessDataWord() = default;
    CengineAccessDataWord(int index, LPCSTR text, LPCSTR dictName = "", int dictId = 0)
        : m_index(index), m_text(text), m_dict(dictName), m_dictId(dictId) {}
    int GetIndex() const { return m_index; }
    CString GetWord() const { return CString(m_text); }
    CString GetDictName() const { return CString(m_dict); }
    // Id of the dictionary the candidate comes from, as the window's dictionary
    // list numbers it: 0 none (the word is in no dictionary), 1 the basic
    // dictionary, 2 and 9 the learning dictionary.
    int GetDictID() const { return m_dictId; }

private:
    int m_index = 0;
    std::string m_text, m_dict;
    int m_dictId = 0;
};

class CengineAccessDataWordList {
public:
    int GetCount() const { return int(m_items.size()); }
    const CengineAccessDataWord* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? &m_items[size_t(index)] : nullptr;
    }
    void Add(const CengineAccessDataWord& w) { m_items.push_back(w); }
    void Clear() { m_items.clear(); }
    // Reads a list of zero-terminated texts ending in an empty one, and the
    // dictionary ids that may follow it (two decimal digits per text).
    void FromBuffer(const char* data, size_t size);

private:
    std::vector<CengineAccessDataWord> m_items;
};

// Dictionary ids of a window; saved into and loaded from a block of the pair file
// ("QDID", count, then per entry a 32-bit id and a zero-terminated path).
class CengineAccessManageDictID {
public:
    int NewID();
    void Map(int id, LPCSTR path);
    CString GetPath(int id) const;
    int GetCount() const { return int(m_entries.size()); }
    int GetIDAt(int index) const { return m_entries[size_t(index)].first; }
    BOOL LoadData(const BYTE* data, int length);
    // Without a buffer: the length the block needs. Else fills it and returns it.
    int SaveData(BYTE* buffer) const;

private:
    std::vector<std::pair<int, std::string>> m_entries;
    int m_next = 100;
};
