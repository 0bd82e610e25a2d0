// Caret moves, paging and the editing keys of the pair display.
#include "editTestPane.h"

#include "client/modules/util/utilSjis.h"

#include <functional>

namespace {

// Feeds key codes, mouse points and scroll calls to the pair display, then checks the caret, the
// screen lines, the selection and the sentence texts. A test fills the model with add, places the
// caret through the pane with at, acts on the display and reads back the caret or the line table,
// whose entry 1 is the top screen line. A caret place is a sentence, a side, a byte offset nPos
// and a step nSub; nPos + nSub is the effective offset. At a wrapped line end one effective offset
// has two forms that lie on different screen lines.
class CaretTest : public PaneTest {
protected:
    void at(int s, int pos, short sub = 0, int side = 0) { pane->SetCaretPos(s, pos, sub, side, 1, 0); }
    void key(int code, BOOL ctrl = FALSE, BOOL shift = FALSE) { display->OnKey(code, ctrl, shift); }
    // Compares the exact form, so (5, 1) and (6, 0) count as different places although both have
    // the effective offset 6.
    void expectCaret(int s, int pos, short sub, int side = 0)
    {
        DeditNCaret c = caret();
        EXPECT_EQ(c.nSentence, s);
        EXPECT_EQ(c.nPos, pos);
        EXPECT_EQ(c.nSub, sub);
        EXPECT_EQ(c.wSide, side);
    }
    // The caret's place without regard to its line-end form.
    void expectAt(int s, int effective)
    {
        EXPECT_EQ(caret().nSentence, s);
        EXPECT_EQ(caret().nPos + caret().nSub, effective);
    }
    int caretY()
    {
        int x = 0, y = 0;
        display->PositionToPoint(caret().nSentence, caret().nPos, caret().nSub, caret().wSide, &x, &y);
        return y;
    }
};

TEST_F(CaretTest, RightAtAWrappedLineEndStopsAtTheEndThenTheNextLineStart)
{
    add({{"hello world again", "x"}});  // source lines end at 6, 12, 17
    at(1, 5);
    key(EDITN_KEY_RIGHT);
    expectCaret(1, 5, 1);  // after the blank, at the end of line 1
    int x = 0, y = 0;
    EXPECT_EQ(display->PositionToPoint(1, 5, 1, 0, &x, &y), -2);
    EXPECT_EQ(y, lineY(1));
    key(EDITN_KEY_RIGHT);
    expectCaret(1, 6, 0);  // the start of line 2, no character passed
    EXPECT_EQ(display->PositionToPoint(1, 6, 0, 0, &x, &y), -1);
    EXPECT_EQ(y, lineY(2));
    key(EDITN_KEY_RIGHT);
    expectCaret(1, 7, 0);
}

// The reverse path: the first Left changes the form from 6 + 0 to 5 + 1 and passes no character,
// the second goes in front of the blank at offset 5.
TEST_F(CaretTest, LeftAtTheStartOfAWrappedLineGoesToTheEndOfThePreviousLine)
{
    add({{"hello world again", "x"}});
    at(1, 6);
    key(EDITN_KEY_LEFT);
    expectCaret(1, 5, 1);
    key(EDITN_KEY_LEFT);
    expectCaret(1, 5, 0);
}

TEST_F(CaretTest, HomeEndAndTabAcrossSentencesAndSides)
{
    add({{"abc", "xyz"}, {"defg", "uv"}});
    at(1, 1);
    // With Ctrl, End goes to the end of the last sentence and not of the caret's own; offset 4 is
    // the length of "defg", here with nSub 0.
    key(EDITN_KEY_END, TRUE);
    expectCaret(2, 4, 0);
    key(EDITN_KEY_HOME, TRUE);
    expectCaret(1, 0, 0);
    key(EDITN_KEY_TAB);
    expectCaret(1, 0, 0, 1);
    // An English-to-Japanese pane opens the input method on the translation side.
    EXPECT_EQ(display->GetImeSide(), 1);
    // The open state follows the caret's side, so the second Tab has to close the input method
    // again.
    EXPECT_TRUE(ImeGetOpenStatus(pane->m_hWnd));
    key(EDITN_KEY_TAB);
    EXPECT_FALSE(ImeGetOpenStatus(pane->m_hWnd));
}

// The lines of sentence 1 start at 0, 6 and 12. Offset 8 is column 2 of the second line, so the
// moves give 0 + 2, 6 + 2, 12 + 2, then column 2 of sentence 2. The form of the place does not
// matter here, hence expectAt.
TEST_F(CaretTest, UpAndDownKeepTheColumnAcrossLinesAndSentences)
{
    add({{"hello world again", "x"}, {"abcdefgh", "y"}});
    at(1, 8);  // line 2 ("world "), third character
    key(EDITN_KEY_UP);
    expectAt(1, 2);
    key(EDITN_KEY_DOWN);
    expectAt(1, 8);
    key(EDITN_KEY_DOWN);
    expectAt(1, 14);
    key(EDITN_KEY_DOWN);  // over the blank line into sentence 2
    expectAt(2, 2);
    key(EDITN_KEY_UP);
    expectAt(1, 14);
}

TEST_F(CaretTest, PageDownKeepsTheCaretOnItsScreenLine)
{
    // Three display lines a sentence; ten visible lines.
    std::vector<std::pair<std::string, std::string>> rows(8, {"hello world", "x"});
    add(rows);
    ASSERT_EQ(pane->m_nVisibleLines, 10);
    top(1);
    at(1, 6);  // "world", screen line 2
    const int y = caretY();
    key(EDITN_KEY_PAGEDOWN);
    EXPECT_EQ(display->GetLines()[1].nSentence, 4);  // the old last line is now the first
    EXPECT_EQ(caretY(), y);
    expectCaret(4, 6, 0);
}

TEST_F(CaretTest, PageDownBelowTheLastSentenceGoesToItsEnd)
{
    add({{"abc", "x"}, {"defg", "y"}});
    at(2, 1);  // screen line 3, below the last sentence once it is on top
    key(EDITN_KEY_PAGEDOWN);
    EXPECT_EQ(display->GetLines()[1].nSentence, 2);
    expectCaret(2, 4, 0);
}

TEST_F(CaretTest, EnterSplitsTheSentenceAtTheCaret)
{
    add({{"hello world", "x"}, {"next", "y"}});
    at(1, 6);
    key(EDITN_KEY_ENTER);
    // The sentence after the split one moves from number 2 to number 3 with its text unchanged.
    ASSERT_EQ(model->GetSentenceCount(), 3);
    EXPECT_EQ(text(2, 0), "world");
    EXPECT_EQ(text(3, 0), "next");
}

TEST_F(CaretTest, ShiftEnterInsertsAOneSideBreakInsteadOfSplitting)
{
    add({{"hello world", "x"}, {"next", "y"}});
    at(1, 6);
    key(EDITN_KEY_ENTER, FALSE, TRUE);
    // The source has to change while the translation stays as it was; which bytes stand for the
    // break is left open.
    EXPECT_NE(text(1, 0), "hello world");
    EXPECT_EQ(text(1, 1), "x");
}

TEST_F(CaretTest, BackspaceAtASentenceStartJoinsItWithThePreviousOne)
{
    add({{"one", "a"}, {"two", "b"}, {"three", "c"}});
    at(2, 0);
    key(EDITN_KEY_BACK);
    ASSERT_EQ(model->GetSentenceCount(), 2);
    // Both texts must survive in sentence 1, whatever is put between them, and "three" moves up to
    // number 2.
    EXPECT_NE(text(1, 0).find("one"), std::string::npos);
    EXPECT_NE(text(1, 0).find("two"), std::string::npos);
    EXPECT_EQ(text(2, 0), "three");
}

// Each of the two characters takes two bytes, so offset 4 is the end of the text. Backspace
// removes bytes 2 and 3; Delete at offset 0 then removes bytes 0 and 1. Taking one byte would
// leave half a character.
TEST_F(CaretTest, BackspaceAfterADoubleByteCharacterDeletesBothBytes)
{
    add({{J("日本"), "x"}});
    at(1, 4);
    key(EDITN_KEY_BACK);
    EXPECT_EQ(text(1, 0), J("日"));
    at(1, 0);
    key(EDITN_KEY_DELETE);
    EXPECT_EQ(text(1, 0), "");
}

TEST_F(CaretTest, BackspaceAtTheStartAndDeleteAtTheEndOnlySignal)
{
    add({{"ab", "x"}});
    at(1, 0);
    key(EDITN_KEY_BACK);
    at(1, 2);
    key(EDITN_KEY_DELETE);
    EXPECT_EQ(text(1, 0), "ab");
    // One message of this style with number 0 is expected for each refused key. The loop counts
    // all records, so the same message recorded earlier in the test would spoil the sum.
    int refusals = 0;
    for (const auto& r : CmsgApi::Recorded())
        refusals += r.style == 8192 && r.number == 0;
    EXPECT_EQ(refusals, 2);
}

TEST_F(CaretTest, ScrollLinesStopsAtTheDocumentEnds)
{
    std::vector<std::pair<std::string, std::string>> rows(8, {"abc", "x"});
    add(rows);
    top(1);
    display->ScrollLines(-1);
    EXPECT_EQ(display->GetLines()[1].nSentence, 1);
    display->ScrollLines(1);
    EXPECT_EQ(display->GetLines()[1].nLine, 2);
    // The blank line that closes the last sentence cannot become the top line, so the scroll
    // leaves the table as it is.
    top(8, 1);
    display->ScrollLines(1);  // line 1 is the last text line of the last sentence
    EXPECT_EQ(display->GetLines()[1].nSentence, 8);
    EXPECT_EQ(display->GetLines()[1].nLine, 1);
}

TEST_F(CaretTest, MakeVisibleBringsALineBelowTheScreenToTheBottom)
{
    std::vector<std::pair<std::string, std::string>> rows(12, {"abc", "x"});
    add(rows);
    top(1);
    EXPECT_EQ(display->MakeVisible(9, 0, 0, 0, FALSE), 1);
    const DeditNLine* lines = display->GetLines();
    EXPECT_EQ(lines[10].nSentence, 9);
    EXPECT_EQ(lines[10].nLine, 1);
    EXPECT_EQ(display->MakeVisible(2, 0, 0, 0, FALSE), 1);
    EXPECT_EQ(display->GetLines()[1].nSentence, 2);
}

TEST_F(CaretTest, DraggingTheNumberColumnUpSelectsTheRange)
{
    std::vector<std::pair<std::string, std::string>> rows(8, {"abc", "x"});
    add(rows);
    top(1);
    top(3);
    display->OnButtonDown(20, lineY(9) + 2, FALSE);  // sentence 7
    display->OnDrag(20, lineY(1) + 2);                // sentence 3
    EXPECT_EQ(display->m_sel.wType, EDITN_SEL_RANGE);
    // The drag runs from 7 up to 3, but the range is kept with its smaller number first.
    EXPECT_EQ(display->m_sel.nFirst, 3);
    EXPECT_EQ(display->m_sel.nLast, 7);
}

// With a range of whole sentences selected, the delete keys do nothing and a
// typed character goes in at the caret: no side of the range is emptied.
TEST_F(CaretTest, KeysOverARangeOfWholeSentencesKeepEveryText)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {J("The “first” one."), J("最初の文。")}, {"Second one.", J("二番目の文。")}, {"Third one.", J("三番目。")}};
    struct Case {
        const char* name;
        std::function<void(CeditNDispPair*)> input;
        std::string second;  // sentence 2's source after it
    };
    const Case cases[] = {
        {"typed", [](CeditNDispPair* d) { d->InsertChar('x', 0x0801, FALSE); }, "Secxond one."},
        {"backspace", [](CeditNDispPair* d) { d->OnKey(EDITN_KEY_BACK, FALSE, FALSE); }, "Second one."},
        {"delete", [](CeditNDispPair* d) { d->OnKey(EDITN_KEY_DELETE, FALSE, FALSE); }, "Second one."},
        {"enter", [](CeditNDispPair* d) { d->OnKey(EDITN_KEY_ENTER, FALSE, FALSE); }, "Second one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The typed case changes sentence 2, so the texts are loaded anew for each case; the count
        // check after add shows that no sentence of the last turn is left.
        while (model->GetSentenceCount() > 1)
            model->DeleteSentence(model->GetSentenceCount(), 1);
        model->DeleteSentence(1, 1);
        add(rows);
        ASSERT_EQ(model->GetSentenceCount(), 3);
        at(2, 3);
        // The caret stays at offset 3 of sentence 2 under the range, which is why the typed x
        // lands between "Sec" and "ond".
        display->SelectSentenceRange(1, 3, TRUE);
        ASSERT_EQ(display->m_sel.wType, EDITN_SEL_RANGE);
        c.input(display);
        ASSERT_EQ(model->GetSentenceCount(), 3);
        EXPECT_EQ(text(1, 0), rows[0].first);
        EXPECT_EQ(text(2, 0), c.second);
        EXPECT_EQ(text(3, 0), rows[2].first);
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(text(s, 1), rows[size_t(s - 1)].second) << s;
    }
}

// The press selects the sentence, and the lock bit 0x0002 is read after the release: one full
// click sets it, the next clears it. The right button sets the separate bit 0x0010 in a single
// call.
TEST_F(CaretTest, MarkColumnClickTogglesTheTranslationLockAndRightClickTheUserLock)
{
    add({{"abc", "x"}});
    display->OnButtonDown(2, lineY(1) + 2, FALSE);
    EXPECT_EQ(display->m_sel.wType, EDITN_SEL_SENTENCE);
    display->OnButtonUp(2, lineY(1) + 2);
    EXPECT_TRUE(model->GetFlags(1, 1) & 0x0002);
    display->OnButtonDown(2, lineY(1) + 2, FALSE);
    display->OnButtonUp(2, lineY(1) + 2);
    EXPECT_FALSE(model->GetFlags(1, 1) & 0x0002);
    display->OnRightButton(2, lineY(1) + 2);
    EXPECT_TRUE(model->GetFlags(1, 1) & 0x0010);
}

}  // namespace
