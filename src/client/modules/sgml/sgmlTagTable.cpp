// Tag tables, their sorted look-up, and the tag filter's scan.
#include "sgmlTagTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Returns a new[] copy that the caller must delete[], or null when the allocation fails, so each
// caller tests the result. The name itself must not be null.
char* copyName(const char* name)
{
    const size_t n = std::strlen(name);
    char* out = new (std::nothrow) char[n + 1];
    if (out)
        std::memcpy(out, name, n + 1);
    return out;
}

const char kDelims[] = " \t\r\n</>";

// First and second tokens of a table line, cut at kDelims.
void tokens(const char* line, std::string& first, std::string& second)
{
    // For "<p> </P>" this gives "p" and "P"; for "<br>" it gives "br" and leaves second as passed
    // in. A line of delimiters alone changes neither string, so callers pass empty ones.
    std::string text(line);
    size_t p = text.find_first_not_of(kDelims);
    if (p == std::string::npos)
        return;
    size_t e = text.find_first_of(kDelims, p);
    first = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (e == std::string::npos)
        return;
    p = text.find_first_not_of(kDelims, e);
    if (p == std::string::npos)
        return;
    e = text.find_first_of(kDelims, p);
    second = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// The entries cannot be copied, so their indices are sorted first and the entries are then moved
// out and back in that order. Names P, A, B give the order 1, 2, 0. Entries with equal names keep
// their relative order.
template <class T>
void sortByName(T* items, int count)
{
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [items](int a, int b) {
        return CompareTagName(items[a].m_pszName, items[b].m_pszName, 1) < 0;
    });
    std::vector<T> sorted(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[static_cast<size_t>(i)].MoveFrom(items[order[static_cast<size_t>(i)]]);
    for (int i = 0; i < count; ++i)
        items[i].MoveFrom(sorted[static_cast<size_t>(i)]);
}

// Binary search, which holds only while items are sorted with this same folded comparison. An
// empty table starts with hi at -1 and returns null. Among duplicate names, the one found depends
// on where the midpoints fall.
template <class T>
const T* searchByName(const T* items, int count, const char* name)
{
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareTagName(name, items[mid].m_pszName, 1);
        if (c == 0)
            return &items[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

}  // namespace

int CompareTagName(const char* a, const char* b, int fold)
{
    // A null name compares as an empty one. Bytes are read unsigned, so those above 127 sort after
    // ASCII whatever the sign of char.
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++x, ++y) {
        const unsigned char c = fold ? FoldUpper(*x) : *x, d = fold ? FoldUpper(*y) : *y;
        if (c != d)
            return c < d ? -1 : 1;
        if (!c)
            return 0;
    }
}

// Accepts null, because SetName passes its copy on before testing it.
void UpperTagName(char* name)
{
    for (; name && *name; ++name)
        *name = static_cast<char>(FoldUpper(static_cast<unsigned char>(*name)));
}

CExtTag::~CExtTag()
{
    if (m_bOwn)
        delete[] m_pszName;
}

// The old name is freed before the new one is copied, so name must not point into this entry's own
// name. m_bEndTag is left for the caller to set.
void CExtTag::SetName(const char* name)
{
    if (m_bOwn)
        delete[] m_pszName;
    m_pszName = copyName(name);
    UpperTagName(m_pszName);
    m_bOwn = m_pszName != nullptr;
}

void CExtTag::MoveFrom(CExtTag& other)
{
    if (m_bOwn)
        delete[] m_pszName;
    m_pszName = other.m_pszName;
    m_bEndTag = other.m_bEndTag;
    m_bOwn = other.m_bOwn;
    // The source gives up both pointer and ownership, so its destructor cannot free the name a
    // second time.
    other.m_pszName = nullptr;
    other.m_bOwn = 0;
}

CExtFilterTag::~CExtFilterTag()
{
    if (m_bOwn) {
        delete[] m_pszName;
        delete[] m_pszReplace;
    }
}

void CExtFilterTag::SetName(const char* name)
{
    if (m_bOwn) {
        delete[] m_pszName;
        delete[] m_pszReplace;
    }
    m_pszName = copyName(name);
    UpperTagName(m_pszName);
    // The replacement is allocated even though it is empty, because the destructor and MoveFrom
    // release both strings under the one m_bOwn flag.
    m_pszReplace = copyName("");
    m_bOwn = m_pszName && m_pszReplace;
}

void CExtFilterTag::MoveFrom(CExtFilterTag& other)
{
    if (m_bOwn) {
        delete[] m_pszName;
        delete[] m_pszReplace;
    }
    m_pszName = other.m_pszName;
    m_pszReplace = other.m_pszReplace;
    m_bOwn = other.m_bOwn;
    other.m_pszName = other.m_pszReplace = nullptr;
    other.m_bOwn = 0;
}

CSpExtTagTbl::CSpExtTagTbl(const char* path) { Load(path); }

int CSpExtTagTbl::ParseLine(const char* line, CExtTag& item)
{
    std::string first, second;
    tokens(line, first, second);
    if (first.empty())
        return 1;
    item.SetName(first.c_str());
    if (!item.m_pszName)
        return 1;
    // The end-tag byte is set only when the second token repeats the first, ignoring ASCII case:
    // "<p> </P>" gives 1, "<br>" gives 0.
    item.m_bEndTag = !second.empty() && CompareTagName(first.c_str(), second.c_str(), 1) == 0;
    return 0;
}

void CSpExtTagTbl::MoveItem(CExtTag& to, CExtTag& from) { to.MoveFrom(from); }
void CSpExtTagTbl::Sort() { sortByName(items, count); }

const CExtTag* CSpExtTagTbl::lookUp(const char* name) const { return searchByName(items, count, name); }

bool CSpExtTagTbl::Find(const CExtTag& key) const { return lookUp(key.m_pszName) != nullptr; }

bool CSpExtTagTbl::Find(CExtTag& query) const
{
    const CExtTag* hit = lookUp(query.m_pszName);
    if (hit)
        query.m_bEndTag = hit->m_bEndTag;
    return hit != nullptr;
}

// On a miss *endTag stays as it was, so the caller sets a default first, as CTagPhraseScan::listed
// does. A null endTag asks only whether the name is listed.
bool CSpExtTagTbl::FindName(const char* name, unsigned char* endTag) const
{
    const CExtTag* hit = lookUp(name);
    if (hit && endTag)
        *endTag = hit->m_bEndTag;
    return hit != nullptr;
}

int CTagFilter::ParseLine(const char* line, CExtFilterTag& item)
{
    std::string first, second;
    tokens(line, first, second);
    if (first.empty())
        return 1;
    item.SetName(first.c_str());
    // m_bOwn is set only when both strings were allocated, so a failure of either rejects the
    // line.
    return item.m_bOwn ? 0 : 1;
}

void CTagFilter::MoveItem(CExtFilterTag& to, CExtFilterTag& from) { to.MoveFrom(from); }
void CTagFilter::Sort() { sortByName(items, count); }

bool CTagFilter::Find(const CExtFilterTag& key) const { return searchByName(items, count, key.m_pszName) != nullptr; }

// The text handed back belongs to the table entry and must not be freed or used after the table is
// gone. On a miss *replace is untouched.
bool CTagFilter::FindRemove(const char* name, const char** replace) const
{
    const CExtFilterTag* hit = searchByName(items, count, name);
    if (hit && replace)
        *replace = hit->m_pszReplace ? hit->m_pszReplace : "";
    return hit != nullptr;
}

// A null path leaves its pointer null, so users must test it; CTagPhraseScan::Run then returns no
// phrases.
CSpTagTables::CSpTagTables(const char* translatePath, const char* ignorePath)
{
    if (translatePath)
        m_pTranslate = std::make_unique<CSpExtTagTbl>(translatePath);
    if (ignorePath)
        m_pIgnore = std::make_unique<CSpExtTagTbl>(ignorePath);
}
