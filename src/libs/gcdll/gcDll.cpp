// The checker: one sentence at a time, words cut at blanks and punctuation,
// each word looked up in hunspell, then the grammar rules over the word list.
// Everything the glue reads (words, errors, texts) stays valid until the
// next GCS.
#include "gcDll.h"

#include "platform/files.h"
#include "platform/literal.h"

#include <hunspell/hunspell.hxx>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first line of a rule file and of a profile must equal these, trailing blanks and returns
// aside; GcGinit answers -21 otherwise.
constexpr const char* kDatabaseHeader = "QGC 1";
constexpr const char* kProfileHeader = "QGP 1";

// The numbers start again at 1 for each error type, so a rule is named by its type and number
// together.
enum Rule : BYTE {
    kRuleSpelling = 1,
    kRuleArticle = 1,
    kRuleDoubled = 2,
    kRuleAgreement = 3,
    kRuleCapital = 1,
    kRuleBlank = 2,
};

struct RuleText {
    BYTE type, rule;
    const char* name;
    const char* message;      // %s: the word
    const char* longText;
    const char* explanation;  // lines end with \r; \t makes a table
};

// The texts in UTF-8; J() gives the CP932 the workbench shows. Quoted words
// are in braces, which the dialog turns into apostrophes.
const RuleText kRules[] = {
    {GC_TYPE_SPELLING, kRuleSpelling, "綴りの誤り", "{%s} はメイン辞書にもユーザー辞書にも見つかりません。",
     "綴りを確かめてください。固有名詞などの正しい語は、無視で個人用辞書に追加できます。",
     "英文チェック用辞書にない語を示します。\r候補リストには綴りの近い語が並びます。\r個人用辞書に追加した語は、以後誤りとされません。"},
    {GC_TYPE_USAGE, kRuleArticle, "不定冠詞 a/an", "{%s} の前の不定冠詞は {%s} です。",
     "不定冠詞は次の語の最初の音で決まります。",
     "不定冠詞は、次の語の綴りではなく最初の音で決まります。\r母音の音の前では an、子音の音の前では a を使います。\r例:\r\tan apple\tan hour\r\ta university\ta one-way street"},
    {GC_TYPE_USAGE, kRuleDoubled, "語の重複", "{%s} が続けて2回使われています。", "重複した語を削除してください。",
     "同じ語が続けて現れています。\r多くの場合は入力の誤りです。"},
    {GC_TYPE_USAGE, kRuleAgreement, "指示詞と名詞の数の一致", "{%s} の後の名詞 {%s} と数が一致しません。",
     "単数の名詞には this、複数の名詞には these を使います。",
     "this は単数の名詞、these は複数の名詞の前に置きます。\r例: this book, these books"},
    {GC_TYPE_STYLE, kRuleCapital, "文頭の大文字", "文の最初の語 {%s} は大文字で始めます。",
     "文の終わりの後の語は大文字で始めます。", "文は大文字で始めます。\r前の文がピリオド、疑問符または感嘆符で終わっているときも同じです。"},
    {GC_TYPE_STYLE, kRuleBlank, "句読点の前の空白", "句読点 {%s} の前に空白があります。",
     "英文では句読点の前に空白を入れません。", "コンマ、ピリオド、セミコロン、コロン、疑問符、感嘆符の前には空白を入れません。"},
};

const char* const kTypeNames[] = {"", "スペル", "語法", "文体"};

const RuleText* findRule(int type, int rule)
{
    for (const RuleText& r : kRules)
        if (r.type == type && r.rule == rule)
            return &r;
    return nullptr;
}

// A piece of the sentence. start counts bytes from the sentence's first byte, blanks before it
// included, and error records take it over unchanged.
struct Token {
    int start = 0, length = 0;
    std::string text;
    bool word = false;  // letters, digits and apostrophes
};

// Everything that outlives a call, one set for the whole process. The glue holds pointers into
// these members, so changing one ends the life of the texts handed out from it.
struct State {
    std::unique_ptr<Hunspell> speller;
    bool open = false;
    BYTE level = 2;
    // Rule states: current (mode 16) and long-term (mode 32); 0 active.
    std::map<int, BYTE> current, longTerm;
    // This sentence's results.
    GcErrorRecord errors[GC_MAX_ERRORS];
    // A deque, since push_back leaves its elements in place: error records keep c_str pointers
    // into earlier texts, which a growing vector could move.
    std::deque<std::string> texts;
    // The last alternatives handed out.
    std::string altText;
    std::vector<int16_t> altOffsets;
    // Texts of the message block between fetch and release.
    std::string msgShort, msgText, msgLong, msgExplain;
    GcRuleType typeTable[4];
    GcRuleDesc desc;
    std::string descName;
    bool personalOpen = false;
    std::set<std::string> personal;
    std::string personalPath;
};

State& state()
{
    static State s;
    return s;
}

// Type 2, rule 3 gives 515. Rules below 256 keep the keys apart.
int ruleKey(int type, int rule) { return type * 256 + rule; }

bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '\''; }

// Cuts the sentence into words and single marks and drops the blanks: "It's well-known." gives
// "It's", "well-known" and ".".
std::vector<Token> tokenize(const std::string& s)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        Token t;
        t.start = static_cast<int>(i);
        if (isWordChar(c)) {
            size_t j = i;
            // A hyphen belongs to the word when a letter follows it: "well-known" is one token,
            // "3-4" is three.
            while (j < s.size() && (isWordChar(static_cast<unsigned char>(s[j])) ||
                                    (s[j] == '-' && j + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[j + 1])))))
                ++j;
            // A trailing apostrophe is a closing quote, not the word's.
            while (j > i + 1 && s[j - 1] == '\'')
                --j;
            t.word = true;
            t.length = static_cast<int>(j - i);
        } else {
            t.length = 1;
        }
        t.text = s.substr(i, static_cast<size_t>(t.length));
        i += static_cast<size_t>(t.length);
        tokens.push_back(std::move(t));
    }
    return tokens;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Apostrophes pass as well, so "'90" counts as a number and is not spell-checked.
bool allDigits(const std::string& s)
{
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '\'')
            return false;
    return true;
}

// Part-of-speech codes of a small closed-class lexicon; open-class words by
// their endings.
void tagWord(const std::string& word, bool isWord, BYTE* pos)
{
    static const std::map<std::string, std::vector<BYTE>> lexicon = {
        {"a", {2}}, {"an", {2}}, {"the", {2}}, {"this", {3, 17}}, {"that", {3, 58}}, {"these", {3, 17}},
        {"those", {3, 17}}, {"some", {3}}, {"any", {3}}, {"each", {3}}, {"every", {3}}, {"no", {3}},
        {"i", {24}}, {"you", {17}}, {"he", {23}}, {"she", {23}}, {"it", {17}}, {"we", {24}}, {"they", {24}},
        {"me", {22}}, {"him", {22}}, {"her", {22, 19}}, {"us", {22}}, {"them", {22}}, {"my", {19}},
        {"your", {19}}, {"his", {19, 18}}, {"its", {19}}, {"our", {19}}, {"their", {19}},
        {"be", {25}}, {"am", {26}}, {"are", {27}}, {"is", {28}}, {"was", {29}}, {"were", {30}}, {"been", {31}},
        {"being", {32}}, {"do", {33, 34}}, {"does", {35}}, {"did", {36}}, {"done", {37}}, {"have", {39, 40}},
        {"has", {41}}, {"had", {42, 43}}, {"can", {51}}, {"could", {51}}, {"will", {51}}, {"would", {51}},
        {"shall", {51}}, {"should", {51}}, {"may", {51}}, {"might", {51}}, {"must", {51}}, {"to", {52, 56}},
        {"in", {56}}, {"on", {56}}, {"at", {56}}, {"of", {56}}, {"for", {56}}, {"with", {56}}, {"from", {56}},
        {"by", {56}}, {"about", {56}}, {"into", {56}}, {"and", {57}}, {"or", {57}}, {"but", {57}},
        {"because", {58}}, {"if", {58}}, {"when", {58, 65}}, {"while", {58}}, {"not", {66}}, {"what", {64, 61}},
        {"who", {64}}, {"whom", {63}}, {"whose", {62}}, {"where", {65}}, {"why", {65}}, {"how", {65}},
        {"oh", {67}}, {"very", {53}},
    };
    if (!isWord) {
        pos[0] = 1;
        return;
    }
    const std::string w = lower(word);
    if (auto it = lexicon.find(w); it != lexicon.end()) {
        for (size_t i = 0; i < it->second.size() && i < 3; ++i)
            pos[i] = it->second[i];
        return;
    }
    // An ending counts when at least two letters stand before it: "going" passes as -ing, "sing"
    // does not and falls to the last case.
    auto ends = [&](const char* e) {
        const size_t n = std::strlen(e);
        return w.size() > n + 1 && w.compare(w.size() - n, n, e) == 0;
    };
    if (allDigits(w))
        pos[0] = 59;
    else if (std::isupper(static_cast<unsigned char>(word[0])))
        pos[0] = 13;
    else if (ends("ly"))
        pos[0] = 53;
    else if (ends("ing"))
        pos[0] = 50, pos[1] = 8;
    else if (ends("ed"))
        pos[0] = 48, pos[1] = 49;
    else if (ends("s") && !ends("ss") && !ends("us") && !ends("is"))
        pos[0] = 10, pos[1] = 47;
    else
        pos[0] = 8, pos[1] = 45;
}

// The sentence at text: up to a '.', '!' or '?' that a blank or the end
// follows, or up to a line end; the blanks and line ends after it belong to it.
int sentenceLength(const char* text, int length, bool* ended)
{
    // The mark inside "3.5" does not end the sentence, as no blank follows it. ended stays false
    // when the scan stops without a closing mark, and GcGCS reports that as sentenceOpen.
    int i = 0;
    *ended = false;
    // Blanks and line ends before it (the glue hands back what it trimmed) are its own.
    while (i < length && text[i] && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (i < length && text[i]) {
        const char c = text[i];
        if (c == '\n')
            break;
        ++i;
        if ((c == '.' || c == '!' || c == '?') && (i >= length || !text[i] || std::isspace(static_cast<unsigned char>(text[i])))) {
            *ended = true;
            break;
        }
    }
    while (i < length && text[i] && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// Bytes from 0x80 up count as well, so a sentence with double-byte characters is refused and the
// checker deals with ASCII alone.
bool isBinary(const std::string& s)
{
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f || c >= 0x80)
            return true;
    return false;
}

// Compares prefixes, so "hour" covers "hourly" and "uni" covers "university". The two lists hold
// the exceptions and are asked before the first letter, which decides for the rest.
bool startsWithVowelSound(const std::string& word)
{
    static const char* const consonantSound[] = {"uni", "use", "usu", "uti", "ure", "uro", "eu", "one", "once", "ewe"};
    static const char* const vowelSound[] = {"hour", "honest", "honor", "honour", "heir"};
    const std::string w = lower(word);
    for (const char* p : vowelSound)
        if (w.rfind(p, 0) == 0)
            return true;
    for (const char* p : consonantSound)
        if (w.rfind(p, 0) == 0)
            return false;
    return !w.empty() && std::strchr("aeiou", w[0]) != nullptr;
}

// Checks one sentence and is then thrown away. Its results go into state and the user block, where
// the glue reads them after the object is gone.
class Checker {
public:
    Checker(const std::string& sentence, int flags, GcUserBlock* user) : m_s(sentence), m_flags(flags), m_user(user)
    {
    }

    // 0 checked, 2 too many errors to handle.
    int run()
    {
        // The tokens come first, as everything after works on them. Spelling errors are recorded
        // before grammar errors, so the list is not in text order.
        m_tokens = tokenize(m_s);
        fillWords();
        State& st = state();
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token& t = m_tokens[i];
            if (!t.word || allDigits(t.text) || known(t.text))
                continue;
            GcErrorRecord& e = add(GC_TYPE_SPELLING, kRuleSpelling, i, t.text.c_str(), nullptr);
            e.flags = GC_ERR_SPELLING;
            // A word the 33-byte copy would cut is not offered to the personal dictionary.
            if (t.text.size() <= 32)
                e.flags |= GC_ERR_ADDABLE;
            (void)st;
        }
        if (m_flags & GC_CHECK_GRAMMAR)
            grammar();
        return m_overflow ? 2 : 0;
    }

private:
    // Personal words match in the very case in which they were added. A word of 100 bytes or more
    // that is not personal counts as unknown without asking hunspell.
    static bool known(const std::string& word)
    {
        State& st = state();
        if (st.personal.count(word))
            return true;
        // hunspell's words are capped far below what a sentence can hold.
        return word.size() < 100 && st.speller && st.speller->spell(word);
    }

    void fillWords()
    {
        int n = 0;
        for (const Token& t : m_tokens) {
            // Words past the table are left out here but still checked; add clamps their index to
            // the last entry.
            if (n >= GC_MAX_WORDS)
                break;
            GcWordEntry& w = m_user->words[n++];
            std::snprintf(w.text, sizeof w.text, "%s", t.text.c_str());
            tagWord(t.text, t.word, w.pos);
        }
    }

    bool active(int type, int rule) const
    {
        // operator[] adds a 0 for a rule not seen before, so a rule is on until something turns it
        // off. A non-zero value in either table is enough for that.
        State& st = state();
        return st.current[ruleKey(type, rule)] == 0 && st.longTerm[ruleKey(type, rule)] == 0;
    }

    // Makes the next error record and links it into the user block. When the list is full or the
    // rule unknown it notes the overflow, which run turns into 2, and returns a cleared spare, so
    // callers can write to the result without testing it.
    GcErrorRecord& add(BYTE type, BYTE rule, size_t token, const char* a1, const char* a2)
    {
        static GcErrorRecord spare;
        const RuleText* r = findRule(type, rule);
        if (m_count >= GC_MAX_ERRORS || !r) {
            m_overflow = true;
            spare = GcErrorRecord{};
            return spare;
        }
        State& st = state();
        GcErrorRecord& e = st.errors[m_count];
        e = GcErrorRecord{};
        e.word = static_cast<int32_t>(std::min<size_t>(token, GC_MAX_WORDS - 1));
        e.rule = rule;
        e.ruleType = type;
        e.hasExplanation = 1;
        e.start = m_tokens[token].start;
        e.length = m_tokens[token].length;
        char buffer[512];
        // Each word is cut to 60 bytes to fit the buffer. The temporary strings live to the end of
        // this statement, so their c_str has to be used within it. A message with one %s ignores
        // the second argument.
        std::snprintf(buffer, sizeof buffer, J(r->message).c_str(), a1 ? std::string(a1).substr(0, 60).c_str() : "",
                      a2 ? std::string(a2).substr(0, 60).c_str() : "");
        m_messages[m_count] = buffer;
        m_user->errors[m_count] = &e;
        // The list is closed anew after every error; the array needs one slot more than
        // GC_MAX_ERRORS for this.
        m_user->errors[m_count + 1] = nullptr;
        ++m_count;
        return e;
    }

    // Gives the record a single replacement. The record holds a bare pointer, so the text is kept
    // in state until the next GcGCS clears it.
    void replacement(GcErrorRecord& e, const std::string& text)
    {
        State& st = state();
        st.texts.push_back(text);
        e.replacements = st.texts.back().c_str();
        e.replacementCount = 1;
        e.replacementOffset[0] = 0;
    }

    void grammar()
    {
        const BYTE level = state().level;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token& t = m_tokens[i];
            const Token* next = i + 1 < m_tokens.size() ? &m_tokens[i + 1] : nullptr;
            const std::string lw = lower(t.text);
            if (t.word && next && next->word && (lw == "a" || lw == "an") && active(GC_TYPE_USAGE, kRuleArticle) &&
                std::isalpha(static_cast<unsigned char>(next->text[0])) && !allUpper(next->text)) {
                // For "a apple" wantAn is true and the article is "a", so the fix is "an"; for "An
                // university" it is "A", the capital kept. Longer words all in capitals are left
                // out above, since an abbreviation may be read letter by letter.
                const bool wantAn = startsWithVowelSound(next->text);
                if (wantAn != (lw == "an")) {
                    std::string fix = wantAn ? "an" : "a";
                    if (std::isupper(static_cast<unsigned char>(t.text[0])))
                        fix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fix[0])));
                    GcErrorRecord& e = add(GC_TYPE_USAGE, kRuleArticle, i, next->text.c_str(), fix.c_str());
                    replacement(e, fix);
                }
            }
            // "had had" and "that that" are sound English.
            if (t.word && next && next->word && lower(next->text) == lw && !allDigits(lw) && lw != "had" &&
                lw != "that" && active(GC_TYPE_USAGE, kRuleDoubled)) {
                // The second word is the one reported, and the deletion takes the blank before it:
                // in "the the" it starts at 3 and is 4 bytes long.
                GcErrorRecord& e = add(GC_TYPE_USAGE, kRuleDoubled, i + 1, next->text.c_str(), nullptr);
                e.proposeDelete = 1;
                e.deleteStart = t.start + t.length;
                e.deleteLength = next->start + next->length - e.deleteStart;
            }
            if (t.word && next && next->word && (lw == "this" || lw == "these") &&
                active(GC_TYPE_USAGE, kRuleAgreement))
                agreement(i);
            if (!t.word && std::strchr(",.;:!?", t.text[0]) && t.start > 0 && m_s[static_cast<size_t>(t.start) - 1] == ' ' &&
                i > 0 && active(GC_TYPE_STYLE, kRuleBlank)) {
                // Walks back over the whole run of blanks: with "Hello  , you" the comma is at 7,
                // b ends at 5 and 2 bytes go.
                int b = t.start;
                while (b > 0 && m_s[static_cast<size_t>(b) - 1] == ' ')
                    --b;
                GcErrorRecord& e = add(GC_TYPE_STYLE, kRuleBlank, i, t.text.c_str(), nullptr);
                e.proposeDelete = 1;
                e.deleteStart = b;
                e.deleteLength = t.start - b;
            }
        }
        // Casual writing may start in lower case.
        const bool afterEnd = (m_flags & (GC_CHECK_FIRST | GC_CHECK_AGAIN)) || m_user->continuesPrevious;
        // Looks at the first token alone, so a sentence opening with a quote or a digit is passed
        // over. Level 3 skips the rule whatever the profile says.
        if (level != 3 && afterEnd && !m_tokens.empty() && m_tokens[0].word &&
            std::islower(static_cast<unsigned char>(m_tokens[0].text[0])) && active(GC_TYPE_STYLE, kRuleCapital)) {
            std::string fix = m_tokens[0].text;
            fix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fix[0])));
            GcErrorRecord& e = add(GC_TYPE_STYLE, kRuleCapital, 0, m_tokens[0].text.c_str(), nullptr);
            replacement(e, fix);
        }
    }

    static bool allUpper(const std::string& w)
    {
        for (char c : w)
            if (std::islower(static_cast<unsigned char>(c)))
                return false;
        return w.size() > 1;
    }

    void agreement(size_t i)
    {
        static const std::set<std::string> notPlural = {"news", "series", "species", "means", "physics",
                                                        "mathematics", "is", "was", "has", "does", "this",
                                                        "yes", "thus", "plus", "always", "perhaps"};
        const Token& det = m_tokens[i];
        const Token& noun = m_tokens[i + 1];
        const std::string n = lower(noun.text);
        const bool singularDet = lower(det.text) == "this";
        std::string fix;
        if (singularDet) {
            // A plural is guessed from the spelling: for "this books" the s comes off, "book" is
            // known, and the fix is "these". The endings -ss, -us and -is and the listed words are
            // not taken for plurals.
            const bool plural = n.size() > 3 && n.back() == 's' && n[n.size() - 2] != 's' && n[n.size() - 2] != 'u' &&
                                n[n.size() - 2] != 'i' && !notPlural.count(n) && known(n.substr(0, n.size() - 1));
            if (plural)
                fix = "these";
        } else {
            // "these" before a singular noun: only where the noun ends the
            // phrase, so that an adjective ("these new books") is not taken for it.
            const Token* after = i + 2 < m_tokens.size() ? &m_tokens[i + 2] : nullptr;
            static const std::set<std::string> verbs = {"is", "was", "has", "does"};
            // "these book." qualifies, as a mark follows and "books" is known; in "these new
            // books" the word after "new" is no listed verb, so nothing is reported.
            const bool ends = !after || !after->word || verbs.count(lower(after->text));
            if (ends && n.back() != 's' && known(n + "s") && !notPlural.count(n + "s"))
                fix = "this";
        }
        if (fix.empty())
            return;
        if (std::isupper(static_cast<unsigned char>(det.text[0])))
            fix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fix[0])));
        GcErrorRecord& e = add(GC_TYPE_USAGE, kRuleAgreement, i, det.text.c_str(), noun.text.c_str());
        replacement(e, fix);
    }

    // A reference: the sentence has to outlive the checker, as the local string in GcGCS does.
    const std::string& m_s;
    int m_flags;
    GcUserBlock* m_user;
    std::vector<Token> m_tokens;
    int m_count = 0;
    bool m_overflow = false;

public:
    // Runs parallel to the error records in state, under the same index. Static, because
    // GcGmessage reads it after the checker is gone.
    static std::string m_messages[GC_MAX_ERRORS];
};

std::string Checker::m_messages[GC_MAX_ERRORS];

// Finds a record by its address, so GcGmessage must be given the pointer from the user block and
// not a copy of the record.
int errorIndex(const GcErrorRecord* e)
{
    State& st = state();
    const ptrdiff_t i = e - st.errors;
    return i >= 0 && i < GC_MAX_ERRORS ? static_cast<int>(i) : -1;
}

// A path that was set wins, then a non-empty XDG_CONFIG_HOME, then .config under HOME. Worked out
// on each call, so a path set later takes effect at the next one.
std::string personalPath()
{
    State& st = state();
    if (!st.personalPath.empty())
        return st.personalPath;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"))
        base = std::string(h) + "/.config";
    return base + "/quillon/personal.dic";
}

// Appends to lines without clearing them. Trailing blanks and returns go, so files with CR LF ends
// compare equal to the headers; empty lines stay in.
bool readLines(const std::string& osPath, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!platform::readAll(osPath, bytes))
        return false;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

}  // namespace

void GcSetPersonalDictPath(const char* path) { state().personalPath = path ? path : ""; }

// Mode 1 opens the checker, mode 2 changes the level of an open one; both need a complete init
// block. -54 means a bad argument or call, -12 already open, -30 a rule file or dictionary that
// cannot be read and -21 a wrong header or an unreadable profile.
int GcGinit(int mode, GcInitBlock* init, GcUserBlock* user)
{
    State& st = state();
    if (!init || !user || user->magic != 0xAD || !init->ruleFiles[0] || !init->profilePath)
        return -54;
    if (mode == 2) {
        if (!st.open)
            return -54;
        st.level = init->level;
        return 0;
    }
    if (mode != 1)
        return -54;
    if (st.open)
        return -12;
    init->failedRuleFile = GC_NO_RULE_FILE;
    std::vector<std::string> lines;
    if (!readLines(platform::toOsPath(init->ruleFiles[0]), lines)) {
        init->failedRuleFile = 0;
        return -30;
    }
    if (lines.empty() || lines[0] != kDatabaseHeader)
        return -21;
    std::string dictionary;
    for (const std::string& line : lines)
        if (line.rfind("dictionary ", 0) == 0)
            dictionary = line.substr(11);
    std::vector<std::string> profile;
    if (!readLines(platform::toOsPath(init->profilePath), profile) || profile.empty() || profile[0] != kProfileHeader)
        return -21;
    // Both tables start anew from the profile, so states set through GcGprofile before opening are
    // lost, even if the open fails further down.
    st.longTerm.clear();
    st.current.clear();
    for (const std::string& line : profile) {
        int type = 0, rule = 0;
        if (std::sscanf(line.c_str(), "off %d %d", &type, &rule) == 2)
            st.longTerm[ruleKey(type, rule)] = 1;
    }
    const std::string aff = dictionary + ".aff", dic = dictionary + ".dic";
    // Tested beforehand, because Hunspell's constructor does not report a missing file.
    if (dictionary.empty() || !std::ifstream(aff) || !std::ifstream(dic)) {
        init->failedRuleFile = 0;
        return -30;
    }
    st.speller = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    // Personal words outlive a close, but a new speller has not been told of them; without this
    // they could be missing from its suggestions.
    for (const std::string& w : st.personal)
        st.speller->add(w);
    st.level = init->level;
    st.open = true;
    return 0;
}

// Checks the one sentence that starts at text + offset; length counts from there. Returns 0 after
// a full check, 3 after spelling alone, 2 with too many errors, -50 for a sentence too long or not
// plain ASCII, -54 for bad arguments or a closed checker.
int GcGCS(const char* text, int length, int flags, int offset, int32_t* consumed, GcUserBlock* user)
{
    State& st = state();
    if (!text || !consumed || !user || length < 0 || offset < 0)
        return -54;
    if (!st.open)
        return -54;
    // Cleared before the sentence is looked at, so a refused one leaves no results of the last one
    // behind.
    user->errors[0] = nullptr;
    for (GcWordEntry& w : user->words)
        w = GcWordEntry{};
    st.texts.clear();
    bool ended = false;
    const int n = sentenceLength(text + offset, length, &ended);
    *consumed = n;
    // consumed and this are set even when the sentence is then refused, so the caller can step
    // over it.
    user->sentenceOpen = ended ? 0 : 1;
    std::string sentence(text + offset, static_cast<size_t>(n));
    if (n > GC_MAX_SENTENCE || isBinary(sentence))
        return -50;
    Checker checker(sentence, flags, user);
    const int result = checker.run();
    return result == 0 && !(flags & GC_CHECK_GRAMMAR) ? 3 : result;
}

// Mode 1 fills the message block for an error of the last GcGCS, mode 2 empties it. The strings
// live in state, so the next fetch replaces them.
int GcGmessage(int mode, GcErrorRecord* error, GcMessageBlock* message, GcUserBlock*)
{
    State& st = state();
    if (!message)
        return -54;
    if (mode == 2) {
        message->shortText = message->message = message->longText = message->explanation = nullptr;
        return 0;
    }
    const int i = error ? errorIndex(error) : -1;
    const RuleText* r = error ? findRule(error->ruleType, error->rule) : nullptr;
    if (mode != 1 || i < 0 || !r)
        return -54;
    st.msgShort = Checker::m_messages[i];
    st.msgText = st.msgShort;
    st.msgLong = J(r->longText);
    st.msgExplain = J(r->explanation);
    message->shortText = st.msgShort.c_str();
    message->message = st.msgText.c_str();
    message->longText = message->kind == GC_MSG_SHORT ? nullptr : st.msgLong.c_str();
    message->explanation = message->kind == GC_MSG_EXPLAIN ? st.msgExplain.c_str() : nullptr;
    return 0;
}

// Accepts a checker that is already closed. Rule states and personal words stay in memory, but
// adding a word needs GcPersonalDict mode 1 again.
int GcClose(int mode, void*, int* result, GcUserBlock*)
{
    State& st = state();
    if (mode != 1)
        return -54;
    st.speller.reset();
    st.open = false;
    st.personalOpen = false;
    if (result)
        *result = 0;
    return 0;
}

int GcGprofile(int ruleType, int rule, int mode, BYTE* state_, int, GcUserBlock*)
{
    State& st = state();
    if (!state_ || !findRule(ruleType, rule))
        return -54;
    const int key = ruleKey(ruleType, rule);
    switch (mode) {
    // Off in either table reads as 1, so mode 16 with 0 does not bring back a rule that the
    // long-term table has off.
    case 1: *state_ = st.current[key] || st.longTerm[key] ? 1 : 0; return 0;
    case 16: st.current[key] = *state_; return 0;
    case 32: st.longTerm[key] = *state_; return 0;
    default: return -54;
    }
}

// With kind 0 it lists the types, otherwise it describes one rule. The answer points into state
// and is overwritten by the next call of the same sort; mode 2 has nothing to free.
int GcGdesc(int mode, int ruleType, int rule, int kind, const void** desc, BYTE* count, int, GcUserBlock*)
{
    State& st = state();
    if (mode == 2)
        return 0;
    if (mode != 1 || !desc)
        return -54;
    if (kind == 0) {
        for (BYTE t = 1; t <= 3; ++t)
            st.typeTable[t - 1] = GcRuleType{t, kTypeNames[t]};
        st.typeTable[3] = GcRuleType{};
        *desc = st.typeTable;
        if (count)
            *count = 3;
        return 0;
    }
    const RuleText* r = findRule(ruleType, rule);
    if (!r)
        return -54;
    st.descName = J(r->name);
    st.desc = GcRuleDesc{{static_cast<BYTE>(ruleType), static_cast<BYTE>(rule)}, st.descName.c_str()};
    *desc = &st.desc;
    if (count)
        *count = 1;
    return 0;
}

int GcStatistics(int mode, GcUserBlock*) { return mode == 1 ? 0 : -54; }

// Mode 0 lists suggestions, mode 1 tells whether the word is a personal one, mode 2 releases and
// does nothing. A word of 32 bytes or more gets an empty list.
int GcSpellAlternatives(const char* word, const char** text, const int16_t** offsets, int16_t* count, int mode, int,
                        GcUserBlock*)
{
    State& st = state();
    if (!word)
        return -54;
    if (mode == 1)
        return st.personal.count(word) ? GC_ALT_KNOWN : 0;
    if (mode == 2)
        return 0;
    if (mode != 0 || !text || !offsets || !count)
        return -54;
    st.altText.clear();
    st.altOffsets.clear();
    const std::string w = word;
    std::vector<std::string> found;
    if (st.speller && w.size() < 32)
        found = st.speller->suggest(w);
    for (const std::string& s : found) {
        // Offsets are 16-bit, so the text stays under 32000 bytes. "cat" and "cart" are stored as
        // cat, zero, cart, zero, with the offsets 0 and 4.
        if (st.altText.size() + s.size() + 1 >= 32000 || st.altOffsets.size() >= 30)
            break;
        st.altOffsets.push_back(static_cast<int16_t>(st.altText.size()));
        st.altText += s;
        st.altText += '\0';
    }
    *count = static_cast<int16_t>(st.altOffsets.size());
    // Added after the count is taken, so the end mark is not counted. The pointers are fetched
    // after the last append, which could move the buffers.
    st.altOffsets.push_back(GC_ALT_END);
    *text = st.altText.c_str();
    *offsets = st.altOffsets.data();
    return *count > 0 ? GC_ALT_FOUND : 0;
}

int GcPersonalDict(int mode, GcPersonalDictBlock* block, GcUserBlock*)
{
    State& st = state();
    if (!block)
        return -54;
    const std::string path = personalPath();
    if (mode == 1) {
        std::vector<std::string> lines;
        // A missing file is no error: nothing is loaded, and the first added word creates it.
        readLines(path, lines);
        for (const std::string& w : lines)
            if (!w.empty()) {
                st.personal.insert(w);
                if (st.speller)
                    st.speller->add(w);
            }
        st.personalOpen = true;
        return 0;
    }
    if (mode != 2 || !st.personalOpen || !block->word || !*block->word)
        return -54;
    const std::string w = block->word;
    if (st.personal.insert(w).second) {
        std::string bytes;
        platform::readAll(path, bytes);
        // Keeps the new word from running into a last line without an end.
        if (!bytes.empty() && bytes.back() != '\n')
            bytes += '\n';
        bytes += w + "\n";
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // The word is taken out again on failure, so that a second try writes the file and does
        // not pass for a duplicate.
        if (!platform::replaceFile(path, bytes)) {
            st.personal.erase(w);
            return -1;
        }
        if (st.speller)
            st.speller->add(w);
    }
    return 0;
}
