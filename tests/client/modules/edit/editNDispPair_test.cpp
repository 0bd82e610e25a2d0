// Layout of the pair display: wrapping, the line table, the number column,
// the colour rules of the painter and the hit test.
#include "editTestPane.h"

#include "client/modules/util/utilSjis.h"

#include <cstring>
#include <functional>

namespace {

// Model attribute words of a CP932 text: every byte shown, by its class.
std::vector<WORD> attrsOf(const std::string& text)
{
    // One word is stored for each byte, so an index into the attributes is also a byte offset into
    // the text.
    std::vector<WORD> a;
    for (size_t i = 0; i < text.size(); ++i) {
        BYTE c = static_cast<BYTE>(text[i]);
        // A lead byte that ends the text has no partner and is treated as a single byte, which
        // keeps the trail byte entry from being made for a byte that is not there.
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            a.push_back(0x1801);
            a.push_back(0x2801);
            ++i;
        } else
            a.push_back(IsCtrlSpace(c) ? 0x4801 : 0x0801);
    }
    // A text of n bytes gets n + 1 words. Wrap is given no length, so the closing entry belongs to
    // what its caller must supply.
    a.push_back(0x5800);
    return a;
}

// An entry in ends is the offset just after a line's last byte, which is also where the next line
// starts; the last one is the text length.
struct WrapCase {
    const char* name;
    std::string text;
    BOOL japanese;
    int width;
    std::vector<int> ends;  // offsets 1..line count
};

TEST(Wrap, BreaksWhereTheRulesAllow)
{
    // The expected ends follow from eight pixels a byte, so width 80 holds ten bytes and width 40
    // five. For "hello world again", ten bytes reach into "world", and the break goes back to the
    // last blank, offset 6. In the mixed text, "a" would still fit as the fifth byte, but the line
    // ends at 4, where the double-byte part stops.
    const WrapCase cases[] = {
        {"between double-byte characters", J("日本語の文章です"), TRUE, 80, {10, 16}},
        {"after a blank", "hello world again", FALSE, 80, {6, 12, 17}},
        {"after a word-break character", "a,b,c,d,e,fgh", FALSE, 80, {10, 13}},
        {"overlong word before the character that does not fit", "abcdefghijklmno", FALSE, 80, {10, 15}},
        {"at a change from double-byte to single-byte", J("日本") + "abc", FALSE, 40, {4, 7}},
        {"after a double-byte character", "abc" + J("日本"), FALSE, 40, {5, 7}},
    };
    FakeCanvas canvas;
    canvas.fix();
    for (const auto& c : cases) {
        CeditNWrap wrap;
        ASSERT_EQ(wrap.Init(&canvas), 0);
        auto attrs = attrsOf(c.text);
        int n = wrap.Wrap(c.japanese, c.width, c.text.c_str(), attrs.data());
        ASSERT_EQ(n, static_cast<int>(c.ends.size())) << c.name;
        // Entry 0 is 0, so line k runs from LineEnd(k - 1) to LineEnd(k) with no special case for
        // the first line.
        EXPECT_EQ(wrap.LineEnd(0), 0) << c.name;
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(wrap.LineEnd(k), c.ends[k - 1]) << c.name << " line " << k;
    }
}

// Four pixels cannot hold an eight-pixel character. Wrap still returns 1, while the line count and
// the first line end are 0, so a caller must not take the return value as the number of lines with
// text.
TEST(Wrap, ColumnNarrowerThanTheFirstCharacterShowsNoText)
{
    FakeCanvas canvas;
    canvas.fix();
    CeditNWrap wrap;
    wrap.Init(&canvas);
    auto attrs = attrsOf("abc");
    EXPECT_EQ(wrap.Wrap(FALSE, 4, "abc", attrs.data()), 1);
    EXPECT_EQ(wrap.GetLineCount(), 0);
    EXPECT_EQ(wrap.LineEnd(1), 0);
}

// The result has a floor of 2, so 0 and 99 give the same width, and the first step comes at 100.
TEST(Digits, CountDigitsGrowsByPowersOfTen)
{
    EXPECT_EQ(CountDigits(0), 2);
    EXPECT_EQ(CountDigits(99), 2);
    EXPECT_EQ(CountDigits(100), 3);
    EXPECT_EQ(CountDigits(99999999), 8);
    EXPECT_EQ(CountDigits(100000000), 9);
    EXPECT_EQ(CountDigits(999999999), 9);
    EXPECT_EQ(CountDigits(1000000000), 10);
}

using LineTable = PaneTest;

// A sentence takes the larger line count of its two sides plus one blank line, here max(3, 1) + 1
// = 4. A side that has run out of text has the end 0 in its remaining rows, and sentence 2 follows
// at entry 5.
TEST_F(LineTable, TwoLineSourceWithOneLineTranslationTakesThreeLines)
{
    add({{"hello world again", "short"}, {"next", "one"}});
    top(1);
    const DeditNLine* lines = display->GetLines();
    EXPECT_EQ(display->LinesOfSentence(1), 4);  // source wraps to three lines here
    // Rows of sentence 1: its text lines, then the blank line with both ends 0.
    EXPECT_EQ(lines[1].nSentence, 1);
    EXPECT_EQ(lines[1].nSourceEnd, 6);
    EXPECT_EQ(lines[1].nTransEnd, 5);
    EXPECT_EQ(lines[2].nTransEnd, 0);
    EXPECT_EQ(lines[4].nLine, 4);
    EXPECT_EQ(lines[4].nSourceEnd, 0);
    EXPECT_EQ(lines[5].nSentence, 2);
    EXPECT_EQ(lines[5].nLine, 1);
}

TEST_F(LineTable, SentenceOfTwoSourceLinesAndOneTranslationLineIsThreeLines)
{
    add({{"hello world", "short"}});
    EXPECT_EQ(display->LinesOfSentence(1), 3);
    top(1);
    const DeditNLine* lines = display->GetLines();
    EXPECT_EQ(lines[3].nSentence, 1);
    EXPECT_EQ(lines[3].nLine, 3);
    EXPECT_EQ(lines[3].nSourceEnd, 0);
    EXPECT_EQ(lines[3].nTransEnd, 0);
    // Rows past the last sentence are marked by sentence 0 with line -1, so a reader of the table
    // can tell them from a blank line, which keeps its sentence number.
    EXPECT_EQ(lines[4].nSentence, 0);  // after the last sentence
    EXPECT_EQ(lines[4].nLine, -1);
}

// A display that measured the sentences before gives the lines a display that
// never measured them gives, whatever changed in between.
TEST_F(LineTable, SentenceMeasuredAgainGivesTheLinesOfAFreshMeasure)
{
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The second change keeps the length at 17 bytes but moves the blank, so measures kept by text
    // length alone would be stale. The third alters the width and leaves the texts alone. The last
    // changes nothing and leaves the clash of the two sentences as the sole cause of a wrong line.
    const std::vector<Change> changes{
        {"a longer translation", [this] { model->SetText(1, 1, "one two three four five", 1, 0); }},
        {"the same length broken elsewhere",
         [this] { model->SetText(1, 0, "helloworld again!", 1, 0); }},
        {"a narrower column",
         [this] { pane->SetPaneRect(0, 0, kTextWidth - 48 + GetSystemMetrics(SM_CXVSCROLL), 16 * 10 + 8, 1); }},
        {"nothing: sentence 257 shares sentence 1's slot", [] {}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        make();
        // Sentences 1 and 257 are 256 apart, the distance at which they share a slot. Their texts
        // differ in length on both sides, so lines taken from the wrong sentence would show.
        std::vector<std::pair<std::string, std::string>> rows(257, {"a b", "c"});
        rows[0] = {"hello world again", "short"};
        rows[256] = {"a much longer last sentence", J("最後の文の訳です。")};
        add(rows);
        // Both sentences are shown before the change, so the display has measured them and could
        // wrongly reuse the old result afterwards.
        for (int s : {1, 257})
            top(s);
        change.apply();
        // Made after the change, so this pane has seen nothing but the final state and can serve
        // as the reference.
        makeFresh();
        for (int s : {1, 257}) {
            EXPECT_EQ(display->LinesOfSentence(s), fresh->GetDisplay()->LinesOfSentence(s)) << "sentence " << s;
            top(s);
            fresh->GetDisplay()->ScrollToLine(s, 1);
            const DeditNLine* lines = display->GetLines();
            const DeditNLine* want = fresh->GetDisplay()->GetLines();
            for (int i = 1; i <= 6; ++i) {
                EXPECT_EQ(lines[i].nSentence, want[i].nSentence) << "sentence " << s << " line " << i;
                EXPECT_EQ(lines[i].nSourceEnd, want[i].nSourceEnd) << "sentence " << s << " line " << i;
                EXPECT_EQ(lines[i].nTransEnd, want[i].nTransEnd) << "sentence " << s << " line " << i;
            }
        }
        // The loop ends each turn with the fixture's own cleanup, so that make starts over. The
        // framework calls TearDown once more after the test, so it has to stand being called
        // twice.
        TearDown();
    }
}

// Two digits of 8 pixels and two margins of 4 make 24 pixels. The hundredth sentence needs a third
// digit, which makes 32, and the 8 pixels are taken in equal parts from the two text columns, 4
// from each.
TEST_F(LineTable, HundredthSentenceWidensTheNumberColumn)
{
    std::vector<std::pair<std::string, std::string>> rows(99, {"a", "b"});
    add(rows);
    const int number = display->GetMetric(EDITN_M_NUMBER), text = display->GetMetric(EDITN_M_TEXT);
    EXPECT_EQ(number, 2 * 8 + 2 * 4);
    add({{"c", "d"}});
    EXPECT_EQ(display->GetDigits(), 3);
    EXPECT_EQ(display->GetMetric(EDITN_M_NUMBER), number + 8);
    EXPECT_EQ(display->GetMetric(EDITN_M_TEXT), text - 4);
}

// The pane is just as wide as its scroll bar, so no room is left for text. The column then keeps
// its last width and does not drop to zero or below.
TEST_F(LineTable, NarrowPaneKeepsItsTextColumnWidth)
{
    const int text = display->GetMetric(EDITN_M_TEXT);
    pane->SetPaneRect(0, 0, GetSystemMetrics(SM_CXVSCROLL), 100, 0);
    EXPECT_EQ(display->GetMetric(EDITN_M_TEXT), text);
}

TEST_F(LineTable, FirstPaintOfAnEmptyModelInsertsASentenceWithoutAnEdit)
{
    // The fixture's pane painted its new, empty model once.
    EXPECT_EQ(model->GetSentenceCount(), 1);
    EXPECT_EQ(display->GetLines()[1].nSentence, 1);
    // The inserted sentence must leave no trace as a change or an undo step, or a new document
    // would count as edited just by being shown.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(model->IsModified());
    EXPECT_EQ(model->GetUndoType(), 0);
}

// ------------------------------------------------------------ colour rules

TEST(ColourRules, StatusGenerationAndSelectionClasses)
{
    CeditNDispPair d;
    // The status word comes from the sentence and a is the attribute word of one byte. The colour
    // number sits in the low seven bits of a, so 0x0801 is colour 1 and 0x0807 colour 7. The class
    // is 0 for plain, 1 for selected, 2 for the translating mark and 3 for the second highlight.
    // In the selected row the class wins over status 0x0400, which alone would give mark colour 4.
    struct Case {
        const char* name;
        int side, cls;
        WORD status;
        WORD a;
        int text, back, mode;
    } cases[] = {
        // A translation from a near translation-memory hit: mark colour 4.
        {"generation 0x0400", 1, 0, 0x0400, 0x0801, 4, 0, 2},
        {"exact hit 0x0200", 1, 0, 0x0200, 0x0801, 2, 0, 2},
        {"pattern hit only for colour 7", 1, 0, 0x0300, 0x0801, 1, 0, 0},
        {"pattern hit on colour 7", 1, 0, 0x0300, 0x0807, 3, 0, 2},
        {"source side keeps its colour", 0, 0, 0x0400, 0x0801, 1, 0, 0},
        {"selected: text 6 on background 7", 1, 1, 0x0400, 0x0801, 6, 7, 0},
        {"translating mark: text 5 on background 6", 0, 2, 0, 0x0801, 5, 6, 0},
        {"unnumbered row: text 4", 0, 0, 0x0008, 0x0801, 4, 0, 0},
        {"second highlight: mark 5", 0, 3, 0, 0x0801, 5, 0, 2},
    };
    for (const auto& c : cases) {
        WORD a = c.a, b = 0;
        d.ApplyStatusColors(c.side, c.cls, c.status, &a, &b);
        DeditNByteLook look = EditNByteLook(a, b);
        EXPECT_EQ(look.text, c.text) << c.name;
        EXPECT_EQ(look.back, c.back) << c.name;
        EXPECT_EQ(look.mode, c.mode) << c.name;
        EXPECT_TRUE(a & 0x0800) << c.name << ": the shown bit stays";
    }
}

// ApplyLineBackground is not told the sentence; it goes by the one last given to PrepareSide, so
// that call must come first. Sentence 2 gives background 15 and sentence 3 gives 14.
TEST(ColourRules, LineBackgroundByParityOfThePreparedSentence)
{
    CeditNDispPair d;
    // PrepareSide remembers the sentence; without a model it stops there.
    d.PrepareSide(2, 0, 0);
    WORD a = 0x0801, b = 0;
    d.ApplyLineBackground(0, 0, &a, &b);
    DeditNByteLook even = EditNByteLook(a, b);
    EXPECT_EQ(even.back, 15);
    EXPECT_EQ(even.mode, 1);
    EXPECT_EQ(even.text, 1);
    d.PrepareSide(3, 0, 0);
    a = 0x0801, b = 0;
    d.ApplyLineBackground(0, 0, &a, &b);
    EXPECT_EQ(EditNByteLook(a, b).back, 14);
    // A mark-colour text keeps its colour on the line background.
    a = 0x0801, b = 0;
    d.ApplyStatusColors(1, 0, 0x0400, &a, &b);
    d.ApplyLineBackground(0, 0x0400, &a, &b);
    DeditNByteLook both = EditNByteLook(a, b);
    // The line background adds 1 to the mode and the mark colour adds 2, so a byte with both has
    // mode 3.
    EXPECT_EQ(both.mode, 3);
    EXPECT_EQ(both.text, 4);
    EXPECT_EQ(both.back, 14);
    // A selected byte takes no line background.
    a = 0x0386 | 0x0800, b = 0;
    // 0x0386 holds text colour 6 in its low seven bits and 7, the selection's background, in the
    // three bits above them. Such a word must come back unchanged.
    d.ApplyLineBackground(1, 0, &a, &b);
    EXPECT_EQ(a, 0x0386 | 0x0800);
}

// The nesting level is counted in bits 7 to 9 of a, the field where 6 and 7 stand for the
// translating mark and the selection. Six calls must stop at 4, or deep nesting would look like
// one of those.
TEST(ColourRules, PhraseNestingStopsAtLevelFour)
{
    CeditNDispPair d;
    WORD a = 0x0801, b = 0;
    for (int i = 0; i < 6; ++i)
        d.MarkPhrase(1, 0, 0, &a, &b);
    EXPECT_EQ((a >> 7) & 7, 4);
    EXPECT_TRUE(b & 0x0800);
    EXPECT_EQ(a & 0x7F, 1);  // the translation side keeps its colour
    // The same words are passed on, so these calls work on a byte already at level 4. On the
    // source side the colour changes: flag 0x10 gives colour 3, and a last number of 1 gives
    // colour 0.
    d.MarkPhrase(0, 0x10, 0, &a, &b);
    EXPECT_EQ(a & 0x7F, 3);
    d.MarkPhrase(0, 0, 1, &a, &b);
    EXPECT_EQ(a & 0x7F, 0);
}

TEST(ColourRules, SelectionAttrAndUnderlineKinds)
{
    CeditNDisplay d;
    // The masks keep just those low colour bits that the OR sets anyway, so the old colour leaves
    // no trace. 0x0805 becomes 0x0B86, colour 6 on background 7, or 0x0B05, colour 5 on background
    // 6; the shown bit 0x0800 stays in both.
    EXPECT_EQ(d.SelectionAttr(1, 0x0805), (0x0805 & 0xFF86) | 0x0386);
    EXPECT_EQ(d.SelectionAttr(2, 0x0805), (0x0805 & 0xFF05) | 0x0305);
    EXPECT_EQ(d.SelectionAttr(0, 0x0805), 0x0805);
    EXPECT_EQ(EditNByteLook(0x0801, 0x0400).underline, 1);
    EXPECT_EQ(EditNByteLook(0x0801, 0x4000).underline, 2);
    // The two underline bits of b are independent and their kinds add up: 1 + 2 = 3.
    EXPECT_EQ(EditNByteLook(0x0801, 0x4400).underline, 3);
    EXPECT_EQ(EditNByteLook(0x0801, 0x8000).bold, 1);
}

TEST_F(LineTable, HighlightClassOrdersSelectionPhraseAndTranslatingMark)
{
    add({{"abcdef", "xyz"}, {"g", "h"}, {"i", "j"}});
    // The selection runs from offset 1 up to but not including 3, and covers the source side
    // alone.
    display->SetSelection(1, 1, 0, 1, 3, 0, FALSE);
    EXPECT_EQ(display->HighlightClass(1, 0, 0), 0);
    EXPECT_EQ(display->HighlightClass(1, 0, 1), 1);
    EXPECT_EQ(display->HighlightClass(1, 0, 3), 0);
    EXPECT_EQ(display->HighlightClass(1, 1, 1), 0);
    display->SelectSentenceRange(1, 3, FALSE);
    display->SetTranslatingMark(2);
    // Sentence 2 lies inside the selected range 1 to 3, yet the translating mark decides its class
    // on both sides. With the source-only mark set, the translation side falls back to 0 and not
    // to the selection's class.
    EXPECT_EQ(display->HighlightClass(2, 0, 0), 2);
    EXPECT_EQ(display->HighlightClass(2, 1, 0), 2);
    display->m_nSourceOnlyMark = 1;
    EXPECT_EQ(display->HighlightClass(2, 1, 0), 0);
}

// ------------------------------------------------------------------ palette

TEST(Palette, SettingColourNineResetsSlotColoursButKeepsCodes)
{
    CeditNPalette p;
    p.Init();
    ASSERT_EQ(p.SetColor(1, 5, RGB(1, 2, 3)), 1);
    EXPECT_EQ(p.GetColor(10), RGB(1, 2, 3));
    // Colour index 10 belongs to slot 0, which code 5 took as the first code. Setting colour 9
    // puts the slot back to colour 0's value but leaves the code in place, so FindSlot still finds
    // it.
    p.SetColor(0, 9, RGB(9, 9, 9));
    EXPECT_EQ(p.GetColor(10), p.GetColor(0));
    EXPECT_EQ(p.GetSlotCode(0), 5);  // code kept, not assigned since the reset
    EXPECT_EQ(p.FindSlot(5), 0);
}

TEST(Palette, FullSlotTableRefusesANewCodeButChangesAHeldOne)
{
    CeditNPalette p;
    p.Init();
    for (int code = 100; code < 100 + EDITN_ATTR_SLOTS; ++code)
        ASSERT_EQ(p.SetColor(1, code, RGB(code, 0, 0)), 1);
    // With no slot left, a new code is refused with -1. Code 150 already holds slot 50, since the
    // codes were given out in order from 100, so changing its colour needs no free slot.
    EXPECT_EQ(p.SetColor(1, 999, RGB(1, 1, 1)), -1);
    EXPECT_EQ(p.SetColor(1, 150, RGB(7, 7, 7)), 1);
    EXPECT_EQ(p.GetColor(EDITN_ATTR_FIRST + 50), RGB(7, 7, 7));
    // Indexes outside the tables read as 0 and are not used as they come.
    EXPECT_EQ(p.GetColor(0x8000), 0u);
    EXPECT_EQ(p.GetBackColor(10), 0u);
    EXPECT_EQ(p.GetMarkColor(16), 0u);
}

TEST(Palette, OverflowingDictionaryListEndsWithDefaultColours)
{
    CmsgApi::SetInteractive(false);
    // The message count below goes over all records, so those of earlier tests have to go first.
    CmsgApi::ClearRecorded();
    CeditNPalette p;
    p.Init();
    // The 130 entries have ids 2 to 131 and take slots in list order. Id 119 gets the last slot,
    // 117, and id 120 is the first of twelve that find none.
    std::vector<DeditNDictColor> dicts;
    for (int id = 2; id < 2 + 130; ++id)
        dicts.push_back({id, RGB(0, id, 0)});
    CmsgApi msg;
    EXPECT_EQ(ApplyDictionaryColors(p, dicts.data(), static_cast<int>(dicts.size()), &msg, nullptr), -1);
    // One message and one fresh start; the first 118 have slots, the rest none.
    int shown = 0;
    for (const auto& r : CmsgApi::Recorded())
        shown += r.number == 40325;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(p.FindSlot(2), 0);
    EXPECT_EQ(p.FindSlot(2 + 117), 117);
    EXPECT_EQ(p.FindSlot(2 + 118), -1);
}

// A code without an index of its own maps to 0 until it is given a colour. Code 5 shows both
// states: 0 at first, then the index of the first slot.
TEST_F(LineTable, AttributeCodesMapToTextIndexes)
{
    EXPECT_EQ(pane->GetAttrColorIndex(1260), 8);
    EXPECT_EQ(pane->GetAttrColorIndex(2), 2);
    EXPECT_EQ(pane->GetAttrColorIndex(9), 9);
    EXPECT_EQ(pane->GetAttrColorIndex(5), 0);
    pane->GetPalette()->SetColor(1, 5, RGB(1, 1, 1));
    EXPECT_EQ(pane->GetAttrColorIndex(5), EDITN_ATTR_FIRST);
}

TEST_F(LineTable, ScrollScaleKeepsTheRangeBelowThirtyThousand)
{
    // A range of 45000 is above the limit, so both numbers are divided by 2: the range becomes
    // 22500 and position 100 becomes 50. A position read from the bar has to be multiplied by the
    // scale to give a line again.
    pane->GetCanvas()->SetScroll(45000, 100);
    EXPECT_EQ(pane->GetCanvas()->GetScrollScale(), 2);
    int lo = 0, hi = 0;
    ASSERT_TRUE(GetScrollRange(pane->m_hWnd, SB_VERT, &lo, &hi));
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 22500);
    EXPECT_EQ(GetScrollPos(pane->m_hWnd, SB_VERT), 50);
}

// ---------------------------------------------------------------- hit test

using HitTesting = PaneTest;

TEST_F(HitTesting, PointRightOfThePaneIsAreaElevenEdgeEight)
{
    add({{"abc", "xyz"}});
    int s = 0, p = 0;
    short sub = 0, area = 0, edge = 0;
    short r = display->HitTest(kTextWidth + 30, lineY(1) + 2, &s, &p, &sub, &area, &edge);
    EXPECT_EQ(area, EDITN_AREA_OUTSIDE);
    EXPECT_EQ(edge, EDITN_EDGE_RIGHT);
    EXPECT_EQ(s, 1);
    // Taken as a hit at the pane width: after the last translation character.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(p + sub, 3);
}

TEST_F(HitTesting, AreasByColumn)
{
    add({{"abc", "xyz"}});
    const int y = lineY(1) + 2;
    struct {
        int x;
        short area;
    } cases[] = {{2, EDITN_AREA_MARK}, {20, EDITN_AREA_NUMBER}, {50, EDITN_AREA_SOURCE}, {140, EDITN_AREA_TRANS}};
    for (const auto& c : cases) {
        int s = 0, p = 0;
        // Area and edge start at -1, a value none of the cases expects, so an output left
        // unwritten would show.
        short sub = 0, area = -1, edge = -1;
        display->HitTest(c.x, y, &s, &p, &sub, &area, &edge);
        EXPECT_EQ(area, c.area) << c.x;
        EXPECT_EQ(edge, 0);
    }
}

// The second character spans pixels 8 to 16 of the text. At 10 the point is in its left half and
// at 14 in its right half; the position stays 1 in both and the half shows in sub.
TEST_F(HitTesting, CharacterHitInItsRightHalfPutsTheCaretAfterIt)
{
    add({{"abcdef", "x"}});
    const int left = display->GetSourceLeft() + 4;
    int s = 0, p = 0;
    short sub = 0, area = 0, edge = 0;
    EXPECT_EQ(display->HitTest(left + 8 + 2, lineY(1) + 2, &s, &p, &sub, &area, &edge), 1);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(display->HitTest(left + 8 + 6, lineY(1) + 2, &s, &p, &sub, &area, &edge), 1);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(sub, 1);
}

TEST_F(HitTesting, LowerHalfOfABlankLineCountsAsTheLineAbove)
{
    // "hello world" wraps after "hello " (ten characters a line): its blank
    // line is line 3, and the line above it is its second text line.
    add({{"abc", "x"}, {"hello world", "y"}, {"def", "z"}});
    const int left = display->GetSourceLeft() + 4;
    const int second = left + 8 + 2;  // the left half of a line's second character
    struct Case {
        const char* what;
        int y;
        short result;
        int sentence, position;
        short sub;
    };
    // The blank line shows no character: in its upper half the caret goes to
    // the end of the sentence's text; in its lower half the line above is hit
    // where the point stands, a character of that line.
    const Case cases[] = {
        {"upper half of sentence 1's blank line", lineY(2) + 2, 0, 1, 3, 0},
        {"lower half of sentence 1's blank line", lineY(2) + 12, 1, 1, 1, 0},
        {"lower half of the blank line after a wrapped line", lineY(5) + 12, 1, 2, 7, 0},
        {"upper half of the blank line after a wrapped line", lineY(5) + 2, 0, 2, 11, 0},
        {"lower half of a text line", lineY(4) + 12, 1, 2, 7, 0},
        {"first line of the next sentence", lineY(6) + 2, 1, 3, 1, 0},
    };
    for (const Case& c : cases) {
        int s = 0, p = 0;
        short sub = 0, area = 0, edge = 0;
        EXPECT_EQ(display->HitTest(second, c.y, &s, &p, &sub, &area, &edge), c.result) << c.what;
        EXPECT_EQ(s, c.sentence) << c.what;
        EXPECT_EQ(p, c.position) << c.what;
        EXPECT_EQ(sub, c.sub) << c.what;
    }
    // With that blank line on top there is no line above it.
    int s = 0, p = 0;
    short sub = 0, area = 0, edge = 0;
    top(1, 2);
    // A third result beside 1 for a hit character and 0 for a place past the text.
    EXPECT_EQ(display->HitTest(50, lineY(1) + 12, &s, &p, &sub, &area, &edge), -1);
}

}  // namespace
