// The questions asked of the published list and the worker's pass.
#include "bookmarkList.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// The search goes strictly past the starting sentence, which need not be bookmarked: from 5 over
// 3, 7, 9 forward gives 7, and from 7 it gives 9. A lone bookmark is therefore its own neighbour
// both ways, and -1 is the answer when there is nothing to go to.
TEST(BookmarkList, NextAndPreviousWrapAroundAndAnEmptyListHasNone)
{
    struct Case {
        std::vector<int> list;
        int from;
        BOOL forward;
        int expected;
    };
    const Case cases[] = {
        {{3, 7, 9}, 5, TRUE, 7},   {{3, 7, 9}, 7, TRUE, 9},  {{3, 7, 9}, 9, TRUE, 3},  // after the last: the first
        {{3, 7, 9}, 12, TRUE, 3},  {{3, 7, 9}, 5, FALSE, 3}, {{3, 7, 9}, 3, FALSE, 9}, // before the first: the last
        {{3, 7, 9}, 1, FALSE, 9},  {{4}, 4, TRUE, 4},        {{4}, 4, FALSE, 4},       {{}, 1, TRUE, -1},
        {{}, 1, FALSE, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookmarkGetNext(c.list, c.from, c.forward), c.expected)
            << "from " << c.from << (c.forward ? " forward" : " back") << " over " << c.list.size();
}

// The limit counts the bookmarks that would exist afterwards, so sentences of the range that are
// already in the list must not be counted twice. With 1..9999 present, the range 5000..10000 adds
// only 10000 and stays at the limit, while 5000..10001 adds two and would make 10001.
TEST(BookmarkList, TenThousandBookmarksAreAllowedAndTheNextOneIsNot)
{
    const std::vector<int> empty;
    EXPECT_FALSE(BookmarkIsOverLimit(empty, 1, 10000));
    EXPECT_TRUE(BookmarkIsOverLimit(empty, 1, 10001));
    std::vector<int> many(9999);
    std::iota(many.begin(), many.end(), 1);  // sentences 1..9999
    EXPECT_TRUE(BookmarkIsOverLimit(many, 10000, 10001));   // two new ones
    EXPECT_FALSE(BookmarkIsOverLimit(many, 10000, 10000));  // one new one
    EXPECT_FALSE(BookmarkIsOverLimit(many, 1, 9999));       // only ones already there
    EXPECT_FALSE(BookmarkIsOverLimit(many, 5000, 10000));   // 5000 there and one new
    EXPECT_TRUE(BookmarkIsOverLimit(many, 5000, 10001));
}

// Masks of ten sentences: category 0 on 2, 5 and 6; category 1 on 5 and 9.
DdataBookmarkSnapshot tenSentences()
{
    // The mask of sentence s is at index s - 1, and bit c stands for category c. So masks[4] = 3
    // puts sentence 5 in categories 0 and 1, and masks[8] = 2 puts sentence 9 in category 1 only.
    DdataBookmarkSnapshot snap;
    snap.sentenceCount = 10;
    snap.masks.assign(10, 0);
    snap.masks[1] = 1;
    snap.masks[4] = 3;
    snap.masks[5] = 1;
    snap.masks[8] = 2;
    return snap;
}

TEST(BookmarkPass, WholePassListsTheBookmarksOfTheCategory)
{
    const std::atomic<BOOL> running{TRUE};
    DbookmarkPass pass = BookmarkRunPass(tenSentences(), 0, {}, -1, -1, running);
    EXPECT_EQ(pass.outcome, DbookmarkPass::kFull);
    EXPECT_EQ(pass.list, (std::vector<int>{2, 5, 6}));
    // The list handed in belongs to category 0. A whole pass, asked for with -1 as both ends, must
    // build its result from the masks alone, so 2 and 6 disappear.
    pass = BookmarkRunPass(tenSentences(), 1, {2, 5, 6}, -1, -1, running);
    EXPECT_EQ(pass.list, (std::vector<int>{5, 9}));
    // A category past the mask's 64 bits has no bookmarks.
    EXPECT_TRUE(BookmarkRunPass(tenSentences(), 70, {}, -1, -1, running).list.empty());
}

TEST(BookmarkPass, RangePassesTouchOnlyWhatTheyMust)
{
    const std::atomic<BOOL> running{TRUE};
    // Already the right list for category 0, so a range pass can return it unchanged and a full
    // pass must arrive at the same one.
    const std::vector<int> list{2, 5, 6};
    struct Case {
        const char* name;
        int first, last;
        DbookmarkPass::Outcome outcome;
        std::vector<int> sentences;
    };
    const Case cases[] = {
        {"one bookmarked sentence: its row", 5, 5, DbookmarkPass::kRows, {5}},
        {"a bookmarked range: its rows", 5, 6, DbookmarkPass::kRows, {5, 6}},
        {"one sentence not bookmarked: nothing", 3, 3, DbookmarkPass::kNothing, {}},
        {"past the last bookmark: nothing", 7, 9, DbookmarkPass::kNothing, {}},
        {"a range with a gap: the whole list", 2, 5, DbookmarkPass::kFull, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DbookmarkPass pass = BookmarkRunPass(tenSentences(), 0, list, c.first, c.last, running);
        EXPECT_EQ(pass.outcome, c.outcome);
        // The sentences to redraw are compared only for kRows, where the list must come back with
        // them; for kNothing the outcome alone is checked.
        if (c.outcome == DbookmarkPass::kRows) {
            EXPECT_EQ(pass.sentences, c.sentences);
            EXPECT_EQ(pass.list, list);
        }
        if (c.outcome == DbookmarkPass::kFull) {
            EXPECT_EQ(pass.list, list);
        }
    }
}

TEST(BookmarkPass, AStoppedPassPublishesNothing)
{
    const std::atomic<BOOL> stopped{FALSE};
    // The flag is down before the call, so both the whole pass (-1) and the single row pass (5,
    // which gives kRows when running) must give up without a partial list.
    for (int first : {-1, 5}) {
        const DbookmarkPass pass = BookmarkRunPass(tenSentences(), 0, {2, 5, 6}, first, first, stopped);
        EXPECT_EQ(pass.outcome, DbookmarkPass::kAborted);
        EXPECT_TRUE(pass.list.empty());
    }
}

}  // namespace
