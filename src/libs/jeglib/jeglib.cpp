// The JE translation engine behind the same eg_* calls as the EJ one: MeCab cuts
// the sentence into words with their parts of speech and base forms, EDICT and
// the user dictionaries give each word its English senses, and the particles
// and auxiliaries place them for the simple patterns (topic or subject, object,
// copula, tense, negation, questions). A sentence it cannot place is glossed
// word by word in order. Texts are CP932; MeCab reads UTF-8.
#include "ejeglib.h"

#include "activeDicts.h"
#include "edictIndex.h"
#include "egShared.h"
#include "termSearch.h"
#include "jeEnglish.h"
#include "jeInfo.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <mecab.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using ejeg::Candidate;
using ejeg::copyText;
using ejeg::readPhrases;
using ejeg::splitTabs;
using ejeg::writeList;
using ejeg::writePhrases;
using jeeg::VerbForm;

// Part-of-speech codes of the JE information (the workbench names them by the
// high nibble of the low byte).
enum { JE_POS_NONE = 0, JE_POS_NOUN = 0x10, JE_POS_PRONOUN = 0x11, JE_POS_PROPER = 0x12, JE_POS_NUMBER = 0x13,
       JE_POS_VERB = 0x21, JE_POS_ADJ = 0x22, JE_POS_ADJNOUN = 0x23, JE_POS_ADV = 0x30, JE_POS_DET = 0x40,
       JE_POS_CONJ = 0x60, JE_POS_INTERJ = 0xA0 };
// Attribute codes of an element; bit 15: not coloured.
enum { ATTR_WORD = 1, ATTR_FUNCTION = 2, ATTR_UNKNOWN = 3, ATTR_NOTRANS = 4, ATTR_PHRASE = 5 | 0x8000 };
// The phrase kind whose words stay as written (class 1 of the JE phrase list).
enum { PHRASE_KEEP = 12 };

// The grammatical class that place() works with. It is finer than the codes given out: counters,
// kept text and auxiliary verbs each need their own handling although jePosOf() folds them into
// other codes.
enum Kind { K_NOUN, K_PRONOUN, K_PROPER, K_NUMBER, K_COUNTER, K_ADJNOUN, K_VERB, K_VERB_AUX, K_ADJ, K_ADV, K_DET,
            K_CONJ, K_INTERJ, K_PARTICLE, K_AUX, K_PUNCT, K_KEPT, K_OTHER };

// One word after analyse() has cut and merged the sentence. Source and translation positions are
// byte offsets into the CP932 texts, and a trsLen of 0 means that the word wrote nothing.
struct Word {
    int srcStart = 0, srcLen = 0;
    int trsStart = 0, trsLen = 0;
    std::string surface, base, reading;  // CP932; the reading in katakana
    std::string conj;                    // MeCab's inflected form (連用形, ...)
    std::string ctype;                   // and its inflection type (特殊・タ, ...)
    Kind kind = K_OTHER;
    std::string key;  // the form the candidates were found by
    std::vector<Candidate> cands;
    // Index into cands. gloss() clamps it, so the generator copes with a value past the end of the
    // list.
    int chosen = 0;
    int phrase = -1;  // the innermost source phrase holding the word
    int kept = -1;    // the keep-as-written phrase holding it
    // -1 stands for "not a number". A value of 0 or more makes gloss() write the number and keeps
    // the word out of the dictionary lookup.
    long number = -1;
    bool timeNoun = false;  // 昨日, 今日: a noun that also serves as an adverb
    bool defined = false;   // a defined word of the document: its one candidate is the given translation
};

// The sentence the calls share: translating fills it, and the word, part-of-speech and equivalent
// calls then read or change it by word index.
struct Sentence {
    std::string source, translation;
    std::vector<Word> words;
    // Three values for each phrase: its kind, then its first and last position. Phrase p therefore
    // starts at index 3 * p.
    std::vector<int16_t> phrOrg, phrTrs;
    std::vector<std::string> solutions;
    // Set by generate(), so after an aborted analysis of a new sentence it is still false and the
    // calls that need a translation refuse. The next flag only says that the analysis found words.
    bool valid = false;
    bool analysed = false;
};

// Dictionaries, settings and the current sentence in one object. The EDICT index and the MeCab
// handle outlive eg_end(), so a later eg_init2() does not load them again.
struct Engine {
    ejeg::EdictIndex dict;
    bool dictLoaded = false;
    mecab_t* mecab = nullptr;
    bool initialised = false;
    EG_ABORT_CALLBACK callback = nullptr;
    std::string home;
    int tokenDelayMs = 0;
    bool learn = false;
    Sentence cur;
    ejeg::ActiveDicts dicts;
    std::map<std::string, Candidate> yakuMode;  // translation-rule rows by headword
    // The document's defined words (keyword "DEFINE"): headword as written
    // and the translation given for it.
    std::vector<std::pair<std::string, std::string>> defined;
    // The switches of the translation settings.
    int article = 0;       // 0: articles estimated; otherwise none written
    bool romanUnknown = false;
    bool useLearnt = true;
    // Passed to negate() as its shortForm: true gives "isn't", false "is not". It also decides
    // where "not" stands in a negative question.
    bool notShort = false;
    int syugo = 1;         // missing subject: 1 supply, 2 passive, 3-6 omit (form syugo - 3), 0 nothing
    int siteiru = 1;       // ～ている: 1 present, 2 progressive, else perfect
    int subjectIndex = 1;
    // Entry 0 is used when subjectIndex is 0 or past the end; the default index 1 gives "I".
    // eg_setmode() replaces the list only by one of at least two entries, so entry 0 exists.
    std::vector<std::string> subjects{"[S]", "I", "you", "it", "he", "she", "we", "they"};
    int objectIndex = 1;
    // Works like subjects, but here entry 0 is empty by default, so index 0 adds no object to a
    // transitive verb that lacks one.
    std::vector<std::string> objects{"", "it", "you", "them", "us", "me", "him", "her", "that"};
    jeeg::NumberStyle numbers = jeeg::NumberStyle::Auto;
};

// The learning dictionary the engine keeps in its home folder.
constexpr const char* kLearnFile = "jelearn.ldc";

// The single instance is built on the first call and lives until the program ends. Since it holds
// one current sentence, a new translation replaces what the word calls work on.
Engine& engine()
{
    static Engine e;
    return e;
}

// Words whose English depends on their place: subject, object and possessive
// forms and the person the verb agrees with (1 first singular, 3 third
// singular, 0 plural or "you").
struct Pronoun {
    const char* jp;
    const char* subject;
    const char* object;
    const char* possessive;
    int person;
};
const Pronoun kPronouns[] = {
    {"これ", "this", "this", "", 3},       {"それ", "that", "that", "its", 3},   {"あれ", "that", "that", "", 3},
    {"私", "I", "me", "my", 1},            {"僕", "I", "me", "my", 1},           {"俺", "I", "me", "my", 1},
    {"あなた", "you", "you", "your", 0},   {"君", "you", "you", "your", 0},      {"彼", "he", "him", "his", 3},
    {"彼女", "she", "her", "her", 3},      {"私たち", "we", "us", "our", 0},     {"我々", "we", "us", "our", 0},
    {"彼ら", "they", "them", "their", 0},  {"これら", "these", "these", "", 0}, {"それら", "those", "those", "", 0},
};
// Compares the whole surface, so 私たち is found only after analyse() has joined 私 and たち. A pronoun
// outside the table gives nullptr and is then treated by its dictionary gloss.
const Pronoun* pronounOf(const std::string& cp932)
{
    for (const Pronoun& p : kPronouns)
        if (cp932 == J(p.jp))
            return &p;
    return nullptr;
}

struct Determiner {
    const char* jp;
    const char* en;
};
// Determiners carry the English article position themselves: nounPhrase() adds no "a" or "the" to
// a phrase that holds one.
const Determiner kDeterminers[] = {{"この", "this"}, {"その", "the"}, {"あの", "that"}, {"どの", "which"}};

// English of the case particles that become prepositions.
const char* prepositionOf(const std::string& particle)
{
    // A particle outside the map gives nullptr. In particle() that makes the pattern fail, while
    // glossInOrder() writes "of" for の and nothing for the others.
    static const std::map<std::string, const char*> m = {
        {J("に"), "to"}, {J("へ"), "to"}, {J("で"), "in"}, {J("から"), "from"}, {J("まで"), "until"},
        {J("と"), "with"}, {J("より"), "than"}};
    auto it = m.find(particle);
    return it == m.end() ? nullptr : it->second;
}

int pollAbort(Engine& e) { return ejeg::pollAbort(e.callback, e.tokenDelayMs); }

// Keeps empty fields and returns at least one, so "a,,b" gives three and an empty string gives
// one; kindOf() can thus read f[0] unchecked. Cutting at the byte is sound in CP932, whose second
// bytes start at 0x40, above the comma's 0x2C.
std::vector<std::string> splitCommas(const std::string& s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t c; (c = s.find(',', pos)) != std::string::npos; pos = c + 1)
        out.push_back(s.substr(pos, c - pos));
    out.push_back(s.substr(pos));
    return out;
}

// Katakana to hiragana, for words EDICT lists under their reading.
std::string hiraganaOf(const std::string& cp932)
{
    QString text = platform::fromCp932(cp932);
    // The two kana blocks lie 0x60 apart: カ U+30AB becomes か U+304B. The range ends at ヶ U+30F6,
    // so the long-vowel mark ー U+30FC stays as it is.
    for (QChar& c : text)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    return platform::toCp932(text);
}

// Kinds without a case here, such as particles, auxiliaries and marks, give JE_POS_NONE. Text kept
// as written counts as a proper noun.
int jePosOf(Kind k)
{
    switch (k) {
    case K_NOUN: case K_COUNTER: return JE_POS_NOUN;
    case K_PRONOUN: return JE_POS_PRONOUN;
    case K_PROPER: case K_KEPT: return JE_POS_PROPER;
    case K_NUMBER: return JE_POS_NUMBER;
    case K_ADJNOUN: return JE_POS_ADJNOUN;
    case K_VERB: return JE_POS_VERB;
    case K_ADJ: return JE_POS_ADJ;
    case K_ADV: return JE_POS_ADV;
    case K_DET: return JE_POS_DET;
    case K_CONJ: return JE_POS_CONJ;
    case K_INTERJ: return JE_POS_INTERJ;
    default: return JE_POS_NONE;
    }
}

// Tells the words that carry meaning from those that only steer the grammar. K_OTHER counts as
// content, so such words are looked up and glossed too.
bool isContent(Kind k) { return k != K_PARTICLE && k != K_AUX && k != K_PUNCT && k != K_VERB_AUX; }

// English senses of a word: the translation rule, the user dictionaries in list
// order, then EDICT; a choice the learning dictionary holds comes first.
std::vector<Candidate> lookupWord(Engine& e, const std::string& key)
{
    const auto y = e.yakuMode.find(key);
    return ejeg::orderCandidates(y == e.yakuMode.end() ? nullptr : &y->second, e.dicts, key,
                                 e.dict.lookupJapaneseSenses(key), e.useLearnt);
}

// Asks whether any source holds the word without building its candidates; analyse() uses it to try
// out compounds.
bool known(Engine& e, const std::string& key)
{
    return e.yakuMode.count(key) || e.dicts.knows(key) || e.dict.hasJapanese(key);
}

// Tries the base form, the surface and then the reading in hiragana, and stops at the first that
// finds anything, so senses found under different forms are not mixed. An inflected 食べ is thus
// found by its base 食べる.
void findCandidates(Engine& e, Word& w)
{
    for (const std::string& k : {w.base, w.surface, hiraganaOf(w.reading)}) {
        if (k.empty())
            continue;
        w.cands = lookupWord(e, k);
        if (!w.cands.empty()) {
            w.key = k;
            return;
        }
    }
    // Without candidates the word still gets a key, its base form where there is one.
    w.key = w.base.empty() ? w.surface : w.base;
}

// Maps MeCab's part of speech, field 0, and its subdivisions to a Kind. Noun subdivisions without
// a case of their own fall through to K_NOUN.
Kind kindOf(const std::vector<std::string>& f)
{
    const std::string& p = f[0];
    const std::string sub = f.size() > 1 ? f[1] : std::string();
    if (p == J("名詞")) {
        if (sub == J("代名詞"))
            return K_PRONOUN;
        if (sub == J("固有名詞"))
            return K_PROPER;
        if (sub == J("数"))
            return K_NUMBER;
        if (sub == J("形容動詞語幹"))
            return K_ADJNOUN;
        if (sub == J("接尾") && f.size() > 2 && f[2] == J("助数詞"))
            return K_COUNTER;
        return K_NOUN;
    }
    // Counting a prefix as a noun lets the compound search in analyse() start from it, so that
    // prefix and noun can be looked up as one word.
    if (p == J("接頭詞"))
        return K_NOUN;
    // Only independent verbs can be a predicate's head. The others become K_VERB_AUX, of which
    // place() accepts いる after て and nothing else.
    if (p == J("動詞"))
        return sub == J("自立") ? K_VERB : K_VERB_AUX;
    if (p == J("形容詞"))
        return K_ADJ;
    if (p == J("副詞"))
        return K_ADV;
    if (p == J("連体詞"))
        return K_DET;
    if (p == J("接続詞"))
        return K_CONJ;
    if (p == J("感動詞"))
        return K_INTERJ;
    if (p == J("助詞"))
        return K_PARTICLE;
    if (p == J("助動詞"))
        return K_AUX;
    if (p == J("記号"))
        return K_PUNCT;
    return K_OTHER;
}

// Cuts e.cur.source into words.
int analyse(Engine& e)
{
    // Works in two passes: MeCab's words are first placed in the source, then merged into larger
    // units, and candidates are looked up last. A non-zero return is the abort code, and analysed
    // is then still false.
    Sentence& s = e.cur;
    s.words.clear();
    s.analysed = false;
    // MeCab's nodes point into this string instead of holding copies, so it has to live until the
    // loop over them is done.
    const std::string utf8 = platform::cp932ToUtf8(s.source);
    const mecab_node_t* node = e.mecab ? mecab_sparse_tonode2(e.mecab, utf8.data(), utf8.size()) : nullptr;
    if (!node)
        return 0;
    // A phrase is its first and last byte (a point when last < first, as
    // standalone markup comes): a word belongs to the innermost phrase that
    // holds its first byte; points hold nothing.
    const int nPhr = int(s.phrOrg.size() / 3);
    // Both ends are included. For a point, whose last byte lies before its first, no position
    // satisfies both tests.
    auto holds = [&](int p, int pos) { return pos >= s.phrOrg[size_t(3 * p + 1)] && pos <= s.phrOrg[size_t(3 * p + 2)]; };
    auto width = [&](int p) { return s.phrOrg[size_t(3 * p + 2)] - s.phrOrg[size_t(3 * p + 1)]; };
    // The narrowest phrase around the position wins, and of two equally wide ones the earlier in
    // the list. -1 means that no phrase holds it.
    auto phraseOf = [&](int pos) {
        int best = -1;
        for (int p = 0; p < nPhr; ++p)
            if (holds(p, pos) && (best < 0 || width(p) < width(best)))
                best = p;
        return best;
    };
    // Asks separately for a keep phrase, because the innermost phrase of a word may be a narrower
    // one inside the kept text, and the word must stay as written all the same.
    auto keptOf = [&](int pos) {
        for (int p = 0; p < nPhr; ++p)
            if (holds(p, pos) && s.phrOrg[size_t(3 * p)] == PHRASE_KEEP)
                return p;
        return -1;
    };
    // Moves past each word found, so a repeated word gets its own place: in 猫と猫 the second 猫 is
    // searched from byte 4 and not found again at byte 0.
    size_t at = 0;
    for (; node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        if (int a = pollAbort(e))
            return a;
        Word w;
        w.surface = platform::utf8ToCp932(std::string_view(node->surface, node->length));
        // MeCab passes over blanks; the word is where its text comes next.
        const size_t found = s.source.find(w.surface, at);
        // A word whose CP932 text cannot be found again is left out, and the search position stays
        // where it was for the next one.
        if (w.surface.empty() || found == std::string::npos)
            continue;
        w.srcStart = int(found);
        w.srcLen = int(w.surface.size());
        at = found + w.surface.size();
        std::vector<std::string> f = splitCommas(platform::utf8ToCp932(node->feature));
        w.kind = kindOf(f);
        w.timeNoun = w.kind == K_NOUN && f.size() > 1 && f[1] == J("副詞可能");
        if (f.size() > 4 && f[4] != "*")
            w.ctype = f[4];
        if (f.size() > 5 && f[5] != "*")
            w.conj = f[5];
        // MeCab gives "*" or a shorter list for words outside its dictionary; the surface then
        // serves as base form, so there is still something to look up.
        w.base = f.size() > 6 && f[6] != "*" ? f[6] : w.surface;
        if (f.size() > 7 && f[7] != "*")
            w.reading = f[7];
        w.phrase = phraseOf(w.srcStart);
        w.kept = keptOf(w.srcStart);
        s.words.push_back(std::move(w));
    }
    // A phrase kept as written is one word; a run of nouns that a dictionary
    // knows as one word is one word too.
    std::vector<Word> merged;
    // The order of the tests is the order of precedence: defined words, kept text, plural
    // pronouns, noun compounds. Each branch leaves i on the last word it has used up, and the
    // loop's own step goes on from there.
    for (size_t i = 0; i < s.words.size(); ++i) {
        Word w = s.words[i];
        // A defined word, the longest that starts here and ends where a word
        // ends, is one word translated as given.
        size_t definedEnd = i;
        const std::string* definedText = nullptr;
        for (const auto& [head, text] : e.defined) {
            // compare() cuts the text at the end of the source, so a headword longer than what is
            // left simply differs.
            if (s.source.compare(size_t(w.srcStart), head.size(), head) != 0)
                continue;
            for (size_t j = i; j < s.words.size(); ++j) {
                const int end = s.words[j].srcStart + s.words[j].srcLen;
                if (end > w.srcStart + int(head.size()))
                    break;
                // The headword must end exactly at a word's end, and a longer match replaces a
                // shorter one. With 機械 and 機械翻訳 both defined and the text cut as 機械, 翻訳, the first
                // ends at i and the second at i + 1, so the second wins.
                if (end == w.srcStart + int(head.size()) && (!definedText || j > definedEnd)) {
                    definedEnd = j;
                    definedText = &text;
                }
            }
        }
        if (definedText) {
            w.srcLen = s.words[definedEnd].srcStart + s.words[definedEnd].srcLen - w.srcStart;
            w.surface = w.base = s.source.substr(size_t(w.srcStart), size_t(w.srcLen));
            w.reading.clear();
            // As a proper noun the given translation gets no article. The defined flag keeps the
            // later lookup from replacing its one candidate.
            w.kind = K_PROPER;
            w.defined = true;
            w.cands = {Candidate{*definedText, EG_POS_NOUN, 0}};
            merged.push_back(std::move(w));
            i = definedEnd;
            continue;
        }
        if (w.kept >= 0) {
            size_t j = i + 1;
            while (j < s.words.size() && s.words[j].kept == w.kept)
                ++j;
            w.srcLen = s.words[j - 1].srcStart + s.words[j - 1].srcLen - w.srcStart;
            // Cut from the source and not joined from the surfaces, so blanks that MeCab passed
            // over inside the kept text survive.
            w.surface = s.source.substr(size_t(w.srcStart), size_t(w.srcLen));
            w.kind = K_KEPT;
            merged.push_back(std::move(w));
            i = j - 1;
            continue;
        }
        // 私たち, 彼ら: a pronoun and its plural suffix.
        if (w.kind == K_PRONOUN && i + 1 < s.words.size() && pronounOf(w.surface + s.words[i + 1].surface)) {
            w.surface = w.base = w.surface + s.words[i + 1].surface;
            w.srcLen = int(w.surface.size());
            // The reading belongs to the pronoun alone and would make findCandidates() look up the
            // wrong word.
            w.reading.clear();
            merged.push_back(std::move(w));
            ++i;
            continue;
        }
        if (w.kind == K_NOUN || w.kind == K_PROPER) {
            size_t best = i;
            // Looks at up to three following words, so a compound has at most four. An unknown
            // partial compound does not end the search, and the longest known one wins. The run
            // stays within one phrase so that a compound does not cross a phrase edge.
            for (size_t j = i + 1; j < s.words.size() && j < i + 4; ++j) {
                const Kind k = s.words[j].kind;
                if ((k != K_NOUN && k != K_PROPER && k != K_ADJNOUN) || s.words[j].phrase != w.phrase)
                    break;
                const std::string compound =
                    s.source.substr(size_t(w.srcStart), size_t(s.words[j].srcStart + s.words[j].srcLen - w.srcStart));
                if (known(e, compound))
                    best = j;
            }
            if (best > i) {
                w.srcLen = s.words[best].srcStart + s.words[best].srcLen - w.srcStart;
                w.surface = w.base = s.source.substr(size_t(w.srcStart), size_t(w.srcLen));
                w.reading.clear();
                // A compound counts as a common noun even when it began with a proper one, so the
                // article rules look at its gloss.
                w.kind = K_NOUN;
                i = best;
            }
        }
        merged.push_back(std::move(w));
    }
    s.words = std::move(merged);
    // Runs after the merging, so that a compound is looked up as a whole. Number text that
    // readNumber() refuses keeps -1 and is looked up like any other word.
    for (Word& w : s.words) {
        if (w.kind == K_NUMBER) {
            long n = 0;
            if (jeeg::readNumber(w.surface, &n))
                w.number = n;
        }
        // Kept text, defined words, numbers and counters need no dictionary: their output is fixed
        // elsewhere, in gloss() or headWord().
        if (isContent(w.kind) && w.kind != K_KEPT && !w.defined && w.number < 0 && w.kind != K_COUNTER)
            findCandidates(e, w);
    }
    s.analysed = !s.words.empty();
    return 0;
}

// ---- generation ----

struct Piece {
    // May be empty: the piece then adds no text but still gives its word a position when text()
    // walks the list.
    std::string text;
    int word;  // the source word it translates; -1 for words the engine adds
};

// clause() treats topic and subject alike: the first phrase with either role becomes the English
// subject.
enum Role { ROLE_NONE, ROLE_TOPIC, ROLE_SUBJECT, ROLE_OBJECT, ROLE_PREP };

// The words are indices into Sentence::words. The の particles between owners stay in the list as
// separators, which nounPhrase() splits at.
struct NounPhrase {
    std::vector<int> words;
    Role role = ROLE_NONE;
    int particle = -1;
    std::string preposition;
};

enum PredKind { PRED_NONE, PRED_VERB, PRED_ADJ, PRED_COPULA };

// What place() found out about the predicate. For a verb or an adjective head is its word; for a
// copula head stays -1 and the complement holds the noun phrase.
struct Predicate {
    PredKind kind = PRED_NONE;
    int head = -1;
    NounPhrase complement;
    bool past = false, negative = false, progressive = false;
    // In sentence order. The first one gets the range of the English auxiliary or form of "be", so
    // that this text has a source word to point to.
    std::vector<int> function;  // particles and auxiliaries that made the form
};

// Turns the analysed words into English. run() first tries the sentence pattern and collects
// pieces, and text() then joins them, so it has to be called after run(). The mode comes from bits
// 4 to 7 of the hint: 0x20 gives 2.
class Generator {
public:
    explicit Generator(Engine& e, long hint) : m_e(e), m_s(e.cur), m_mode(int(hint >> 4) & 0x0F) {}

    // When place() fails it may have filled part of the state. glossInOrder() clears what write()
    // would act on, above all the predicate, so that no clause is written on top of the glosses.
    void run()
    {
        if (!place())
            glossInOrder();
        write();
    }

private:
    Engine& m_e;
    Sentence& m_s;
    int m_mode;
    std::vector<Piece> m_out;
    std::vector<NounPhrase> m_nps;
    Predicate m_pred;
    std::vector<int> m_adverbs, m_lead;
    bool m_question = false;
    std::string m_endMark;
    int m_endWord = -1;

    const Word& word(int i) const { return m_s.words[size_t(i)]; }
    // The uninflected English of a word. Kept text and numbers come before the candidates because
    // they have none, and a chosen index of 5 with three candidates gives the last one.
    std::string gloss(int i) const
    {
        const Word& w = word(i);
        if (w.kind == K_KEPT)
            return w.surface;
        if (w.number >= 0)
            return jeeg::writeNumber(w.number, m_e.numbers);
        if (w.cands.empty()) {
            if (!m_e.romanUnknown)
                return w.surface;
            // Kanji make romanise() return an empty string, so the reading is tried next. If that
            // fails too, the source text itself is written.
            std::string r = jeeg::romanise(w.surface);
            if (r.empty())
                r = jeeg::romanise(w.reading);
            return r.empty() ? w.surface : r;
        }
        return w.cands[size_t(std::clamp(w.chosen, 0, int(w.cands.size()) - 1))].text;
    }
    // Goes by the chosen sense, so picking another candidate can change whether clause() adds an
    // object.
    bool transitive(int i) const
    {
        const Word& w = word(i);
        return !w.cands.empty() && w.cands[size_t(std::clamp(w.chosen, 0, int(w.cands.size()) - 1))].transitive;
    }
    // Compares the base form, while surfaceIs() compares the text as written. An index outside the
    // sentence gives false, which lets callers look at i + 1, i + 2 or i - 1 without a check.
    bool is(int i, const char* utf8) const { return i >= 0 && i < int(m_s.words.size()) && word(i).base == J(utf8); }
    bool surfaceIs(int i, const char* utf8) const
    {
        return i >= 0 && i < int(m_s.words.size()) && word(i).surface == J(utf8);
    }
    // Used to look ahead from an adjective. Determiners count, as they open a noun phrase.
    bool nounish(int i) const
    {
        if (i < 0 || i >= int(m_s.words.size()))
            return false;
        const Kind k = word(i).kind;
        return k == K_NOUN || k == K_PRONOUN || k == K_PROPER || k == K_NUMBER || k == K_ADJNOUN || k == K_KEPT
               || k == K_COUNTER || k == K_DET;
    }

    // Reads the sentence as [lead] noun phrases with their particles, one
    // predicate with its auxiliaries, [か] [final mark]; false for anything else.
    bool place()
    {
        // Cuts the final marks off first. With seven words of which the last two are marks, end
        // and m_endWord both become 5: the first mark decides the English one, and the others
        // write nothing.
        const int n = int(m_s.words.size());
        int end = n;
        while (end > 0 && word(end - 1).kind == K_PUNCT) {
            --end;
            if (m_endWord < 0 || end < m_endWord)
                m_endWord = end;
        }
        if (m_endWord >= 0) {
            const std::string& mark = word(m_endWord).surface;
            // Marks other than question and exclamation marks give a full stop. A sentence without
            // any final mark gets none, unless か makes it a question.
            m_question = mark == J("？") || mark == "?";
            m_endMark = mark == J("！") || mark == "!" ? "!" : m_question ? "?" : ".";
        }
        NounPhrase cur;
        // cur gathers a noun phrase until a particle or the predicate closes it. A false return
        // from any case gives up the pattern, and the sentence is glossed word by word.
        for (int i = 0; i < end; ++i) {
            const Word& w = word(i);
            switch (w.kind) {
            case K_CONJ:
            case K_INTERJ:
                // A conjunction or interjection is accepted only before the first noun phrase and
                // the predicate; later it would join two clauses, which this pattern does not
                // cover.
                if (!cur.words.empty() || !m_nps.empty() || m_pred.kind != PRED_NONE)
                    return false;
                m_lead.push_back(i);
                break;
            case K_ADV:
                m_adverbs.push_back(i);
                break;
            case K_ADJ:
                // In 美しい花 the adjective stands in its plain form right before a noun and joins the
                // noun phrase. In other places it becomes the predicate.
                if (m_pred.kind == PRED_NONE && nounish(i + 1) && w.conj == J("基本形")) {
                    cur.words.push_back(i);  // an adjective before its noun
                    break;
                }
                if (m_pred.kind != PRED_NONE || !closeBare(cur))
                    return false;
                m_pred.kind = PRED_ADJ;
                m_pred.head = i;
                break;
            case K_VERB:
                // The ある of ではありません and ではある.
                if (m_pred.kind == PRED_COPULA && is(i, "ある") && !m_pred.function.empty()) {
                    m_pred.function.push_back(i);
                    break;
                }
                // A second verb ends the attempt, as the pattern has room for one predicate.
                if (m_pred.kind != PRED_NONE || !closeBare(cur))
                    return false;
                m_pred.kind = PRED_VERB;
                m_pred.head = i;
                break;
            case K_PARTICLE:
                if (!particle(i, cur))
                    return false;
                break;
            case K_AUX:
                if (!auxiliary(i, cur))
                    return false;
                break;
            case K_VERB_AUX:
                // ～ている after a verb's て.
                if (m_pred.kind == PRED_VERB && is(i, "いる") && surfaceIs(i - 1, "て")) {
                    // particle() has already accepted the て, because it saw いる coming next.
                    m_pred.progressive = true;
                    m_pred.function.push_back(i);
                    break;
                }
                return false;
            case K_PUNCT:
                if (word(i).surface == J("、") || word(i).surface == ",") {
                    m_pred.function.push_back(i);
                    break;
                }
                return false;
            case K_OTHER:
                return false;
            default:
                // A noun after the predicate fails, which sends relative clauses such as 読んだ本 to
                // the word-by-word gloss.
                if (m_pred.kind != PRED_NONE)
                    return false;
                cur.words.push_back(i);
                break;
            }
        }
        if (!cur.words.empty()) {
            // A noun phrase with nothing after it: a title or a bare noun.
            if (m_pred.kind != PRED_NONE || !m_nps.empty())
                return false;
            // Treated as a copula without a verb: m_noVerbTitle makes clause() write the
            // complement alone, with no subject, "be" or article.
            m_pred.kind = PRED_COPULA;
            m_pred.complement = cur;
            m_pred.head = -1;
            m_noVerbTitle = true;
            return true;
        }
        // Noun phrases without a predicate, such as 私は alone, do not count as placed.
        return m_pred.kind != PRED_NONE;
    }
    bool m_noVerbTitle = false;

    // A noun phrase that reaches a predicate without a particle is its subject.
    bool closeBare(NounPhrase& cur)
    {
        // An empty cur is no failure: the sentence then has no bare phrase, and clause() supplies
        // a subject if none was found.
        if (cur.words.empty())
            return true;
        cur.role = ROLE_SUBJECT;
        m_nps.push_back(cur);
        cur = NounPhrase();
        return true;
    }

    // Files a particle in one of three ways: as a function word of the predicate, as a の inside
    // the open noun phrase, or as the end of that phrase with its role. The copula's で must be
    // tested before prepositionOf(), which would turn it into "in".
    bool particle(int i, NounPhrase& cur)
    {
        const std::string& b = word(i).base;
        if (b == J("か") && m_pred.kind != PRED_NONE) {
            m_question = true;
            m_endMark = "?";
            m_pred.function.push_back(i);
            return true;
        }
        if (m_pred.kind == PRED_VERB && b == J("て") && is(i + 1, "いる")) {
            m_pred.function.push_back(i);
            return true;
        }
        // Apart from the cases above, a particle needs a noun phrase to attach to.
        if (cur.words.empty()) {
            // は or も after the で of a copula: ではない, ではありません.
            if ((b == J("は") || b == J("も")) && !m_pred.function.empty() && m_pred.kind == PRED_COPULA) {
                m_pred.function.push_back(i);
                return true;
            }
            return false;
        }
        if (b == J("の")) {
            cur.words.push_back(i);  // the noun after it is the owned one
            return true;
        }
        // で before は and ある (ではない, ではありません) ends a copula's complement.
        if (b == J("で") && (surfaceIs(i + 1, "は") || surfaceIs(i + 1, "も")) && (is(i + 2, "ある") || is(i + 2, "ない"))) {
            if (m_pred.kind != PRED_NONE)
                return false;
            m_pred.kind = PRED_COPULA;
            // In 学生ではない with で as a particle, 学生 becomes the complement here. は then finds cur
            // empty and joins the function words, and ない, when it comes as an auxiliary, sets the
            // negation.
            m_pred.complement = cur;
            m_pred.function.push_back(i);
            cur = NounPhrase();
            return true;
        }
        if (b == J("は") || b == J("が") || b == J("も")) {
            cur.role = b == J("が") ? ROLE_SUBJECT : ROLE_TOPIC;
        } else if (b == J("を")) {
            cur.role = ROLE_OBJECT;
        } else if (const char* prep = prepositionOf(b)) {
            cur.role = ROLE_PREP;
            cur.preposition = prep;
        } else {
            return false;
        }
        // Remembered so that the English preposition is recorded as the translation of this
        // particle.
        cur.particle = i;
        m_nps.push_back(cur);
        cur = NounPhrase();
        return true;
    }

    // Reads tense and negation off the chain after the predicate. In 読みませんでした, ます and です change
    // nothing, ん sets negative and た sets past, which gives "did not read".
    bool auxiliary(int i, NounPhrase& cur)
    {
        const std::string& b = word(i).base;
        const bool copulaWord = b == J("です") || b == J("だ");
        // です or だ opens a copula only when a noun phrase is waiting and there is no predicate yet.
        // After a verb or an adjective it adds nothing to the meaning.
        if (copulaWord && m_pred.kind == PRED_NONE && !cur.words.empty()) {
            m_pred.kind = PRED_COPULA;
            m_pred.complement = cur;
            cur = NounPhrase();
            m_pred.function.push_back(i);
            // でした, だった: the た comes as its own word.
            return true;
        }
        if (m_pred.kind == PRED_NONE)
            return false;
        if (copulaWord && m_pred.kind == PRED_ADJ) {
            m_pred.function.push_back(i);  // 美しいです: politeness only
            return true;
        }
        // 読んだ: the past's た written だ.
        if (b == J("た") || word(i).ctype == J("特殊・タ")) {
            m_pred.past = true;
        } else if (b == J("ない") || b == J("ぬ") || b == J("ん")) {
            m_pred.negative = true;
        } else if (b != J("ます") && !copulaWord) {
            // Auxiliaries with a meaning of their own are not covered, so the sentence falls back
            // to glosses instead of losing that meaning.
            return false;
        }
        m_pred.function.push_back(i);
        return true;
    }

    // ---- writing ----

    void put(const std::string& text, int w) { m_out.push_back({text, w}); }

    // Only a phrase of a single pronoun counts; with owners or modifiers the phrase agrees as a
    // noun.
    const Pronoun* pronoun(const NounPhrase& np) const
    {
        return np.words.size() == 1 && word(np.words[0]).kind == K_PRONOUN ? pronounOf(word(np.words[0]).surface)
                                                                            : nullptr;
    }
    // 3 third singular, 1 first singular, 0 plural or "you".
    int personOf(const NounPhrase& np) const
    {
        if (const Pronoun* p = pronoun(np))
            return p->person;
        // Japanese nouns do not show number, so a noun counts as third singular: "the cat eats".
        return 3;
    }
    // The supplied subject is English text from the settings. Any text but the four words tested,
    // such as "[S]" or an empty one, takes the third-singular verb form.
    static int personOfText(const std::string& s)
    {
        if (s == "I")
            return 1;
        if (s == "you" || s == "we" || s == "they")
            return 0;
        return 3;
    }

    // A noun phrase: owners before の become "of" after the owned noun, a
    // pronoun owner its possessive; an article when estimated and nothing else
    // determines the noun.
    void nounPhrase(const NounPhrase& np, bool asObject, const char* article)
    {
        // Splits the phrase at each の: 私の友達の本 gives the parts 私, 友達 and 本. The last part is the
        // head, and the others are its owners.
        std::vector<std::vector<int>> parts(1);
        std::vector<int> nos;
        for (int i : np.words) {
            if (word(i).kind == K_PARTICLE) {
                nos.push_back(i);
                parts.emplace_back();
            } else {
                parts.back().push_back(i);
            }
        }
        std::vector<int> head = parts.back();
        std::string possessive;
        int possessiveWord = -1;
        // A possessive replaces "of" only when there is a single owner and the table has a form
        // for it: 私の本 gives "my book". An empty form, as for これ, leaves the owner to the "of"
        // loop.
        if (parts.size() == 2 && parts[0].size() == 1 && word(parts[0][0]).kind == K_PRONOUN) {
            if (const Pronoun* p = pronounOf(word(parts[0][0]).surface); p && *p->possessive) {
                possessive = p->possessive;
                possessiveWord = parts[0][0];
                parts.erase(parts.begin());
            }
        }
        bool determined = !possessive.empty();
        bool plain = true;  // a common noun that takes an article
        for (int i : head) {
            const Kind k = word(i).kind;
            if (k == K_DET)
                determined = true;
            if (k == K_PRONOUN || k == K_PROPER || k == K_KEPT || k == K_NUMBER || k == K_ADJNOUN || word(i).timeNoun)
                plain = false;
            // Unknown words and names (an English gloss with a capital) take none.
            const std::string g = gloss(i);
            // One unknown or capitalised word is enough to drop the article for the whole head.
            if (k != K_DET && (word(i).cands.empty() || (!g.empty() && std::isupper((unsigned char)g[0]))))
                plain = false;
        }
        if (head.empty())
            plain = false;
        // A null article, as passed for a title, also means none. The setting's value 0 is the one
        // that has articles estimated.
        if (!determined && plain && article && m_e.article == 0) {
            // "a" or "an" depends on the word that will follow, so it is chosen from the gloss of
            // the head's first word. The article has no source word and gets -1.
            std::string first;
            for (int i : head)
                if (word(i).kind != K_DET) {
                    first = gloss(i);
                    break;
                }
            put(std::string(article) == "a" ? jeeg::indefiniteArticle(first) : article, -1);
        }
        if (possessiveWord >= 0)
            put(possessive, possessiveWord);
        for (int i : head)
            headWord(i, asObject);
        // Owners, nearest first: AのBのC -> "C of B of A".
        for (size_t p = parts.size() - 1; p-- > 0;) {
            // nos[p] is the の between parts p and p + 1. With three parts p runs 1, 0, so each
            // "of" is tied to the の that joined that owner.
            put("of", nos[p]);
            for (int i : parts[p])
                headWord(i, true);
        }
    }
    // Writes one word in its place in the phrase. A determiner or pronoun that its table does not
    // hold falls through to the ordinary gloss.
    void headWord(int i, bool asObject)
    {
        const Word& w = word(i);
        if (w.kind == K_COUNTER) {
            // A counter has no English of its own after the number. The empty piece still gives it
            // a position there.
            put("", i);
            return;
        }
        if (w.kind == K_DET) {
            for (const Determiner& d : kDeterminers)
                if (w.surface == J(d.jp)) {
                    put(d.en, i);
                    return;
                }
        }
        if (w.kind == K_PRONOUN)
            if (const Pronoun* p = pronounOf(w.surface)) {
                put(asObject ? p->object : p->subject, i);
                return;
            }
        put(gloss(i), i);
    }

    // The be-form for a person and tense.
    static std::string be(int person, bool past)
    {
        // The past knows two forms only: person 0 takes "were", while 1 and 3 share "was".
        if (past)
            return person == 0 ? "were" : "was";
        return person == 1 ? "am" : person == 0 ? "are" : "is";
    }

    // Writes the lead words, the clause and the final mark. The loop at the end gives an empty
    // piece to each word not yet written, so text() finds a position for it. After glossInOrder()
    // there is no predicate and no mark left, and just that loop has an effect.
    void write()
    {
        for (int i : m_lead) {
            put(gloss(i), i);
            put(",", -1);
        }
        if (m_out.empty() && m_pred.kind == PRED_NONE)
            return;
        if (m_pred.kind != PRED_NONE)
            clause();
        if (!m_endMark.empty())
            put(m_endMark, m_endWord);
        // The rest of the final marks and the function words stand for nothing.
        for (int i = 0; i < int(m_s.words.size()); ++i)
            if (std::none_of(m_out.begin(), m_out.end(), [&](const Piece& p) { return p.word == i; }))
                put("", i);
    }

    // Sorts the noun phrases into subject, object and the rest, fills in a subject if there is
    // none, and writes them in English order: subject, verb, object, then prepositional phrases.
    // In questions the auxiliary moves to the front.
    void clause()
    {
        const NounPhrase* subject = nullptr;
        const NounPhrase* object = nullptr;
        std::vector<const NounPhrase*> others;
        // The first phrase of a kind wins. A second subject or object goes to the rest and is
        // written after the object, without a preposition.
        for (const NounPhrase& np : m_nps) {
            if ((np.role == ROLE_TOPIC || np.role == ROLE_SUBJECT) && !subject)
                subject = &np;
            else if (np.role == ROLE_OBJECT && !object)
                object = &np;
            else
                others.push_back(&np);
        }
        // The subject the sentence lacks: the run's mode first, then the settings.
        std::string supplied;
        bool passive = false, omitted = false;
        int omissionForm = 0;
        if (!subject && !m_noVerbTitle) {
            const int mode = m_mode;
            // Modes 1 to 8 pick subject entry mode - 1, 11 asks for the passive and 12 to 15
            // become 3 to 6, the omitted forms. Mode 2 gives entry 1, "I" by default, and mode 13
            // gives 4, so omissionForm is 1. Other modes leave it to the settings.
            const int how = mode >= 1 && mode <= 8 ? 1 : mode == 11 ? 2 : mode >= 12 && mode <= 15 ? mode - 9 : m_e.syugo;
            if (how == 1) {
                const int index = mode >= 1 && mode <= 8 ? mode - 1 : m_e.subjectIndex;
                supplied = index >= 1 && index < int(m_e.subjects.size()) ? m_e.subjects[size_t(index)] : m_e.subjects[0];
            } else if (how == 2) {
                passive = true;
            } else if (how >= 3 && how <= 6) {
                omitted = true;
                omissionForm = how - 3;
            }
        }
        // The verb agrees with the English text that will stand as subject, so a supplied "he" and
        // a supplied "they" give different forms.
        int person = subject ? personOf(*subject) : personOfText(supplied);
        // A passive sentence's subject is the object it had.
        const NounPhrase* patient = passive ? object : nullptr;
        // Kept as a function because questions put the auxiliary before the subject and statements
        // after it. A passive without an object to promote gets "it".
        auto writeSubject = [&] {
            if (subject)
                nounPhrase(*subject, false, "the");
            else if (patient)
                nounPhrase(*patient, false, "the");
            else if (!supplied.empty())
                put(supplied, -1);
            else if (passive)
                put("it", -1);
        };
        // The object becomes the subject and has to be dropped here, or it would be written twice;
        // patient still points to it. 本を読んだ thus gives "The book was read".
        if (passive) {
            person = object ? personOf(*object) : 3;
            object = nullptr;
        }
        auto putAdverbs = [&] {
            // "very much" fits a verb only; before an adjective or a complement it is cut to
            // "very".
            for (int i : m_adverbs)
                put(gloss(i) == "very much" && m_pred.kind != PRED_VERB ? "very" : gloss(i), i);
        };
        const int head = m_pred.head;
        // The first function word stands for the auxiliary. Without one, as with a plain
        // adjective, the form of "be" belongs to no source word.
        const int fn = m_pred.function.empty() ? -1 : m_pred.function.front();
        if (m_pred.kind == PRED_COPULA || m_pred.kind == PRED_ADJ) {
            std::string verb = omitted ? std::string(omissionForm == 0 ? "be" : omissionForm == 1 ? "am"
                                                                               : omissionForm == 2 ? "are" : "is")
                                       : be(person, m_pred.past);
            // A negative without a subject is written as a command, whichever omission form was
            // asked for.
            if (omitted && m_pred.negative)
                verb = std::string("do not be");
            std::string first = m_pred.negative && !omitted ? jeeg::negate(verb, m_e.notShort) : verb;
            if (m_noVerbTitle) {
                nounPhrase(m_pred.complement, true, nullptr);
                return;
            }
            // Without a subject there is nothing to invert, so an omitted one keeps the order of a
            // statement.
            if (m_question && !omitted) {
                put(first, fn);
                writeSubject();
            } else {
                writeSubject();
                put(first, fn);
            }
            putAdverbs();
            if (m_pred.kind == PRED_COPULA)
                nounPhrase(m_pred.complement, true, "a");
            else
                put(gloss(head), head);
        } else {
            verbGroup(head, fn, person, passive, omitted, omissionForm, writeSubject, putAdverbs);
            if (object)
                nounPhrase(*object, true, "a");
            else if (!passive && transitive(head)) {
                const std::string o = m_e.objectIndex >= 1 && m_e.objectIndex < int(m_e.objects.size())
                                          ? m_e.objects[size_t(m_e.objectIndex)]
                                          : m_e.objects[0];
                if (!o.empty())
                    put(o, -1);
            }
        }
        // Only prepositional phrases have a preposition to write; its range is that of the
        // Japanese particle.
        for (const NounPhrase* np : others) {
            if (np->role == ROLE_PREP)
                put(np->preposition, np->particle);
            nounPhrase(*np, true, "the");
        }
    }

    // Chooses the auxiliary and the form of the main verb first, then writes both around the
    // subject and the adverbs. The two writers are passed in because their place depends on
    // whether the sentence is a question.
    template <class Subject, class Adverbs>
    void verbGroup(int head, int fn, int person, bool passive, bool omitted, int form, Subject writeSubject,
                   Adverbs putAdverbs)
    {
        const std::string v = gloss(head);
        const bool past = m_pred.past, neg = m_pred.negative;
        // ～ている: present, progressive or perfect as the settings say.
        const int aspect = m_pred.progressive ? (m_e.siteiru == 1 ? 0 : m_e.siteiru == 2 ? 1 : 2) : 0;
        std::string aux, main;
        // The first branch that applies wins, so the passive takes precedence over ～ている. For
        // "read" and person 3, aspect 1 gives "is reading", and aspect 2 gives "has read", or "had
        // read" in the past.
        if (passive) {
            aux = be(person, past);
            main = jeeg::inflect(v, VerbForm::Participle);
        } else if (aspect == 1) {
            aux = be(person, past);
            main = jeeg::inflect(v, VerbForm::Ing);
        } else if (aspect == 2) {
            aux = past ? "had" : person == 3 ? "has" : "have";
            main = jeeg::inflect(v, VerbForm::Participle);
        } else if (omitted) {
            // Without a subject, form 3 gives the third-singular verb, "reads", and the others the
            // base form. A negation needs "do" and then takes the base form in each case.
            aux = neg ? "do" : "";
            main = jeeg::inflect(v, form == 3 && !neg ? VerbForm::Third : VerbForm::Base);
        } else if (neg || m_question) {
            aux = past ? "did" : person == 3 ? "does" : "do";
            // The auxiliary carries person and tense, so the main verb stays uninflected: "did not
            // read".
            main = v;
        } else {
            main = jeeg::inflect(v, past ? VerbForm::Past : person == 3 ? VerbForm::Third : VerbForm::Base);
        }
        // Empty when the sentence needs no auxiliary, and then nothing is written before the main
        // verb.
        const std::string first = aux.empty() ? std::string() : neg ? jeeg::negate(aux, m_e.notShort) : aux;
        if (m_question && !omitted && !first.empty()) {
            // "Does the cat eat", "Is he reading"; a negative question keeps its "not" after the subject.
            const bool split = neg && !m_e.notShort;
            // In the long form the auxiliary and "not" stand apart, "Does the cat not eat"; the
            // short form moves as one word, "Doesn't the cat eat".
            put(split ? aux : first, fn);
            writeSubject();
            if (split)
                put("not", -1);
        } else {
            writeSubject();
            if (!first.empty())
                put(first, fn);
        }
        // Adverbs stand between the auxiliary and the main verb, or straight after the subject
        // when there is no auxiliary.
        putAdverbs();
        put(main, head);
    }

    // The fallback: each word gets its gloss in the order of the source. What place() left behind
    // is cleared first, since write() runs afterwards and would repeat the lead words or write a
    // clause.
    void glossInOrder()
    {
        m_out.clear();
        m_lead.clear();
        m_pred = Predicate();
        for (int i = 0; i < int(m_s.words.size()); ++i) {
            const Word& w = word(i);
            if (w.kind == K_PUNCT) {
                const std::string& t = w.surface;
                put(t == J("。") ? "." : t == J("、") ? "," : t == J("？") ? "?" : t == J("！") ? "!" : t, i);
            } else if (isContent(w.kind)) {
                headWord(i, false);
            } else if (w.kind == K_PARTICLE) {
                const char* prep = prepositionOf(w.base);
                put(prep ? prep : w.base == J("の") ? "of" : "", i);
            } else {
                put(w.kind == K_AUX && (w.base == J("ない") || w.base == J("ん")) ? "not" : "", i);
            }
        }
        // The marks have just been written in their places, so write() must not add a final one.
        m_endMark.clear();
    }

public:
    // Joins the pieces with blanks (none before marks), starts with a capital
    // and records each word's range in the translation.
    std::string text()
    {
        std::string out;
        // A start of -1 means that no piece of the word has been seen yet.
        std::vector<std::pair<int, int>> ranges(m_s.words.size(), {-1, 0});
        bool capital = true;
        for (Piece& p : m_out) {
            std::string t = p.text;
            if (!t.empty()) {
                const bool mark = t == "." || t == "," || t == "?" || t == "!";
                if (!out.empty() && !mark)
                    out += ' ';
                // Only the first piece with text can be capitalised. If it starts with a digit or
                // a capital, the following pieces are left alone as well.
                if (capital && std::islower((unsigned char)t[0]))
                    t[0] = char(std::toupper((unsigned char)t[0]));
                capital = false;
            }
            if (p.word >= 0 && size_t(p.word) < ranges.size()) {
                auto& r = ranges[size_t(p.word)];
                // The first piece sets the range, and an empty one later does not change it. A
                // word written first at 0 with length 3 and again up to byte 12 ends with length
                // 12, the words in between included.
                if (r.first < 0 || t.empty()) {
                    if (r.first < 0)
                        r = {int(out.size()), int(t.size())};
                } else {
                    r.second = int(out.size() + t.size()) - r.first;  // a word written in two places spans both
                }
            }
            out += t;
        }
        for (size_t i = 0; i < m_s.words.size(); ++i) {
            m_s.words[i].trsStart = std::max(0, ranges[i].first);
            m_s.words[i].trsLen = ranges[i].first < 0 ? 0 : ranges[i].second;
        }
        return out;
    }
};

// Builds the translation anew from the words and their chosen candidates, without analysing again.
// The calls that change a choice therefore only need this step.
void generate(Engine& e, long hint)
{
    Sentence& s = e.cur;
    Generator g(e, hint);
    g.run();
    s.translation = g.text();
    // Particles and auxiliaries write nothing of their own: the phrase edges
    // go by the words that have a translation.
    std::vector<ejeg::Span> spans;
    for (const Word& w : s.words)
        if (w.trsLen > 0)
            spans.push_back({w.srcStart, w.srcLen, w.trsStart, w.trsLen});
    s.phrTrs = ejeg::placePhrases(s.phrOrg, spans, int(s.translation.size()));
    s.valid = true;
}

// Guards the calls that take a word number: there must be a generated sentence, and the number
// must be an index into its words.
bool wordOk(Engine& e, long wordNo) { return e.cur.valid && wordNo >= 0 && wordNo < long(e.cur.words.size()); }

// Goes by the high nibble, and tells verb, adjective and adjectival noun apart only within 0x20.
// The names are UTF-8, so callers pass them through J().
const char* jePosName(int code)
{
    switch (code & 0xF0) {
    case 0x10: return "名詞";
    case 0x20: return code == JE_POS_VERB ? "動詞" : code == JE_POS_ADJ ? "形容詞" : code == JE_POS_ADJNOUN ? "形容動詞" : "活用語";
    case 0x30: return "副詞";
    case 0x40: return "限定詞";
    case 0x60: return "接続詞";
    case 0xA0: return "感動詞";
    default: return "";
    }
}
// Dictionary parts of speech without a case here count as nouns.
int jePosOfCandidate(int egPos)
{
    switch (egPos) {
    case EG_POS_VERB: return JE_POS_VERB;
    case EG_POS_ADJ: return JE_POS_ADJ;
    case EG_POS_ADV: return JE_POS_ADV;
    case EG_POS_PRON: return JE_POS_PRONOUN;
    case EG_POS_CONJ: return JE_POS_CONJ;
    case EG_POS_INTERJ: return JE_POS_INTERJ;
    default: return JE_POS_NOUN;
    }
}

// An abort leaves before generate(), so the new sentence does not become valid.
int translateCurrent(Engine& e, long hint)
{
    if (int r = analyse(e))
        return r;
    generate(e, hint);
    return 0;
}

// The hint of the last translation. Choosing another word or solution generates with it again, so
// that the supplied subject or the passive stays as first asked for.
long g_lastHint = 0;

}  // namespace

extern "C" {

// Can be called again: the dictionary and MeCab are loaded only if they are not there yet, while
// the user dictionaries and the current sentence are set up afresh. A failed load returns before
// initialised is set.
int eg_init2(const char* home, EG_ABORT_CALLBACK callback)
{
    Engine& e = engine();
    e.callback = callback;
    e.home = home ? home : "";
    e.tokenDelayMs = ejeg::tokenDelayFromEnv();
    if (!e.dictLoaded) {
        e.dictLoaded = ejeg::loadEdict(e.dict);
        if (!e.dictLoaded)
            return EG_ERR_DICT;
    }
    if (!e.mecab) {
        // MeCab's own settings file names its dictionary.
        e.mecab = mecab_new2("");
        if (!e.mecab)
            return EG_ERR_DICT;
    }
    ejeg::resetDicts(e.dicts, e.home, kLearnFile);
    e.cur = Sentence();
    e.initialised = true;
    return 0;
}

// Drops the sentence, the translation-rule rows and the defined words. The loaded dictionary,
// MeCab and the translation settings stay for the next eg_init2().
int eg_end(void)
{
    Engine& e = engine();
    e.initialised = false;
    e.cur = Sentence();
    e.yakuMode.clear();
    e.defined.clear();
    e.callback = nullptr;
    return 0;
}

// The caller's buffer needs 23 bytes, the 22 characters and the closing zero.
int eg_version(char* buf)
{
    if (!buf)
        return EG_ERR_ARG;
    std::strcpy(buf, "jeglib 2.0 MeCab EDICT");
    return 0;
}

// Makes the source the current sentence, which the word calls then refer to. The old one is
// dropped once the arguments have been accepted, even if the analysis is then aborted.
int eg_translate_one(long hint, const char* source, const char* pattern, long capacity, char* out,
                     char* phrOrg, char* phrTrs)
{
    Engine& e = engine();
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    if (!source || !out || capacity <= 0)
        return EG_ERR_ARG;
    (void)pattern;  // patterns come from the translation memory; the engine has none
    e.cur = Sentence();
    e.cur.source = source;
    readPhrases(phrOrg, e.cur.phrOrg);
    g_lastHint = hint;
    if (int r = translateCurrent(e, hint))
        return r;
    writePhrases(phrTrs, e.cur.phrTrs);
    return copyText(e.cur.translation, capacity, out);
}

int eg_translate(long maxSol, long hint, const char* source, long* length, char* out, char* phr)
{
    Engine& e = engine();
    if (!length || !out || maxSol <= 0)
        return EG_ERR_ARG;
    // On entry *length is the room for text without the closing zero, hence one byte more here.
    // The translation in tmp is not used further; the solutions are collected from the current
    // sentence.
    std::vector<char> tmp(size_t(std::max<long>(*length + 1, 1)));
    int r = eg_translate_one(hint, source, "", *length + 1, tmp.data(), nullptr, phr);
    if (r < 0) {
        *length = 0;
        return r;
    }
    // Each further solution comes from generating again with other choices, so the same hint has
    // to go in.
    ejeg::collectSolutions(e.cur, maxSol, [&] { generate(e, hint); });
    return ejeg::writeSolutions(e.cur.solutions, length, out);
}

int eg_settran(long solNo)
{
    Engine& e = engine();
    if (!ejeg::chooseSolution(e.cur, solNo))
        return EG_ERR_RANGE;
    generate(e, g_lastHint);
    return 0;
}

int eg_gettrntxt(long capacity, char* buf)
{
    Engine& e = engine();
    if (!e.cur.valid)
        return EG_ERR_NO_SENTENCE;
    return copyText(e.cur.translation, capacity, buf);
}

int eg_getinfo(char* info, long capacity, char* phrOrg, char* phrTrs)
{
    Engine& e = engine();
    const Sentence& s = e.cur;
    if (!s.valid)
        return EG_ERR_NO_SENTENCE;
    jeeg::Info b;
    b.source = s.source;
    b.translation = s.translation;
    b.analysed = s.analysed;
    // One element per word, then one per source phrase above its words.
    const int nPhr = int(s.phrOrg.size() / 3);
    for (const Word& w : s.words) {
        jeeg::InfoElement el;
        el.src = {{uint16_t(w.srcStart), uint16_t(w.srcLen)}};
        if (w.trsLen > 0)
            el.trs = {{uint16_t(w.trsStart), uint16_t(w.trsLen)}};
        el.pos = jePosOf(w.kind);
        // Numbers and counters have no candidates by design, so they are not reported as unknown.
        // Kept text is tested first because it would otherwise look unknown too.
        el.attr = w.kind == K_KEPT                        ? ATTR_NOTRANS
                  : !isContent(w.kind)                    ? ATTR_FUNCTION
                  : w.cands.empty() && w.number < 0 && w.kind != K_COUNTER ? ATTR_UNKNOWN
                                                          : ATTR_WORD;
        el.parent = w.phrase >= 0 ? int(s.words.size()) + w.phrase : -1;
        el.choice = w.chosen;
        // Words go in before phrases and in order, so element i is word i. eg_setinfo() relies on
        // this when it puts the choices back.
        b.elements.push_back(el);
    }
    for (int p = 0; p < nPhr; ++p) {
        jeeg::InfoElement el;
        const int from = s.phrOrg[size_t(3 * p + 1)], to = s.phrOrg[size_t(3 * p + 2)];
        el.src = {{uint16_t(std::max(0, from)), uint16_t(std::max(0, to - from))}};
        if (s.phrTrs.size() >= size_t(3 * p + 3) && s.phrTrs[size_t(3 * p + 2)] > s.phrTrs[size_t(3 * p + 1)])
            el.trs = {{uint16_t(s.phrTrs[size_t(3 * p + 1)]),
                       uint16_t(s.phrTrs[size_t(3 * p + 2)] - s.phrTrs[size_t(3 * p + 1)])}};
        el.children = int(std::count_if(s.words.begin(), s.words.end(), [&](const Word& w) { return w.phrase == p; }));
        el.attr = ATTR_PHRASE;
        if (!el.children)
            continue;
        b.elements.push_back(el);
    }
    const std::string blob = b.pack();
    // Checked before anything is copied, so with too little room none of the caller's buffers is
    // touched. On success the return value is the block's size in bytes.
    if (!info || capacity < long(blob.size()))
        return EG_ERR_SPACE;
    std::memcpy(info, blob.data(), blob.size());
    writePhrases(phrOrg, s.phrOrg);
    writePhrases(phrTrs, s.phrTrs);
    return int(blob.size());
}

int eg_setinfo(const char* source, const char* translation, const char* info, long infoLen,
               const char* phrOrg, const char* phrTrs)
{
    Engine& e = engine();
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    if (!source || !info || infoLen <= 0)
        return EG_ERR_ARG;
    jeeg::Info b;
    // Unpacked before the current sentence is replaced, so a malformed block leaves that sentence
    // as it was.
    if (!b.unpack(info, size_t(infoLen)))
        return EG_ERR_ARG;
    // The sentence is analysed again and the stored choices put back.
    e.cur = Sentence();
    e.cur.source = source;
    readPhrases(phrOrg, e.cur.phrOrg);
    EG_ABORT_CALLBACK cb = e.callback;
    // The callback is taken out while the sentence is analysed and put back before the result is
    // tested, so it is restored on the error path as well.
    e.callback = nullptr;
    const int r = analyse(e);
    e.callback = cb;
    if (r)
        return r;
    // A choice is taken only if the word has that many candidates now. The dictionaries may have
    // changed since the block was made, and the default choice then stays.
    for (size_t i = 0; i < e.cur.words.size() && i < b.elements.size(); ++i)
        if (b.elements[i].choice >= 0 && size_t(b.elements[i].choice) < e.cur.words[i].cands.size())
            e.cur.words[i].chosen = b.elements[i].choice;
    // Gives the words their ranges and makes the sentence valid. The stored translation has to be
    // put in afterwards, because generate() writes its own.
    generate(e, 0);
    e.cur.translation = translation ? translation : b.translation;
    readPhrases(phrTrs, e.cur.phrTrs);
    return 0;
}

int eg_getequiv(long which, long start, char* buf)
{
    Engine& e = engine();
    const Sentence& s = e.cur;
    if (!s.valid || !buf)
        return EG_ERR_NO_SENTENCE;
    // The first matching word answers, and its index is returned, which eg_getword() and
    // eg_setword() accept as word number. Words that wrote nothing are passed over.
    for (size_t i = 0; i < s.words.size(); ++i) {
        const Word& w = s.words[i];
        if (w.trsLen <= 0 || !isContent(w.kind))
            continue;
        if (!ejeg::equivHit(which, start, w.srcStart, w.srcLen, w.trsStart, w.trsLen))
            continue;
        ejeg::writeEquiv(buf, w.srcStart, w.srcLen, w.trsStart, w.trsLen);
        return int(i);
    }
    return EG_ERR_NO_EQUIV;
}

int eg_getword(long wordNo, long* length, char* buf, long mode)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    (void)mode;
    return ejeg::writeCandidates(e.cur.words[size_t(wordNo)].cands, length, buf);
}

int eg_setword(long wordNo, long yakuNo)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    // The choice is remembered only when learning is on and learnt choices are in use.
    if (!ejeg::chooseCandidate(e.dicts, e.cur.words[size_t(wordNo)], yakuNo, e.learn && e.useLearnt))
        return EG_ERR_RANGE;
    // The whole sentence is generated again, as a new gloss can change the article, the verb form
    // or a supplied object.
    generate(e, g_lastHint);
    return 0;
}

int eg_gethinshi(long wordNo, long* length, char* buf)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    return ejeg::writePosList(
        e.cur.words[size_t(wordNo)].cands, jePosOfCandidate, [](int pos) { return J(jePosName(pos)); }, length, buf);
}

// Picks a candidate by part of speech. Unlike eg_setword() it passes nothing to the learning
// dictionary.
int eg_sethinshi(long wordNo, long hinshiNo)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    Word& w = e.cur.words[size_t(wordNo)];
    const int choice = ejeg::posChoice(w.cands, hinshiNo, jePosOfCandidate);
    if (choice < 0)
        return EG_ERR_RANGE;
    w.chosen = choice;
    generate(e, g_lastHint);
    return 0;
}

int eg_canlearn(void) { return engine().initialised ? 1 : 0; }
int eg_learndic_ready(void) { return engine().dicts.learningWritable() ? 1 : 0; }
int eg_setlearn(long flag)
{
    engine().learn = flag != 0;
    return 0;
}
int eg_dellearn(const char* word)
{
    if (!word || !*word)
        return EG_ERR_ARG;
    return engine().dicts.forget(word);
}

// "JE" and ten TAB-separated values: article, unknown words, learning
// dictionary, short negation, missing subject, ～ている, subject index, the
// subject texts (comma-separated, the user's own first), object index, the
// object texts.
int eg_setmode(const char* mode)
{
    Engine& e = engine();
    std::string m = mode ? mode : "";
    if (m.starts_with("JE"))
        m = m.substr(2);
    const std::vector<std::string> v = splitTabs(m);
    // A missing, empty or non-numeric field gives the fallback and not the previous value, so each
    // call sets all the numeric settings anew.
    auto num = [&](size_t i, int fallback) {
        return i < v.size() && !v[i].empty() && v[i].find_first_not_of("-0123456789") == std::string::npos
                   ? std::atoi(v[i].c_str())
                   : fallback;
    };
    e.article = num(0, 0);
    e.romanUnknown = num(1, 0) != 0;
    e.useLearnt = num(2, 1) != 0;
    e.notShort = num(3, 0) != 0;
    e.syugo = num(4, 1);
    e.siteiru = num(5, 1);
    e.subjectIndex = num(6, 1);
    // A list needs at least two entries, as entry 0 is kept for an index out of range. Without one
    // the previous list stays.
    if (v.size() > 7) {
        const std::vector<std::string> s = splitCommas(v[7]);
        if (s.size() >= 2)
            e.subjects = s;
    }
    e.objectIndex = num(8, 1);
    if (v.size() > 9) {
        const std::vector<std::string> o = splitCommas(v[9]);
        if (o.size() >= 2)
            e.objects = o;
    }
    return 0;
}

// A translation-rule row: "NUM" (class "OTHER") chooses how numbers are
// written; any other headword with a value gives that word's English.
int eg_setyakumode(const char* word, const char* pos, const char* note, const char* trn)
{
    Engine& e = engine();
    (void)note;
    const std::string keyword = pos ? pos : "";
    // Defined words come and go by their own keyword; the translation-rule
    // rows' clearing leaves them.
    if (keyword == "-DEFINE" && (!word || !*word)) {
        e.defined.clear();
        return 0;
    }
    if (keyword == "DEFINE") {
        if (!word || !*word || !trn || !*trn)
            return EG_ERR_ARG;
        // A headword defined again replaces its earlier translation instead of adding a second
        // one.
        std::erase_if(e.defined, [&](const auto& d) { return d.first == word; });
        e.defined.emplace_back(word, trn);
        return 0;
    }
    // An empty headword clears the rows and puts the number style back to Auto as well, because
    // that style is set by a row too.
    if (!word || !*word) {
        e.yakuMode.clear();
        e.numbers = jeeg::NumberStyle::Auto;
        return 0;
    }
    if (!trn)
        return EG_ERR_ARG;
    const std::string value = splitTabs(trn)[0];
    if (std::string(word) == "NUM") {
        e.numbers = jeeg::numberStyle(value);
        return 0;
    }
    // A row without a usable value removes the headword's earlier row, and the word goes back to
    // the dictionaries.
    if (value.empty() || value.starts_with("<<")) {
        e.yakuMode.erase(word);
        return 0;
    }
    // A class that is not a positive number, such as "OTHER", makes atoi() give 0, and the word is
    // entered as a noun.
    e.yakuMode[word] = {value, pos && std::atoi(pos) > 0 ? std::atoi(pos) : EG_POS_NOUN, 0};
    return 0;
}

int eg_setdictname(int count, const EG_DICT_T* records)
{
    Engine& e = engine();
    return ejeg::openDictList(e.dicts, e.home, kLearnFile, count, records);
}

int eg_clear_cache(void)
{
    // Only the collected solutions go; the current sentence and its choices stay.
    engine().cur.solutions.clear();
    return 0;
}

// The first content word at or after *start that no dictionary knows.
int eg_search_unreg(const char* text, long* start, long* length, char* buf)
{
    Engine& e = engine();
    if (!text || !start || !length || !buf)
        return EG_ERR_ARG;
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    // Analysis works on the current sentence, so that one is put aside and moved back at the end.
    // The caller's translation and word numbers therefore stay usable after the search.
    Sentence saved = std::move(e.cur);
    e.cur = Sentence();
    e.cur.source = text;
    EG_ABORT_CALLBACK cb = e.callback;
    e.callback = nullptr;
    analyse(e);
    e.callback = cb;
    int found = 0;
    // Words without candidates by design are passed over, so that a number or a counter is not
    // reported as unknown. Defined words have their given candidate and are passed over as well.
    for (const Word& w : e.cur.words) {
        if (w.srcStart < *start || !isContent(w.kind) || w.kind == K_KEPT || w.number >= 0 || w.kind == K_COUNTER
            || !w.cands.empty() || w.kind == K_OTHER)
            continue;
        *start = w.srcStart;
        *length = w.srcLen;
        ejeg::copyWord(w.surface.data(), w.srcLen, buf);
        found = 1;
        break;
    }
    if (!found)
        *length = 0;
    e.cur = std::move(saved);
    return found;
}

int eg_get_dic_kind(const char* path) { return ejeg::dictKind(path, 1); }
// Dictionary entry text: "japanese TAB english [TAB part-of-speech code]".
int eg_checksrc(const char* text) { return ejeg::checkEntryText(text); }
int eg_setdict(const char* text, char* buf, long* length) { return ejeg::setEntry(engine().dicts, text, buf, length); }
int eg_deldict(const char* text) { return ejeg::deleteEntry(engine().dicts, text); }
int eg_getdict(const char* text, long* length, char* buf) { return ejeg::getEntry(engine().dicts, text, length, buf); }
int eg_dispsrc(const char* text, long* length, char* buf) { return eg_getdict(text, length, buf); }

int eg_referdict(const char* word, long* length, char* buf, long dictSys)
{
    Engine& e = engine();
    if (!word)
        return EG_ERR_ARG;
    // The EDICT lookup is handed over as a function, so it runs only if referList() calls it.
    return ejeg::referList(
        e.dicts, word, [&] { return e.dict.lookupJapaneseSenses(word); }, dictSys, length, buf);
}

int eg_getdicinfo(long* systemCount, long* userCount)
{
    Engine& e = engine();
    return ejeg::dictInfo(e.dict, e.dicts, systemCount, userCount);
}

int eg_setdictdesc(const char* file, const char* desc) { return ejeg::setDescription(engine().dicts, file, desc); }
int eg_getdictdesc(const char* file, long size, char* buf) { return ejeg::getDescription(file, size, buf); }

int eg_sent_search_dict(const char* source, const char* ids, long option, long* size, char* buf, long* count,
                        char* equivs)
{
    Engine& e = engine();
    (void)option;
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    if (!source)
        return EG_ERR_ARG;
    // Searches the source text directly in the term dictionaries; the current sentence is neither
    // used nor changed.
    const auto hits = ejeg::findTerms(e.dicts, source, ejeg::termDictIds(ids), true);
    return ejeg::writeSentenceSearch(hits, [](int pos) { return J(jePosName(jePosOfCandidate(pos))); }, size, buf, count, equivs);
}

int eg_getallequiv(long* count, char* equivs)
{
    Engine& e = engine();
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    const Sentence& s = e.cur;
    if (!s.valid)
        return EG_ERR_NO_SENTENCE;
    // The words eg_getequiv answers for.
    std::vector<ejeg::WordEquiv> words;
    for (size_t i = 0; i < s.words.size(); ++i) {
        const Word& w = s.words[i];
        if (w.trsLen <= 0 || !isContent(w.kind))
            continue;
        // The dictionary code of the chosen sense; 0 for words without candidates, such as numbers
        // and kept text.
        const int code = size_t(w.chosen) < w.cands.size() ? w.cands[size_t(w.chosen)].dict : 0;
        words.push_back({int(i), code, w.srcStart, w.srcLen, w.trsStart, w.trsLen});
    }
    return ejeg::writeAllEquivs(words, count, equivs);
}

int eg_guess_allequiv(const char* source, const char* translation, const char* info, long infoLen,
                      const char* ids, long option, long* count, char* equivs)
{
    Engine& e = engine();
    (void)option;
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    if (!source)
        return EG_ERR_ARG;
    const std::string trs = translation ? translation : "";
    const auto hits = ejeg::findTerms(e.dicts, source, ejeg::termDictIds(ids), true);
    // The engine's own equivalents count only when the information takes and
    // its translation is the one given: the ranges of an information are
    // those of its own translation, not of one the user has since edited.
    ejeg::EquivAt equivAt;
    // The order matters: eg_setinfo() must have succeeded before e.cur.translation can be
    // compared. It gets no translation, so the one compared is the block's own. From then on this
    // sentence is the engine's current one.
    if (!hits.empty() && info && infoLen > 0 && eg_setinfo(source, nullptr, info, infoLen, nullptr, nullptr) == 0
        && e.cur.translation == trs)
        equivAt = [](int pos, int* start, int* length) {
            EG_TRAN_EQUIV_T rec{};
            // The record lists source ranges first, so range[nSrc] is the first translation range:
            // with one source range it is range[1]. A record without a translation range counts as
            // no equivalent.
            if (eg_getequiv(0, pos, reinterpret_cast<char*>(&rec)) < 0 || rec.nTrs == 0 || rec.nSrc > 9)
                return false;
            *start = rec.range[rec.nSrc].start;
            *length = rec.range[rec.nSrc].length;
            return true;
        };
    return ejeg::writeGuesses(hits, trs, equivAt, count, equivs);
}

}  // extern "C"
