// Text work of the translation-memory library: code-page conversion, the
// tokens a fuzzy score counts, the score itself and the fuzzy index's terms.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tmlib {

std::string cp932ToUtf8(std::string_view text);
std::string utf8ToCp932(std::string_view text);
bool isValidUtf8(std::string_view text);

// Japanese text (any kana, kanji or full-width character) is compared by
// characters, anything else by words, as translators count differences.
bool isJapanese(std::string_view utf8);
std::vector<std::u32string> tokens(std::string_view utf8);

// Word-level or character-level edit distance turned into a percentage.
int fuzzyScore(std::string_view query, std::string_view candidate);

// A query tokenized once, for scoring many candidates against it.
class FuzzyQuery {
public:
    explicit FuzzyQuery(std::string_view query);
    // The candidate's fuzzy score, or -1 as soon as it cannot reach the threshold.
    int score(std::string_view candidate, int threshold) const;

private:
    // Each query token as the index of its first equal in m_tokens.
    std::vector<int> m_ids;
    std::vector<std::u32string> m_tokens;
};

// The distinct trigrams of the text, lower-cased as a trigram index keeps them.
std::vector<std::string> trigrams(std::string_view utf8);
// The terms the fuzzy index keeps of a text, in order, each with its byte
// range: each pair of neighbouring English words, lower-cased, and of
// neighbouring Japanese characters (a lone word or character by itself);
// with everyOther, as a stored text is indexed, only the first, third, ...
// pair of each run. `emit` returns false to stop the scan.
void scanIndexTerms(std::string_view utf8, bool everyOther,
                    const std::function<bool(std::string_view, int, int)>& emit);
// The distinct index terms of the text.
std::vector<std::string> indexTerms(std::string_view utf8);
// One text as an FTS5 phrase: quoted, inner quotes doubled.
std::string ftsPhrase(const std::string& text);

// The text with the tokens that differ from `reference` wrapped in <b></b>,
// HTML-escaped, for the window's list of matches.
std::string markDifferences(std::string_view utf8, std::string_view reference);

// Surrounding white space removed; inner runs of white space made one blank.
std::string normalize(std::string_view utf8);

}  // namespace tmlib
