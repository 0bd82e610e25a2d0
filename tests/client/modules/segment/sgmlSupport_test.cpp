// Scanner support: the start-condition stack, line ends, message boxes,
// error and warning reports, and the parser arena.
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "sgmlSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Reads the stream from its start whatever the current position, so it can be called right after
// writing. The stream stays open and is left at its end.
std::string fileText(FILE* f)
{
    std::string out;
    std::rewind(f);
    // An int, because EOF has to stay distinct from each possible byte value.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out += static_cast<char>(c);
    return out;
}

}  // namespace

// A pop with 0 removes just the top entry; another number removes everything down to and including
// its topmost occurrence. The stack goes from 0 2 7 3 7 5 to 0 2 7 3 7, then 0 2 7 3, then 0.
TEST(ScanStateStack, PopReturnsToTheStateBeforeThePush)
{
    CScanStateStack st;
    st.ScanStateInit();
    for (int s : {0, 2, 7, 3, 7, 5})
        ASSERT_TRUE(st.ScanStatePush(s));
    EXPECT_TRUE(st.ScanStatePop(0));  // removes the 5
    EXPECT_EQ(st.Top(), 7);
    EXPECT_TRUE(st.ScanStatePop(7));  // the topmost 7 only
    EXPECT_EQ(st.Top(), 3);
    EXPECT_TRUE(st.ScanStatePop(2));  // down to and including the 2
    EXPECT_EQ(st.Top(), 0);
    EXPECT_EQ(st.Depth(), 1);
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

TEST(ScanStateStack, The101stPushAndPoppingTheInitialStateAreRefusedWithABox)
{
    platform::clearRecordedBoxes();
    CScanStateStack st;
    st.ScanStateInit();
    for (int i = 0; i < CScanStateStack::MaxDepth; ++i)
        ASSERT_TRUE(st.ScanStatePush(i % 13));
    // A refused push leaves the stack as it was, so the depth stays at the limit of 100.
    EXPECT_FALSE(st.ScanStatePush(1));
    EXPECT_EQ(st.Depth(), 100);

    // A second stack holding only its initial state. Both refused pops must leave that entry in
    // place, since the scan needs a state to return to.
    CScanStateStack lone;
    lone.ScanStateInit();
    lone.ScanStatePush(0);
    EXPECT_FALSE(lone.ScanStatePop(0));
    EXPECT_EQ(lone.Depth(), 1);
    EXPECT_FALSE(lone.ScanStatePop(4));  // not on the stack: would empty it

    // One box comes from the overflow and two from the refused pops. The texts are recorded in
    // CP932, so the literals are converted before comparing.
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, platform::utf8ToCp932("字句解析条件用スタックオーバーフロー\n"));
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[1].text, platform::utf8ToCp932("字句解析条件用スタックアンダーフロー\n"));
}

// A carriage return directly followed by a line feed is one end. In "\r\n\n" the pair counts once
// and the remaining line feed once more, which gives 2.
TEST(CountLineEnds, CrLfCountsOnceAndLoneEndsCountEach)
{
    struct Case {
        const char* text;
        int ends;
    } cases[] = {{"", 0}, {"a\r\nb\r\n", 2}, {"a\rb\r", 2}, {"a\nb\nc\n", 3}, {"\r\n\n", 2}, {"no end", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CountLineEnds(c.text, static_cast<int>(std::strlen(c.text))), c.ends) << c.text;
}

TEST(SgmlReport, WithoutAnErrorFileErrorsAndWarningsGoToBoxes)
{
    platform::clearRecordedBoxes();
    SgmlError("no target\r\n");  // nothing is reported outside a parse
    EXPECT_TRUE(platform::recordedBoxes().empty());

    // With no error file set, reports go to boxes. The target is a local variable, so it has to be
    // cleared before the function returns.
    DsgmlReportTarget target;
    SgmlSetReportTarget(&target);
    SgmlError("bad token\r\n");
    SgmlWarning("odd structure\r\n");
    SgmlClearReportTarget();

    // Only the error is counted; the warning shows a box but leaves the count alone.
    EXPECT_EQ(target.errorCount, 1);
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "bad token\r\n");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[1].text, "odd structure\r\n");
    EXPECT_EQ(boxes[1].caption, platform::utf8ToCp932("警告"));
}

// Boxes asked for under holds, nested ones too, wait until the last hold
// ends and then come in their order with their captions.
TEST(SgmlBoxHold, BoxesWaitForTheLastHoldAndComeInTheirOrder)
{
    platform::clearRecordedBoxes();
    {
        CSgmlBoxHold outer;
        SgmlErrorBox("first");
        {
            CSgmlBoxHold inner;
            SgmlWarningBox("second");
        }
        // The inner hold has ended here, but the outer one still keeps both boxes back.
        EXPECT_TRUE(platform::recordedBoxes().empty());
        // A null text is accepted and shows up as a box with empty text, in its place behind the
        // others.
        SgmlErrorBox(nullptr);
    }
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[1].text, "second");
    EXPECT_EQ(boxes[1].caption, platform::utf8ToCp932("警告"));
    EXPECT_EQ(boxes[2].text, "");
    SgmlErrorBox("after");  // no hold: at once
    EXPECT_EQ(platform::recordedBoxes().size(), 4u);
}

TEST(SgmlReport, WithAnErrorFileReportsBecomePrefixedLinesInOrder)
{
    platform::clearRecordedBoxes();
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    DsgmlReportTarget target;
    target.errorFile = f;
    SgmlSetReportTarget(&target);
    SgmlError("first\r\n");
    SgmlWarning("second\r\n");
    SgmlError("third\r\n");
    SgmlClearReportTarget();
    // The prefix is put before the text and the caller's own CR LF ends the line; nothing further
    // is appended.
    EXPECT_EQ(fileText(f), "error: first\r\nwarning: second\r\nerror: third\r\n");
    EXPECT_EQ(target.errorCount, 2);
    EXPECT_TRUE(platform::recordedBoxes().empty());
    std::fclose(f);
}

// Sizes are rounded up to an even number: 5 becomes 6 and 5001 becomes 5002. A small request opens
// a 4096-byte block, while one larger than that gets a block of just its rounded size.
TEST(SgmlArena, OddSizesAreRoundedAndLargeRequestsGetTheirOwnBlock)
{
    CSgmlArena arena;
    ASSERT_NE(arena.Alloc(5, 2), nullptr);
    EXPECT_EQ(arena.PoolUsed(2), 6u);
    EXPECT_EQ(arena.PoolBlockBytes(2), 4096u);

    ASSERT_NE(arena.Alloc(5001, 3), nullptr);
    EXPECT_EQ(arena.PoolBlockBytes(3), 5002u);

    // Leaves 2 of the 4096 bytes free, so the next 4 bytes need a second block and the pool holds
    // 8192. Pool number 11 is refused with null.
    char* a = static_cast<char*>(arena.Alloc(4094, 0));
    char* b = static_cast<char*>(arena.Alloc(4, 0));  // does not fit: a new block
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(arena.PoolBlockBytes(0), 8192u);
    EXPECT_EQ(arena.Alloc(4, 11), nullptr);
}

// Two retains need two releases: after the first the block is still there, after the second the
// pool holds 0 bytes. Pool 1 is emptied by FreePool without any counting.
TEST(SgmlArena, CountedPoolsAreFreedWithTheirLastRecord)
{
    CSgmlArena arena;
    arena.Alloc(10, 5);
    arena.Retain(5);
    arena.Retain(5);
    arena.Release(5);
    EXPECT_EQ(arena.PoolBlockBytes(5), 4096u);
    arena.Release(5);
    EXPECT_EQ(arena.PoolBlockBytes(5), 0u);
    arena.Alloc(10, 1);
    arena.FreePool(1);
    EXPECT_EQ(arena.PoolUsed(1), 0u);
}
