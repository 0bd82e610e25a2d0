// The engine's translation context: one sentence at a time, tokenised, looked up
// in EDICT and the user entries, and put in Japanese order around a be-verb or the
// first verb. The translate information written by eg_getinfo is decoded by zavido.
#include "ejeglib.h"

#include "activeDicts.h"
#include "edictIndex.h"
#include "egShared.h"
#include "termSearch.h"
#include "infoFormat.h"
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "platform/files.h"
#include "platform/literal.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ejeg::Candidate;
using ejeg::copyText;
using ejeg::readPhrases;
using ejeg::splitTabs;
using ejeg::writeList;
using ejeg::writePhrases;

struct Word {
    int srcStart = 0, srcLen = 0;  // byte range in the source
    int trsStart = 0, trsLen = 0;  // byte range in the translation
    std::string surface;           // as written
    std::string key;               // lower-case base form that found the candidates
    std::vector<Candidate> cands;
    int chosen = 0;
    bool noTrans = false;  // kept as written
    bool keptPhrase = false;  // a "do not translate" phrase: not even its width changes
    bool punct = false;
    int function = 0;      // FunctionWord kind, 0 for content words
    int phrase = -1;       // source phrase index covering the word
};

enum FunctionWord { FW_NONE, FW_ARTICLE, FW_BE, FW_BE_PAST, FW_OTHER };

struct Sentence {
    std::string source;
    std::string translation;
    std::vector<Word> words;
    std::vector<int16_t> phrOrg;  // 3 values per source phrase
    std::vector<int16_t> phrTrs;
    std::vector<std::string> solutions;
    bool valid = false;
};

struct Engine {
    ejeg::EdictIndex dict;
    bool dictLoaded = false;
    bool initialised = false;
    EG_ABORT_CALLBACK callback = nullptr;
    std::string home;
    std::string mode;
    bool je = false;
    bool learn = false;
    int tokenDelayMs = 0;
    Sentence cur;
    std::map<std::string, Candidate> yakuMode;   // SetYakuMode entries
    std::map<char, std::string> punctuation;     // SetYakuMode's choice for '.' and ','
    // The document's defined words (keyword "DEFINE"): headword as written,
    // split into its tokens, and the translation given for it.
    std::vector<std::pair<std::vector<std::string>, std::string>> defined;
    ejeg::ActiveDicts dicts;
    // Switches of eg_setmode the engine honours.
    bool useLearnt = true;
    bool polite = true;          // です/ます rather than だ
    bool lowerCapitals = true;   // words in capitals are looked up as lower case
    bool keepProperNouns = false;
    bool splitLong = false;         // long sentences cut at their commas
    bool imperativeAsStatement = false;
    bool nakaguro = true;           // katakana nouns in a row joined by the connector
    bool splitCompounds = true;     // hyphenated words unknown as a whole, by their parts
    bool alwaysPossessive = false;  // "'s" never read as "is"
    // The translation-rule rows of katakana, numbers, letters, abbreviations
    // and symbols, as the index of the chosen rendering (0: as the dictionary has it).
    bool dropLongVowel = false;
    std::string connector = J("・");
    int numberStyle = 0;
    int letterWidth = 0;  // 1 to full width, 2 to half width
    int abbreviation = 0;
    int symbolWidth = 0;
    std::map<std::string, std::pair<std::string, int>> functionWords;
};

// The learning dictionary the engine keeps in its home folder.
constexpr const char* kLearnFile = "ejlearn.ldc";

Engine& engine()
{
    static Engine e;
    return e;
}

// Japanese literals are written as UTF-8 here and converted once to CP932.
void initFunctionWords(Engine& e)
{
    if (!e.functionWords.empty())
        return;
    struct { const char* en; const char* jp; int kind; } table[] = {
        {"a", "", FW_ARTICLE}, {"an", "", FW_ARTICLE}, {"the", "", FW_ARTICLE},
        {"is", "", FW_BE}, {"are", "", FW_BE}, {"am", "", FW_BE}, {"be", "", FW_BE},
        {"was", "", FW_BE_PAST}, {"were", "", FW_BE_PAST},
        {"this", "これ", FW_OTHER}, {"that", "それ", FW_OTHER}, {"these", "これら", FW_OTHER},
        {"those", "それら", FW_OTHER}, {"it", "それ", FW_OTHER}, {"i", "私", FW_OTHER},
        {"you", "あなた", FW_OTHER}, {"he", "彼", FW_OTHER}, {"she", "彼女", FW_OTHER},
        {"we", "私たち", FW_OTHER}, {"they", "彼ら", FW_OTHER}, {"my", "私の", FW_OTHER},
        {"your", "あなたの", FW_OTHER}, {"his", "彼の", FW_OTHER}, {"her", "彼女の", FW_OTHER},
        {"our", "私たちの", FW_OTHER}, {"their", "彼らの", FW_OTHER}, {"its", "その", FW_OTHER},
        {"of", "の", FW_OTHER}, {"and", "と", FW_OTHER}, {"or", "または", FW_OTHER},
        {"in", "で", FW_OTHER}, {"on", "の上で", FW_OTHER}, {"at", "で", FW_OTHER},
        {"to", "に", FW_OTHER}, {"with", "と共に", FW_OTHER}, {"for", "のために", FW_OTHER},
        {"from", "から", FW_OTHER}, {"not", "ない", FW_OTHER}, {"very", "とても", FW_OTHER},
    };
    for (auto& t : table)
        e.functionWords[t.en] = {J(t.jp), t.kind};
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower((unsigned char)c));
    return out;
}


const std::map<std::string, std::string>& irregulars()
{
    static const std::map<std::string, std::string> m = {
        {"went", "go"}, {"gone", "go"}, {"saw", "see"}, {"seen", "see"}, {"had", "have"},
        {"has", "have"}, {"did", "do"}, {"does", "do"}, {"done", "do"}, {"made", "make"},
        {"took", "take"}, {"taken", "take"}, {"gave", "give"}, {"given", "give"},
        {"came", "come"}, {"wrote", "write"}, {"written", "write"}, {"ate", "eat"},
        {"ran", "run"}, {"got", "get"}, {"said", "say"}, {"told", "tell"}, {"found", "find"},
        {"thought", "think"}, {"bought", "buy"}, {"brought", "bring"}, {"knew", "know"},
        {"men", "man"}, {"women", "woman"}, {"children", "child"}, {"feet", "foot"},
        {"teeth", "tooth"}, {"mice", "mouse"}, {"people", "person"},
    };
    return m;
}

// ------------------------------------------------ renderings of the rule rows

// Characters of a CP932 text changed between their half-width (ASCII) and
// full-width forms: to full width with toFull, else to half width; only the
// characters `which` accepts (given as their ASCII form) change.
std::string changeWidth(const std::string& cp932, bool toFull, bool (*which)(char16_t))
{
    QString text = platform::fromCp932(cp932);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (toFull && u > 0x20 && u < 0x7f && which(u))
            c = QChar(char16_t(u - 0x20 + 0xff00));
        else if (!toFull && u > 0xff00 && u < 0xff5f && which(char16_t(u - 0xff00 + 0x20)))
            c = QChar(char16_t(u - 0xff00 + 0x20));
    }
    return platform::toCp932(text);
}

bool isLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSymbol(char16_t c) { return c > 0x20 && c < 0x7f && !isLetter(c) && !(c >= '0' && c <= '9'); }

bool allKatakana(const std::string& cp932)
{
    const QString text = platform::fromCp932(cp932);
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x30a1 && c.unicode() <= 0x30fc; });
}

// A katakana word without its last long-vowel mark ("コンピューター" → "コンピュータ").
std::string withoutLongVowel(const std::string& cp932)
{
    QString text = platform::fromCp932(cp932);
    if (text.size() > 2 && text.endsWith(QChar(0x30fc)))
        text.chop(1);
    return platform::toCp932(text);
}

// A number written in digits, as the number row asks: 1 digits, 2 full-width
// digits, 3 kanji digit by digit, 4 kanji numerals, 5 and 6 digits with the
// units 万, 億 and 兆 (half or full width). Longer numbers stay as written.
std::string writeNumber(const std::string& digits, int style)
{
    static const char16_t kanji[] = u"〇一二三四五六七八九";
    static const char16_t units[] = u"万億兆";
    if (style <= 0 || style > 6 || digits.empty() || digits.size() > 16)
        return digits;
    QString out;
    if (style <= 3) {
        for (char d : digits)
            out += style == 1 ? QChar(char16_t(d)) : style == 2 ? QChar(char16_t(0xff10 + (d - '0'))) : QChar(kanji[d - '0']);
        return platform::toCp932(out);
    }
    const std::string n = digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    const auto digit = [&](int d) {
        return style == 4 ? QChar(kanji[d]) : style == 5 ? QChar(char16_t('0' + d)) : QChar(char16_t(0xff10 + d));
    };
    if (n == "0")
        return platform::toCp932(QString(digit(0)));
    // Groups of four digits from the right, each followed by its unit.
    const size_t groups = (n.size() + 3) / 4;
    for (size_t g = 0; g < groups; ++g) {
        const size_t end = n.size() - 4 * (groups - 1 - g), begin = end >= 4 ? end - 4 : 0;
        const std::string group = std::string(4 - (end - begin), '0') + n.substr(begin, end - begin);
        if (group == "0000")
            continue;
        if (style == 4) {
            static const char16_t places[] = u"千百十";
            for (int i = 0; i < 4; ++i) {
                const int d = group[size_t(i)] - '0';
                if (!d)
                    continue;
                // "千", "百", "十" stand alone for one of them: 1111 is 千百十一.
                if (d > 1 || i == 3)
                    out += digit(d);
                if (i < 3)
                    out += QChar(places[i]);
            }
        } else {
            const size_t first = group.find_first_not_of('0');
            for (size_t i = first; i < 4; ++i)
                out += digit(group[i] - '0');
        }
        if (const size_t unit = groups - 1 - g; unit > 0)
            out += QChar(units[unit - 1]);
    }
    return platform::toCp932(out);
}

// The full spelling of an abbreviation: the English sense of its Japanese
// equivalent made of words whose initials are its letters ("UN": "United Nations").
std::string fullSpelling(ejeg::EdictIndex& dict, const std::string& abbreviation, const std::string& japanese)
{
    for (const Candidate& sense : dict.lookupJapaneseSenses(japanese, 16)) {
        std::string initials;
        bool wordStart = true;
        for (char c : sense.text) {
            if (wordStart && std::isalpha((unsigned char)c))
                initials += char(std::toupper((unsigned char)c));
            wordStart = c == ' ' || c == '-';
        }
        if (initials == abbreviation && sense.text.find(' ') != std::string::npos)
            return sense.text;
    }
    return {};
}

// An abbreviation's rendering as the abbreviation row asks: 1 as written,
// 2 the Japanese, 3 the full spelling, 4 both with the Japanese, 5 both with
// the full spelling (in full-width brackets). Without a full spelling the
// abbreviation stands as written.
std::string abbreviationText(ejeg::EdictIndex& dict, int style, const std::string& written, const std::string& japanese)
{
    const std::string full = style == 3 || style == 5 ? fullSpelling(dict, written, japanese) : std::string();
    switch (style) {
    case 1: return written;
    case 3: return full.empty() ? written : full;
    case 4: return written + J("（") + japanese + J("）");
    case 5: return full.empty() ? written : written + J("（") + full + J("）");
    default: return japanese;
    }
}

// The index of a rule row's value among its choices; 0 for any other text.
int choiceIndex(const std::string& value, std::initializer_list<const char*> choices)
{
    int i = 0;
    for (const char* c : choices) {
        if (value == J(c))
            return i;
        ++i;
    }
    return 0;
}

// Base forms to try for an inflected word, the word itself first.
std::vector<std::string> baseForms(const std::string& w)
{
    std::vector<std::string> out{w};
    auto irr = irregulars().find(w);
    if (irr != irregulars().end())
        out.push_back(irr->second);
    auto ends = [&](const char* s) { return w.size() > std::strlen(s) + 1 && w.ends_with(s); };
    auto stem = [&](size_t n) { return w.substr(0, w.size() - n); };
    if (ends("ies") || ends("ied"))
        out.push_back(stem(3) + "y");
    if (ends("es"))
        out.push_back(stem(2));
    if (ends("s") && !ends("ss"))
        out.push_back(stem(1));
    if (ends("ed")) {
        out.push_back(stem(2));
        out.push_back(stem(1));
        std::string s = stem(2);
        if (s.size() > 2 && s[s.size() - 1] == s[s.size() - 2])
            out.push_back(s.substr(0, s.size() - 1));
    }
    if (ends("ing")) {
        std::string s = stem(3);
        out.push_back(s);
        out.push_back(s + "e");
        if (s.size() > 2 && s[s.size() - 1] == s[s.size() - 2])
            out.push_back(s.substr(0, s.size() - 1));
    }
    return out;
}

std::vector<Candidate> lookupWord(Engine& e, const std::string& key)
{
    const auto y = e.yakuMode.find(key);
    return ejeg::orderCandidates(y == e.yakuMode.end() ? nullptr : &y->second, e.dicts, key,
                                 e.dict.lookupEnglish(key), e.useLearnt);
}

int pollAbort(Engine& e) { return ejeg::pollAbort(e.callback, e.tokenDelayMs); }

struct Token {
    int start, len;
    bool alpha, punct;
    bool apostropheS = false;  // the "'s" cut from the word before it
};

// The end of "&name;", "&#123;" or "&#x1F;" at i, or i when there is none.
size_t entityEnd(const std::string& s, size_t i)
{
    size_t j = i + 1;
    if (j < s.size() && s[j] == '#')
        ++j;
    const size_t name = j;
    while (j < s.size() && j - name < 32 && std::isalnum((unsigned char)s[j]))
        ++j;
    return j > name && j < s.size() && s[j] == ';' ? j + 1 : i;
}

std::vector<Token> tokenize(const std::string& s)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        size_t j = i;
        if (std::isalnum(c)) {
            while (j < s.size() && (std::isalnum((unsigned char)s[j]) || s[j] == '\'' || s[j] == '-'))
                ++j;
            while (j > i + 1 && (s[j - 1] == '\'' || s[j - 1] == '-'))
                --j;
            out.push_back({int(i), int(j - i), bool(std::isalpha(c)), false});
        } else if (c == '&' && entityEnd(s, i) > i) {
            // A character or entity reference of a page stays one piece, as written.
            j = entityEnd(s, i);
            out.push_back({int(i), int(j - i), false, false});
        } else if (c >= 0x80) {
            while (j < s.size() && (unsigned char)s[j] >= 0x80)
                j += IsCp932LeadByte((unsigned char)s[j]) && j + 1 < s.size() ? 2 : 1;
            out.push_back({int(i), int(j - i), false, false});
        } else {
            j = i + 1;
            out.push_back({int(i), 1, false, true});
        }
        i = j;
    }
    return out;
}

const char* punctJapanese(char c)
{
    switch (c) {
    case '.': return "。";
    case ',': return "、";
    case '?': return "か。";
    case '!': return "！";
    case ':': return "：";
    case ';': return "；";
    default: return nullptr;
    }
}

// A punctuation mark in the translation: the translation-rule rows' choice for
// the full stop and the comma, else the Japanese mark, else as written.
std::string punctText(const Engine& e, const std::string& surface)
{
    if (auto c = e.punctuation.find(surface[0]); c != e.punctuation.end())
        return c->second;
    const char* p = punctJapanese(surface[0]);
    return p ? J(p) : surface;
}

// Words the mode keeps as written: words in capitals when they are not to be
// read as lower case, and capitalised words inside the sentence (proper nouns)
// when those stay English.
bool keptAsWritten(const Engine& e, const std::string& surface, bool first)
{
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const bool capitals = surface.size() > 1 && std::all_of(surface.begin(), surface.end(), upper);
    if (capitals)
        return !e.lowerCapitals;
    return e.keepProperNouns && !first && upper(surface[0]);
}

// Whether a defined word begins at token t (a headword may begin with a digit).
bool startsDefined(const Engine& e, const std::string& source, const std::vector<Token>& toks, size_t t)
{
    for (const auto& d : e.defined)
        if (!d.first.empty() && source.compare(size_t(toks[t].start), size_t(toks[t].len), d.first[0]) == 0)
            return true;
    return false;
}

// Builds the words of e.cur from its source and source phrases.
int analyse(Engine& e, long hint)
{
    Sentence& s = e.cur;
    s.words.clear();
    std::vector<Token> toks = tokenize(s.source);
    // "cat's": the word and its "'s" are read apart.
    for (size_t t = 0; t < toks.size(); ++t) {
        const Token tk = toks[t];
        if (tk.alpha && tk.len > 2 && s.source[size_t(tk.start + tk.len - 2)] == '\'' &&
            (s.source[size_t(tk.start + tk.len - 1)] | 0x20) == 's') {
            toks[t].len -= 2;
            toks.insert(toks.begin() + std::ptrdiff_t(t) + 1, Token{tk.start + tk.len - 2, 2, false, false, true});
            ++t;
        }
    }
    // Whether an "'s" before token u is the possessive: always when the
    // settings say so, else when a noun follows before any other kind of word.
    auto possessiveAt = [&](size_t u) {
        if (e.alwaysPossessive)
            return true;
        for (; u < toks.size() && toks[u].alpha; ++u) {
            const std::string lw = lower(std::string_view(s.source).substr(size_t(toks[u].start), size_t(toks[u].len)));
            if (e.functionWords.count(lw))
                return false;
            for (const std::string& b : baseForms(lw))
                if (auto c = lookupWord(e, b); !c.empty()) {
                    if (c[0].pos == EG_POS_NOUN)
                        return true;
                    if (c[0].pos == EG_POS_VERB)
                        return false;
                    break;
                }
        }
        return false;
    };
    const int nPhr = int(s.phrOrg.size() / 3);
    // The innermost phrase holding the byte (the shortest; of equal ones the
    // last, as the nesting in eg_getinfo reads them), and the do-not-translate
    // phrase holding it; points hold nothing.
    auto holds = [&](int p, int pos) { return pos >= s.phrOrg[3 * p + 1] && pos <= s.phrOrg[3 * p + 2]; };
    auto phraseOf = [&](int pos) {
        int best = -1;
        for (int p = 0; p < nPhr; ++p)
            if (holds(p, pos) && (best < 0 || s.phrOrg[3 * p + 2] - s.phrOrg[3 * p + 1] <=
                                                   s.phrOrg[3 * best + 2] - s.phrOrg[3 * best + 1]))
                best = p;
        return best;
    };
    auto keptOf = [&](int pos) {
        for (int p = 0; p < nPhr; ++p)
            if (holds(p, pos) && s.phrOrg[3 * p] == EG_PHRASE_NOTRANS)
                return p;
        return -1;
    };
    for (size_t t = 0; t < toks.size();) {
        if (int a = pollAbort(e))
            return a;
        const Token& tk = toks[t];
        Word w;
        w.srcStart = tk.start;
        w.phrase = phraseOf(tk.start);
        // A "do not translate" phrase is one word kept as written.
        if (const int kept = keptOf(tk.start); kept >= 0) {
            const int last = std::min<int>(s.phrOrg[3 * kept + 2], int(s.source.size()) - 1);
            size_t u = t;
            while (u < toks.size() && toks[u].start <= last)
                ++u;
            w.srcLen = toks[u - 1].start + toks[u - 1].len - tk.start;
            w.surface = s.source.substr(tk.start, w.srcLen);
            w.noTrans = true;
            w.keptPhrase = true;
            s.words.push_back(std::move(w));
            t = u;
            continue;
        }
        w.srcLen = tk.len;
        w.surface = s.source.substr(tk.start, tk.len);
        if (tk.punct) {
            w.punct = true;
            s.words.push_back(std::move(w));
            ++t;
            continue;
        }
        if (tk.apostropheS) {
            w.key = "'s";
            if (possessiveAt(t + 1)) {
                w.function = FW_OTHER;
                w.cands.push_back({J("の"), EG_POS_PREP, e.dicts.basicCode()});
            } else {
                w.function = FW_BE;
            }
            s.words.push_back(std::move(w));
            ++t;
            continue;
        }
        if (!tk.alpha && !startsDefined(e, s.source, toks, t)) {
            w.noTrans = true;
            s.words.push_back(std::move(w));
            ++t;
            continue;
        }
        // A defined word, longest first, is translated as given.
        size_t definedLength = 0;
        const std::string* definedText = nullptr;
        for (const auto& [words, text] : e.defined) {
            if (words.size() <= definedLength || t + words.size() > toks.size())
                continue;
            bool same = true;
            for (size_t k = 0; k < words.size() && same; ++k)
                same = s.source.compare(size_t(toks[t + k].start), size_t(toks[t + k].len), words[k]) == 0;
            if (same) {
                definedLength = words.size();
                definedText = &text;
            }
        }
        if (definedText) {
            const Token& last = toks[t + definedLength - 1];
            w.srcLen = last.start + last.len - tk.start;
            w.surface = s.source.substr(size_t(tk.start), size_t(w.srcLen));
            w.key = w.surface;
            w.noTrans = false;
            w.cands.push_back({*definedText, EG_POS_NOUN, 0});
            s.words.push_back(std::move(w));
            t += definedLength;
            continue;
        }
        // Longest phrase of up to four words first.
        size_t used = 1;
        for (size_t n = std::min<size_t>(4, toks.size() - t); n >= 2; --n) {
            bool allAlpha = true;
            std::string key;
            for (size_t k = 0; k < n; ++k) {
                allAlpha = allAlpha && toks[t + k].alpha;
                if (k)
                    key += ' ';
                key += lower(std::string_view(s.source).substr(toks[t + k].start, toks[t + k].len));
            }
            if (!allAlpha)
                continue;
            auto c = lookupWord(e, key);
            if (!c.empty()) {
                w.key = key;
                w.cands = std::move(c);
                used = n;
                break;
            }
        }
        if (used > 1) {
            w.srcLen = toks[t + used - 1].start + toks[t + used - 1].len - tk.start;
            w.surface = s.source.substr(tk.start, w.srcLen);
        } else {
            const std::string lw = lower(w.surface);
            auto fw = e.functionWords.find(lw);
            const bool first = std::all_of(s.words.begin(), s.words.end(), [](const Word& x) { return x.punct; });
            const bool capitals = w.surface.size() > 1 && std::all_of(w.surface.begin(), w.surface.end(), [](char c) {
                                      return c >= 'A' && c <= 'Z';
                                  });
            std::vector<Candidate> abbreviated =
                capitals && e.abbreviation > 0 && fw == e.functionWords.end() ? lookupWord(e, lw) : std::vector<Candidate>();
            if (!abbreviated.empty()) {
                // An abbreviation the dictionary knows, written as the rule row asks.
                w.key = lw;
                w.cands.push_back({abbreviationText(e.dict, e.abbreviation, w.surface, abbreviated[0].text),
                                   EG_POS_NOUN, abbreviated[0].dict});
            } else if (fw == e.functionWords.end() && keptAsWritten(e, w.surface, first)) {
                w.key = lw;
                w.noTrans = true;
            } else if (fw != e.functionWords.end() && !e.yakuMode.count(lw)) {
                w.key = lw;
                w.function = fw->second.second;
                if (!fw->second.first.empty())
                    w.cands.push_back({fw->second.first, EG_POS_PRON, e.dicts.basicCode()});
            } else {
                for (const std::string& b : baseForms(lw)) {
                    auto c = lookupWord(e, b);
                    if (!c.empty()) {
                        w.key = b;
                        w.cands = std::move(c);
                        break;
                    }
                }
                // A compound the dictionary does not hold whole ("dog-cat"),
                // from its parts when every part is known.
                if (w.key.empty() && e.splitCompounds && lw.find('-') != std::string::npos) {
                    std::string text;
                    bool known = true;
                    for (size_t from = 0; known && from <= lw.size();) {
                        const size_t to = std::min(lw.find('-', from), lw.size());
                        known = false;
                        for (const std::string& b : baseForms(lw.substr(from, to - from)))
                            if (auto c = lookupWord(e, b); !c.empty()) {
                                text += c[0].text;
                                known = true;
                                break;
                            }
                        from = to + 1;
                    }
                    if (known) {
                        w.key = lw;
                        w.cands.push_back({text, EG_POS_NOUN, e.dicts.basicCode()});
                    }
                }
                if (w.key.empty())
                    w.key = lw;
            }
        }
        s.words.push_back(std::move(w));
        t += used;
    }
    (void)hint;
    return 0;
}

bool endsInLetterOrDigit(const std::string& text)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size(); i += IsCp932LeadByte((unsigned char)text[i]) && i + 1 < text.size() ? 2 : 1)
        last = i;
    return last != std::string::npos && last + 1 == text.size() && (unsigned char)text[last] < 0x80 &&
           std::isalnum((unsigned char)text[last]);
}

// The text of a word kept as written: numbers as the number row asks, letters
// and symbols in the width their rows ask; a "do not translate" phrase as it stands.
std::string keptText(const Engine& e, const Word& w)
{
    if (w.keptPhrase)
        return w.surface;
    if (!w.surface.empty() && w.surface.find_first_not_of("0123456789") == std::string::npos)
        return writeNumber(w.surface, e.numberStyle);
    std::string text = w.surface;
    if (e.letterWidth)
        text = changeWidth(text, e.letterWidth == 1, isLetter);
    if (e.symbolWidth)
        text = changeWidth(text, e.symbolWidth == 1, isSymbol);
    return text;
}

// A punctuation mark or symbol in the translation: the rows' choice for the
// full stop and the comma, else the Japanese mark, else the symbol in the
// width the symbol row asks.
std::string markText(const Engine& e, const std::string& surface)
{
    if (e.punctuation.count(surface[0]) || punctJapanese(surface[0]))
        return punctText(e, surface);
    return e.symbolWidth ? changeWidth(surface, e.symbolWidth == 1, isSymbol) : surface;
}

// Sentences of more words than this are cut at their commas when the settings
// ask for long sentences to be translated clause by clause.
constexpr int kLongSentenceWords = 10;

// Writes the translation from the chosen candidates and records every word's
// translation range.
void generate(Engine& e)
{
    Sentence& s = e.cur;
    std::string out;
    size_t katakanaEnd = std::string::npos;  // where the last katakana noun ended in out
    auto put = [&](Word& w) {
        if (w.function == FW_ARTICLE || w.function == FW_BE || w.function == FW_BE_PAST) {
            w.trsStart = int(out.size());
            w.trsLen = 0;
            return;
        }
        const bool translated = !w.punct && !w.noTrans && !w.cands.empty();
        std::string text = w.punct ? markText(e, w.surface) : translated ? w.cands[size_t(w.chosen)].text : keptText(e, w);
        const bool katakanaNoun = translated && !w.function && w.cands[size_t(w.chosen)].pos == EG_POS_NOUN &&
                                  allKatakana(text);
        if (katakanaNoun && e.dropLongVowel)
            text = withoutLongVowel(text);
        // Katakana nouns in a row ("ペン・ケース") are joined by the connector.
        if (katakanaNoun && e.nakaguro && katakanaEnd == out.size())
            out += e.connector;
        // Words kept in English stay apart from each other (a letter that
        // ends the text, not the second byte of a double-byte character).
        if (endsInLetterOrDigit(out) && !text.empty() && (unsigned char)text[0] < 0x80)
            out += ' ';
        w.trsStart = int(out.size());
        w.trsLen = int(text.size());
        out += text;
        katakanaEnd = katakanaNoun ? out.size() : std::string::npos;
    };
    auto isVerb = [&](const Word& w) {
        return !w.function && !w.noTrans && !w.punct && !w.cands.empty() && w.cands[size_t(w.chosen)].pos == EG_POS_VERB;
    };
    std::string topic = J("は"), object = J("を"), copula = J(e.polite ? "です" : "だ"),
                copulaPast = J(e.polite ? "でした" : "だった");
    // One clause [b, c) in Japanese order: around its first be-verb, else its
    // first verb; a clause that begins with a verb is an imperative.
    auto clause = [&](size_t b, size_t c) {
        size_t be = 0, verb = 0;
        for (size_t i = b + 1; i < c; ++i) {
            const Word& w = s.words[i];
            if (!be && (w.function == FW_BE || w.function == FW_BE_PAST))
                be = i;
            if (!verb && isVerb(w))
                verb = i;
        }
        auto objectAndVerb = [&](size_t v, size_t from) {
            bool hasObject = false;
            for (size_t i = from; i < c; ++i) {
                hasObject = hasObject || !s.words[i].function;
                put(s.words[i]);
            }
            if (hasObject)
                out += object;
            put(s.words[v]);
        };
        if (b < c && isVerb(s.words[b])) {
            objectAndVerb(b, b + 1);
            // "Eat the books.": "本を食べること。" as an instruction, "本を食べる。" as a statement.
            if (!e.imperativeAsStatement)
                out += J("こと");
        } else if (be) {
            for (size_t i = b; i < be; ++i)
                put(s.words[i]);
            out += topic;
            put(s.words[be]);
            for (size_t i = be + 1; i < c; ++i)
                put(s.words[i]);
            out += s.words[be].function == FW_BE_PAST ? copulaPast : copula;
        } else if (verb) {
            for (size_t i = b; i < verb; ++i)
                put(s.words[i]);
            out += topic;
            objectAndVerb(verb, verb + 1);
        } else {
            for (size_t i = b; i < c; ++i)
                put(s.words[i]);
        }
    };
    // The closing marks follow the clause; a symbol ("50 %") stays in it.
    size_t endBody = s.words.size();
    while (endBody > 0 && s.words[endBody - 1].punct && punctJapanese(s.words[endBody - 1].surface[0]))
        --endBody;
    const auto words = std::count_if(s.words.begin(), s.words.begin() + std::ptrdiff_t(endBody),
                                     [](const Word& w) { return !w.punct; });
    size_t from = 0;
    if (e.splitLong && words > kLongSentenceWords) {
        for (size_t i = 0; i < endBody; ++i) {
            const Word& w = s.words[i];
            if (w.punct && (w.surface == "," || w.surface == ";")) {
                clause(from, i);
                put(s.words[i]);
                from = i + 1;
            }
        }
    }
    clause(from, endBody);
    for (size_t i = endBody; i < s.words.size(); ++i) {
        Word& w = s.words[i];
        w.trsStart = int(out.size());
        std::string text = markText(e, w.surface);
        w.trsLen = int(text.size());
        out += text;
    }
    s.translation = std::move(out);
    std::vector<ejeg::Span> spans;
    for (const Word& w : s.words)
        spans.push_back({w.srcStart, w.srcLen, w.trsStart, w.trsLen});
    s.phrTrs = ejeg::placePhrases(s.phrOrg, spans, int(s.translation.size()));
    s.valid = true;
}

// JE mode: longest headword or reading match, glosses joined by blanks.
std::string translateJapanese(Engine& e, const std::string& src, int& abort, std::vector<ejeg::Span>* spans = nullptr)
{
    std::string out;
    size_t i = 0;
    while (i < src.size()) {
        if ((abort = pollAbort(e)))
            return {};
        std::vector<size_t> ends;
        size_t j = i;
        for (int n = 0; n < 8 && j < src.size(); ++n) {
            j += IsCp932LeadByte((unsigned char)src[j]) && j + 1 < src.size() ? 2 : 1;
            ends.push_back(j);
        }
        std::string gloss;
        size_t used = ends.empty() ? 1 : ends[0] - i;
        for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
            if ((unsigned char)src[i] < 0x80)
                break;
            // The user dictionaries of the list answer before EDICT here too.
            const std::string piece = src.substr(i, *it - i);
            const std::vector<Candidate> own = e.dicts.lookup(ejeg::lowerAscii(piece));
            gloss = own.empty() ? e.dict.lookupJapanese(piece) : own.front().text;
            if (!gloss.empty()) {
                used = *it - i;
                break;
            }
        }
        std::string text = gloss.empty() ? src.substr(i, used) : gloss;
        if (text == J("。"))
            text = ".";
        else if (text == J("、"))
            text = ",";
        if (!out.empty() && text != "." && text != ",")
            out += ' ';
        if (spans)
            spans->push_back({int(i), int(used), int(out.size()), int(text.size())});
        out += text;
        i += used;
    }
    return out;
}

const char* posNames[EG_POS_COUNT] = {"不明", "名詞", "動詞", "形容詞", "副詞", "代名詞", "前置詞",
                                      "接続詞", "冠詞", "助動詞", "数詞", "間投詞", "記号", "句"};

bool wordOk(Engine& e, long wordNo) { return e.cur.valid && wordNo >= 0 && wordNo < long(e.cur.words.size()); }

// The value of a translation-rule row the engine applies. It cannot tell how a
// conjunction or preposition is used, so it takes the use its word order
// gives them: conjunctions join nouns, prepositions modify the verb.
std::string specValue(const std::string& cls, const std::string& usages, const std::string& values)
{
    const std::vector<std::string> u = splitTabs(usages), v = splitTabs(values);
    const std::string wanted = cls == "C" ? J("名詞接続") : cls == "P" ? J("動詞修飾") : std::string();
    for (size_t i = 0; i < u.size() && i < v.size(); ++i)
        if (!wanted.empty() && u[i] == wanted)
            return v[i];
    return v[0];
}

int specPos(const std::string& cls)
{
    static const std::map<std::string, int> letters = {
        {"X", EG_POS_AUX}, {"C", EG_POS_CONJ}, {"P", EG_POS_PREP}, {"A", EG_POS_ART}, {"N", EG_POS_PRON}};
    if (auto l = letters.find(cls); l != letters.end())
        return l->second;
    const int n = std::atoi(cls.c_str());
    return n > 0 && n < EG_POS_COUNT ? n : EG_POS_NOUN;
}

}  // namespace

namespace ejeg {
std::string posName(int pos)
{
    return J(posNames[pos >= 0 && pos < EG_POS_COUNT ? pos : 0]);
}
}  // namespace ejeg

extern "C" {

int eg_init2(const char* home, EG_ABORT_CALLBACK callback)
{
    Engine& e = engine();
    e.callback = callback;
    e.home = home ? home : "";
    e.tokenDelayMs = ejeg::tokenDelayFromEnv();
    initFunctionWords(e);
    if (!e.dictLoaded) {
        e.dictLoaded = ejeg::loadEdict(e.dict);
        if (!e.dictLoaded)
            return EG_ERR_DICT;
    }
    // Until a list names a learning dictionary the engine learns into its own.
    ejeg::resetDicts(e.dicts, e.home, kLearnFile);
    e.cur = Sentence();
    e.initialised = true;
    return 0;
}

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

int eg_version(char* buf)
{
    if (!buf)
        return EG_ERR_ARG;
    std::strcpy(buf, "ejeglib 2.0 EDICT");
    return 0;
}

int eg_translate_one(long hint, const char* source, const char* pattern, long capacity, char* out,
                     char* phrOrg, char* phrTrs)
{
    Engine& e = engine();
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    if (!source || !out || capacity <= 0)
        return EG_ERR_ARG;
    e.cur = Sentence();
    e.cur.source = source;
    (void)pattern;  // patterns come from the translation memory; the engine has none
    readPhrases(phrOrg, e.cur.phrOrg);
    if (e.je) {
        int abort = 0;
        std::vector<ejeg::Span> spans;
        std::string t = translateJapanese(e, e.cur.source, abort, &spans);
        if (abort)
            return abort;
        e.cur.translation = t;
        e.cur.phrTrs = ejeg::placePhrases(e.cur.phrOrg, spans, int(t.size()));
        e.cur.valid = true;
    } else {
        if (int r = analyse(e, hint))
            return r;
        generate(e);
    }
    writePhrases(phrTrs, e.cur.phrTrs);
    return copyText(e.cur.translation, capacity, out);
}

int eg_translate(long maxSol, long hint, const char* source, long* length, char* out, char* phr)
{
    Engine& e = engine();
    if (!length || !out || maxSol <= 0)
        return EG_ERR_ARG;
    const long cap = *length + 1;
    std::vector<char> tmp(size_t(std::max<long>(cap, 1)));
    int r = eg_translate_one(hint, source, "", cap, tmp.data(), nullptr, phr);
    if (r < 0) {
        *length = 0;
        return r;
    }
    ejeg::collectSolutions(e.cur, maxSol, [&] { generate(e); });
    return ejeg::writeSolutions(e.cur.solutions, length, out);
}

int eg_settran(long solNo)
{
    Engine& e = engine();
    if (!ejeg::chooseSolution(e.cur, solNo))
        return EG_ERR_RANGE;
    generate(e);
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
    ejeg::InfoBuilder b;
    b.source = s.source;
    b.translation = s.translation;
    // Leaves first (one per word), then one node per source phrase above them.
    // A phrase lies under the smallest other phrase that holds all of it; of
    // phrases over the same bytes the later one lies under the earlier, so the
    // links always lead to a wider or an earlier phrase and never loop.
    const int nPhr = int(s.phrOrg.size() / 3);
    auto phFirst = [&](int p) { return int(s.phrOrg[size_t(3 * p + 1)]); };
    auto phLast = [&](int p) { return int(s.phrOrg[size_t(3 * p + 2)]); };
    std::vector<int> phraseParent(size_t(nPhr), -1);
    for (int p = 0; p < nPhr; ++p) {
        int& best = phraseParent[size_t(p)];
        for (int q = 0; q < nPhr; ++q) {
            const bool same = phFirst(q) == phFirst(p) && phLast(q) == phLast(p);
            if (q == p || phFirst(q) > phFirst(p) || phLast(q) < phLast(p) || (same && q > p))
                continue;
            if (best < 0 || phLast(q) - phFirst(q) <= phLast(best) - phFirst(best))
                best = q;
        }
    }
    for (const Word& w : s.words) {
        ejeg::InfoElement el;
        el.src = {{uint16_t(w.srcStart), uint16_t(w.srcLen)}};
        if (w.trsLen > 0)
            el.trs = {{uint16_t(w.trsStart), uint16_t(w.trsLen)}};
        el.pos = w.punct ? EG_POS_PUNCT
                 : w.function == FW_ARTICLE ? EG_POS_ART
                 : (w.function == FW_BE || w.function == FW_BE_PAST) ? EG_POS_AUX
                 : w.cands.empty() ? EG_POS_UNKNOWN
                                   : w.cands[size_t(w.chosen)].pos;
        el.children = 0;
        el.attr = int16_t(w.noTrans ? ejeg::ATTR_NOTRANS
                          : (!w.punct && !w.function && w.cands.empty()) ? ejeg::ATTR_UNKNOWN
                          : w.function ? ejeg::ATTR_FUNCTION : ejeg::ATTR_WORD);
        el.parent = int16_t(w.phrase >= 0 ? int(s.words.size()) + w.phrase : -1);
        el.choice = uint16_t(w.chosen);
        b.elements.push_back(el);
    }
    for (int p = 0; p < nPhr; ++p) {
        ejeg::InfoElement el;
        const int first = s.phrOrg[size_t(3 * p + 1)], last = s.phrOrg[size_t(3 * p + 2)];
        el.src = {{uint16_t(std::max(first, 0)), uint16_t(std::max(last - first + 1, 0))}};
        if (s.phrTrs.size() >= size_t(3 * p + 3) && s.phrTrs[size_t(3 * p + 2)] >= s.phrTrs[size_t(3 * p + 1)])
            el.trs = {{uint16_t(s.phrTrs[size_t(3 * p + 1)]),
                       uint16_t(s.phrTrs[size_t(3 * p + 2)] - s.phrTrs[size_t(3 * p + 1)] + 1)}};
        el.pos = EG_POS_PHRASE;
        el.children = int16_t(std::count_if(s.words.begin(), s.words.end(), [&](const Word& w) { return w.phrase == p; }) +
                              std::count(phraseParent.begin(), phraseParent.end(), p));
        el.attr = ejeg::ATTR_PHRASE;
        el.parent = int16_t(phraseParent[size_t(p)] >= 0 ? int(s.words.size()) + phraseParent[size_t(p)] : -1);
        b.elements.push_back(el);
    }
    std::string blob = b.build();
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
    ejeg::InfoBuilder b;
    if (!b.parse(info, size_t(infoLen)))
        return EG_ERR_ARG;
    // The sentence is analysed again and the stored choices put back.
    Sentence s;
    s.source = source;
    readPhrases(phrOrg, s.phrOrg);
    EG_ABORT_CALLBACK cb = e.callback;
    e.callback = nullptr;
    e.cur = s;
    int r = e.je ? 0 : analyse(e, 0);
    e.callback = cb;
    if (r)
        return r;
    for (size_t i = 0; i < e.cur.words.size() && i < b.elements.size(); ++i)
        if (b.elements[i].choice < e.cur.words[i].cands.size())
            e.cur.words[i].chosen = b.elements[i].choice;
    if (e.je)
        e.cur.valid = true;
    else
        generate(e);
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
    for (size_t i = 0; i < s.words.size(); ++i) {
        const Word& w = s.words[i];
        if (w.punct || w.function == FW_ARTICLE || w.trsLen <= 0)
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
    const Word& w = e.cur.words[size_t(wordNo)];
    // A word no dictionary knows is offered as written, from no dictionary
    // (id 0): the workbench then asks to register it.
    if (w.cands.empty() && !w.punct && !w.surface.empty())
        return ejeg::writeCandidates({{w.surface, EG_POS_UNKNOWN, 0}}, length, buf);
    return ejeg::writeCandidates(w.cands, length, buf);
}

int eg_setword(long wordNo, long yakuNo)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    if (!ejeg::chooseCandidate(e.dicts, e.cur.words[size_t(wordNo)], yakuNo, e.learn && e.useLearnt))
        return EG_ERR_RANGE;
    generate(e);
    return 0;
}

int eg_gethinshi(long wordNo, long* length, char* buf)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    return ejeg::writePosList(
        e.cur.words[size_t(wordNo)].cands, [](int pos) { return pos; }, ejeg::posName, length, buf);
}

int eg_sethinshi(long wordNo, long hinshiNo)
{
    Engine& e = engine();
    if (!wordOk(e, wordNo))
        return EG_ERR_RANGE;
    Word& w = e.cur.words[size_t(wordNo)];
    const int choice = ejeg::posChoice(w.cands, hinshiNo, [](int pos) { return pos; });
    if (choice < 0)
        return EG_ERR_RANGE;
    w.chosen = choice;
    generate(e);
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
    Engine& e = engine();
    if (!word || !*word)
        return EG_ERR_ARG;
    // The word as written ("Pens") was learnt under the base form that found its
    // candidates ("pen").
    const std::vector<std::string> forms = baseForms(lower(word));
    auto learnt = std::find_if(forms.begin(), forms.end(), [&](const std::string& f) { return !e.dicts.learnt(f).empty(); });
    return e.dicts.forget(learnt == forms.end() ? forms.front() : *learnt);
}

int eg_setmode(const char* mode)
{
    Engine& e = engine();
    e.mode = mode ? mode : "";
    // A mode beginning with "JE" makes this engine translate Japanese to English.
    e.je = e.mode.starts_with("JE");
    const std::vector<std::string> v = splitTabs(e.je ? e.mode.substr(2) : e.mode);
    auto on = [&](size_t i, bool fallback) {
        return i < v.size() && !v[i].empty() && v[i].find_first_not_of("0123456789") == std::string::npos
                   ? std::atoi(v[i].c_str()) != 0
                   : fallback;
    };
    // EJ: capitals, long sentences, imperatives, です/ます, nakaguro, proper
    // nouns, compounds, 's, learning dictionary (twice). JE: the learning
    // dictionary is the third value.
    e.useLearnt = on(e.je ? 2 : 8, true);
    if (!e.je) {
        e.lowerCapitals = on(0, true);
        e.splitLong = on(1, false);
        e.imperativeAsStatement = on(2, false);
        e.polite = on(3, true);
        e.nakaguro = on(4, true);
        e.keepProperNouns = on(5, false);
        e.splitCompounds = on(6, true);
        e.alwaysPossessive = on(7, false);
    }
    return 0;
}

// A translation-rule row: a headword, its class letter (or a part-of-speech
// number), the usages and the chosen value of each, both TAB-separated.
int eg_setyakumode(const char* word, const char* pos, const char* note, const char* trn)
{
    Engine& e = engine();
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
        std::vector<std::string> words;
        const std::string head = word;
        for (const Token& tk : tokenize(head))
            words.push_back(head.substr(size_t(tk.start), size_t(tk.len)));
        if (words.empty())
            return EG_ERR_ARG;
        std::erase_if(e.defined, [&](const auto& d) { return d.first == words; });
        e.defined.emplace_back(std::move(words), trn);
        return 0;
    }
    if (!word || !*word) {
        e.yakuMode.clear();
        e.punctuation.clear();
        e.dropLongVowel = false;
        e.connector = J("・");
        e.numberStyle = e.letterWidth = e.abbreviation = e.symbolWidth = 0;
        return 0;
    }
    if (!trn)
        return EG_ERR_ARG;
    const std::string value = specValue(pos ? pos : "", note ? note : "", trn);
    const std::string w = word;
    if (w == J("長音")) {
        e.dropLongVowel = value == J("カタカナ語の最後の長音をとる");
        return 0;
    }
    if (w == J("連結文字")) {
        e.connector = value == J("半角スペース") ? " " : value == J("なし") ? "" : J("・");
        return 0;
    }
    if (w == J("数字")) {
        e.numberStyle = choiceIndex(value, {"<< 自動変換 >>", "12345", "１２３４５", "一二三四五", "一万二千三百四十五",
                                            "1万2345", "１万２３４５"});
        return 0;
    }
    if (w == J("英文字") || w == J("記号")) {
        (w == J("英文字") ? e.letterWidth : e.symbolWidth) =
            choiceIndex(value, {"辞書登録のまま", "半角文字を全角に変換する", "全角文字を半角に変換する"});
        return 0;
    }
    if (w == J("略語")) {
        e.abbreviation = choiceIndex(value, {"辞書登録のまま", "略語", "和訳", "フルスペル", "略語＋和訳", "略語＋フルスペル"});
        return 0;
    }
    if (w == J("句点") || w == J("読点")) {
        // "。 (句点)": the mark is what comes before the explanation.
        const std::string mark = value.substr(0, value.find(" ("));
        if (!mark.empty())
            e.punctuation[w == J("句点") ? '.' : ','] = mark;
        return 0;
    }
    const std::string key = lower(word);
    // The dictionary's or the user's own translation: no row of ours.
    if (value.empty() || value.starts_with("<<")) {
        e.yakuMode.erase(key);
        return 0;
    }
    std::string text = value == J("（訳さない）") ? std::string() : value;
    for (size_t at; (at = text.find(J("～"))) != std::string::npos;)
        text.erase(at, J("～").size());
    e.yakuMode[key] = {text, specPos(pos ? pos : "")};
    return 0;
}

int eg_setdictname(int count, const EG_DICT_T* records)
{
    Engine& e = engine();
    return ejeg::openDictList(e.dicts, e.home, kLearnFile, count, records);
}
int eg_clear_cache(void)
{
    engine().cur.solutions.clear();
    return 0;
}

int eg_search_unreg(const char* text, long* start, long* length, char* buf)
{
    Engine& e = engine();
    if (!text || !start || !length || !buf)
        return EG_ERR_ARG;
    const std::string s = text;
    for (const Token& t : tokenize(s)) {
        if (t.start < *start || !t.alpha)
            continue;
        const std::string w = lower(std::string_view(s).substr(t.start, t.len));
        if (e.functionWords.count(w))
            continue;
        bool known = false;
        for (const std::string& b : baseForms(w))
            if (e.yakuMode.count(b) || e.dicts.knows(b) || e.dict.hasEnglish(b)) {
                known = true;
                break;
            }
        if (known)
            continue;
        *start = t.start;
        *length = t.len;
        ejeg::copyWord(s.data() + t.start, t.len, buf);
        return 1;
    }
    *length = 0;
    return 0;
}

int eg_get_dic_kind(const char* path) { return ejeg::dictKind(path, 0); }
// Dictionary entry text: "english TAB japanese [TAB part-of-speech code]".
int eg_checksrc(const char* text) { return ejeg::checkEntryText(text); }

int eg_setdict(const char* text, char* buf, long* length) { return ejeg::setEntry(engine().dicts, text, buf, length); }

int eg_deldict(const char* text) { return ejeg::deleteEntry(engine().dicts, text); }

int eg_referdict(const char* word, long* length, char* buf, long dictSys)
{
    Engine& e = engine();
    if (!word)
        return EG_ERR_ARG;
    const std::string key = ejeg::lowerAscii(word);
    return ejeg::referList(
        e.dicts, key, [&] { return e.dict.lookupEnglish(key); }, dictSys, length, buf);
}

int eg_getdict(const char* text, long* length, char* buf) { return ejeg::getEntry(engine().dicts, text, length, buf); }

int eg_dispsrc(const char* text, long* length, char* buf) { return eg_getdict(text, length, buf); }

int eg_getdicinfo(long* systemCount, long* userCount)
{
    Engine& e = engine();
    return ejeg::dictInfo(e.dict, e.dicts, systemCount, userCount);
}

int eg_setdictdesc(const char* file, const char* desc) { return ejeg::setDescription(engine().dicts, file, desc); }

int eg_getdictdesc(const char* file, long size, char* buf) { return ejeg::getDescription(file, size, buf); }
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
        if (w.punct || w.function == FW_ARTICLE || w.trsLen <= 0)
            continue;
        const int code = size_t(w.chosen) < w.cands.size() ? w.cands[size_t(w.chosen)].dict : 0;
        words.push_back({int(i), code, w.srcStart, w.srcLen, w.trsStart, w.trsLen});
    }
    return ejeg::writeAllEquivs(words, count, equivs);
}

int eg_sent_search_dict(const char* source, const char* ids, long option, long* size, char* buf, long* count,
                        char* equivs)
{
    Engine& e = engine();
    (void)option;
    if (!e.initialised)
        return EG_ERR_NOT_INIT;
    if (!source)
        return EG_ERR_ARG;
    const auto hits = ejeg::findTerms(e.dicts, source, ejeg::termDictIds(ids), false);
    return ejeg::writeSentenceSearch(hits, ejeg::posName, size, buf, count, equivs);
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
    const auto hits = ejeg::findTerms(e.dicts, source, ejeg::termDictIds(ids), false);
    // The engine's own equivalents count only when the information's
    // translation is the one given, and they are the information's own
    // ranges: a sentence rendered again with the dictionaries of now may
    // word the translation otherwise (a term list added since gives its own
    // equivalent first), and its ranges would not fit the given text.
    ejeg::EquivAt equivAt;
    ejeg::InfoBuilder stored;
    if (!hits.empty() && info && infoLen > 0 && stored.parse(info, size_t(infoLen)) && stored.translation == trs)
        equivAt = [&stored](int pos, int* start, int* length) {
            for (const ejeg::InfoElement& el : stored.elements) {
                if (el.children != 0 || el.trs.empty() || el.trs[0].length == 0)
                    continue;
                for (const ejeg::InfoRange& r : el.src)
                    if (pos >= r.start && pos < r.start + r.length) {
                        *start = el.trs[0].start;
                        *length = el.trs[0].length;
                        return true;
                    }
            }
            return false;
        };
    return ejeg::writeGuesses(hits, trs, equivAt, count, equivs);
}

}  // extern "C"
