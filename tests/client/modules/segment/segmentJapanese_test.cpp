// Japanese segmentation: Japanese and ASCII end marks with closing brackets,
// prose and non-prose blocks, hard-wrapped lines and list markers.
#include "segTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Runs one scan and hands the segments back in UTF-8, so that the expectations can be plain
// literals. The scan itself works on CP932 bytes.
std::vector<Seg> japaneseSegments(const std::string& utf8, unsigned char lineBreak = 0)
{
    CSegmentMgr_J mgr;
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    // With 0 the scanner judges line breaks by the text around them; LineBreakOptionEndsEveryLine
    // passes 1 to cut at each one.
    mgr.SetLineBreak(lineBreak);
    std::vector<Seg> segs = sentencesOf(segmentsOf(mgr, J(utf8.c_str())));
    // The loop variable has to be a reference: the text is converted in place, and a copy would
    // leave CP932 bytes in the result.
    for (Seg& s : segs)
        s.text = platform::cp932ToUtf8(s.text);
    return segs;
}

std::vector<std::string> japaneseSentences(const std::string& utf8, unsigned char lineBreak = 0)
{
    return textsOf(japaneseSegments(utf8, lineBreak));
}

struct JapaneseCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    const char* text;  // UTF-8; converted to CP932 for the scan
    std::vector<std::string> expected;
};

class JapaneseSentences : public ::testing::TestWithParam<JapaneseCase> {};

}  // namespace

TEST_P(JapaneseSentences, EndWhereTheTextSays)
{
    EXPECT_EQ(japaneseSentences(GetParam().text), GetParam().expected);
}

// What follows a closing bracket matters. In 【完了！】次へ the bracket stays with its end. Before the
// kana と the kind of bracket decides: 。」 is cut between mark and bracket, and 。） is not cut at
// all.
INSTANTIATE_TEST_SUITE_P(
    Rules, JapaneseSentences,
    ::testing::Values(
        JapaneseCase{"IdeographicFullStop", "今日は晴れです。明日は雨です。", {"今日は晴れです。", "明日は雨です。"}},
        JapaneseCase{"CommaNeverEnds", "雨が降り、風が吹き、寒い日でした。", {"雨が降り、風が吹き、寒い日でした。"}},
        JapaneseCase{"ExclamationAndQuestion", "本当ですか？すごい！そうです．",
                     {"本当ですか？", "すごい！", "そうです．"}},
        JapaneseCase{"ClosingBracketsStayWithTheEnd", "（注意してください。）『終わり。』【完了！】次へ。",
                     {"（注意してください。）", "『終わり。』", "【完了！】", "次へ。"}},
        JapaneseCase{"CornerBracketStartsTheNextRun", "彼は「はい。」と言った。",
                     {"彼は「はい。", "」と言った。"}},
        JapaneseCase{"StopAndParenthesisBeforeKanaGoOn", "これは例です。）と書いた。", {"これは例です。）と書いた。"}},
        JapaneseCase{"AsciiMarksInJapaneseText", "英語でOK! と言う. 次の文.", {"英語でOK!", "と言う.", "次の文."}},
        JapaneseCase{"WideSpacesEnd", "見出し　　本文が続きます。", {"見出し", "本文が続きます。"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The members of an expected Seg are text, flags and region kind. The flag is set per block: the
// Japanese line before the English one stays unflagged.
TEST(JapaneseSegments, AsciiOnlyBlockIsNotProse)
{
    const auto segs = japaneseSegments("日本語の文です。\nThis line is English only\n");
    EXPECT_EQ(segs, (std::vector<Seg>{{"日本語の文です。", 0, 0}, {"This line is English only", SEGF_NOTPROSE, 0}}));
}

// The line breaks stay inside the joined sentence. The short third line still belongs to it, and
// the cut falls after that line although it has no end mark, so four lines give two sentences.
TEST(JapaneseSegments, HardWrappedLinesJoinAndAShortLineEnds)
{
    const std::string text =
        "これは手で折り返された長い段落の一行目で、普通の長さがあります\n"
        "二行目も同じくらいの長さで続いていき、まだ文は終わりません\n"
        "短い行\n"
        "次の段落はここから始まります。\n";
    EXPECT_EQ(japaneseSentences(text),
              (std::vector<std::string>{"これは手で折り返された長い段落の一行目で、普通の長さがあります\n"
                                        "二行目も同じくらいの長さで続いていき、まだ文は終わりません\n"
                                        "短い行",
                                        "次の段落はここから始まります。"}));
}

TEST(JapaneseSegments, LineBreakOptionEndsEveryLine)
{
    EXPECT_EQ(japaneseSentences("一行目の文章\n二行目の文章\n", 1),
              (std::vector<std::string>{"一行目の文章", "二行目の文章"}));
}

// A marker is cut off as a segment of its own and carries the flag alone: a) is flagged, the item
// 中を見る after it is not.
TEST(JapaneseSegments, LetterMarkersAreNotProseAndNumberMarkersAre)
{
    const auto segs = japaneseSegments("手順は次のとおり。\n1) 箱を開ける\na) 中を見る\n・中黒の項目\n①丸数字の項目\n");
    EXPECT_EQ(segs, (std::vector<Seg>{{"手順は次のとおり。", 0, 0},
                                      {"1)", 0, 0},
                                      {"箱を開ける", 0, 0},
                                      {"a)", SEGF_NOTPROSE, 0},
                                      {"中を見る", 0, 0},
                                      {"・", 0, 0},
                                      {"中黒の項目", 0, 0},
                                      {"①", 0, 0},
                                      {"丸数字の項目", 0, 0}}));
}

// In 12:30 a digit follows the colon and the line stays whole; in the last line a blank follows it
// and 1: is cut off.
TEST(JapaneseSegments, ATimeAtALineStartIsTextButDigitsAndColonAreAMarker)
{
    EXPECT_EQ(japaneseSentences("前の文。\n12:30 に集合します。\n1: 最初の項目です。\n"),
              (std::vector<std::string>{"前の文。", "12:30 に集合します。", "1:", "最初の項目です。"}));
}

// The first line is long and has no end mark, so only the full-width space opening the second line
// keeps the two apart. That space is in neither sentence.
TEST(JapaneseSegments, IndentedLineStartsAParagraph)
{
    const std::string text =
        "最初の段落は句点なしで長く続いていく文章になっていますがまだ続く\n"
        "　次の段落は字下げで始まり、ここで終わります。\n";
    const auto segs = japaneseSentences(text);
    EXPECT_EQ(segs, (std::vector<std::string>{"最初の段落は句点なしで長く続いていく文章になっていますがまだ続く",
                                              "次の段落は字下げで始まり、ここで終わります。"}));
}

// The tagged import hands the scanner each chunk of text in place; a text
// import hands it the whole text. Both cut a full-width period before a
// full-width digit alike: a decimal point after a digit, an end otherwise.
TEST(JapaneseSegments, AFullWidthPeriodBeforeADigitCutsAlikeOnBothRoads)
{
    const char* texts[] = {
        "第３．１節を参照してください。次に進みます。",
        "手順は以上です．１つ目の設定に戻ります。",
        "値は１２．５です．２番目の値は３．７５です。",
        "図２．",
        "図２．１",
    };
    for (const char* utf8 : texts) {
        SCOPED_TRACE(utf8);
        // Has to stay alive and unchanged until the segments are read: the offsets below index
        // into this string.
        const std::string text = J(utf8);
        CSegmentMgr_J whole;
        whole.SetOptions(SEGOPT_DROP_NEGATIVE);
        const std::vector<Seg> fromText = sentencesOf(segmentsOf(whole, text));
        CSegmentMgr_J chunked;
        chunked.SetOptions(SEGOPT_DROP_NEGATIVE | SEGOPT_TAGGED);
        chunked.SegmentChunk(0, text.data(), static_cast<int>(text.size()), 1);
        std::vector<Seg> fromChunk;
        for (int i = 0; i < chunked.GetSegmentCount(); ++i) {
            const CSegPos& p = chunked.GetSegment(i);
            if (!(p.flags & SEGF_BLANK))
                fromChunk.push_back({text.substr(size_t(p.offset), size_t(p.length)), p.flags, p.regionKind});
        }
        // Both sides are CP932 and are compared only with each other, without flags. The FullWidth
        // cases in sentenceEnds_test.cpp fix where the cuts fall.
        EXPECT_EQ(textsOf(fromChunk), textsOf(fromText));
    }
}
