// Code-page conversion, tokens, edit-distance scoring and the fuzzy index's terms.
#include "tmText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tmlib {
namespace {

// One descriptor per direction and thread, kept open: opening one costs more
// than converting a sentence, and every search converts its sentence twice.
iconv_t descriptor(const char* to, const char* from)
{
    struct Open {
        Open(const char* t, const char* f) : to(t), from(f), cd(iconv_open(t, f)) {}
        ~Open()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        std::string to, from;
        iconv_t cd;
    };
    thread_local std::vector<std::unique_ptr<Open>> open;
    for (const auto& o : open)
        if (o->to == to && o->from == from)
            return o->cd;
    open.push_back(std::make_unique<Open>(to, from));
    return open.back()->cd;
}

std::string convert(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = descriptor(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(text);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::string in(text);
    char* src = in.data();
    size_t left = in.size();
    char buffer[1024];
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, dst - buffer);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An undecodable byte is replaced, not dropped with the rest.
            out += '?';
            ++src;
            --left;
        }
    }
    return out;
}

std::u32string decode(std::string_view s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

std::string encode(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isWordChar(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c >= 0x80;
}

char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000; }

std::string escapeHtml(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += encode(std::u32string(1, c));
    }
    return out;
}

}  // namespace

std::string cp932ToUtf8(std::string_view text) { return convert(text, "UTF-8", "CP932"); }
std::string utf8ToCp932(std::string_view text) { return convert(text, "CP932", "UTF-8"); }

bool isValidUtf8(std::string_view s)
{
    iconv_t cd = iconv_open("UTF-8", "UTF-8");
    std::string in(s);
    char* src = in.data();
    size_t left = in.size();
    bool ok = true;
    while (left > 0 && ok) {
        char buffer[1024];
        char* dst = buffer;
        size_t room = sizeof buffer;
        if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) && errno != E2BIG)
            ok = false;
    }
    iconv_close(cd);
    return ok;
}

namespace {

bool isJapanese(std::u32string_view text)
{
    for (char32_t c : text)
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    return false;
}

// Kana, kanji, Japanese punctuation and full-width forms: each one a token.
bool isJapaneseChar(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Calls `take` with each token of the text in turn; the view lives only for
// the call. Japanese counts by characters and anything else by words, run by
// run: "Windows" inside a Japanese sentence is one word, "東京" inside an
// English one two characters, so a sentence that mixes the scripts is scored
// as translators count its differences.
template <typename Take>
void forEachToken(std::u32string_view text, bool fold, Take&& take)
{
    std::u32string word;
    const auto endWord = [&] {
        if (!word.empty())
            take(std::u32string_view(word));
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (isSpace(c)) {
            endWord();
        } else if (isJapaneseChar(c)) {
            endWord();
            take(text.substr(i, 1));
        } else if (isWordChar(c)) {
            word += fold ? lower(c) : c;
        } else {
            // Punctuation counts as a word of its own: "cat." and "cat?" differ.
            endWord();
            take(text.substr(i, 1));
        }
    }
    endWord();
}

std::vector<std::u32string> tokenize(std::string_view utf8, bool fold)
{
    std::vector<std::u32string> out;
    forEachToken(decode(utf8), fold, [&](std::u32string_view t) { out.emplace_back(t); });
    return out;
}

}  // namespace

bool isJapanese(std::string_view utf8) { return isJapanese(decode(utf8)); }

std::vector<std::u32string> tokens(std::string_view utf8) { return tokenize(utf8, true); }

FuzzyQuery::FuzzyQuery(std::string_view query)
{
    for (auto& t : tokens(query)) {
        auto it = std::find(m_tokens.begin(), m_tokens.end(), t);
        m_ids.push_back(static_cast<int>(it - m_tokens.begin()));
        if (it == m_tokens.end())
            m_tokens.push_back(std::move(t));
    }
}

int FuzzyQuery::score(std::string_view candidate, int threshold) const
{
    // Only query tokens are ever compared with candidate tokens, so a
    // candidate token the query lacks needs no identity of its own.
    std::vector<int> b;
    forEachToken(decode(candidate), true, [&](std::u32string_view t) {
        auto it = std::find(m_tokens.begin(), m_tokens.end(), t);
        b.push_back(it == m_tokens.end() ? -1 : static_cast<int>(it - m_tokens.begin()));
    });
    const std::vector<int>& a = m_ids;
    long longest = static_cast<long>(std::max(a.size(), b.size()));
    if (longest == 0)
        return 100;
    // The largest distance whose rounded percentage still reaches the threshold.
    long bound = threshold > 100 ? -1 : (longest * (100 - threshold) + longest / 2) / 100;
    long gap = static_cast<long>(a.size()) - static_cast<long>(b.size());
    if (std::abs(gap) > bound)
        return -1;
    // Edit distance in two rows; every path crosses each row, so a row whose
    // smallest cell is past the bound ends the candidate early.
    std::vector<long> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        prev[j] = static_cast<long>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = static_cast<long>(i);
        long least = cur[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            least = std::min(least, cur[j]);
        }
        if (least > bound)
            return -1;
        std::swap(prev, cur);
    }
    long d = prev[b.size()];
    return d > bound ? -1 : static_cast<int>((100 * (longest - d) + longest / 2) / longest);
}

int fuzzyScore(std::string_view query, std::string_view candidate) { return FuzzyQuery(query).score(candidate, 0); }

std::vector<std::string> trigrams(std::string_view utf8)
{
    std::u32string text;
    for (char32_t c : decode(utf8))
        text += lower(c);
    std::vector<std::string> out;
    std::set<std::u32string> seen;
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        std::u32string g = text.substr(i, 3);
        if (seen.insert(g).second)
            out.push_back(encode(g));
    }
    return out;
}

void scanIndexTerms(std::string_view s, bool everyOther, const std::function<bool(std::string_view, int, int)>& emit)
{
    // The n-th pair of a run (from 0) is kept; every other one is enough for
    // a stored text, since a part it shares with a query holds a kept pair.
    auto kept = [everyOther](int n) { return !everyOther || n % 2 == 0; };
    // Japanese characters from the kana on, less the full-width punctuation;
    // words are runs of word characters below the CJK symbols.
    auto japanese = [](char32_t c) {
        return c >= 0x3040 && !(c >= 0xFF01 && c <= 0xFF0F) && !(c >= 0xFF1A && c <= 0xFF20) &&
               !(c >= 0xFF3B && c <= 0xFF40) && !(c >= 0xFF5B && c <= 0xFF65);
    };
    // Pairs of words, not words: a common word is in half the memory, a pair
    // in few units, and a near sentence keeps most of its pairs.
    std::string word, last, pair;
    size_t wordStart = std::string::npos, lastStart = 0, lastEnd = 0, prevStart = 0, prevEnd = 0;
    int words = 0;  // words in the current run of them
    int run = 0;    // Japanese characters in the current run
    bool go = true;
    auto endWord = [&](size_t end) {
        if (wordStart == std::string::npos)
            return;
        if (words++ > 0 && kept(words - 2) && go) {
            pair.assign(last).append(1, ' ').append(word);
            go = emit(pair, static_cast<int>(lastStart), static_cast<int>(end));
        }
        last.swap(word);
        lastStart = wordStart;
        lastEnd = end;
        word.clear();
        wordStart = std::string::npos;
    };
    auto endWords = [&] {
        if (words == 1 && go)
            go = emit(last, static_cast<int>(lastStart), static_cast<int>(lastEnd));
        words = 0;
    };
    auto endRun = [&] {
        if (run == 1 && go)
            go = emit(s.substr(prevStart, prevEnd - prevStart), static_cast<int>(prevStart), static_cast<int>(prevEnd));
        run = 0;
    };
    for (size_t i = 0; i < s.size() && go;) {
        unsigned char b = s[i];
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + n > s.size())
            n = 1;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (japanese(c)) {
            endWord(i);
            endWords();
            if (run++ > 0 && kept(run - 2) && go)
                go = emit(s.substr(prevStart, i + n - prevStart), static_cast<int>(prevStart), static_cast<int>(i + n));
            prevStart = i;
            prevEnd = i + n;
        } else {
            endRun();
            if (isWordChar(c) && c < 0x3000) {
                if (wordStart == std::string::npos)
                    wordStart = i;
                if (c < 0x80)
                    word += static_cast<char>(lower(c));
                else
                    word.append(s.substr(i, n));
            } else {
                endWord(i);
            }
        }
        i += n;
    }
    endWord(s.size());
    endWords();
    endRun();
}

std::vector<std::string> indexTerms(std::string_view utf8)
{
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    scanIndexTerms(utf8, false, [&](std::string_view term, int, int) {
        if (seen.insert(std::string(term)).second)
            out.emplace_back(term);
        return true;
    });
    return out;
}

std::string ftsPhrase(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::string markDifferences(std::string_view utf8, std::string_view reference)
{
    // Longest common subsequence over the tokens; the rest is marked.
    auto a = tokens(utf8);
    auto b = tokens(reference);
    auto shown = tokenize(utf8, false);
    std::vector<std::vector<int>> l(a.size() + 1, std::vector<int>(b.size() + 1));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    bool japanese = isJapanese(utf8);
    std::string out;
    for (size_t i = 0, j = 0; i < a.size(); ++i) {
        bool same = false;
        while (j < b.size() && !(a[i] == b[j]) && l[i][j + 1] >= l[i][j])
            ++j;
        if (j < b.size() && a[i] == b[j] && l[i][j] == l[i + 1][j + 1] + 1) {
            same = true;
            ++j;
        }
        if (!out.empty() && !japanese)
            out += ' ';
        out += same ? escapeHtml(shown[i]) : "<b>" + escapeHtml(shown[i]) + "</b>";
    }
    return out;
}

std::string normalize(std::string_view utf8)
{
    std::u32string out;
    bool blank = false;
    for (char32_t c : decode(utf8)) {
        if (isSpace(c) && c != 0x3000) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return encode(out);
}

}  // namespace tmlib
