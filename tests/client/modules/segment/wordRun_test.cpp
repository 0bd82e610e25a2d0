// Running words are scanned as one run each: the run must still count every
// word on its own and may be longer than the scanner's buffer.
#include "segTestUtil.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CSegmentMgr_E> plainMgr()
{
    auto mgr = std::make_unique<CSegmentMgr_E>(nullptr, nullptr);
    mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
    return mgr;
}

TEST(WordRuns, ALineOfWordsLongerThanTheBufferStaysOneSentence)
{
    std::string line;
    for (int i = 0; line.size() < 50000; ++i)
        line += (i % 7 == 0 ? "Word" : i % 3 ? "of" : "several") + std::string(" ");
    line += "end.";
    auto mgr = plainMgr();
    const auto segs = sentencesOf(segmentsOf(*mgr, line + " Next one.\n"));
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].text, line);
    EXPECT_EQ(segs[1].text, "Next one.");
}

struct TitleCase {
    const char* line;
    bool title;
};

class WordRunTitles : public ::testing::TestWithParam<TitleCase> {};

// The title test weighs the line's words one by one: "Summary of the results
// for all of us" counted as one capitalised word and "us" would pass for one.
TEST_P(WordRunTitles, TheTitleTestSeesEveryWordOfARun)
{
    const TitleCase& c = GetParam();
    auto mgr = plainMgr();
    const std::string text = std::string(c.line) + "\nthe text starts here and goes on for a while.\n";
    const auto segs = sentencesOf(segmentsOf(*mgr, text));
    if (c.title) {
        ASSERT_EQ(segs.size(), 2u);
        EXPECT_EQ(segs[0], (Seg{c.line, SEGF_TITLE, 0}));
    } else {
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_EQ(segs[0].flags, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, WordRunTitles,
                         ::testing::Values(TitleCase{"Annual Report Of The Board", true},
                                           TitleCase{"Summary of the results for all of us", false}));

}  // namespace
