// Tag tables of a tagged import (TRANSLATE, IGNORE and REMOVE), the tag-name
// comparison they sort and search with, and the tag filter that copies a
// document without the REMOVE table's tags.
#pragma once

#include "spVector.h"

#include <memory>
#include <string>

// Byte-wise comparison as strcmp, -1, 0 or 1; with fold set, ASCII a-z
// compare as A-Z and every other byte as it is.
int CompareTagName(const char* a, const char* b, int fold);
// Upper-cases a-z in place.
void UpperTagName(char* name);
// The byte as tag names compare it with fold set: a-z as A-Z.
inline unsigned char FoldUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

class CSpObj {
public:
    virtual ~CSpObj() = default;
};

// One TRANSLATE or IGNORE entry. The name is owned while m_bOwn is set; an
// entry moved into the table array hands its name over.
class CExtTag {
public:
    CExtTag() = default;
    CExtTag(const CExtTag&) = delete;
    CExtTag& operator=(const CExtTag&) = delete;
    ~CExtTag();
    void SetName(const char* name);
    void MoveFrom(CExtTag& other);

    char* m_pszName = nullptr;
    unsigned char m_bEndTag = 0;
    unsigned char m_bOwn = 0;
};

// One REMOVE entry; the replacement is empty for entries read from a file.
class CExtFilterTag {
public:
    CExtFilterTag() = default;
    CExtFilterTag(const CExtFilterTag&) = delete;
    CExtFilterTag& operator=(const CExtFilterTag&) = delete;
    ~CExtFilterTag();
    void SetName(const char* name);
    void MoveFrom(CExtFilterTag& other);

    char* m_pszName = nullptr;
    char* m_pszReplace = nullptr;
    unsigned char m_bOwn = 0;
};

class CSpExtTagTbl : public CExternalTable<CExtTag>, public CSpObj {
public:
    // Loads the table at once; a path that cannot be opened leaves it empty.
    explicit CSpExtTagTbl(const char* path);
    int ParseLine(const char* line, CExtTag& item) override;
    void MoveItem(CExtTag& to, CExtTag& from) override;
    void Sort() override;
    bool Find(const CExtTag& key) const override;
    // As Find, and copies the entry's end-tag byte into the query.
    bool Find(CExtTag& query) const;
    bool FindName(const char* name, unsigned char* endTag) const;

private:
    const CExtTag* lookUp(const char* name) const;
};

class CTagFilter : public CExternalTable<CExtFilterTag>, public CSpObj {
public:
    int ParseLine(const char* line, CExtFilterTag& item) override;
    void MoveItem(CExtFilterTag& to, CExtFilterTag& from) override;
    void Sort() override;
    bool Find(const CExtFilterTag& key) const override;
    // Listed or not; when listed, *replace is its replacement text.
    bool FindRemove(const char* name, const char** replace) const;

    // 0 after a complete run; -1 for a missing path or a file that cannot be
    // opened (input first, then output), and nothing is written then.
    int Filter(const char* outputPath, const char* tablePath, const char* inputPath);
    // The filter over bytes in memory, for the run and its tests.
    std::string FilterText(const std::string& input) const;
    // As FilterText into *output; false, with *output untouched, when no
    // tag is removed and the text stays as it is.
    bool FilterText(const std::string& input, std::string* output) const;
    // False when no tag of input can be one the table lists.
    bool MayRemove(const std::string& input) const;
};

// The pair {TRANSLATE, IGNORE} of a document's import; either may be absent.
class CSpTagTables {
public:
    CSpTagTables(const char* translatePath, const char* ignorePath);
    CSpTagTables(const CSpTagTables&) = delete;
    CSpTagTables& operator=(const CSpTagTables&) = delete;

    std::unique_ptr<CSpExtTagTbl> m_pTranslate;
    std::unique_ptr<CSpExtTagTbl> m_pIgnore;
};
