// Fuzzy scores, tokens, index terms and trigram queries of the translation-memory library.
#include "tmText.h"

#include <gtest/gtest.h>

using namespace tmlib;

TEST(TmText, EnglishScoresCountWordsNotLetters)
{
    // One word of five replaced: 80, whatever the word's length.
    EXPECT_EQ(fuzzyScore("The cat sat on mats", "The dog sat on mats"), 80);
    EXPECT_EQ(fuzzyScore("The cat sat on mats", "The hippopotamus sat on mats"), 80);
    EXPECT_EQ(fuzzyScore("The cat sat", "the CAT sat"), 100);
}

TEST(TmText, JapaneseScoresCountCharacters)
{
    // "猫が座った" against "犬が座った": one character of five.
    EXPECT_EQ(fuzzyScore("\xE7\x8C\xAB\xE3\x81\x8C\xE5\xBA\xA7\xE3\x81\xA3\xE3\x81\x9F",
                         "\xE7\x8A\xAC\xE3\x81\x8C\xE5\xBA\xA7\xE3\x81\xA3\xE3\x81\x9F"),
              80);
    EXPECT_EQ(tokens("\xE7\x8C\xAB\xE3\x81\x8C").size(), 2u);
}

// Latin runs inside Japanese count as words, Japanese runs inside English as
// characters: a sentence that differs in one name scores as translators
// count it, above the default threshold of 70.
TEST(TmText, MixedScriptScoresCountEachRunInItsOwnUnits)
{
    const struct {
        const char *query, *candidate;
        int score;
    } cases[] = {
        // 7 and 8 tokens, "tokyo" against "東" "京": two edits.
        {"The meeting is held in Tokyo.", "The meeting is held in 東京.", 75},
        // 8 tokens each, one word replaced.
        {"Windowsを起動します。", "Linuxを起動します。", 88},
        {"Windowsを起動します。", "windowsを起動します。", 100},
        // "Word 2019" keeps its number a word: one of eleven tokens differs.
        {"Word 2019で文書を開きます。", "Word 2021で文書を開きます。", 91},
        {"Open the file in 東京.", "Open the file in 大阪.", 71},
        {"東京で会います。", "大阪で会います。", 75},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fuzzyScore(c.query, c.candidate), c.score) << c.query << " / " << c.candidate;
}

TEST(TmText, TrigramsAreDistinctLowerCasedAndQuotedForTheIndex)
{
    EXPECT_TRUE(trigrams("ab").empty());
    EXPECT_EQ(trigrams("AbcAbc"), (std::vector<std::string>{"abc", "bca", "cab"}));
    EXPECT_EQ(trigrams("\xE7\x8C\xAB\xE3\x81\x8C\xE5\xBA\xA7").size(), 1u);  // three characters, nine bytes
    EXPECT_EQ(ftsPhrase("a\"b"), "\"a\"\"b\"");
}

TEST(TmText, IndexTermsArePairsOfLowerCasedWordsAndOfJapaneseCharacters)
{
    struct Case {
        const char* text;
        std::vector<std::string> terms;
    };
    const Case cases[] = {
        {"Hello, World's end. hello world's", {"hello world's", "world's end", "end hello"}},
        {"Hello.", {"hello"}},                            // a lone word by itself
        {"猫がマット", {"猫が", "がマ", "マッ", "ット"}},
        {"猫", {"猫"}},                                  // a lone character by itself
        {"猫。犬！", {"猫", "犬"}},                       // punctuation ends a run
        {"Open ファイル2つ now", {"open", "ファ", "ァイ", "イル", "2", "つ", "now"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indexTerms(c.text), c.terms) << c.text;
    // A stored text keeps the first, third, ... pair of each run.
    std::vector<std::string> stored;
    scanIndexTerms("a b c d 猫がマット", true, [&](std::string_view term, int, int) {
        stored.emplace_back(term);
        return true;
    });
    EXPECT_EQ(stored, (std::vector<std::string>{"a b", "c d", "猫が", "マッ"}));
}

TEST(TmText, DifferencesAreMarkedAndEscaped)
{
    EXPECT_EQ(markDifferences("The dog sat <here>", "The cat sat <here>"), "The <b>dog</b> sat &lt; here &gt;");
}

// The converters are kept between calls: a text cut inside a character or
// holding an undecodable byte leaves nothing behind for the next one.
TEST(TmText, ConversionAfterABrokenTextStartsClean)
{
    const std::string sjis = "\x95\x5C\x8E\xA6", utf8 = "\xE8\xA1\xA8\xE7\xA4\xBA";  // 表示
    for (const char* broken : {"\x95", "a\x80", "\x8E\xA6\x95"}) {
        SCOPED_TRACE(broken);
        cp932ToUtf8(broken);
        EXPECT_EQ(cp932ToUtf8(sjis), utf8);
        utf8ToCp932(std::string(broken) + "\xE8");
        EXPECT_EQ(utf8ToCp932(utf8), sjis);
    }
}

TEST(TmText, ShiftJisRoundTrip)
{
    std::string sjis = "\x95\x5C\x8E\xA6";  // 表示, whose first trail byte is a backslash
    EXPECT_EQ(cp932ToUtf8(sjis), "\xE8\xA1\xA8\xE7\xA4\xBA");
    EXPECT_EQ(utf8ToCp932(cp932ToUtf8(sjis)), sjis);
}
