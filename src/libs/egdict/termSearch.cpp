// Term-list entries found in a sentence, and the guess of their translations.
#include "termSearch.h"

#include "dictCode.h"

#include "platform/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ejeg {

namespace {

// A headword of more words than this is not looked for in English text.
constexpr size_t kMaxTermWords = 8;

// A half-open range of byte offsets, [start, end), into the scanned text; the gap between two
// words is therefore words[k - 1].end up to words[k].start.
struct WordToken {
    size_t start, end;
};

// Splits a text into runs of ASCII letters and digits, keeping inner apostrophes and hyphens.
// "dogs' well-known" gives [0, 4) and [6, 16): the apostrophe at 4 is trimmed, the inner hyphen
// stays.
std::vector<WordToken> englishWords(const std::string& s)
{
    std::vector<WordToken> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        if (c >= 0x80) {
            // The second byte of a CP932 character may have the value of an ASCII letter, so it is
            // stepped over with its lead byte. A lead byte that ends the text counts as one byte.
            i += IsCp932LeadByte(c) && i + 1 < s.size() ? 2 : 1;
            continue;
        }
        if (!std::isalnum(c)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && (std::isalnum((unsigned char)s[j]) || s[j] == '\'' || s[j] == '-'))
            ++j;
        while (j > i + 1 && (s[j - 1] == '\'' || s[j - 1] == '-'))
            --j;
        out.push_back({i, j});
        i = j;
    }
    return out;
}

bool onlyBlanks(const std::string& s, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (s[i] != ' ' && s[i] != '\t')
            return false;
    return true;
}

// Whether each byte of a CP932 text starts a character.
std::vector<bool> charStarts(const std::string& s)
{
    // One flag more than there are bytes, so that a match ending exactly at the end of the text
    // can be tested too.
    std::vector<bool> at(s.size() + 1, false);
    for (size_t i = 0; i < s.size();) {
        at[i] = true;
        i += IsCp932LeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
    }
    at[s.size()] = true;
    return at;
}

// The first place of needle in text that starts and ends on a character.
size_t findAtChar(const std::string& text, const std::vector<bool>& starts, const std::string& needle, size_t from = 0)
{
    // An empty needle would match at every position.
    if (needle.empty())
        return std::string::npos;
    // Both ends must be checked: the character 0x83 0x41 contains the byte of "A", but starts is
    // false there and the search goes on one byte later.
    for (size_t p = text.find(needle, from); p != std::string::npos; p = text.find(needle, p + 1))
        if (starts[p] && starts[p + needle.size()])
            return p;
    return std::string::npos;
}

}  // namespace

// Null gives an empty list and an odd last character is ignored. Repeated ids stay in the result,
// which does not matter to findTerms, as it only asks whether an id is in the list.
std::vector<int> termDictIds(const char* ids)
{
    std::vector<int> out;
    if (!ids)
        return out;
    const size_t n = std::strlen(ids);
    for (size_t i = 0; i + 1 < n; i += 2) {
        const int id = enginewire::decodeDictCode(ids[i], ids[i + 1]);
        if (id > 0)
            out.push_back(id);
    }
    return out;
}

// The hits point at entries inside dicts, so they must be used up before those dictionaries are
// changed or reloaded.
std::vector<TermHit> findTerms(const ActiveDicts& dicts, const std::string& source, const std::vector<int>& ids,
                               bool japaneseSource)
{
    std::vector<TermHit> hits;
    std::vector<const ActiveDicts::Dict*> listed;
    // The order of hits at one place comes from the active dictionaries, not from the order of
    // ids.
    for (const ActiveDicts::Dict& d : dicts.dicts())
        if (d.code > 0 && std::find(ids.begin(), ids.end(), d.code) != ids.end())
            listed.push_back(&d);
    if (listed.empty() || source.empty())
        return hits;
    if (japaneseSource) {
        const std::vector<bool> starts = charStarts(source);
        for (const ActiveDicts::Dict* d : listed)
            for (const UserDictEntry& e : d->data.entries())
                for (size_t p = findAtChar(source, starts, e.headword); p != std::string::npos;
                     p = findAtChar(source, starts, e.headword, p + 1))
                    hits.push_back({d->code, int(p), int(e.headword.size()), &e});
    } else {
        const std::vector<WordToken> words = englishWords(source);
        // From each word the key grows by one word a round. "Big  Data sets" tries "big", "big
        // data" and "big data sets"; an entry "big data" gives start 0 and length 9, both blanks
        // included.
        for (size_t i = 0; i < words.size(); ++i) {
            std::string key;
            for (size_t n = 0; n < kMaxTermWords && i + n < words.size(); ++n) {
                const WordToken& w = words[i + n];
                if (n > 0) {
                    // Anything but blanks between two words, such as a comma, ends this start,
                    // since every longer key would span the same gap.
                    if (!onlyBlanks(source, words[i + n - 1].end, w.start))
                        break;
                    key += ' ';
                }
                // The key must be formed as UserDict forms its index keys, with lowerAscii. Words
                // are joined by one blank, so a headword registered with two blanks is not found
                // here.
                key += lowerAscii(std::string_view(source).substr(w.start, w.end - w.start));
                for (const ActiveDicts::Dict* d : listed)
                    for (const UserDictEntry* e : d->data.find(key))
                        hits.push_back({d->code, int(words[i].start), int(w.end - words[i].start), e});
            }
        }
    }
    // Source order; at one place the list's order, which both loops keep.
    std::stable_sort(hits.begin(), hits.end(), [](const TermHit& a, const TermHit& b) { return a.start < b.start; });
    return hits;
}

// Fills exactly TERM_ENTRY_BYTES at out: the number at 0, the code at 4, the record at 6, and
// bytes 50 and 51 left zero by the memset.
void writeTermEntry(char* out, int number, const TermHit& hit, int trsStart, int trsLength)
{
    std::memset(out, 0, TERM_ENTRY_BYTES);
    const int32_t n = number;
    std::memcpy(out, &n, 4);
    char code[2] = {'0', '0'};
    enginewire::encodeDictCode(hit.code, code);
    std::memcpy(out + 4, code, 2);
    EG_TRAN_EQUIV_T rec{};
    rec.nSrc = 1;
    rec.range[0] = {uint16_t(hit.start), uint16_t(hit.length)};
    // Without a translation nTrs stays 0 and range[1] stays zero from the initialisation of rec.
    if (trsLength > 0) {
        rec.nTrs = 1;
        rec.range[1] = {uint16_t(trsStart), uint16_t(trsLength)};
    }
    // Offset 6 need not be aligned for the record, so it is built apart and copied in bytewise.
    std::memcpy(out + 6, &rec, sizeof rec);
}

// The needed number is stored before the room is checked, so a caller may ask with a capacity of 0
// and call again. Entries carry each word's own number, which may have gaps, not its index.
int writeAllEquivs(const std::vector<WordEquiv>& words, long* count, char* entries)
{
    if (!count)
        return EG_ERR_ARG;
    const long room = *count;
    *count = long(words.size());
    if (long(words.size()) > room || (!words.empty() && !entries))
        return EG_ERR_SPACE;
    for (size_t i = 0; i < words.size(); ++i) {
        const WordEquiv& w = words[i];
        TermHit hit;
        hit.code = w.code;
        hit.start = w.srcStart;
        hit.length = w.srcLength;
        writeTermEntry(entries + i * TERM_ENTRY_BYTES, w.number, hit, w.trsStart, w.trsLength);
    }
    return EG_OK;
}

// Either both buffers are filled or neither is touched. posName must be callable as soon as there
// is a hit.
int writeSentenceSearch(const std::vector<TermHit>& hits, const std::function<std::string(int)>& posName,
                        long* size, char* text, long* count, char* entries)
{
    if (!size || !count)
        return EG_ERR_ARG;
    std::string all;
    for (const TermHit& h : hits) {
        all += h.entry->headword + '\t' + posName(h.entry->pos) + '\t' + h.entry->translation;
        // The zero belongs to the text and is counted in *size, the last one included.
        all += '\0';
    }
    // The capacities are taken out first because the same variables then carry the needs back.
    const long capacity = *size, room = *count;
    *size = long(all.size());
    *count = long(hits.size());
    if (long(all.size()) > capacity || long(hits.size()) > room || (!hits.empty() && (!text || !entries)))
        return EG_ERR_SPACE;
    if (!all.empty())
        std::memcpy(text, all.data(), all.size());
    for (size_t i = 0; i < hits.size(); ++i)
        writeTermEntry(entries + i * TERM_ENTRY_BYTES, int(i), hits[i], 0, 0);
    return EG_OK;
}

// With equivalents at bytes 4 to 9 and 14 to 17, the result is start 4, length 14: whatever stands
// between them is included.
TrsRange guessTranslation(const TermHit& hit, const std::string& translation, const EquivAt& equivAt)
{
    int lo = -1, hi = -1;
    if (equivAt)
        for (int p = hit.start; p < hit.start + hit.length; ++p) {
            int s = 0, n = 0;
            // A range that is empty or reaches past the given translation is ignored, so the union
            // always lies inside it.
            if (!equivAt(p, &s, &n) || n <= 0 || s < 0 || size_t(s) + size_t(n) > translation.size())
                continue;
            lo = lo < 0 ? s : std::min(lo, s);
            hi = std::max(hi, s + n);
        }
    if (lo >= 0)
        return {lo, hi - lo};
    // The entry itself is needed only on this path; an empty translation finds nothing and gives
    // length 0.
    const std::vector<bool> starts = charStarts(translation);
    const size_t p = findAtChar(translation, starts, hit.entry->translation);
    if (p == std::string::npos)
        return {};
    return {int(p), int(hit.entry->translation.size())};
}

// Each hit gets an entry even when no translation was found, so entry i always belongs to hits[i].
int writeGuesses(const std::vector<TermHit>& hits, const std::string& translation, const EquivAt& equivAt,
                 long* count, char* entries)
{
    if (!count)
        return EG_ERR_ARG;
    const long room = *count;
    *count = long(hits.size());
    if (long(hits.size()) > room || (!hits.empty() && !entries))
        return EG_ERR_SPACE;
    for (size_t i = 0; i < hits.size(); ++i) {
        const TrsRange t = guessTranslation(hits[i], translation, equivAt);
        writeTermEntry(entries + i * TERM_ENTRY_BYTES, int(i), hits[i], t.start, t.length);
    }
    return EG_OK;
}

}  // namespace ejeg
