// Segment managers: input handling, chunks, tagged text, files, and the scan
// ending on JIS input or a start-condition overflow with the program going on.
#include "platform/msgbox.h"
#include "segTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(SegMgr, NoTextMakesNoSegments)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    EXPECT_EQ(mgr.SegmentText(nullptr, 10, 1), 0);
    EXPECT_EQ(mgr.SegmentText("abc", 0, 1), 0);
    EXPECT_EQ(mgr.GetSegmentCount(), 0);
    EXPECT_EQ(mgr.SegmentFile(nullptr, 1), -1);
}

TEST(SegMgr, ChunkSegmentsAreMovedByTheChunkOffset)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    const std::string first = "One two. Three.";
    const std::string second = "Four five.";
    mgr.SegmentChunk(0, first.data(), static_cast<int>(first.size()), 1);
    const int before = mgr.GetSegmentCount();
    mgr.SegmentChunk(100, second.data(), static_cast<int>(second.size()), 1);
    ASSERT_EQ(mgr.GetSegmentCount(), before + 1);
    EXPECT_EQ(mgr.GetSegment(before).offset, 100);
    EXPECT_EQ(mgr.GetSegment(before).length, 10);
    EXPECT_EQ(mgr.GetSegment(0).offset, 0);
}

TEST(SegMgr, TaggedSentencesKeepTheirTagsAndTagOnlyRunsGiveNoText)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE | SEGOPT_TAGGED);
    const std::string text = "<p>First one.</p>\n<p>Second <b>bold</b> one.</p>\n<br> <hr>\n";
    const auto segs = segmentsOf(mgr, text);
    EXPECT_EQ(textsOf(sentencesOf(segs)),
              (std::vector<std::string>{"<p>First one.</p>", "<p>Second <b>bold</b> one.</p>"}));
    // The run after the last end holds only tags and blanks: blank pieces only.
    EXPECT_EQ(segs.back(), (Seg{"<br> <hr>\n", SEGF_BLANK, 0}));
    std::string joined;
    for (const Seg& s : segs)
        joined += s.text;
    EXPECT_EQ(joined, text);
}

TEST(SegMgr, ReadsAFileLineByLine)
{
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("First line here. Second one.\nThird one.\n", f);
    std::rewind(f);
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    EXPECT_EQ(mgr.SegmentFile(f, 1), 0);
    std::vector<std::pair<int, int>> sentences;
    for (int i = 0; i < mgr.GetSegmentCount(); ++i) {
        const CSegPos& p = mgr.GetSegment(i);
        EXPECT_EQ(p.file, f);
        if (!(p.flags & SEGF_BLANK))
            sentences.emplace_back(p.offset, p.length);
    }
    EXPECT_EQ(sentences, (std::vector<std::pair<int, int>>{{0, 16}, {17, 11}, {29, 10}}));
    std::fclose(f);
}

struct JisCase {
    const char* name;
    bool japanese;
    std::string text;
    std::vector<std::string> kept;
};

class JisRefusal : public ::testing::TestWithParam<JisCase> {};

TEST_P(JisRefusal, StopsTheScanWithTheWarningAndKeepsEarlierSegments)
{
    platform::clearRecordedBoxes();
    std::unique_ptr<CSegMgrBase> mgr;
    if (GetParam().japanese)
        mgr = std::make_unique<CSegmentMgr_J>();
    else
        mgr = std::make_unique<CSegmentMgr_E>(nullptr, nullptr);
    mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
    const auto segs = sentencesOf(segmentsOf(*mgr, GetParam().text));
    EXPECT_EQ(textsOf(segs), GetParam().kept);
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sjis("入力ファイルはJISコードでエンコードされています。"));
    EXPECT_EQ(boxes[0].caption, "");
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, JisRefusal,
    ::testing::Values(JisCase{"English", false, "Plain text. More \x1b$B$3$l\x1b(B text.", {"Plain text.", "More"}},
                      JisCase{"Japanese", true, sjis("日本語です。") + "\x1b$B$3$l\x1b(B", {sjis("日本語です。")}},
                      JisCase{"AtTheStart", false, "\x1b(Jabc. def.", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class StackOverflow : public ::testing::TestWithParam<bool> {};

TEST_P(StackOverflow, The101stStartConditionEndsTheScanAndTheNextScanWorks)
{
    platform::clearRecordedBoxes();
    const bool japanese = GetParam();
    auto scanner = japanese ? CreateJapaneseScanner() : CreateEnglishScanner();
    const std::string text = japanese ? sjis("一つ目の文です。二つ目の文です。三つ目。") : "One here. Two here. Three here.";
    const char* p = text.data();
    int left = static_cast<int>(text.size());
    scanner->Attach(&p, &left, nullptr);
    ASSERT_NE(scanner->Scan(), 0);
    // Fill the stack to its 100 entries with the dispatch condition, whose
    // rule pushes at once: that push is the 101st.
    while (scanner->States().Depth() < CScanStateStack::MaxDepth)
        ASSERT_TRUE(scanner->PushState(0));
    int tokens = 0;
    while (scanner->Scan() != 0)
        ASSERT_LT(++tokens, 10);
    EXPECT_EQ(scanner->Scan(), 0);
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, sjis("字句解析条件用スタックオーバーフロー\n"));

    // A fresh input on the same scanner and a new manager both segment normally.
    p = text.data();
    left = static_cast<int>(text.size());
    scanner->Attach(&p, &left, nullptr);
    int ends = 0;
    for (int f; (f = scanner->Scan()) != 0;)
        ends += (f & TOK_END) != 0;
    EXPECT_EQ(ends, 3);
    std::unique_ptr<CSegMgrBase> mgr;
    if (japanese)
        mgr = std::make_unique<CSegmentMgr_J>();
    else
        mgr = std::make_unique<CSegmentMgr_E>(nullptr, nullptr);
    mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
    EXPECT_EQ(sentencesOf(segmentsOf(*mgr, text)).size(), 3u);
    EXPECT_EQ(platform::recordedBoxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Scanners, StackOverflow, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Japanese" : "English"); });
