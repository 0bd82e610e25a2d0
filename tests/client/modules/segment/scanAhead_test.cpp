// What the scanners take from the bytes ahead of their position: line-start
// checks that look on into the unread input or meet the end of input, whole
// tags, and a word that the word rule takes alone. Each must give what the
// scanner's own patterns give.
#include "segTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<CSegMgrBase> manager(bool japanese, int options)
{
    std::unique_ptr<CSegMgrBase> mgr;
    if (japanese)
        mgr = std::make_unique<CSegmentMgr_J>();
    else
        mgr = std::make_unique<CSegmentMgr_E>(nullptr, nullptr);
    mgr->SetOptions(options);
    return mgr;
}

struct LastLineCase {
    const char* name;
    bool japanese;
    const char* utf8;
};

class LastLine : public ::testing::TestWithParam<LastLineCase> {};

// A table row or a list marker on the last line, without its line break,
// after other text or alone.
TEST_P(LastLine, WithoutItsLineBreakSegmentsAsWithIt)
{
    const std::string line = J(GetParam().utf8);
    const std::string text = "A first sentence.\n\n" + line;
    const auto expected = sentencesOf(segmentsOf(*manager(GetParam().japanese, SEGOPT_DROP_NEGATIVE), text + "\n"));
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(sentencesOf(segmentsOf(*manager(GetParam().japanese, SEGOPT_DROP_NEGATIVE), text)), expected);

    // The line alone, as the tagged import hands over a chunk.
    EXPECT_EQ(sentencesOf(segmentsOf(*manager(GetParam().japanese, SEGOPT_DROP_NEGATIVE), line)),
              sentencesOf(segmentsOf(*manager(GetParam().japanese, SEGOPT_DROP_NEGATIVE), line + "\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LastLine,
    ::testing::Values(LastLineCase{"EnglishTableRow", false, "Name of the thing\tValue of the thing"},
                      LastLineCase{"EnglishMarker", false, "1) first point of the list"},
                      LastLineCase{"EnglishShortMarker", false, "(b) it"},
                      LastLineCase{"JapaneseTableRow", true, "項目の名前\t項目の値"},
                      LastLineCase{"JapaneseMarker", true, "１）最初の項目"}),
    [](const auto& info) { return std::string(info.param.name); });

class TagEdges : public ::testing::TestWithParam<bool> {};

// Wherever the read boundary falls in or around a tag, the sentences and
// their flags are those of the same tagged sentence on its own.
TEST_P(TagEdges, EveryReadBoundaryGivesTheSameSentences)
{
    const bool japanese = GetParam();
    const std::string sentence =
        japanese ? J("<p>委員会は<b>火曜日</b>に<a href=\"x.html\">開かれた</a>。</p>")
                 : std::string("<p>The <b>committee</b> met <a href=\"x.html\">on Tuesday</a>.</p>");
    const std::string gap = "\n";
    const int options = SEGOPT_DROP_NEGATIVE | SEGOPT_TAGGED;
    const auto alone = sentencesOf(segmentsOf(*manager(japanese, options), sentence + gap));
    ASSERT_EQ(alone.size(), 1u);
    const size_t period = sentence.size() + gap.size();
    for (size_t shift = 0; shift < period; ++shift) {
        // The lead-in is its own sentence, shifting the rest by `shift` bytes.
        std::string text = (japanese ? J("<p>はい") : std::string("<p>Go")) + std::string(shift, 'o')
                           + (japanese ? J("。</p>") : std::string(".</p>")) + gap;
        size_t count = 0;
        while (text.size() < 2 * 8192 + period) {
            text += sentence + gap;
            ++count;
        }
        const auto segs = sentencesOf(segmentsOf(*manager(japanese, options), text));
        ASSERT_EQ(segs.size(), count + 1) << "shift " << shift;
        for (size_t i = 1; i < segs.size(); ++i)
            ASSERT_EQ(segs[i], alone[0]) << "shift " << shift << ", sentence " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, TagEdges, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Japanese" : "English"); });

struct LoneWordCase {
    const char* text;
    int length;  // of the word taken alone; -1 where the pass takes nothing
};

// A word that no rule of running text goes on with is taken and counted as
// the word rule takes and counts it; where another rule may go on, nothing.
TEST(WordRunPass, TakesALoneWordAsTheWordRuleDoes)
{
    const LoneWordCase cases[] = {
        {"words</b>", 5}, {"don't\"x", 5},  {"Word\tx", 4},   {"word (x", 4},  {"word \"x", 4},
        {"word - x", 4},  {"word.", -1},    {"word:x", -1},   {"word-x", -1},  {"word, x", -1},
        {"word's<", 6},  {"word?", -1},    {"word)", -1},    {"word'", -1},   {"word", -1},
    };
    for (const LoneWordCase& c : cases) {
        CSentScanState taken;
        const std::string text = c.text;
        EXPECT_EQ(taken.TakeWordRun(text.data(), static_cast<int>(text.size())), c.length) << c.text;
        CSentScanState counted;
        if (c.length > 0)
            counted.Count(EscanKind::Word, text.data(), c.length);
        EXPECT_EQ(std::memcmp(&taken.block, &counted.block, sizeof(DscanCounts)), 0) << c.text;
        EXPECT_EQ(std::memcmp(&taken.line, &counted.line, sizeof(DscanCounts)), 0) << c.text;
    }
}

}  // namespace
