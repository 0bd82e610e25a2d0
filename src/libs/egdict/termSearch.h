// Term lists in a sentence: which entries of the term-list dictionaries named
// by their codes occur in a source text, and where each entry's translation
// stands in a translation of that text. Both engines answer their sentence
// search and their guess of all equivalents from here.
#pragma once

#include "activeDicts.h"

#include <functional>
#include <string>
#include <vector>

namespace ejeg {

// An entry of a term list found in a source text: one source range (bytes).
struct TermHit {
    int code = 0;  // the dictionary's id
    int start = 0, length = 0;
    const UserDictEntry* entry = nullptr;
};

// The dictionary ids of a code string: two characters per dictionary, as the
// servers' dictionary list writes them. A pair that is no code is skipped.
std::vector<int> termDictIds(const char* ids);

// Every place an entry of the listed dictionaries occurs in the source, in
// source order then list order. English sources match whole words ignoring
// case, with any run of blanks between the words of a headword; Japanese ones
// match at character boundaries.
std::vector<TermHit> findTerms(const ActiveDicts& dicts, const std::string& source, const std::vector<int>& ids,
                               bool japaneseSource);

// The 52-byte entry of a hit: 4 bytes of the hit's number, the dictionary's
// two-character code, the 44-byte equivalent record (one source range, and the
// translation range when trsLength > 0), 2 bytes of zero.
enum { TERM_ENTRY_BYTES = 52 };
void writeTermEntry(char* out, int number, const TermHit& hit, int trsStart, int trsLength);

// The all-equivalents answer of a sentence: one entry a word, with its
// number, the dictionary its translation came from and its ranges. *count is
// the entries' capacity in and their number out; EG_ERR_SPACE when they do
// not fit.
struct WordEquiv {
    int number = 0, code = 0;
    int srcStart = 0, srcLength = 0, trsStart = 0, trsLength = 0;
};
int writeAllEquivs(const std::vector<WordEquiv>& words, long* count, char* entries);

// The sentence search's answer: the hits' entries and, per hit in the same
// order, "headword TAB part of speech TAB translation" and a zero. *size is the
// text buffer's capacity in and the bytes written (or needed) out; *count the
// entries' capacity in and their number out. EG_ERR_SPACE when either does not
// fit, with the needs in *size and *count.
int writeSentenceSearch(const std::vector<TermHit>& hits, const std::function<std::string(int)>& posName,
                        long* size, char* text, long* count, char* entries);

// The range of a translation that renders the source range [start, start +
// length): the union of the engine's equivalents of its words when it has
// any, else the first place the entry's own translation stands in the
// translation; length 0 when neither.
struct TrsRange {
    int start = 0, length = 0;
};
using EquivAt = std::function<bool(int sourcePos, int* trsStart, int* trsLength)>;
TrsRange guessTranslation(const TermHit& hit, const std::string& translation, const EquivAt& equivAt);

// The guess's answer: one entry per hit with its translation range. *count is
// the entries' capacity in and their number out; EG_ERR_SPACE when they do not
// fit.
int writeGuesses(const std::vector<TermHit>& hits, const std::string& translation, const EquivAt& equivAt,
                 long* count, char* entries);

}  // namespace ejeg
