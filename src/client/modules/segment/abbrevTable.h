// The two process-wide abbreviation tables the English scanner consults:
// table 0 non-end abbreviations, table 1 general abbreviations.
#pragma once

#include "spVector.h"

struct DabbrevItem {
    char* text = nullptr;  // owned, NUL-terminated
    int length = 0;
    ~DabbrevItem() { delete[] text; }
    DabbrevItem() = default;
    DabbrevItem(const DabbrevItem&) = delete;
    DabbrevItem& operator=(const DabbrevItem&) = delete;
};

class CAbbrevTable : public CExternalTable<DabbrevItem> {
public:
    int ParseLine(const char* line, DabbrevItem& item) override;
    void MoveItem(DabbrevItem& to, DabbrevItem& from) override;
    void Sort() override;
    bool Find(const DabbrevItem& key) const override;
    bool FindText(const char* word, int length) const;
    // FindText with the word's filter bit already made (the same for both tables).
    bool FindHashed(const char* word, int length, unsigned bit) const;

    bool loaded = false;

private:
    // A bit per hash of the entries, set by Sort: a clear bit spares the
    // binary search for most words.
    unsigned long long m_filter[64] = {};
};

class CAbbrevMgr {
public:
    virtual ~CAbbrevMgr() = default;
    // Loads each table whose path is given and that this process has not
    // loaded yet; a missing file counts as loaded.
    virtual void Load(const char* nonEndPath, const char* genPath);
};

bool findAbbrev(const char* word, int table);
bool isNonEndAbbrev(const char* word);
bool isGenAbbrev(const char* word);
// The same lookups for a word that is not NUL-terminated.
bool findAbbrev(const char* word, int length, int table);
// Table 0 or table 1, hashing the word once.
bool findAbbrevInEither(const char* word, int length);

// Table 0 or 1.
CAbbrevTable& AbbrevTable(int table);
