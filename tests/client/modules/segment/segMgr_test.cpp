// Segment managers: input handling, chunks, tagged text, files, and the scan
// ending on JIS input or a start-condition overflow with the program going on.
#include "platform/msgbox.h"
#include "segTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// Missing text and zero length both return 0 and add no segment. A null file is told apart by -1.
TEST(SegMgr, NoTextMakesNoSegments)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    EXPECT_EQ(mgr.SegmentText(nullptr, 10, 1), 0);
    EXPECT_EQ(mgr.SegmentText("abc", 0, 1), 0);
    EXPECT_EQ(mgr.GetSegmentCount(), 0);
    EXPECT_EQ(mgr.doSegment(nullptr, 1), -1);
}

TEST(SegMgr, ChunkSegmentsAreMovedByTheChunkOffset)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    const std::string first = "One two. Three.";
    const std::string second = "Four five.";
    mgr.SegmentChunk(0, first.data(), static_cast<int>(first.size()), 1);
    // Segments pile up over the chunks, so the count after the first chunk is also the index of
    // the second chunk's first segment.
    const int before = mgr.GetSegmentCount();
    mgr.SegmentChunk(100, second.data(), static_cast<int>(second.size()), 1);
    // The second chunk has no blank before or after its sentence, so it adds exactly one segment.
    // Its offset is the chunk's 100 plus 0, and its length is the 10 bytes of "Four five.".
    ASSERT_EQ(mgr.GetSegmentCount(), before + 1);
    EXPECT_EQ(mgr.GetSegment(before).offset, 100);
    EXPECT_EQ(mgr.GetSegment(before).length, 10);
    EXPECT_EQ(mgr.GetSegment(0).offset, 0);
}

// A manager keeps its scanner from one input to the next: whatever state an
// input ends in, the next one is segmented as a fresh manager segments it.
class NextInput : public ::testing::TestWithParam<bool> {
protected:
    // Each call builds an independent manager with the same options, so differences between two of
    // them can come only from the input they have seen.
    std::unique_ptr<CSegMgrBase> make() const
    {
        std::unique_ptr<CSegMgrBase> mgr;
        if (GetParam())
            mgr = std::make_unique<CSegmentMgr_J>();
        else
            mgr = std::make_unique<CSegmentMgr_E>(nullptr, nullptr);
        mgr->SetOptions(SEGOPT_DROP_NEGATIVE | SEGOPT_TAGGED);
        return mgr;
    }
};

TEST_P(NextInput, IsSegmentedAsByAFreshManager)
{
    // The follow-up input mixes what leftover state could disturb: a tag at the very start,
    // sentences in both languages and an indented line start.
    const std::string next = J("<p>First <b>bold</b> one. 二番目の文です。\n   Indented line\n");
    // Each ending leaves the scanner somewhere else: inside a tag, in an open region, in the
    // middle of a word, after a paragraph end, after blanks alone, or after the first half of a
    // two-byte character.
    const char* endings[] = {"Text that stops inside a <b tag", "A region \\B{ that never closes", "Ends mid-word",
                             "Ends after a mark.\n\n", "  \t", "A lead byte alone \x82"};
    for (const char* ending : endings) {
        const std::string first = ending;  // CP932 bytes as they stand
        auto reused = make();
        reused->SegmentChunk(0, first.data(), static_cast<int>(first.size()), 1);
        // The reused manager still holds the segments of the first input; those of the second
        // start at this index. Both chunks are given offset 0, so their offsets compare directly
        // with the fresh manager's.
        const int before = reused->GetSegmentCount();
        reused->SegmentChunk(0, next.data(), static_cast<int>(next.size()), 1);
        auto fresh = make();
        fresh->SegmentChunk(0, next.data(), static_cast<int>(next.size()), 1);
        // Stops the test on unequal counts, so that the loop below cannot index past the reused
        // manager's segments.
        ASSERT_EQ(reused->GetSegmentCount() - before, fresh->GetSegmentCount()) << ending;
        for (int i = 0; i < fresh->GetSegmentCount(); ++i) {
            const CSegPos& a = reused->GetSegment(before + i);
            const CSegPos& b = fresh->GetSegment(i);
            EXPECT_EQ(a.offset, b.offset) << ending << " segment " << i;
            EXPECT_EQ(a.length, b.length) << ending << " segment " << i;
            EXPECT_EQ(a.flags, b.flags) << ending << " segment " << i;
            EXPECT_EQ(a.regionKind, b.regionKind) << ending << " segment " << i;
        }
    }
}

// A chunk is read where it stands, a text through the scanner's own buffer
// in reads of a few kilobytes: one manager switching between the two gives
// each input the segments a fresh manager streaming it gives, also for an
// input longer than such a read and one that ends inside a tag.
TEST_P(NextInput, AChunkIsSegmentedAsTheSameTextStreamed)
{
    // The growing item number changes the line length from one to two and then three digits, so
    // read boundaries do not keep falling at the same place in a line.
    std::string longText;
    for (int i = 0; longText.size() < 40000; ++i)
        longText += "<p>Item " + std::to_string(i) + J(" has <b>bold</b>&amp;<i>かな</i> words. 文です。\n");
    const std::string inputs[] = {J("<p>First <b>bold</b> one. 二番目の文です。\n   Indented line\n"), longText,
                                  "Ends inside <a href=\"x", "  \t"};
    // Compares the segments of mgr from index from onward with all those of fresh. A failed ASSERT
    // leaves just this lambda, so the loop over the inputs still goes on.
    auto same = [](const CSegMgrBase& mgr, int from, const CSegMgrBase& fresh, const char* what) {
        ASSERT_EQ(mgr.GetSegmentCount() - from, fresh.GetSegmentCount()) << what;
        for (int i = 0; i < fresh.GetSegmentCount(); ++i) {
            const CSegPos& a = mgr.GetSegment(from + i);
            const CSegPos& b = fresh.GetSegment(i);
            EXPECT_EQ(a.offset, b.offset) << what << " segment " << i;
            EXPECT_EQ(a.length, b.length) << what << " segment " << i;
            EXPECT_EQ(a.flags, b.flags) << what << " segment " << i;
            EXPECT_EQ(a.regionKind, b.regionKind) << what << " segment " << i;
        }
    };
    auto mixed = make();
    for (const std::string& input : inputs) {
        const int length = static_cast<int>(input.size());
        auto fresh = make();
        // The streamed result of an unused manager is the reference for both ways of reading.
        fresh->SegmentText(input.data(), length, 1);
        int from = mixed->GetSegmentCount();
        // The chunk comes first and the text second, and the next input starts with a chunk again,
        // so the one manager switches in both directions.
        mixed->SegmentChunk(0, input.data(), length, 1);
        same(*mixed, from, *fresh, "chunk");
        from = mixed->GetSegmentCount();
        mixed->SegmentText(input.data(), length, 1);
        same(*mixed, from, *fresh, "text after a chunk");
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, NextInput, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Japanese" : "English"; });

TEST(SegMgr, TaggedSentencesKeepTheirTagsAndTagOnlyRunsGiveNoText)
{
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE | SEGOPT_TAGGED);
    // The last line has tags but no words. It must come out as a blank piece rather than a third
    // sentence.
    const std::string text = "<p>First one.</p>\n<p>Second <b>bold</b> one.</p>\n<br> <hr>\n";
    const auto segs = segmentsOf(mgr, text);
    EXPECT_EQ(textsOf(sentencesOf(segs)),
              (std::vector<std::string>{"<p>First one.</p>", "<p>Second <b>bold</b> one.</p>"}));
    // The run after the last end holds only tags and blanks: blank pieces only.
    EXPECT_EQ(segs.back(), (Seg{"<br> <hr>\n", SEGF_BLANK, 0}));
    // Joining all pieces, blank ones included, must give back the input, which shows that no tag
    // or line break is lost between sentences.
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
    EXPECT_EQ(mgr.doSegment(f, 1), 0);
    std::vector<std::pair<int, int>> sentences;
    for (int i = 0; i < mgr.GetSegmentCount(); ++i) {
        const CSegPos& p = mgr.GetSegment(i);
        // Segments from a file carry the handle they were read from, and their offsets count from
        // the file's start.
        EXPECT_EQ(p.file, f);
        if (!(p.flags & SEGF_BLANK))
            sentences.emplace_back(p.offset, p.length);
    }
    // "First line here." takes bytes 0 to 15 and a blank follows, so the second sentence starts at
    // 17. Its 11 bytes end before the line break at 28, and the third starts at 29: offsets run on
    // over the lines.
    EXPECT_EQ(sentences, (std::vector<std::pair<int, int>>{{0, 16}, {17, 11}, {29, 10}}));
    std::fclose(f);
}

TEST(SegMgr, AFileThatCannotBeReadEndsTheScanWithTheReadErrorBox)
{
    // Boxes are recorded for the whole process, so earlier ones must go before the count below can
    // mean anything.
    platform::clearRecordedBoxes();
    FILE* writeOnly = std::fopen("/dev/null", "w");  // reading it fails with an error, not at its end
    ASSERT_NE(writeOnly, nullptr);
    CSegmentMgr_E mgr(nullptr, nullptr);
    // A read error returns 0 just like a normal end of file. The recorded box is what tells the
    // two apart.
    EXPECT_EQ(mgr.doSegment(writeOnly, 1), 0);
    EXPECT_EQ(mgr.GetSegmentCount(), 0);
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "fatal : read error!");
    std::fclose(writeOnly);
}

// kept lists the sentences that must survive from before the first escape sequence.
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
    // The English text holds two escape sequences, yet one box is expected, because the scan stops
    // at the first.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, J("入力ファイルはJISコードでエンコードされています。"));
    EXPECT_EQ(boxes[0].caption, "");
}

// In the English case "More" has no end mark but is still kept, since the stop closes the sentence
// in progress. Text after the escape is lost, and with the escape at the very start nothing is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Scanners, JisRefusal,
    ::testing::Values(JisCase{"English", false, "Plain text. More \x1b$B$3$l\x1b(B text.", {"Plain text.", "More"}},
                      JisCase{"Japanese", true, J("日本語です。") + "\x1b$B$3$l\x1b(B", {J("日本語です。")}},
                      JisCase{"AtTheStart", false, "\x1b(Jabc. def.", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class StackOverflow : public ::testing::TestWithParam<bool> {};

TEST_P(StackOverflow, The101stStartConditionEndsTheScanAndTheNextScanWorks)
{
    platform::clearRecordedBoxes();
    const bool japanese = GetParam();
    auto scanner = japanese ? CreateJapaneseScanner() : CreateEnglishScanner();
    const std::string text = japanese ? J("一つ目の文です。二つ目の文です。三つ目。") : "One here. Two here. Three here.";
    // Attach is given the addresses of p and left, so both must live as long as the scan and are
    // set anew before the second Attach.
    const char* p = text.data();
    int left = static_cast<int>(text.size());
    scanner->Attach(&p, &left, nullptr);
    // One token is read first, so the overflow hits a scan that is already under way.
    ASSERT_NE(scanner->Scan(), 0);
    // Fill the stack to its 100 entries with the dispatch condition, whose
    // rule pushes at once: that push is the 101st.
    while (scanner->States().Depth() < CScanStateStack::MaxDepth)
        ASSERT_TRUE(scanner->PushState(0));
    // The bound turns a scan that does not end into a failure instead of a hang.
    int tokens = 0;
    while (scanner->Scan() != 0)
        ASSERT_LT(++tokens, 10);
    // Once ended, the scan must keep returning 0. The box count below also shows that asking again
    // does not repeat the message.
    EXPECT_EQ(scanner->Scan(), 0);
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, J("字句解析条件用スタックオーバーフロー\n"));

    // A fresh input on the same scanner and a new manager both segment normally.
    p = text.data();
    left = static_cast<int>(text.size());
    scanner->Attach(&p, &left, nullptr);
    // The text has three sentences, so three tokens must carry TOK_END. A stack still full from
    // the first scan would cut this one short.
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
    // Still the single box from the overflow: neither the second scan nor the new manager added
    // one.
    EXPECT_EQ(platform::recordedBoxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Scanners, StackOverflow, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Japanese" : "English"); });

// Line starts are checked on the bytes read ahead; a line that the 8192-byte
// refill cuts in two goes through the scanner's own patterns. Lines of 37 and
// 41 bytes put many line starts close to a refill boundary.
TEST(SegMgr, LineStartChecksHoldAcrossInputRefills)
{
    std::string text;
    int rows = 0;
    while (text.size() < 40000) {
        text += "Name of the thing\tValue of the thing\n";  // 37 bytes: a table row
        text += "1) first point of the item list here\n";    // 37 bytes: a marker line
        text += "(b) second point of the item list here\n";  // 41 bytes
        ++rows;
    }
    CSegmentMgr_E mgr(nullptr, nullptr);
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    const auto segs = sentencesOf(segmentsOf(mgr, text));
    // Each round gives six sentences: the two cells of the table row, then a marker and its item
    // text for each of the two list lines.
    ASSERT_EQ(segs.size(), static_cast<size_t>(rows) * 6);
    for (int r = 0; r < rows; ++r) {
        // Entries 3 and 5 are the item texts. They are covered by the count alone.
        const Seg* s = &segs[static_cast<size_t>(r) * 6];
        EXPECT_EQ(s[0].text, "Name of the thing") << r;
        EXPECT_EQ(s[1].text, "Value of the thing") << r;
        EXPECT_EQ(s[2], (Seg{"1)", SEGF_NOTPROSE, 0})) << r;
        EXPECT_EQ(s[4], (Seg{"(b)", SEGF_NOTPROSE, 0})) << r;
    }
}

struct TilingCase {
    const char* name;
    bool japanese;
    const char* utf8;
};

class SegmentTiling : public ::testing::TestWithParam<TilingCase> {};

// Blank pieces and sentences together give back every byte of the text.
TEST_P(SegmentTiling, SegmentsTileTheWholeText)
{
    // Repeating the sample 300 times makes the text far longer than one 8192-byte refill, so the
    // cuts fall at many different places in it.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += J(GetParam().utf8);
    std::unique_ptr<CSegMgrBase> mgr;
    if (GetParam().japanese)
        mgr = std::make_unique<CSegmentMgr_J>();
    else
        mgr = std::make_unique<CSegmentMgr_E>(shippedTable("non_end_abbrev.tbl").c_str(),
                                               shippedTable("gen_abbrev.tbl").c_str());
    mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
    mgr->SegmentText(text.data(), static_cast<int>(text.size()), 1);
    // Holds the end of the previous segment. Each segment must start exactly there, which rules
    // out gaps and overlaps, and the check after the loop rules out a lost tail.
    int next = 0;
    for (int i = 0; i < mgr->GetSegmentCount(); ++i) {
        const CSegPos& p = mgr->GetSegment(i);
        ASSERT_EQ(p.offset, next) << "segment " << i;
        ASSERT_GT(p.length, 0);
        next = p.offset + p.length;
    }
    EXPECT_EQ(next, static_cast<int>(text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Prose, SegmentTiling,
    ::testing::Values(
        TilingCase{"English", false,
                   "  The committee met on Tuesday. Mr. Tanaka presented the figures, e.g. the\n"
                   "sales of 3.5 percent!  Was it \"good?\" Nobody knew (really.)\n\n"
                   "1. Review the budget\n(a) Confirm it\nTITLE LINE\n\tIndented text goes on\n"
                   "See https://example.com/x for it; then stop: now.\r\n"},
        TilingCase{"Japanese", true,
                   "　委員会は火曜日に開かれた。「来週決めます」と議長は述べた！\n"
                   "長い段落が続いていきますが、まだ終わりません\n短い\n\n"
                   "1) 項目\n・中黒\nEnglish only line\n（注）です。\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });
