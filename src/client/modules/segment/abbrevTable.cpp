// Abbreviation tables.
#include "abbrevTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds abbreviation tables as sorted arrays searched by bytes, with a hash filter in front.
// CAbbrevMgr::Load fills the two shared tables, Sort orders the entries and builds the filter, and
// the find functions test the filter bit before the binary search. Sorting and searching share one
// comparison, and filter and lookup share one hash; changing either on one side only would make
// entries unfindable.
int compareBytes(const char* a, int alen, const char* b, int blen)
{
    const int n = alen < blen ? alen : blen;
    const int c = std::memcmp(a, b, static_cast<size_t>(n));
    if (c)
        return c;
    // With equal common bytes the shorter text sorts first: "Mr" against "Mrs" compares 2 bytes
    // and gives -1.
    return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

// The result is 0 to 4095, one for each bit of the 64 words of m_filter.
unsigned filterBit(const char* text, int length)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return (h ^ (h >> 12)) & 4095u;
}

}  // namespace

// Returns 0 for an entry and 1 for an empty line. The item must arrive without text, since an old
// pointer would be overwritten and not freed.
int CAbbrevTable::ParseLine(const char* line, DabbrevItem& item)
{
    const size_t len = std::strcspn(line, "\r\n");
    if (len == 0)
        return 1;
    item.text = new char[len + 1];
    std::memcpy(item.text, line, len);
    item.text[len] = '\0';
    item.length = static_cast<int>(len);
    return 0;
}

void CAbbrevTable::MoveItem(DabbrevItem& to, DabbrevItem& from)
{
    delete[] to.text;
    to.text = from.text;
    to.length = from.length;
    // Ownership has moved; left set, the pointer would be freed again by from's destructor.
    from.text = nullptr;
    from.length = 0;
}

void CAbbrevTable::Sort()
{
    // memcmp compares as unsigned bytes, the order of the binary search.
    DabbrevItem** order = new DabbrevItem*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i)
        order[i] = &items[i];
    std::sort(order, order + count, [](const DabbrevItem* a, const DabbrevItem* b) {
        return compareBytes(a->text, a->length, b->text, b->length) < 0;
    });
    // Sized by capacity, not count, so that capacity still describes the array once it replaces
    // items.
    DabbrevItem* sorted = new DabbrevItem[static_cast<size_t>(capacity)];
    for (int i = 0; i < count; ++i)
        MoveItem(sorted[i], *order[i]);
    delete[] order;
    delete[] items;
    items = sorted;
    for (auto& w : m_filter)
        w = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned bit = filterBit(items[i].text, items[i].length);
        // The upper bits choose the word and the lower six the bit in it: 130 sets bit 2 of word
        // 2.
        m_filter[bit >> 6] |= 1ull << (bit & 63);
    }
}

bool CAbbrevTable::FindText(const char* word, int length) const
{
    return count != 0 && FindHashed(word, length, filterBit(word, length));
}

bool CAbbrevTable::FindHashed(const char* word, int length, unsigned bit) const
{
    if (count == 0)
        return false;
    // A clear bit proves the word absent; a set bit may come from another entry with the same
    // hash, so the search still decides.
    if (!(m_filter[bit >> 6] & (1ull << (bit & 63))))
        return false;
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compareBytes(word, length, items[mid].text, items[mid].length);
        if (c == 0)
            return true;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return false;
}

bool CAbbrevTable::Find(const DabbrevItem& key) const
{
    return key.text && FindText(key.text, key.length);
}

CAbbrevTable& AbbrevTable(int table)
{
    static CAbbrevTable tables[2];
    return tables[table ? 1 : 0];
}

void CAbbrevMgr::Load(const char* nonEndPath, const char* genPath)
{
    const char* paths[2] = {nonEndPath, genPath};
    for (int t = 0; t < 2; ++t) {
        CAbbrevTable& table = AbbrevTable(t);
        // A null path leaves the table unloaded, so a later call can still supply it.
        if (!paths[t] || table.loaded)
            continue;
        table.Load(paths[t]);
        table.loaded = true;
    }
}

bool findAbbrev(const char* word, int length, int table)
{
    // The range is checked here because AbbrevTable would turn any other nonzero number into table
    // 1.
    if (!word || (table != 0 && table != 1))
        return false;
    return AbbrevTable(table).FindText(word, length);
}

bool findAbbrev(const char* word, int table)
{
    return word && findAbbrev(word, static_cast<int>(std::strlen(word)), table);
}

bool findAbbrevInEither(const char* word, int length)
{
    const CAbbrevTable& nonEnd = AbbrevTable(0);
    const CAbbrevTable& gen = AbbrevTable(1);
    if (!word || (nonEnd.count == 0 && gen.count == 0))
        return false;
    const unsigned bit = filterBit(word, length);
    return nonEnd.FindHashed(word, length, bit) || gen.FindHashed(word, length, bit);
}

bool isNonEndAbbrev(const char* word) { return findAbbrev(word, 0); }
bool isGenAbbrev(const char* word) { return findAbbrev(word, 1); }
