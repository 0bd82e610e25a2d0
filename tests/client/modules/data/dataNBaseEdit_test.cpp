// Edits of the model: selections, split, join, undo, and the one-side
// line-break insert and join.
#include "dataNModelFixture.h"
#include "platform/codepage.h"

namespace {

using EditTest = ModelTest;

// Edits sentence pairs through the model and compares the resulting rows, texts, bookmarks and
// caret calls, in many cases again after Undo. A document holds numbered sentences and unnumbered
// "\n" rows between them, so a place can be given by row (mode 0) or by sentence number (mode 1).
// This helper lists the source side by row and so shows the line-break rows, while sideOf counts
// sentences and passes over them. Messages land in CmsgApi's record, which tests clear before the
// call whose messages they count.
std::vector<std::string> sources(CdataNBase& m)
{
    std::vector<std::string> out;
    for (int r = 1; r <= m.GetRowCount(); ++r)
        out.push_back(m.GetText(r, 0, 0));
    return out;
}

// Lists one side by sentence number. Line-break rows don't appear, so a check on those needs
// sources or GetRowCount.
std::vector<std::string> sideOf(CdataNBase& m, int side)
{
    std::vector<std::string> out;
    for (int n = 1; n <= m.GetSentenceCount(); ++n)
        out.push_back(m.GetText(n, side, 1));
    return out;
}

// Needs at least one recorded message. The text is turned from CP932 into UTF-8 to match the
// literals here.
std::string lastText() { return platform::cp932ToUtf8(CmsgApi::Recorded().back().text.str()); }

}  // namespace

TEST_F(EditTest, UndoOfTypingRestoresTheSentenceAsLoaded)
{
    add({{"one", ""}, {"two", ""}, {"three", "drei"}});
    // Written straight to the list before the sentence is edited, so mask 4 is part of the state
    // that Undo must bring back.
    model->GetList()->SetBookmarkMask(3, 1, 4);
    ASSERT_EQ(model->InsertText(3, 5, 0, "!", 1, 1, 1), 0);
    // The lock and the new mask come after the typing, yet the same single Undo has to take them
    // back as well.
    model->SetLock(3, 2, 1, 0);
    model->SetBookmarkMask(3, 1, 1, 0);
    EXPECT_EQ(text(3, 0), "three!");
    ASSERT_EQ(model->GetUndoType() & DATAN_UNDO_TEXT, DATAN_UNDO_TEXT);
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(text(3, 0), "three");
    EXPECT_EQ(model->GetFlags(3, 1), DATAN_ST_TRANSLATED);
    EXPECT_EQ(model->GetBookmarkMask(3, 1), 4u);
    EXPECT_EQ(pane.last("RefreshBookmarkSentence")->args, std::vector<int>{3});
    EXPECT_EQ(shown().back(), DATAN_MSG_UNDONE);
}

TEST_F(EditTest, SecondUndoIsRefused)
{
    add({{"one", ""}});
    model->InsertText(1, 0, 0, "x", 1, 1, 1);
    ASSERT_EQ(model->Undo(), 0);
    // Drops the messages of the first Undo, so that the size check below counts the refusal alone.
    CmsgApi::ClearRecorded();
    EXPECT_EQ(model->Undo(), -1);
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_EQ(CmsgApi::Recorded()[0].number, DATAN_MSG_NOTHING_TO_UNDO);
    EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_STATUS_LOST);
}

TEST_F(EditTest, DeletingASelectionOnOneSideEmptiesItAndUndoes)
{
    add({{"s1", "t1"}, {"s2", "t2"}, {"s3", "t3"}, {"s4", "t4"}, {"s5", "t5"}});
    // Arguments are sentence, offset and side of the start, the same for the end, then the mode.
    // Both offsets are 1, yet sentences 2 to 4 lose their whole source: a selection over several
    // sentences on one side doesn't keep "s" of "s2".
    ASSERT_EQ(model->DeleteSelection(2, 1, 0, 4, 1, 0, 1), 0);
    EXPECT_EQ(sideOf(*model, 0), (std::vector<std::string>{"s1", "", "", "", "s5"}));
    EXPECT_EQ(sideOf(*model, 1), (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5"}));
    EXPECT_EQ(model->GetUndoType(), DATAN_UNDO_DELETE);
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(sideOf(*model, 0), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
    EXPECT_EQ(model->GetRowCount(), 5);
}

TEST_F(EditTest, DeletingInsideOneSentenceAndUndo)
{
    add({{"abcdef", ""}});
    // The end offset isn't included: 1 to 4 takes out "bcd" and leaves "aef".
    ASSERT_EQ(model->DeleteSelection(1, 1, 0, 1, 4, 0, 1), 0);
    EXPECT_EQ(text(1, 0), "aef");
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(text(1, 0), "abcdef");
    EXPECT_EQ(pane.last("RefreshBookmarkSentence")->args, std::vector<int>{1});
}

TEST_F(EditTest, DeletingAcrossBothColumnsRemovesTheRowsAndUndoes)
{
    add({{"s1", "t1"}, {"s2", "t2"}, {"\n", "\n"}, {"s3", "t3"}, {"s4", "t4"}});
    // Starts on the source side and ends on the translation side, so whole rows go, including the
    // line-break row between the two sentences. "s4" becomes sentence 2, where the caret is put.
    ASSERT_EQ(model->DeleteSelection(2, 1, 0, 3, 1, 1, 1), 0);
    EXPECT_EQ(model->GetDeleteKind(), 1);
    EXPECT_EQ(sources(*model), (std::vector<std::string>{"s1", "s4"}));
    EXPECT_EQ(pane.last("SetCaretPos")->args, (std::vector<int>{2, 0, 0, 0, 1, 0}));
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(sources(*model), (std::vector<std::string>{"s1", "s2", "\n", "s3", "s4"}));
    EXPECT_EQ(sideOf(*model, 1), (std::vector<std::string>{"t1", "t2", "t3", "t4"}));
    EXPECT_NE(pane.last("RefreshBookmarkPane"), nullptr);
}

TEST_F(EditTest, DeletingEveryRowLeavesOneEmptySentence)
{
    add({{"a", "x"}, {"\n", "\n"}, {"b", "y"}});
    ASSERT_EQ(model->DeleteSelection(1, 0, 0, 2, 1, 1, 1), 0);
    EXPECT_EQ(model->GetRowCount(), 1);
    // Kind 2 marks the case where no row was left and an empty one took their place; the deletion
    // of some rows above gives 1. Undo must also remove that filler row, or four rows would come
    // back instead of three.
    EXPECT_EQ(model->GetDeleteKind(), 2);
    EXPECT_TRUE(model->IsEmptyDocument());
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(sources(*model), (std::vector<std::string>{"a", "\n", "b"}));
    EXPECT_EQ(model->GetSentenceCount(), 2);
}

TEST_F(EditTest, SplitFromAPaneAndUndo)
{
    add({{"s1", ""}, {"s2", ""}, {"s3", ""}, {"s4", ""}, {"Hello brave world", "t5"}, {"s6", ""}});
    model->GetList()->SetNote(5, 1, "original");
    // A count, then five values per phrase: type, start, end and a second start and end, -1 when
    // unused. Ends are inclusive, so 12 to 16 is "world".
    const short phrases[11] = {2, 0x02, 0, 4, -1, -1, 0x03, 12, 16, -1, -1};
    model->SetPhrases(5, 0, 1, phrases, 0);
    // Splits at byte 12, the "w". The second phrase moves to the new sentence and is counted from
    // its start, so 12 to 16 becomes 0 to 4. The translation stays with the first half.
    ASSERT_EQ(model->SplitSentence(5, 12, 0, 1), 0);
    EXPECT_EQ(model->GetSentenceCount(), 7);
    EXPECT_EQ(text(5, 0), "Hello brave ");
    EXPECT_EQ(text(6, 0), "world");
    int row5 = model->GetRowIndex(5);
    EXPECT_EQ(model->GetFlags(row5 + 1, 0), DATAN_ST_UNNUMBERED);
    EXPECT_EQ(rowText(row5 + 1, 0), "\n");
    EXPECT_STREQ(model->GetNote(6, 1), "original");
    const short* tail = model->GetPhrases(6, 0, 1);
    ASSERT_EQ(tail[0], 1);
    EXPECT_EQ((std::vector<short>{tail[1], tail[2], tail[3]}), (std::vector<short>{0x03, 0, 4}));
    EXPECT_EQ(model->GetPhrases(5, 0, 1)[0], 1);
    EXPECT_EQ(text(6, 1), "");
    EXPECT_EQ(text(7, 0), "s6");
    EXPECT_EQ(pane.last("SetCaretPos")->args, (std::vector<int>{6, 0, 0, 0, 1, 0}));
    // Tested as a bit, since the undo type can carry others beside it.
    EXPECT_EQ(model->GetUndoType() & DATAN_UNDO_SPLIT, DATAN_UNDO_SPLIT);

    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(model->GetSentenceCount(), 6);
    // Six rows, not seven: the line-break row made by the split goes too.
    EXPECT_EQ(model->GetRowCount(), 6);
    EXPECT_EQ(text(5, 0), "Hello brave world");
    EXPECT_EQ(model->GetPhrases(5, 0, 1)[0], 2);
}

TEST_F(EditTest, SplitAtTheEdgesInsertsAnEmptySentence)
{
    // The empty sentence goes to the side of the cut that has no text: before "abc" at 0, behind
    // it at 3.
    struct Case { int pos; std::vector<std::string> rows; } cases[] = {
        {0, {"\n", "", "abc"}},
        {3, {"abc", "\n", ""}},
    };
    for (const auto& c : cases) {
        // A fresh model for each case, so no rows or undo state carry over from the last one.
        make();
        add({{"abc", ""}});
        ASSERT_EQ(model->SplitSentence(1, c.pos, 0, 1), 0) << c.pos;
        EXPECT_EQ(sources(*model), c.rows) << c.pos;
        EXPECT_EQ(model->GetSentenceCount(), 2);
        ASSERT_EQ(model->Undo(), 0);
        EXPECT_EQ(sources(*model), std::vector<std::string>{"abc"}) << c.pos;
    }
}

TEST_F(EditTest, SplitAtTheStartPutsTheLineBreakBeforeTheEmptySentence)
{
    add({{"one", ""}, {"\n", "\n"}, {"two", ""}});
    ASSERT_EQ(model->SplitSentence(2, 0, 0, 1), 0);
    EXPECT_EQ(sources(*model), (std::vector<std::string>{"one", "\n", "\n", "", "two"}));
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(sources(*model), (std::vector<std::string>{"one", "\n", "two"}));
}

TEST_F(EditTest, UndoAfterTypingIntoTheNewHalfUndoesTheTypingOnly)
{
    add({{"abc def", ""}});
    ASSERT_EQ(model->SplitSentence(1, 4, 0, 1), 0);
    // Typing after the split replaces the split as the step to undo. One Undo takes the "X" away
    // and leaves two sentences.
    ASSERT_EQ(model->InsertText(2, 0, 0, "X", 1, 1, 0), 0);
    ASSERT_EQ(text(2, 0), "Xdef");
    ASSERT_EQ(model->Undo(), 0);
    EXPECT_EQ(model->GetSentenceCount(), 2);
    EXPECT_EQ(text(1, 0), "abc ");
    EXPECT_EQ(text(2, 0), "def");
}

TEST_F(EditTest, SplitByRowLeavesNoLineBreakRow)
{
    add({{"abcdef", "uvw"}});
    // Mode 0 gives the place as a row and makes the two halves neighbours. The cut is on the
    // translation: "uvw" at 2 gives "uv" and "w".
    ASSERT_EQ(model->SplitSentence(1, 2, 1, 0), 0);
    EXPECT_EQ(model->GetRowCount(), 2);
    EXPECT_EQ(rowText(1, 1), "uv");
    EXPECT_EQ(rowText(2, 1), "w");
    EXPECT_EQ(model->GetFlags(2, 0) & DATAN_ST_TRANSLATED, DATAN_ST_TRANSLATED);
}

TEST_F(EditTest, SplitAtPrefersABreakBeforeTheIndex)
{
    // In the first case the blank at 5 is taken, 9 bytes before the index, and the one at 10 is
    // passed over. In the Japanese case index 7 is the second byte of a character; the cut at 2
    // falls between characters.
    struct Case { const char* text; int index; const char* head; const char* tail; } cases[] = {
        {"alpha beta gamma delta", 14, "alpha ", "beta gamma delta"},  // the blank at 10 lies too near
        {"abcdefghij", 6, "abcdef", "ghij"},                          // no break: the index itself
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6", 7, "\x82\xa0", "\x82\xa2\x82\xa4\x82\xa6"},
    };
    for (const auto& c : cases) {
        make();
        add({{c.text, ""}, {"next", ""}});
        ASSERT_EQ(model->SplitAt(1, c.index, 1), 0) << c.text;
        EXPECT_EQ(model->GetRowCount(), 3) << c.text;  // no line-break row
        EXPECT_EQ(text(1, 0), c.head);
        EXPECT_EQ(text(2, 0), c.tail);
        EXPECT_EQ(text(3, 0), "next");
        // Unlike SplitSentence, this split leaves nothing to undo.
        EXPECT_EQ(model->GetUndoType(), 0);
    }
}

TEST_F(EditTest, JoinAcrossALineBreakRow)
{
    // English joins with a blank, Japanese without.
    struct Case { WORD flags; const char* a; const char* b; const char* joined; } cases[] = {
        {0x0100, "abc", "def", "abc def"},
        {0x0000, "\x93\xfa\x96\x7b", "\x8c\xea", "\x93\xfa\x96\x7b\x8c\xea"},
    };
    for (const auto& c : cases) {
        make(c.flags);
        add({{"s1", ""}, {"s2", ""}, {"s3", ""}, {"s4", ""}, {c.a, ""}, {"\n", "\n"}, {c.b, ""}, {"s7", ""}});
        // These two calls give sentence numbers. The joined sentence must hold both bits, 1 | 2 =
        // 3.
        model->GetList()->SetBookmarkMask(5, 1, 1);
        model->GetList()->SetBookmarkMask(6, 1, 2);
        // Joins sentence 6 onto the one before it, so the text lands in sentence 5. The sentence
        // and the line-break row both go, from 8 rows to 6.
        ASSERT_EQ(model->JoinSentence(6, 0, 1), 0);
        EXPECT_EQ(text(5, 0), c.joined);
        EXPECT_EQ(model->GetSentenceCount(), 6);
        EXPECT_EQ(model->GetRowCount(), 6);  // the line-break row went too
        EXPECT_EQ(text(6, 0), "s7");
        EXPECT_EQ(model->GetBookmarkMask(5, 1), 3u);
        EXPECT_EQ(pane.last("SetCaretPos")->args[0], 5);
        ASSERT_EQ(model->Undo(), 0);
        EXPECT_EQ(model->GetRowCount(), 8);
        EXPECT_EQ(text(5, 0), c.a);
        EXPECT_EQ(text(6, 0), c.b);
    }
}

TEST_F(EditTest, JoinThatAddsTranslationTextLocksIt)
{
    add({{"one", "eins"}, {"two", "zwei"}, {"three", ""}, {"four", ""}});
    ASSERT_EQ(model->JoinSentence(2, 0, 1), 0);
    EXPECT_EQ(text(1, 1), "eins zwei");
    EXPECT_EQ(model->GetLockState(1, 1), 1);
    // After the first join "three" is sentence 2 and "four" is 3, so this joins the old fourth
    // sentence onto the old third.
    ASSERT_EQ(model->JoinSentence(3, 0, 1), 0);  // nothing added to an empty translation
    EXPECT_EQ(text(2, 0), "three four");
    EXPECT_EQ(model->GetLockState(2, 1), 0);
    EXPECT_EQ(model->JoinSentence(1, 0, 1), -1);  // no sentence before the first
}

TEST_F(EditTest, OneSideBreakPushesTranslationsDown)
{
    add({{"s1", "t1"}, {"s2", "t2"}, {"s3", "t3"}, {"s4", "t4"}, {"s5", "t5"}});
    model->GetList()->SetBookmarkMask(3, 1, 8);
    // The translations from 3 on move down by one and "t5" needs a place, so a sixth sentence with
    // an empty source is added. The bookmark moves from 3 to 4 along with "t3".
    ASSERT_EQ(model->InsertOneSideBreak(3, 0, 1), 0);
    EXPECT_EQ(sideOf(*model, 1), (std::vector<std::string>{"t1", "t2", "", "t3", "t4", "t5"}));
    EXPECT_EQ(sideOf(*model, 0), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5", ""}));
    EXPECT_EQ(model->GetBookmarkMask(3, 1), 0u);
    EXPECT_EQ(model->GetBookmarkMask(4, 1), 8u);
    EXPECT_EQ(pane.last("SetCaretPos")->args, (std::vector<int>{4, 0, 0, 1, 1, 0}));
}

TEST_F(EditTest, OneSideBreakInsideASource)
{
    add({{"head tail", "t1"}, {"second", "t2"}, {"third", "t3"}, {"", "t4"}});
    model->GetList()->SetBookmarkMask(1, 1, 1);
    // The last sentence has an empty source, which takes up the shift: "third" moves into it and
    // the count stays 4. The break is inside the text, so the bookmark stays with "head ".
    ASSERT_EQ(model->InsertOneSideBreak(1, 5, 0), 0);
    EXPECT_EQ(sideOf(*model, 0), (std::vector<std::string>{"head ", "tail", "second", "third"}));
    EXPECT_EQ(sideOf(*model, 1), (std::vector<std::string>{"t1", "t2", "t3", "t4"}));
    EXPECT_EQ(model->GetBookmarkMask(1, 1), 1u);
    EXPECT_EQ(model->GetBookmarkMask(2, 1), 0u);
    EXPECT_EQ(model->GetLockState(2, 1), 1);
    EXPECT_EQ(model->GetUndoType(), 0);
}

TEST_F(EditTest, OneSideOperationsRefuseWhenNothingMoves)
{
    add({{"s1", "t1"}, {"s2", ""}});
    const std::string breakRefused = "片側改行挿入はされません。";
    const std::string joinRefused = "片側文結合はされません。";
    // The message member is a reference, so the two strings above have to outlive the table.
    struct Case { int op, sentence, side, direction; const std::string& message; } cases[] = {
        {0, 2, 1, 0, breakRefused},  // break in the last sentence when its side is empty
        {1, 1, 0, 0, joinRefused},   // join up at sentence 1
        {1, 2, 0, 1, joinRefused},   // join the next one onto the last with text
    };
    for (const auto& c : cases) {
        CmsgApi::ClearRecorded();
        int rc = c.op == 0 ? model->InsertOneSideBreak(c.sentence, 0, c.side)
                           : model->JoinOneSide(c.sentence, c.side, c.direction);
        // A refusal also returns 0; the message and the unchanged texts are what tell it apart.
        EXPECT_EQ(rc, 0);
        ASSERT_FALSE(CmsgApi::Recorded().empty());
        EXPECT_EQ(lastText(), c.message);
        EXPECT_EQ(sideOf(*model, 0), (std::vector<std::string>{"s1", "s2"}));
        EXPECT_EQ(sideOf(*model, 1), (std::vector<std::string>{"t1", ""}));
    }
}

TEST_F(EditTest, OneSideJoinPullsTheLastTranslationUp)
{
    add({{"s1", "t1"}, {"s2", "t2"}, {"s3", "t3"}, {"s4", "Four"}, {"", "five"}});
    // Direction 0 joins onto the sentence before. Sentence 5 has no source, so nothing is left in
    // it and it goes. The caret stands at byte 5, behind "Four" and the added blank.
    ASSERT_EQ(model->JoinOneSide(5, 1, 0), 0);
    EXPECT_EQ(model->GetSentenceCount(), 4);
    EXPECT_EQ(text(4, 1), "Four five");
    EXPECT_EQ(pane.last("SetCaretPos")->args, (std::vector<int>{4, 5, 0, 1, 1, 0}));
}

TEST_F(EditTest, OneSideJoinShiftsTheRestUp)
{
    add({{"s1", "t1"}, {"s2", "t2"}, {"s3", "t3"}, {"s4", "t4"}});
    // Direction 1 pulls the next source up into this one. The sources behind it follow, and the
    // last sentence stays with an empty source because it still has "t4".
    ASSERT_EQ(model->JoinOneSide(2, 0, 1), 0);
    EXPECT_EQ(sideOf(*model, 0), (std::vector<std::string>{"s1", "s2 s3", "s4", ""}));
    EXPECT_EQ(sideOf(*model, 1), (std::vector<std::string>{"t1", "t2", "t3", "t4"}));
}

TEST_F(EditTest, LosingTranslationInfoIsAskedOnce)
{
    add({{"s1", "t1"}, {"s2", "t2"}, {"s3", "t3"}});
    std::string info = "info";
    // Two sentences carry information, so asking once per sentence would show up as two questions.
    model->SetTranslateInfo(2, 1, 4, info.data(), nullptr, nullptr, 0);
    model->SetTranslateInfo(3, 1, 4, info.data(), nullptr, nullptr, 0);
    // Both cases run on one model. The refusal comes first because it changes nothing and leaves
    // the information in place for the second.
    struct Case { int answer; std::vector<std::string> translations; } cases[] = {
        {MSGRESULT_NO, {"t1", "t2", "t3"}},
        {MSGRESULT_YES, {"t1", "", "t2", "t3"}},
    };
    for (const auto& c : cases) {
        CmsgApi::ClearRecorded();
        // The answer must be queued before the call that asks the question.
        CmsgApi::QueueAnswer(c.answer);
        ASSERT_EQ(model->InsertOneSideBreak(2, 0, 1), 0);
        int questions = 0;
        for (const auto& r : CmsgApi::Recorded())
            questions += r.style == MSGSTYLE_QUESTION_CANCEL;
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(sideOf(*model, 1), c.translations);
    }
    // Sentence 3 now holds "t2", whose information was given up with the move.
    EXPECT_EQ(model->GetInfoOffset(3, 1), -1);
}
