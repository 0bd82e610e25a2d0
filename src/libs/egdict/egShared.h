// What the two engines do alike behind the eg_* calls: the byte forms of phrase
// arrays, texts and lists they hand back, and the user-dictionary operations,
// which do not depend on the direction (a headword is the source-language word).
#pragma once

#include "activeDicts.h"
#include "edictIndex.h"
#include "ejeglib.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ejeg {

// Phrase array: a 16-bit count, then three 16-bit values per phrase; at most
// EG_PHRASE_MAX phrases are read or written.
void readPhrases(const char* arr, std::vector<int16_t>& out);
void writePhrases(char* arr, const std::vector<int16_t>& values);
// A word's bytes in the source and in the translation, in source order.
struct Span {
    int srcStart, srcLen, trsStart, trsLen;
};
// The translation phrases of the source phrases (class, first byte, last
// byte; a point when last < first), from where the words went (spans of the
// translated words in source order).
std::vector<int16_t> placePhrases(const std::vector<int16_t>& org, const std::vector<Span>& spans, int length);
// A zero-terminated copy; EG_ERR_SPACE (and an empty out) when it does not fit.
int copyText(const std::string& text, long capacity, char* out);
// A list of texts: zero-terminated texts ending in an empty one. A candidate
// list (with dicts) adds, when it fits, one zero-terminated text of two
// decimal digits per listed item: the id of the dictionary the item came from
// (readers of the texts alone stop at the empty one). Returns the items written.
int writeList(const std::vector<std::string>& items, long* length, char* buf, const std::vector<int>& dicts = {});
std::vector<std::string> splitTabs(const std::string& s);
std::string folderOf(const std::string& osPath);

// The dictionary calls, on the engine's list of dictionaries. An entry text is
// "headword TAB translation [TAB part-of-speech code]".
// The kind of the dictionary at path for an engine of `direction` (0 EJ, 1
// JE): a user dictionary whose entries are of the other direction is refused.
int dictKind(const char* path, int direction);
int checkEntryText(const char* text);
int setEntry(ActiveDicts& dicts, const char* text, char* buf, long* length);
int deleteEntry(ActiveDicts& dicts, const char* text);
int getEntry(const ActiveDicts& dicts, const char* text, long* length, char* buf);
// The description lives in the dictionary's first line; writing it to a path
// without a file makes an empty user dictionary there.
int setDescription(ActiveDicts& dicts, const char* file, const char* desc);
int getDescription(const char* file, long size, char* buf);

// The engine's context around the dictionaries, alike in both directions.

// Loads EDICT from QUILLON_EDICT, else from the system's copy.
bool loadEdict(EdictIndex& dict);
// The delay between words that QUILLON_EJEG_TOKEN_DELAY_MS asks for, so that
// tests can stop or time out a translation half-way.
int tokenDelayFromEnv();
// Asks the caller's callback whether to go on (EG_ERR_TIMEOUT or EG_ERR_STOPPED
// when not), then waits out the token delay, asking again every 10 ms.
int pollAbort(EG_ABORT_CALLBACK callback, int delayMs);
// The dictionaries before any list: the engine learns into learnFile in its
// home folder (none without a home).
void resetDicts(ActiveDicts& dicts, const std::string& home, const char* learnFile);
// eg_setdictname on the engine's list; no records at all resets it as above.
int openDictList(ActiveDicts& dicts, const std::string& home, const char* learnFile, int count,
                 const EG_DICT_T* records);

// A word's candidates in the order they are offered: the translation rule's
// (when there is one), the user dictionaries in list order, then the basic
// dictionary's; a choice the learning dictionary holds moves to the front.
// A text already offered is not offered again.
std::vector<Candidate> orderCandidates(const Candidate* rule, const ActiveDicts& dicts, const std::string& key,
                                       std::vector<Candidate> basic, bool useLearnt);
// The texts of candidates as a candidate list, with the dictionary of each.
int writeCandidates(const std::vector<Candidate>& cands, long* length, char* buf);
// The part-of-speech list of a word: one name a part of speech, as posOf
// maps the candidates' codes, in the order they first come, with the
// dictionary of that first candidate.
int writePosList(const std::vector<Candidate>& cands, const std::function<int(int)>& posOf,
                 const std::function<std::string(int)>& nameOf, long* length, char* buf);
// The candidate eg_sethinshi chooses: the first of the posNo-th part of speech
// in that list; -1 when there is none.
int posChoice(const std::vector<Candidate>& cands, long posNo, const std::function<int(int)>& posOf);

// eg_referdict: dictSys 0 both, 1 the basic dictionary only, 2 the others only.
// basic looks the key up in the basic dictionary, asked only when it is wanted
// (its first lookup may build an index).
int referList(const ActiveDicts& dicts, const std::string& key, const std::function<std::vector<Candidate>()>& basic,
              long dictSys, long* length, char* buf);
int dictInfo(const EdictIndex& dict, const ActiveDicts& dicts, long* systemCount, long* userCount);

// Further solutions of a sentence take the other candidates of its first word
// that has several, each made by generate(); the sentence is left with that
// word's first candidate.
template <class Sentence, class Generate>
void collectSolutions(Sentence& s, long maxSol, Generate generate)
{
    s.solutions = {s.translation};
    auto it = std::find_if(s.words.begin(), s.words.end(), [](const auto& w) { return w.cands.size() > 1; });
    if (it == s.words.end())
        return;
    for (int k = 1; k < int(it->cands.size()) && long(s.solutions.size()) < maxSol; ++k) {
        it->chosen = k;
        generate();
        s.solutions.push_back(s.translation);
    }
    it->chosen = 0;
    generate();
}
// eg_settran's choice: solution solNo is that candidate of the word the
// solutions vary; false when the sentence has no such solution.
template <class Sentence>
bool chooseSolution(Sentence& s, long solNo)
{
    if (!s.valid || solNo < 0 || solNo >= long(std::max<size_t>(s.solutions.size(), 1)))
        return false;
    auto it = std::find_if(s.words.begin(), s.words.end(), [](const auto& w) { return w.cands.size() > 1; });
    if (it != s.words.end())
        it->chosen = int(solNo);
    return true;
}
// eg_setword's choice of candidate candNo for a word, learnt when learn says
// so (a choice that cannot be learnt, with no writable learning dictionary,
// still applies); false when the word has no such candidate.
template <class Word>
bool chooseCandidate(ActiveDicts& dicts, Word& w, long candNo, bool learn)
{
    if (candNo < 0 || candNo >= long(w.cands.size()))
        return false;
    w.chosen = int(candNo);
    if (learn)
        dicts.learn(w.key, w.cands[size_t(candNo)]);
    return true;
}
// Solutions one after another, each zero-terminated, as many as fit in
// *length bytes; *length becomes the bytes used. Returns the solutions written.
int writeSolutions(const std::vector<std::string>& solutions, long* length, char* out);
// Whether a word covers byte start of the source (which 0) or translation.
bool equivHit(long which, long start, int srcStart, int srcLen, int trsStart, int trsLen);
// An equivalent record of one source and one translation range.
void writeEquiv(char* buf, int srcStart, int srcLen, int trsStart, int trsLen);
// A word as eg_search_unreg hands it back: cut to EG_WORD_MAX - 1 bytes.
void copyWord(const char* word, int len, char* buf);

}  // namespace ejeg
