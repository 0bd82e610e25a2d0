// Sentence ends at marks, by what follows the mark: a blank and a small
// letter, a capital, a digit, a line break, text directly after it, a tag;
// decimal points in full-width text and bullets before a line break.
#include "segTestUtil.h"

#include <gtest/gtest.h>

namespace {

// One table row serves both languages; the fixture that runs it decides whether the text is
// converted before the scan.
struct EndCase {
    const char* name;
    const char* text;  // English: CP932 bytes; Japanese: UTF-8, converted for the scan
    // Selects tagged scanning. The same characters can give other ends with it: after a mark, "<"
    // is ordinary text when this is false and closes the sentence when it is true.
    bool tagged;
    std::vector<std::string> expected;
};

// GoogleTest finds this operator through the namespace of EndCase and prints the case name when a
// test fails. Without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

// Negative segments are dropped in either mode, so the tagged bit is the only option that differs
// between the rows.
int optionsOf(const EndCase& c) { return SEGOPT_DROP_NEGATIVE | (c.tagged ? SEGOPT_TAGGED : 0); }

// Two fixtures with the same parameter type keep the suites apart, so both tables can use the
// prefix Marks and share case names such as PeriodBeforeSmallLetter.
class EnglishEnds : public ::testing::TestWithParam<EndCase> {};
class JapaneseEnds : public ::testing::TestWithParam<EndCase> {};

// Takes the option bits as they are, which lets one helper serve plain and tagged rows. Each
// sentence is converted back from CP932 because the expected texts are UTF-8 literals.
std::vector<std::string> japaneseSentences(const char* utf8, int options)
{
    CSegmentMgr_J mgr;
    mgr.SetOptions(options);
    std::vector<std::string> out;
    for (const Seg& s : sentencesOf(segmentsOf(mgr, J(utf8))))
        out.push_back(platform::cp932ToUtf8(s.text));
    return out;
}

// GoogleTest builds the test names from this, so the names within one table must differ and hold
// only letters, digits and underscores.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace

TEST_P(EnglishEnds, EndWhereTheMarkAndWhatFollowsSay)
{
    // The English scan depends on the two abbreviation tables, here the shipped ones, so a change
    // to those files can move the ends expected below.
    CSegmentMgr_E mgr(shippedTable("non_end_abbrev.tbl").c_str(), shippedTable("gen_abbrev.tbl").c_str());
    mgr.SetOptions(optionsOf(GetParam()));
    EXPECT_EQ(textsOf(sentencesOf(segmentsOf(mgr, GetParam().text))), GetParam().expected);
}

// A blank after the mark leaves the decision to the next character: "He said no. then he left."
// stays whole, while "It rose. 5 more came." is cut before the 5. A line break ends the sentence
// even before a small letter, as in "Is it?" and "maybe not." In tagged text the end tags go with
// the sentence they close, so "Halt!</b></i>" is one piece, while a start tag such as "<b>" opens
// the next sentence.
INSTANTIATE_TEST_SUITE_P(
    Marks, EnglishEnds,
    ::testing::Values(
        // A blank and a small letter after the mark: no end.
        EndCase{"ExclamationBeforeSmallLetter", "The sign said Halt! but nobody stopped.", false,
                {"The sign said Halt! but nobody stopped."}},
        EndCase{"QuestionBeforeSmallLetter", "Is it? maybe not.", false, {"Is it? maybe not."}},
        EndCase{"SpacedEllipsisBeforeSmallLetter", "I was . . . well, tired of it.", false,
                {"I was . . . well, tired of it."}},
        EndCase{"PeriodBeforeSmallLetter", "He said no. then he left.", false, {"He said no. then he left."}},
        EndCase{"RunOfMarksBeforeSmallLetter", "Really?! yes it is.", false, {"Really?! yes it is."}},
        EndCase{"EllipsisBeforeSmallLetter", "Wait... then go.", false, {"Wait... then go."}},
        // A blank and a capital or a digit, a line break: an end.
        EndCase{"ExclamationBeforeCapital", "The sign said Halt! Nobody stopped.", false,
                {"The sign said Halt!", "Nobody stopped."}},
        EndCase{"QuestionBeforeCapital", "Is it? Maybe not.", false, {"Is it?", "Maybe not."}},
        EndCase{"SpacedEllipsisBeforeCapital", "I was . . . Well, I was.", false, {"I was . . .", "Well, I was."}},
        EndCase{"RunOfMarksBeforeCapital", "Really?! Yes it is.", false, {"Really?!", "Yes it is."}},
        EndCase{"QuestionBeforeDigit", "Is it? 5 people came.", false, {"Is it?", "5 people came."}},
        EndCase{"ExclamationBeforeDigit", "Halt! 3 cars stopped.", false, {"Halt!", "3 cars stopped."}},
        EndCase{"PeriodBeforeDigit", "It rose. 5 more came.", false, {"It rose.", "5 more came."}},
        EndCase{"QuestionAtLineEnd", "Is it?\nmaybe not.", false, {"Is it?", "maybe not."}},
        EndCase{"ExclamationAtLineEnd", "Halt!\nbut nobody stopped.", false, {"Halt!", "but nobody stopped."}},
        EndCase{"SpacedEllipsisAtLineEnd", "I was . . .\nwell, tired.", false, {"I was . . .", "well, tired."}},
        EndCase{"PeriodAtLineEnd", "It stopped.\nthen it went.", false, {"It stopped.", "then it went."}},
        // Text directly after the mark: no end.
        EndCase{"QuestionBeforeLetter", "Is it x?y or z.", false, {"Is it x?y or z."}},
        EndCase{"ExclamationBeforeLetter", "He works at Yahoo!Japan now.", false, {"He works at Yahoo!Japan now."}},
        EndCase{"RunOfMarksBeforeLetter", "Really?!Yes it is.", false, {"Really?!Yes it is."}},
        EndCase{"TwoPeriodsBeforeLetter", "Open file..txt now.", false, {"Open file..txt now."}},
        EndCase{"SemicolonBeforeLetter", "Wait;then go.", false, {"Wait;then go."}},
        EndCase{"QuotedEndBeforeLetter", "He said \"no.\"so it was.", false, {"He said \"no.\"so it was."}},
        // "<" after the mark: text in plain text; in tagged text the end, with its end tags.
        EndCase{"PeriodBeforeTagInPlainText", "Stop.<b>Next</b> now.", false, {"Stop.<b>Next</b> now."}},
        EndCase{"QuestionBeforeTagInPlainText", "Is it?<i>x</i> maybe.", false, {"Is it?<i>x</i> maybe."}},
        EndCase{"ColonBeforeTagInPlainText", "Note:<b>x</b> here.", false, {"Note:<b>x</b> here."}},
        EndCase{"PeriodBeforeEndTagInTaggedText", "<p>Stop.</p> <p>Next one.</p>", true,
                {"<p>Stop.</p>", "<p>Next one.</p>"}},
        EndCase{"MarksBeforeEndTagsInTaggedText", "Halt!</b></i> Is it?</b> Yes.", true,
                {"Halt!</b></i>", "Is it?</b>", "Yes."}},
        EndCase{"QuestionBeforeStartTagInTaggedText", "Is it?<b>Yes</b> it is.", true,
                {"Is it?", "<b>Yes</b> it is."}}),
    caseName);

TEST_P(JapaneseEnds, EndWhereTheMarkAndWhatFollowsSay)
{
    EXPECT_EQ(japaneseSentences(GetParam().text, optionsOf(GetParam())), GetParam().expected);
}

// A full-width period needs a digit on both sides to be a decimal point, and the digits may be
// ASCII or full-width. So ３．５％ stays whole, 番号は３．次です。 is cut after the period because text
// follows, and 値は．５です。 is cut there because no digit comes before. ASCII marks follow the blank,
// capital and digit rules of the English table; directly before kana, as in すごい!ですね。, they do not
// end.
INSTANTIATE_TEST_SUITE_P(
    Marks, JapaneseEnds,
    ::testing::Values(
        // ASCII marks by what follows them.
        EndCase{"PeriodBeforeSmallLetter", "これは. test です。", false, {"これは. test です。"}},
        EndCase{"QuestionBeforeSmallLetter", "本当? maybe です。", false, {"本当? maybe です。"}},
        EndCase{"PeriodBeforeCapital", "これは. Test です。", false, {"これは.", "Test です。"}},
        EndCase{"ExclamationBeforeCapital", "すごい! Yes です。", false, {"すごい!", "Yes です。"}},
        EndCase{"PeriodBeforeDigit", "これは. 5 です。", false, {"これは.", "5 です。"}},
        EndCase{"QuestionAtLineEnd", "本当?\nそうです。", false, {"本当?", "そうです。"}},
        EndCase{"PeriodBeforeLetter", "拡張子.txtです。", false, {"拡張子.txtです。"}},
        EndCase{"QuestionBeforeLetter", "本当?yesです。", false, {"本当?yesです。"}},
        EndCase{"ExclamationBeforeKana", "すごい!ですね。", false, {"すごい!ですね。"}},
        // "<" after the mark: text in plain text; in tagged text the end, with its end tags.
        EndCase{"PeriodBeforeTagInPlainText", "これは文です.<b>太字</b>です。", false,
                {"これは文です.<b>太字</b>です。"}},
        EndCase{"ExclamationBeforeTagInPlainText", "すごい!<i>本当</i>です。", false, {"すごい!<i>本当</i>です。"}},
        EndCase{"QuestionBeforeTagInPlainText", "本当?<b>はい</b>です。", false, {"本当?<b>はい</b>です。"}},
        EndCase{"PeriodBeforeEndTagInTaggedText", "<p>これは文です.</p><p>次です。</p>", true,
                {"<p>これは文です.</p>", "<p>次です。</p>"}},
        EndCase{"QuestionBeforeEndTagInTaggedText", "本当?</b> 次です。", true, {"本当?</b>", "次です。"}},
        // The full-width period between digits is a decimal point.
        EndCase{"FullWidthDecimalPoint", "価格は３．５％上がった。", false, {"価格は３．５％上がった。"}},
        EndCase{"FullWidthPointInAsciiDigits", "価格は3．5%上がった。", false, {"価格は3．5%上がった。"}},
        EndCase{"FullWidthPointAfterAsciiDigit", "価格は3．５％上がった。", false, {"価格は3．５％上がった。"}},
        EndCase{"TwoFullWidthPoints", "版は１．２．３です。", false, {"版は１．２．３です。"}},
        EndCase{"FullWidthDecimalAtLineStart", "３．５％上がった。", false, {"３．５％上がった。"}},
        EndCase{"FullWidthDecimalInTaggedText", "<p>価格は３．５％です。</p>", true, {"<p>価格は３．５％です。</p>"}},
        EndCase{"AsciiDecimalPoint", "価格は3.5%上がった。", false, {"価格は3.5%上がった。"}},
        EndCase{"FullWidthPointAfterDigitBeforeText", "番号は３．次です。", false, {"番号は３．", "次です。"}},
        EndCase{"FullWidthPointAfterDigitAtLineEnd", "番号は３．\n次です。", false, {"番号は３．", "次です。"}},
        EndCase{"FullWidthPointBeforeDigitAfterText", "値は．５です。", false, {"値は．", "５です。"}}),
    caseName);

// The bullet stands after text and before the line end, so it introduces no item and must not be
// split off as a marker.
TEST(JapaneseBullets, ABulletBeforeALineBreakKeepsItsBlanks)
{
    CSegmentMgr_J mgr;
    mgr.SetOptions(SEGOPT_DROP_NEGATIVE);
    const std::string text = J("テキストです ・ \n");
    const auto segs = segmentsOf(mgr, text);
    // The full segment list is compared, not just the sentences, to show where the blanks go: the
    // one after the bullet stays in the text segment, and the blank segment holds the line break
    // alone. The texts are still CP932, hence J() around the expected one.
    EXPECT_EQ(segs, (std::vector<Seg>{{J("テキストです ・ "), 0, 0}, {"\n", SEGF_BLANK, 0}}));
}

TEST(EnglishWords, AnAbbreviationWithBlanksAndANumberIsOneWord)
{
    // Taken whole, the number is no number token of its own: the title and
    // prose tests count one capitalised word.
    for (const char* word : {"Fig. 3", "No. 5", "no.  12", "Vol. 1,200"}) {
        // The surrounding words make the token boundaries visible. In "See Fig. 3 now." the wanted
        // token starts at offset 4 and is 6 bytes long; a scan that stopped at the period would
        // give a shorter one.
        const std::string text = std::string("See ") + word + " now.";
        // The scanner is given the addresses of this pointer and of the counter below, so both
        // variables and the string behind them have to outlive the scanning loop.
        const char* input = text.data();
        int remaining = static_cast<int>(text.size());
        auto scanner = CreateEnglishScanner();
        scanner->Attach(&input, &remaining, nullptr);
        // Stays false both when no token covers exactly the whole expression and when one does but
        // is not a TOK_WORD, so the check after the loop covers the two failures together.
        bool found = false;
        // Scan returns the token kind, and 0 ends the loop. The offset and length of the token are
        // read from the scanner before the next call moves on.
        for (int f = scanner->Scan(); f != 0; f = scanner->Scan())
            if (text.substr(static_cast<size_t>(scanner->tokenOffset), static_cast<size_t>(scanner->tokenLength)) == word)
                found = f == TOK_WORD;
        EXPECT_TRUE(found) << word;
    }
}
