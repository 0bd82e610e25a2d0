/*
 * Turns the engine's packed equivalent records into term results, pane marks and replacement
 * ranges. Fixed-size entries carry a number, a two-byte dictionary code and a highlight block,
 * which small helpers unpack by byte offset. The result builder pairs each search hit with its
 * dictionary text, then takes the position from a guess with the same source ranges if there is
 * one. The blocks it gathers are of the type that the range builder reduces to translation spans.
 * Nothing is kept between calls.
 */
#include "cmdTermResult.h"

#include "dictCode.h"
#include "engineAccess.h"
#include "engineAccessData.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kEntryBytes = SRV_ALL_EQUIV_BYTES;
constexpr int kBlockOffset = 6;  // behind the entry's number and code
constexpr int kMaxRanges = 10;

// Reads by memcpy, so an entry need not be aligned. Index 3 is byte 6, the source count.
uint16_t word16(const BYTE* entry, int index)
{
    uint16_t v;
    std::memcpy(&v, entry + 2 * index, 2);
    return v;
}

}  // namespace

// Empty fields are dropped, so "a", two tabs and "b" give two tokens. The text must not be null.
std::vector<std::string> CmdTermTokens(const char* text)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = text; *p; ++p) {
        if (*p == '\t') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

bool CmdTermSameSource(const BYTE* a, const BYTE* b)
{
    const int n = word16(a, 3);
    // The count is bounded before memcmp uses it; with 2 ranges, bytes 10 to 17 are compared.
    return n >= 1 && n <= kMaxRanges && n == word16(b, 3) && std::memcmp(a + 10, b + 10, size_t(n) * 4) == 0;
}

DeditNHighlight CmdTermBlock(const BYTE* entry)
{
    DeditNHighlight block;
    std::memcpy(&block, entry + kBlockOffset, sizeof block);
    // A damaged count must not send a reader past the ten ranges.
    if (block.nSource < 0 || block.nTranslation < 0 || block.nSource + block.nTranslation > kMaxRanges)
        block = DeditNHighlight();
    return block;
}

int CmdTermDictID(const BYTE* entry) { return enginewire::decodeDictCode(char(entry[4]), char(entry[5])); }

std::vector<DyougoDicSearchElement> CmdTermResults(const CengineAccessParam& guess, const CengineAccessParam& search)
{
    std::vector<DyougoDicSearchElement> out;
    int nGuess = 0, nHit = 0;
    const BYTE* guesses = guess.GetEquivArray(&nGuess);
    const BYTE* hits = search.GetEquivArray(&nHit);
    if (!hits || nHit <= 0)
        return out;
    const char* text = search.GetDictionaryText();
    for (int h = 0, at = 0; h < nHit; ++h) {
        const BYTE* he = hits + h * kEntryBytes;
        std::vector<std::string> t;
        // Hit h goes with the h-th zero-terminated string, so the offset moves on even for a hit
        // skipped below.
        if (at < search.GetDictionaryTextSize()) {
            t = CmdTermTokens(text + at);
            at += int(std::strlen(text + at)) + 1;
        }
        if (t.empty())
            continue;
        DyougoDicSearchElement term;
        term.strWord = t[0];
        term.strHinshi = t.size() > 1 ? t[1] : "";
        term.strTranslation = t.size() > 2 ? t[2] : "";
        term.nDictID = CmdTermDictID(he);
        // The guess knows where the translation renders this occurrence;
        // without one the place holds its source ranges only.
        DeditNHighlight place = CmdTermBlock(he);
        for (int g = 0; guesses && g < nGuess; ++g)
            if (CmdTermSameSource(guesses + g * kEntryBytes, he)) {
                place = CmdTermBlock(guesses + g * kEntryBytes);
                break;
            }
        // strHinshi is not compared, so a repeated term keeps that of its first hit and only gains
        // a block.
        auto same = [&](const DyougoDicSearchElement& e) {
            return e.strWord == term.strWord && e.strTranslation == term.strTranslation && e.nDictID == term.nDictID;
        };
        auto it = std::find_if(out.begin(), out.end(), same);
        if (it == out.end()) {
            term.blocks.push_back(place);
            out.push_back(std::move(term));
        } else {
            it->blocks.push_back(place);
        }
    }
    return out;
}

std::vector<DeditNTerm> CmdTermMarks(const CengineAccessParam& guess, CengineAccessDataDictList& dicts)
{
    std::vector<DeditNTerm> marks;
    int count = 0;
    const BYTE* entries = guess.GetEquivArray(&count);
    for (int i = 0; entries && i < count; ++i) {
        const BYTE* e = entries + i * kEntryBytes;
        const int id = CmdTermDictID(e);
        // An id of 0 or less is not looked up and gives kind 0.
        const CengineAccessDataDict* d = id > 0 ? dicts.GetAtByID(id) : nullptr;
        marks.push_back({d && d->IsYougo() ? 1 : 0, CmdTermBlock(e)});
    }
    return marks;
}

// Spans come out by falling start, so replacing in list order leaves the offsets still to come
// unchanged.
std::vector<std::pair<int, int>> CmdTermReplaceRanges(const std::vector<DeditNHighlight>& blocks)
{
    std::vector<std::pair<int, int>> list;
    for (const DeditNHighlight& b : blocks) {
        if (b.nTranslation <= 0 || b.nSource < 0 || b.nSource + b.nTranslation > kMaxRanges)
            continue;
        const int first = b.nSource, last = b.nSource + b.nTranslation;
        int start = b.range[first].start, length = b.range[first].length;
        if (start < 0 || length <= 0)
            continue;
        // Ranges that touch are joined: {4,2} and {6,3} become {4,5}. The first gap or invalid
        // range ends the span.
        for (int i = first + 1; i < last; ++i) {
            const int s = b.range[i].start, l = b.range[i].length;
            if (s < 0 || l <= 0 || s != start + length)
                break;
            length += l;
        }
        auto at = list.begin();
        bool known = false;
        // Passes every span with an equal start, so a duplicate is noticed before inserting.
        for (; at != list.end() && at->first >= start; ++at)
            if (at->first == start && at->second == length)
                known = true;
        if (!known)
            list.insert(at, {start, length});
    }
    return list;
}
