// English forms and romanisation of the JE engine.
#include "jeEnglish.h"

#include "platform/codepage.h"

#include <QString>

#include <cctype>
#include <map>

namespace jeeg {

namespace {

// Builds English output for the engine: verb forms, negated auxiliaries, articles, numbers in
// figures or words, and Latin spellings of kana. Each public function works from its arguments
// alone, and the only state kept between calls is constant tables filled on first use. A gloss has
// its first word inflected, with the irregular table consulted before the spelling rules for past
// forms. Japanese input arrives as CP932 and is decoded to UTF-16 before it is examined character
// by character.
struct Irregular {
    const char* past;
    const char* participle;
};

// Keyed by the exact lowercase base form, so "understand" needs its own entry beside "stand". A
// verb missing here gets the regular "-ed" rules.
const std::map<std::string, Irregular>& irregulars()
{
    static const std::map<std::string, Irregular> m = {
        {"be", {"was", "been"}},        {"begin", {"began", "begun"}},   {"become", {"became", "become"}},
        {"bring", {"brought", "brought"}}, {"buy", {"bought", "bought"}}, {"come", {"came", "come"}},
        {"do", {"did", "done"}},        {"drink", {"drank", "drunk"}},   {"drive", {"drove", "driven"}},
        {"eat", {"ate", "eaten"}},      {"fall", {"fell", "fallen"}},    {"feel", {"felt", "felt"}},
        {"find", {"found", "found"}},   {"fly", {"flew", "flown"}},      {"forget", {"forgot", "forgotten"}},
        {"get", {"got", "got"}},        {"give", {"gave", "given"}},     {"go", {"went", "gone"}},
        {"have", {"had", "had"}},       {"hear", {"heard", "heard"}},    {"hold", {"held", "held"}},
        {"keep", {"kept", "kept"}},     {"know", {"knew", "known"}},     {"leave", {"left", "left"}},
        {"lose", {"lost", "lost"}},     {"make", {"made", "made"}},      {"meet", {"met", "met"}},
        {"put", {"put", "put"}},        {"read", {"read", "read"}},      {"ride", {"rode", "ridden"}},
        {"run", {"ran", "run"}},        {"say", {"said", "said"}},       {"see", {"saw", "seen"}},
        {"sell", {"sold", "sold"}},     {"send", {"sent", "sent"}},      {"sing", {"sang", "sung"}},
        {"sit", {"sat", "sat"}},        {"sleep", {"slept", "slept"}},   {"speak", {"spoke", "spoken"}},
        {"spend", {"spent", "spent"}},  {"stand", {"stood", "stood"}},   {"swim", {"swam", "swum"}},
        {"take", {"took", "taken"}},    {"teach", {"taught", "taught"}}, {"tell", {"told", "told"}},
        {"think", {"thought", "thought"}}, {"understand", {"understood", "understood"}},
        {"wear", {"wore", "worn"}},     {"win", {"won", "won"}},         {"write", {"wrote", "written"}},
    };
    return m;
}

// Lowercase only, and "y" counts as a consonant; callers with mixed case must lower the letter
// first.
bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Short words ending consonant-vowel-consonant double the consonant ("stop",
// "run"); longer ones are mostly stressed before it ("visit") and do not.
bool doubles(const std::string& w)
{
    // The lower bound also protects the read of the third letter from the end.
    if (w.size() < 3 || w.size() > 4)
        return false;
    const char a = w[w.size() - 3], b = w[w.size() - 2], c = w.back();
    int vowels = 0;
    for (char x : w)
        vowels += vowel(x);
    // The count covers the whole word, so "stop" passes with its single "o" while "open" and
    // "rain" fail with two vowels. Final w, x and y never double: "show" gives "showed".
    return vowels == 1 && !vowel(a) && vowel(b) && !vowel(c) && c != 'w' && c != 'x' && c != 'y';
}

std::string inflectWord(const std::string& w, VerbForm form)
{
    if (w.empty() || form == VerbForm::Base)
        return w;
    auto ends = [&](const char* s) { return w.ends_with(s); };
    // Only a "y" after a consonant changes: "carry" gives "carries" and "carried", "play" gives
    // "plays" and "played".
    const bool consonantY = w.size() > 1 && w.back() == 'y' && !vowel(w[w.size() - 2]);
    switch (form) {
    case VerbForm::Third:
        // "be" and "have" must be caught before the suffix rules, which would make "bes" and
        // "haves".
        if (w == "be")
            return "is";
        if (w == "have")
            return "has";
        if (consonantY)
            return w.substr(0, w.size() - 1) + "ies";
        if (ends("s") || ends("x") || ends("z") || ends("ch") || ends("sh") || ends("o"))
            return w + "es";
        return w + "s";
    case VerbForm::Past:
    case VerbForm::Participle:
        // The table comes first, or "go" would leave here as "goed".
        if (auto it = irregulars().find(w); it != irregulars().end())
            return form == VerbForm::Past ? it->second.past : it->second.participle;
        if (ends("e"))
            return w + "d";
        if (consonantY)
            return w.substr(0, w.size() - 1) + "ied";
        if (doubles(w))
            return w + w.back() + "ed";
        return w + "ed";
    case VerbForm::Ing:
        // Must precede the test for a plain final "e": "lie" becomes "lying", where dropping just
        // the "e" would give "liing".
        if (ends("ie"))
            return w.substr(0, w.size() - 2) + "ying";
        // "make" loses its "e" for "making", but "see" and "be" keep theirs for "seeing" and
        // "being".
        if (ends("e") && !ends("ee") && w != "be")
            return w.substr(0, w.size() - 1) + "ing";
        if (doubles(w))
            return w + w.back() + "ing";
        return w + "ing";
    default:
        return w;
    }
}

}  // namespace

// Only the text before the first blank is inflected; the rest, blank included, is put back
// untouched, so "look for" in the past becomes "looked for".
std::string inflect(const std::string& gloss, VerbForm form)
{
    const size_t blank = gloss.find(' ');
    if (blank == std::string::npos)
        return inflectWord(gloss, form);
    return inflectWord(gloss.substr(0, blank), form) + gloss.substr(blank);
}

std::string negate(const std::string& auxiliary, bool shortForm)
{
    // Needs its own case because the long form is one word and the general rule would double the
    // "n" in the short one.
    if (auxiliary == "can")
        return shortForm ? "can't" : "cannot";
    // "I am not" has no short form of its own here.
    if (!shortForm || auxiliary == "am")
        return auxiliary + " not";
    if (auxiliary == "will")
        return "won't";
    return auxiliary + "n't";
}

std::string indefiniteArticle(const std::string& word)
{
    // An empty word gets "a". The cast matters because tolower is undefined for negative char
    // values other than EOF.
    return !word.empty() && vowel(char(std::tolower((unsigned char)word[0]))) ? "an" : "a";
}

// Matching is exact and case-sensitive; anything else, the empty string included, falls back to
// Auto, which writeNumber prints as digits.
NumberStyle numberStyle(const std::string& value)
{
    if (value == "legal")
        return NumberStyle::Legal;
    if (value == "digit")
        return NumberStyle::Digit;
    if (value == "spellout")
        return NumberStyle::SpellOut;
    return NumberStyle::Auto;
}

// Accepts a number written wholly in digits, ASCII or full-width, or wholly in kanji. Any mixture
// or foreign character returns false and leaves *value untouched.
bool readNumber(const std::string& cp932, long* value)
{
    const QString text = platform::fromCp932(cp932);
    if (text.isEmpty())
        return false;
    // A character's position in this string is its value, so the order must not change; the units
    // below are likewise chosen by position.
    static const QString kanjiDigits = QString::fromUtf8("〇一二三四五六七八九");
    static const QString kanjiUnits = QString::fromUtf8("十百千");
    // current holds the kanji digits not yet multiplied by a unit; -1 means none are waiting,
    // which differs from a waiting zero.
    long digits = 0, total = 0, current = -1;
    bool kanji = false, arabic = false;
    for (QChar c : text) {
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            d = c.unicode() - 0xFF10;
        if (d >= 0) {
            if (kanji)
                return false;
            arabic = true;
            digits = digits * 10 + d;
            if (digits > 999999999)
                return false;
            continue;
        }
        // Digits followed by anything else fail, so "3千" is refused.
        if (arabic)
            return false;
        kanji = true;
        if (int k = int(kanjiDigits.indexOf(c)); k >= 0) {
            // Digits in a row read by place, so 一九八五 is 1985.
            current = (current < 0 ? 0 : current * 10) + k;
        } else if (int u = int(kanjiUnits.indexOf(c)); u >= 0) {
            const long unit = u == 0 ? 10 : u == 1 ? 100 : 1000;
            // A unit with no digit before it counts once. 二百五十 adds 2 * 100, then 5 * 10, for 250;
            // 十五 adds 10 and leaves 5 for the final sum.
            total += (current < 0 ? 1 : current) * unit;
            current = -1;
        } else {
            return false;
        }
    }
    *value = arabic ? digits : total + (current < 0 ? 0 : current);
    return true;
}

namespace {
// Expects 0 to 999999, which writeNumber ensures; a negative value would index before the table.
// 21345 splits into spell(21), "thousand" and spell(345), giving "twenty-one thousand three
// hundred forty-five".
std::string spell(long n)
{
    static const char* ones[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                 "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                                 "seventeen", "eighteen", "nineteen"};
    // The first two entries are placeholders, since values under 20 have already been answered.
    static const char* tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (n < 20)
        return ones[n];
    if (n < 100)
        return std::string(tens[n / 10]) + (n % 10 ? "-" + std::string(ones[n % 10]) : "");
    if (n < 1000)
        return std::string(ones[n / 100]) + " hundred" + (n % 100 ? " " + spell(n % 100) : "");
    return spell(n / 1000) + " thousand" + (n % 1000 ? " " + spell(n % 1000) : "");
}
}  // namespace

std::string writeNumber(long value, NumberStyle style)
{
    const std::string digits = std::to_string(value);
    // Spelt out as far as the thousands; larger numbers stay digits.
    if (value < 0 || value >= 1000000)
        return digits;
    switch (style) {
    case NumberStyle::SpellOut:
        return spell(value);
    // Words followed by figures: 15 becomes "fifteen (15)".
    case NumberStyle::Legal:
        return spell(value) + " (" + digits + ")";
    default:
        return digits;
    }
}

// Returns an empty string as soon as one character is not kana it knows, so no partial reading
// gets out.
std::string romanise(const std::string& cp932)
{
    static const std::map<char16_t, const char*> kana = [] {
        std::map<char16_t, const char*> m;
        const char* rows[] = {
            "ア a", "イ i", "ウ u", "エ e", "オ o", "カ ka", "キ ki", "ク ku", "ケ ke", "コ ko", "ガ ga", "ギ gi",
            "グ gu", "ゲ ge", "ゴ go", "サ sa", "シ shi", "ス su", "セ se", "ソ so", "ザ za", "ジ ji", "ズ zu",
            "ゼ ze", "ゾ zo", "タ ta", "チ chi", "ツ tsu", "テ te", "ト to", "ダ da", "ヂ ji", "ヅ zu", "デ de",
            "ド do", "ナ na", "ニ ni", "ヌ nu", "ネ ne", "ノ no", "ハ ha", "ヒ hi", "フ fu", "ヘ he", "ホ ho",
            "バ ba", "ビ bi", "ブ bu", "ベ be", "ボ bo", "パ pa", "ピ pi", "プ pu", "ペ pe", "ポ po", "マ ma",
            "ミ mi", "ム mu", "メ me", "モ mo", "ヤ ya", "ユ yu", "ヨ yo", "ラ ra", "リ ri", "ル ru", "レ re",
            "ロ ro", "ワ wa", "ヲ o", "ン n", "ヴ vu", "ァ a", "ィ i", "ゥ u", "ェ e", "ォ o",
        };
        for (const char* r : rows) {
            const QString row = QString::fromUtf8(r);
            // Skips the kana's UTF-8 bytes and the blank, leaving a pointer to the Latin part. It
            // points into a string literal, so it stays valid after the lambda returns.
            m[row.at(0).unicode()] = r + QString(row.at(0)).toUtf8().size() + 1;
        }
        return m;
    }();
    const QString text = platform::fromCp932(cp932);
    std::string out;
    bool doubleNext = false;
    for (int i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        // Has to run before the tests below, which name only katakana codes; か (0x304B) becomes カ
        // (0x30AB).
        if (c >= 0x3041 && c <= 0x3096)
            c = char16_t(c + 0x60);  // hiragana as katakana
        if (c == 0x30C3) {  // small tsu: the next consonant doubles
            doubleNext = true;
            continue;
        }
        if (c == 0x30FC) {  // long-vowel mark: the vowel again
            // コーヒー gives "koohii"; a mark at the start or after "n" adds nothing.
            if (!out.empty() && vowel(out.back()))
                out += out.back();
            continue;
        }
        std::string syllable;
        if (c == 0x30E3 || c == 0x30E5 || c == 0x30E7) {
            // A small ya, yu or yo joins the syllable before it: "kya", "sha".
            const char* y = c == 0x30E3 ? "a" : c == 0x30E5 ? "u" : "o";
            // The size test guarantees a letter remains after the "i" is removed, so out.back()
            // below is valid. キャ goes from "ki" to "k" to "kya", シャ from "shi" to "sh" to "sha".
            if (out.size() >= 2 && out.back() == 'i') {
                out.pop_back();
                const bool palatal = out.ends_with("sh") || out.ends_with("ch") || out.back() == 'j';
                out += palatal ? y : std::string("y") + y;
            } else {
                out += std::string("y") + y;
            }
            continue;
        }
        auto it = kana.find(c);
        if (it == kana.end())
            return {};
        syllable = it->second;
        if (doubleNext) {
            // "ch" is doubled with "t": マッチ gives "matchi", while ザッシ gives "zasshi".
            out += syllable.starts_with("ch") ? 't' : syllable[0];
            doubleNext = false;
        }
        out += syllable;
    }
    return out;
}

}  // namespace jeeg
