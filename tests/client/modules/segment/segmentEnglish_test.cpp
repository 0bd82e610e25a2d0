// English segmentation: where sentences end, which pieces are blanks or
// markers, titles, regions, and the line-break option.
#include "segTestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// Builds a manager with the shipped tables. These load once per process, so later calls find the
// tables already there, and a test that needs them absent cannot share a process with this helper.
std::unique_ptr<CSegmentMgr_E> englishMgr(unsigned char lineBreak = 0)
{
    auto mgr = std::make_unique<CSegmentMgr_E>(shippedTable("non_end_abbrev.tbl").c_str(),
                                               shippedTable("gen_abbrev.tbl").c_str());
    mgr->SetOptions(SEGOPT_DROP_NEGATIVE);
    mgr->SetLineBreak(lineBreak);
    return mgr;
}

// Gives only the texts of the non-blank segments. Tests that look at flags, regions or blank
// pieces work on segmentsOf directly.
std::vector<std::string> sentences(const std::string& text, unsigned char lineBreak = 0)
{
    auto mgr = englishMgr(lineBreak);
    return textsOf(sentencesOf(segmentsOf(*mgr, text)));
}

struct SentenceCase {
    const char* name;
    const char* text;
    std::vector<std::string> expected;
};

// Prints the case by its name when it fails, since the texts are long and may hold line breaks.
std::ostream& operator<<(std::ostream& os, const SentenceCase& c) { return os << c.name; }

class EnglishSentences : public ::testing::TestWithParam<SentenceCase> {};

}  // namespace

TEST_P(EnglishSentences, EndWhereTheTextSays)
{
    EXPECT_EQ(sentences(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EnglishSentences,
    ::testing::Values(
        SentenceCase{"EndMarks", "It rains. Does it? Yes! Fine.",
                     {"It rains.", "Does it?", "Yes!", "Fine."}},
        SentenceCase{"ClosingQuoteAndBracketStayWithTheEnd",
                     "He said \"Stop.\" Then he left. (It was late.) We went home! 'Why?' Nobody knew.",
                     {"He said \"Stop.\"", "Then he left.", "(It was late.)", "We went home!", "'Why?'",
                      "Nobody knew."}},
        SentenceCase{"QuotedEndFollowedBySmallLetterGoesOn", "\"Stop!\" he said. She left.",
                     {"\"Stop!\" he said.", "She left."}},
        SentenceCase{"TitleAbbreviationDoesNotEnd", "He met Mr. Smith today. They talked.",
                     {"He met Mr. Smith today.", "They talked."}},
        SentenceCase{"LatinAndUnitAbbreviations", "Bring fruit, e.g. apples, etc. and go. It is 5 km. away.",
                     {"Bring fruit, e.g. apples, etc. and go.", "It is 5 km. away."}},
        SentenceCase{"InitialsDoNotEnd", "J. R. R. Tolkien wrote it. The U.S. economy grew. It did.",
                     {"J. R. R. Tolkien wrote it.", "The U.S. economy grew.", "It did."}},
        SentenceCase{"TwoBlanksAfterAnAbbreviationEnd", "He met Mr.  Smith came later.",
                     {"He met Mr.", "Smith came later."}},
        SentenceCase{"PeriodBlankSmallLetterGoesOn", "The value was high. but it fell.",
                     {"The value was high. but it fell."}},
        SentenceCase{"NumbersAndDecimals",
                     "Pi is 3.14 today. Sales rose 2.5 percent to $1,000.50 in 2019. See Fig. 3 for it. Done.",
                     {"Pi is 3.14 today.", "Sales rose 2.5 percent to $1,000.50 in 2019.", "See Fig. 3 for it.",
                      "Done."}},
        SentenceCase{"Urls",
                     "See https://example.com/a.b?c=1&d=2 now. Visit www.example.org. Then stop.",
                     {"See https://example.com/a.b?c=1&d=2 now.", "Visit www.example.org.", "Then stop."}},
        SentenceCase{"ColonAndSemicolon", "Note: the ratio 3:4 holds;it is firm; really. Next.",
                     {"Note:", "the ratio 3:4 holds;it is firm;", "really.", "Next."}},
        SentenceCase{"HardWrappedParagraphStaysOneSentence",
                     "This paragraph is wrapped by hand at a fixed width so that the\n"
                     "sentence goes on across the line break and ends only here.\n",
                     {"This paragraph is wrapped by hand at a fixed width so that the\n"
                      "sentence goes on across the line break and ends only here."}},
        SentenceCase{"EmptyLineEndsAParagraphWithoutMark", "A heading of sorts\n\nThe body follows.",
                     {"A heading of sorts", "The body follows."}},
        SentenceCase{"TabEndsInsideALine", "Apple\tRed fruit\nPear\tGreen fruit\n",
                     {"Apple", "Red fruit", "Pear", "Green fruit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnglishSegments, AnAbbreviationEndsOnlyWhenItIsInATable)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/n.tbl";
    const std::string text = "He met Mr. Smith today.";
    {
        // Null paths do not use up the one attempt at loading, so the second manager below can
        // still load its table. The test therefore needs a process where no table was loaded
        // earlier.
        CSegmentMgr_E mgr(nullptr, nullptr);  // no tables in this process yet
        // Without a table the period of "Mr." followed by a blank and a capital looks like any
        // other sentence end.
        EXPECT_EQ(textsOf(sentencesOf(segmentsOf(mgr, text))),
                  (std::vector<std::string>{"He met Mr.", "Smith today."}));
    }
    // The temporary stream closes at the end of this statement, so the entry is in the file before
    // the next manager reads it.
    std::ofstream(path) << "Mr.\n";
    CSegmentMgr_E mgr(path.c_str(), nullptr);
    EXPECT_EQ(textsOf(sentencesOf(segmentsOf(mgr, text))), (std::vector<std::string>{"He met Mr. Smith today."}));
}

TEST(EnglishSegments, SegmentsCoverTheTextWithBlankPiecesBetween)
{
    const std::string text = "\n\n  First one.  Second one.\n\nThird one.\n";
    auto mgr = englishMgr();
    const auto segs = segmentsOf(*mgr, text);
    std::string joined;
    for (const Seg& s : segs)
        joined += s.text;
    EXPECT_EQ(joined, text);
    ASSERT_GE(segs.size(), 2u);
    // Line breaks and the indent before the first sentence form a single blank piece, not one for
    // each line.
    EXPECT_EQ(segs.front().text, "\n\n  ");
    EXPECT_EQ(segs.front().flags, SEGF_BLANK);
    // The flag must match the content both ways: a piece of pure white space carries it, and a
    // piece with anything else does not.
    for (const Seg& s : segs) {
        const bool blank = s.text.find_first_not_of(" \r\n\t") == std::string::npos;
        EXPECT_EQ((s.flags & SEGF_BLANK) != 0, blank) << s;
    }
    EXPECT_EQ(textsOf(sentencesOf(segs)), (std::vector<std::string>{"First one.", "Second one.", "Third one."}));
}

TEST(EnglishSegments, TrailingBlanksBecomeASegmentOnlyWhenFlushed)
{
    const std::string text = "Last one.   ";
    auto kept = englishMgr();
    // The sentence is complete at its period in both runs. The last argument decides only whether
    // the three blanks left over at the end of the text become a segment.
    EXPECT_EQ(segmentsOf(*kept, text, 1).back(), (Seg{"   ", SEGF_BLANK, 0}));
    // A second manager is used because segments add up within one, and the first run's would show
    // up in this list.
    auto dropped = englishMgr();
    EXPECT_EQ(textsOf(segmentsOf(*dropped, text, 0)), (std::vector<std::string>{"Last one."}));
}

TEST(EnglishSegments, ListMarkersAreSegmentsOfTheirOwn)
{
    auto mgr = englishMgr();
    // None of the item lines has an end mark. Each ends because the line after it opens with a
    // marker, or because the text ends, and only the markers carry SEGF_NOTPROSE.
    const auto segs = sentencesOf(segmentsOf(*mgr, "Do these steps:\n1. Open the box\n2. Take it out\n(a) Check it\n"));
    EXPECT_EQ(segs, (std::vector<Seg>{{"Do these steps:", 0, 0},
                                      {"1.", SEGF_NOTPROSE, 0},
                                      {"Open the box", 0, 0},
                                      {"2.", SEGF_NOTPROSE, 0},
                                      {"Take it out", 0, 0},
                                      {"(a)", SEGF_NOTPROSE, 0},
                                      {"Check it", 0, 0}}));
}

// A heading or a contents line has no end mark; the list item on the next
// line starts after it. Running text that wraps onto a number stays one
// sentence.
TEST(EnglishSegments, AHeadingBeforeAListItemIsASentenceOfItsOwn)
{
    auto mgr = englishMgr();
    // The bytes 81 77 and 81 78 are the CP932 corner brackets 『 and 』. The literal is split before
    // "Ctrl" because C is a hex digit and would otherwise be read as part of the \x77 escape.
    const std::string text = "Getting Started\n"
                             "1. Install Quillon on your machine\n"
                             "2. Open the \"Samples\" folder\n"
                             "\n"
                             "Working with the pairs of a document\n"
                             "- Lock a translation you trust\n"
                             "- Unlock it again with \x81\x77" "Ctrl+L\x81\x78\n"
                             "\n"
                             "The archive holds the program, the manual and about\n"
                             "200 sample files for you to try.\n";
    // "200 sample files" starts a line with a number but has no marker punctuation, so it stays
    // with the line before it, and the line break remains inside the sentence text.
    EXPECT_EQ(textsOf(sentencesOf(segmentsOf(*mgr, text))),
              (std::vector<std::string>{"Getting Started", "1.", "Install Quillon on your machine", "2.",
                                        "Open the \"Samples\" folder", "Working with the pairs of a document", "-",
                                        "Lock a translation you trust", "-",
                                        "Unlock it again with \x81\x77" "Ctrl+L\x81\x78",
                                        "The archive holds the program, the manual and about\n"
                                        "200 sample files for you to try."}));
}

TEST(EnglishSegments, AnUnlistedLabelAtAParagraphStartIsAnEnumerationLabel)
{
    // No table paths are given, so "iv." is not looked up as a known abbreviation from this
    // manager's files. A period before a capital would cut here anyway; the SEGF_NOTPROSE flag is
    // what shows that it was taken as a label.
    CSegmentMgr_E mgr(nullptr, nullptr);
    const auto segs = sentencesOf(segmentsOf(mgr, "iv. The fourth point is this.\n"));
    EXPECT_EQ(segs, (std::vector<Seg>{{"iv.", SEGF_NOTPROSE, 0}, {"The fourth point is this.", 0, 0}}));
}

TEST(EnglishSegments, ALineOfCapitalsIsATitle)
{
    auto mgr = englishMgr();
    // The next line starts with a small letter, so the cut has to come from the capitals of the
    // title line. The two blanks after the title go into a blank piece and not into its text.
    const auto segs = sentencesOf(segmentsOf(*mgr, "INTRODUCTION  \nthe text starts here and goes on for a while.\n"));
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0], (Seg{"INTRODUCTION", SEGF_TITLE, 0}));
    EXPECT_EQ(segs[1].flags, 0);
}

TEST(EnglishSegments, ShortLineAfterAParagraphEndEndsTheSentence)
{
    // After a paragraph that ended at an empty line, a short line ends without a mark.
    const std::string text =
        "The first paragraph is an ordinary sentence of ordinary length here\n\n"
        "Short line\n"
        "and a long continuation line that goes on for quite a while longer.\n";
    // "and" starts with a small letter and would normally continue the sentence. The cut after
    // "Short line" is made all the same.
    EXPECT_EQ(sentences(text),
              (std::vector<std::string>{"The first paragraph is an ordinary sentence of ordinary length here",
                                        "Short line",
                                        "and a long continuation line that goes on for quite a while longer."}));
}

TEST(EnglishSegments, IndentedCapitalLineStartsAParagraph)
{
    // The first line is long and has no end mark, so nothing in it ends the sentence. The indent
    // and the capital of the next line do.
    const std::string text =
        "The first paragraph runs on without any final mark and wraps\n"
        "    Then an indented line starts another one\n";
    EXPECT_EQ(sentences(text),
              (std::vector<std::string>{"The first paragraph runs on without any final mark and wraps",
                                        "Then an indented line starts another one"}));
}

TEST(EnglishSegments, LineBreakOptionEndsEveryLine)
{
    const std::string text = "one line goes here\nanother line\nlast";
    // With the option on, each line break ends a sentence, and "last" ends with the input. With it
    // off, the same three lines form one sentence.
    EXPECT_EQ(sentences(text, 1), (std::vector<std::string>{"one line goes here", "another line", "last"}));
    EXPECT_EQ(sentences(text, 0).size(), 1u);
}

TEST(EnglishSegments, EscapedRegionsGiveTheirLetterAndForcedEndsCut)
{
    auto mgr = englishMgr();
    // "\N{" opens a region and "\}" closes it; the sentences between them report the letter N as
    // their region, and those outside report 0. "\|" cuts without any end mark, even before the
    // small letter of "it". The escape marks themselves are not part of any sentence text.
    const auto segs = sentencesOf(segmentsOf(*mgr, "Before it. \\N{Inside one. Inside two. \\}After\\|it ends"));
    EXPECT_EQ(segs, (std::vector<Seg>{{"Before it.", 0, 0},
                                      {"Inside one.", 0, 'N'},
                                      {"Inside two.", 0, 'N'},
                                      {"After", 0, 0},
                                      {"it ends", 0, 0}}));
}

TEST(EnglishSegments, SymbolHeavyBlockIsNotProse)
{
    auto mgr = englishMgr();
    const auto segs = sentencesOf(segmentsOf(*mgr, "Plain words make a sentence.\n#### ---- ==== ++++ //// ;;;;\n"));
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].flags, 0);
    // The symbol line is flagged but is not a blank piece, so sentencesOf still returns it. The
    // sentence before it keeps flags of 0: the judgement is made for each block and does not
    // spread backwards.
    EXPECT_EQ(segs[1].flags, SEGF_NOTPROSE);
}
