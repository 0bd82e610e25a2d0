// The sentence-pair model: addressing, accessors, bookmarks and categories,
// positions, search, phrases and translation information.
#include "dataAppParam.h"
#include "dataNModelFixture.h"
#include "platform/codepage.h"

#include <cstring>
#include <thread>

namespace {

using BaseTest = ModelTest;

// Exercises the sentence-pair model: how a place is addressed, what the edit buffer answers before
// it is stored, bookmark categories, shown and byte positions, search, phrases and translation
// information. The model keeps one sentence loaded in its buffer and the rest in its list, and
// several tests set a value in each to see that an operation reaches both. A key is a row in mode
// 0 and a sentence number in mode 1. This helper gives each category its index as colour, so a
// test can tell which one it has after the others move.
std::vector<DdataBookmarkCategory> categories(int n)
{
    std::vector<DdataBookmarkCategory> list;
    for (int i = 0; i < n; ++i)
        list.push_back({CString(("cat" + std::to_string(i)).c_str()), COLORREF(i)});
    return list;
}

}  // namespace

TEST_F(BaseTest, AddressesBySentenceNumberAndByRow)
{
    // Four rows but three sentences: the line-break row has no number, so "two" is sentence 2 and
    // row 3.
    add({{"one", ""}, {"\n", "\n"}, {"two", "zwei"}, {"three", ""}});
    struct Case { int key, mode; const char* source; } cases[] = {
        {1, 1, "one"}, {2, 1, "two"}, {3, 1, "three"},
        {1, 0, "one"}, {2, 0, "\n"}, {3, 0, "two"}, {4, 0, "three"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(model->GetText(c.key, 0, c.mode), c.source) << c.key << "/" << c.mode;
    EXPECT_EQ(model->GetSentenceCount(), 3);
    EXPECT_EQ(model->GetRowCount(), 4);
    EXPECT_EQ(model->GetRowIndex(2), 3);
    int numbered = -1;
    // An unnumbered row answers with the number of the sentence before it, and the flag tells the
    // caller that the row itself has none.
    EXPECT_EQ(model->GetSentenceNo(2, &numbered), 1);
    EXPECT_EQ(numbered, 0);
    EXPECT_EQ(model->GetSentenceNo(4, &numbered), 3);
    EXPECT_EQ(numbered, 1);
    // The side that holds the content.
    EXPECT_STREQ(model->GetText(2, DATAN_SIDE_CONTENT, 1), "zwei");
    // Sentence 3 has no translation, so the content side falls back to its source.
    EXPECT_STREQ(model->GetText(3, DATAN_SIDE_CONTENT, 1), "three");
    // A row key outside the document reads nothing and changes nothing.
    EXPECT_EQ(model->GetText(9, 0, 0), nullptr);
    // Row 9 doesn't exist. The setters answer -1, and the row count below shows that no row was
    // made for it.
    EXPECT_EQ(model->SetLock(9, 1, 0, 1), -1);
    EXPECT_EQ(model->SetText(9, 0, "x", 0, 0), -1);
    EXPECT_EQ(model->GetRowCount(), 4);
}

TEST_F(BaseTest, EditBufferAnswersForTheLoadedSentenceInEitherMode)
{
    add({{"one", ""}, {"\n", "\n"}, {"two", ""}});
    // Sentence 2 is row 3. The text goes into the edit buffer, which then answers under both keys.
    ASSERT_EQ(model->SetText(2, 1, "zwei", 1, 0), 0);
    EXPECT_TRUE(model->IsCurrent(3, 0));
    EXPECT_STREQ(model->GetText(3, 1, 0), "zwei");
    // The list takes the mode before the side, the reverse of the model's GetText: this is row 3,
    // translation.
    EXPECT_STREQ(model->GetList()->GetText(3, 0, 1), "");  // not yet stored
    ASSERT_EQ(model->SetKind(3, 2, 0, 0), 0);               // the same row by index: no reload
    EXPECT_STREQ(model->GetText(2, 1, 1), "zwei");
    // Stores the buffer in the list; until then a reader of the list gets the old text.
    model->CommitCurrent();
    EXPECT_STREQ(model->GetList()->GetText(3, 0, 1), "zwei");
    EXPECT_EQ(model->GetKind(2, 1), 2);
    EXPECT_TRUE(model->IsModified());
}

TEST_F(BaseTest, InsertAndDeleteRenumber)
{
    add({{"a", ""}, {"b", ""}});
    ASSERT_GT(model->InsertSentence(1, "new", "", 0, 0, 1, nullptr, 1, 0, 0), 0);  // behind sentence 1
    EXPECT_EQ(text(2, 0), "new");
    EXPECT_EQ(text(3, 0), "b");
    ASSERT_GT(model->InsertSentence(0, "first", "", 0, 0, 0, nullptr, 1, 0, 0), 0);  // row 0: the front
    EXPECT_EQ(text(1, 0), "first");
    // The order before this is "first", "a", "new", "b", so "a" goes and "new" moves up to 2.
    ASSERT_EQ(model->DeleteSentence(2, 1), 0);
    EXPECT_EQ(text(2, 0), "new");
    EXPECT_EQ(model->GetSentenceCount(), 3);
}

TEST_F(BaseTest, EmptyDocumentTest)
{
    EXPECT_TRUE(model->IsEmptyDocument());
    add({{"   ", ""}});
    // Blanks alone don't count as content; one letter on either side does, as the translation
    // below shows.
    EXPECT_TRUE(model->IsEmptyDocument());
    model->SetText(1, 1, "x", 1, 0);
    EXPECT_FALSE(model->IsEmptyDocument());
}

TEST_F(BaseTest, LocksOverARange)
{
    add({{"a", ""}, {"\n", "\n"}, {"b", ""}, {"c", ""}});
    model->SetLock(1, 1, 1, 1);  // loaded: the range operation stores it first
    // Sentences 1 to 3 span rows 1 to 4. The line-break row in between must not take the lock,
    // which the flag check on row 2 proves.
    ASSERT_EQ(model->SetLocks(1, 3, 2, 1), 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(model->GetLockState(n, 1), 2) << n;
    EXPECT_EQ(model->GetFlags(2, 0), DATAN_ST_UNNUMBERED);
    ASSERT_EQ(model->SetLocks(2, 3, 0x8000, 1), 0);  // toggles the translation lock
    // The user lock set before has to survive the toggle, so both bits are checked together.
    EXPECT_EQ(model->GetFlags(2, 1) & (DATAN_ST_TRLOCK | DATAN_ST_USERLOCK), DATAN_ST_TRLOCK | DATAN_ST_USERLOCK);
    EXPECT_EQ(pane.last("Redraw")->args, (std::vector<int>{0, 1, -1, 5}));
}

TEST_F(BaseTest, BookmarksUseTheCurrentCategoryBit)
{
    model->SetBookmarkCategoryList(categories(32));
    add({{"a", ""}, {"b", ""}, {"c", ""}});
    // 31 is the last index in a list of 32. Its bit is 1 << 31, which the 64-bit mask holds
    // without a sign problem.
    ASSERT_EQ(model->SetBookmarkCategory(31), 1);
    model->SetBookmark(2, 1, 1, 1);
    EXPECT_EQ(model->GetBookmarkMask(2, 1), uint64_t(1) << 31);
    EXPECT_TRUE(model->IsBookmarked(2, 1));
    // Index 32 is out of range: the call answers 0 and category 31 stays selected.
    EXPECT_EQ(model->SetBookmarkCategory(32), 0);
    EXPECT_EQ(model->GetBookmarkCategory(), 31u);
    model->SetBookmarkCategory(0);
    ASSERT_EQ(model->SetBookmarks(1, 3, 1), 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(model->IsBookmarked(n, 1)) << n;
    // Setting category 0 adds its bit beside bit 31 from before; it doesn't replace the mask.
    EXPECT_EQ(model->GetBookmarkMask(2, 1), (uint64_t(1) << 31) | 1);
    // Clears the bits of all categories, not just the current one.
    model->ClearAllBookmarks();
    EXPECT_EQ(model->GetBookmarkMask(2, 1), 0u);
}

TEST_F(BaseTest, AddingACategoryIsCheckedAndClearsItsBit)
{
    model->SetBookmarkCategoryList(categories(3));
    add({{"a", ""}, {"b", ""}});
    model->GetList()->SetBookmarkMask(1, 1, 0xFF);
    model->SetBookmarkMask(2, 0xF0, 1, 0);  // loaded, not stored
    // The new category gets index 3, so leftover bits at 3 would count as its bookmarks. 0xFF
    // loses 8 and becomes 0xF7; 0xF0 has no bit 3 and stays as it is.
    ASSERT_EQ(model->AddBookmarkCategory("new", 5), 1);
    EXPECT_EQ(model->GetBookmarkMask(1, 1), 0xF7u);
    EXPECT_EQ(model->GetBookmarkMask(2, 1), 0xF0u);

    struct Case { const char* name; int existing; const char* message; } cases[] = {
        {"", 3, "名称が空なので追加できません。"},
        {"cat1", 3, "同じ名称の分類が存在します。\n別の名称を指定して下さい。"},
        {"other", 32, "これ以上追加できません。"},
    };
    for (const auto& c : cases) {
        model->SetBookmarkCategoryList(categories(c.existing));
        CmsgApi::ClearRecorded();
        // Refused for an empty name, a name already in use or a full list of 32. Each case gives
        // one error box and leaves the list at its old size.
        EXPECT_EQ(model->AddBookmarkCategory(c.name, 1), 0) << c.name;
        ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
        EXPECT_EQ(platform::cp932ToUtf8(CmsgApi::Recorded()[0].text.str()), c.message);
        EXPECT_EQ(CmsgApi::Recorded()[0].style, MSGSTYLE_BOX_ERROR);
        std::vector<CString> names;
        model->GetBookmarkCategories(names);
        EXPECT_EQ(int(names.size()), c.existing);
    }
}

TEST_F(BaseTest, DeletingACategoryMovesTheHigherBitsDown)
{
    model->SetBookmarkCategoryList(categories(5));
    add({{"a", ""}, {"\n", "\n"}, {"b", ""}, {"c", ""}});
    model->GetList()->SetBookmarkMask(1, 1, 0b11111);
    model->GetList()->SetBookmarkMask(3, 1, 0b11000);
    model->GetList()->SetBookmarkMask(2, 0, 0b11111);  // unnumbered rows carry no bookmarks of categories
    model->SetBookmarkCategory(4);
    model->SetBookmarkMask(2, 0b10100, 1, 0);  // the loaded sentence
    // Bits below 2 stay, bit 2 is dropped and the higher ones move down one. 0b11111 becomes
    // 0b1111, 0b11000 becomes 0b1100, and the loaded 0b10100 becomes 0b1000.
    ASSERT_EQ(model->DeleteBookmarkCategory(2), 1);
    EXPECT_EQ(model->GetBookmarkMask(1, 1), 0b1111u);
    EXPECT_EQ(model->GetBookmarkMask(2, 1), 0b1000u);
    EXPECT_EQ(model->GetBookmarkMask(3, 1), 0b1100u);
    EXPECT_EQ(model->GetBookmarkMask(2, 0), 0b11111u);
    // The selection follows its category from index 4 to 3. The colour is still 4, so it is the
    // same category and not its neighbour.
    EXPECT_EQ(model->GetBookmarkCategory(), 3u);
    EXPECT_EQ(model->GetCurrentCategoryColor(), COLORREF(4));

    model->SetBookmarkCategoryList(categories(1));
    // The last category left can't be deleted, and neither can an index outside the list.
    EXPECT_EQ(model->DeleteBookmarkCategory(0), 0);
    EXPECT_EQ(model->DeleteBookmarkCategory(5), 0);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_ERROR);
}

TEST_F(BaseTest, CategoryTextRoundTrip)
{
    std::vector<DdataBookmarkCategory> list = {{"red", RGB(255, 0, 0)}, {"\x90\xc2", RGB(1, 2, 3)}};
    model->SetBookmarkCategoryList(list);
    CString text = model->GetBookmarkCategoryString();
    EXPECT_EQ(text, CString("red\n255,0,0\n\x90\xc2\n1,2,3\n"));
    // A name line and a colour line make one category. "bad" isn't a colour, so "x" gets 0;
    // "lonely" has no colour line and is dropped.
    model->SetBookmarkCategoryString("x\nbad\ny\n0,0,9\nlonely\n");
    std::vector<DdataBookmarkCategory> got;
    model->GetBookmarkCategories(got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].m_strName, "x");
    EXPECT_EQ(got[0].m_crColor, 0u);
    EXPECT_EQ(got[1].m_crColor, RGB(0, 0, 9));
    // Replaces the whole list, so "x" and "y" are gone and the two saved categories are back.
    model->SetBookmarkCategoryString(text);
    model->GetBookmarkCategories(got);
    EXPECT_EQ(got[1].m_strName, CString("\x90\xc2"));
    EXPECT_EQ(got[0].m_crColor, RGB(255, 0, 0));
}

TEST_F(BaseTest, BookmarkSnapshotIsAStableCopy)
{
    model->SetBookmarkCategoryList(categories(2));
    add({{"a", ""}, {"\n", "\n"}, {"b", ""}, {"c", ""}});
    model->GetList()->SetBookmarkMask(1, 1, 1);
    model->SetBookmarkMask(3, 2, 1, 0);  // not yet stored
    // One mask per numbered sentence. The line-break row is left out, and the 2 still waiting in
    // the edit buffer is already in.
    DdataBookmarkSnapshot snap = model->GetBookmarkSnapshot();
    EXPECT_EQ(snap.sentenceCount, 3);
    EXPECT_EQ(snap.masks, (std::vector<uint64_t>{1, 0, 2}));
    // A worker reads its copy while the user-interface thread edits the model.
    std::thread worker([&snap] {
        // The masks add up to 3 in each round, so 2000 rounds give 6000 and the division gives 3.
        // Any other value would mean that the copy changed while the model was edited.
        uint64_t sum = 0;
        for (int round = 0; round < 2000; ++round)
            for (uint64_t m : snap.masks)
                sum += m;
        snap.sentenceCount = int(sum / 2000);
    });
    for (int i = 0; i < 200; ++i)
        model->InsertSentence(0, "x", "", 0, 0, 0, nullptr, 1, 1, 0);
    // The worker writes to snap, so it must have ended before snap is read here.
    worker.join();
    EXPECT_EQ(snap.sentenceCount, 3);
    // A snapshot taken now sees the 200 insertions as well as the first three sentences.
    EXPECT_EQ(model->GetBookmarkSnapshot().sentenceCount, 203);
}

TEST_F(BaseTest, VisiblePositionsAndByteOffsets)
{
    add({{"a  b", ""}, {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1", ""}});
    // In "a  b" the second blank is hidden, so "b" is byte 3 but shown position 2. The last
    // argument chooses which byte is meant when hidden ones lie next to the position: here 3 for
    // "b" itself, below 2 for the blank before it.
    EXPECT_EQ(model->GetByteOffset(1, 0, 2, 1, 3), 3);
    EXPECT_EQ(model->GetCharIndex(1, 0, 3, 1), 2);
    EXPECT_EQ(model->GetByteOffset(1, 0, 9, 1, 3), 4);  // beyond: the length
    EXPECT_EQ(model->GetByteOffset(1, 0, 1, 1, 0), 2);  // over the hidden blank behind it
    EXPECT_EQ(model->GetByteOffset(1, 0, 2, 1, 1), 2);  // back to the hidden run before b
    EXPECT_EQ(model->GetLength(2, 0, 1, 0), 20);
    // The same sentence has 3 shown bytes and 4 stored ones.
    EXPECT_EQ(model->GetLength(1, 0, 1, 0), 3);
    EXPECT_EQ(model->GetLength(1, 0, 2, 0), 4);
    char ch = 0;
    WORD attr = 0;
    // Position 2 counts shown bytes, so this reads "b" and not the hidden blank at byte 2.
    EXPECT_EQ(model->GetCharAt(1, 2, 0, &ch, &attr, 1), 2);
    EXPECT_EQ(ch, 'b');
    // A double-byte character comes back whole, with its first byte in the high half.
    EXPECT_EQ(model->GetPrevChar(2, 1, 0, 1), 0x82a0);
    char plain[8];
    // Copies what is shown, so the hidden blank is missing and the length is 3.
    EXPECT_EQ(model->GetPlainText(1, 0, plain, sizeof plain, 1), 3);
    EXPECT_STREQ(plain, "a b");
}

TEST_F(BaseTest, WordBreaks)
{
    // katakana, then hiragana
    add({{"I can't go", ""}, {"\x83\x4a\x83\x5e\x82\xa9\x82\xc8", ""}});
    // "can't" is bytes 2 to 6. Going forward from 3 gives 7, the blank behind it; the next call
    // gives 8, the first letter of "go".
    EXPECT_EQ(model->FindWordBreak(1, 0, 3, 0, 1, 1, 0), 7);       // the apostrophe is no break byte
    EXPECT_EQ(model->FindWordBreak(1, 0, 3, 0, 1, 0, 1), 8);       // skip to the next word
    EXPECT_EQ(model->FindWordBreak(1, 0, 4, 0x8000, 1, 1, 0), 2);  // back to the word's start
    // No word follows "go", so the answer is the length of the text.
    EXPECT_EQ(model->FindWordBreak(1, 0, 8, 0, 1, 1, 1), 10);
    // No blank parts the two words here; the change of script after 4 bytes does.
    EXPECT_EQ(model->GetWordBreak(2, 0, 0, 0, 1), 4);               // katakana ends where hiragana begins
    EXPECT_EQ(model->GetWordBreak(2, 0, 6, 0x8000, 1), 4);
}

TEST_F(BaseTest, BackwardWordBreakStartsAtTheWordHoldingThePosition)
{
    add({{"the dog's bone", ""}});
    // "dog's" begins at byte 4. From 4 the answer is 4 itself; from the blank at 3 it is 0, the
    // start of "the".
    struct Case { int pos, expected; } cases[] = {
        {4, 4},    // on the word's first byte
        {6, 4},    // inside it
        {3, 0},    // on the blank: the word before
        {14, 10},  // at the end of the text
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model->FindWordBreak(1, 0, c.pos, 0x8000, 1, 1, 0), c.expected) << c.pos;
}

TEST_F(BaseTest, MarkingAWordFromItsFirstByteKeepsTheWordBefore)
{
    add({{"the dog's bone", ""}});
    // The range starts on the word's first byte, where a search for the word's start could slip
    // back to "the" and give 0 instead of 4.
    ASSERT_GT(model->AddPhrase(1, 4, 6, 0, 1, 4, 0, 0, 1), 0);
    const short* t = model->GetPhrases(1, 0, 1);
    ASSERT_EQ(t[0], 1);
    // The added 1 steps over the count kept in t[0].
    EXPECT_EQ(t[PH_START + 1], 4);
    EXPECT_EQ(t[PH_END + 1], 6);
}

TEST_F(BaseTest, IsCurrentTakesAnyOtherModeAsASentenceNumber)
{
    add({{"one", ""}, {"\n", "\n"}, {"two", ""}, {"three", ""}});
    ASSERT_EQ(model->SelectSentence(3, 0, 0, 0), 0);  // row 3 is sentence 2
    // Mode 2 is neither of the two used elsewhere, and 2 is then read as a sentence number: true
    // for sentence 2, false for 3, although the loaded row is row 3.
    EXPECT_TRUE(model->IsCurrent(2, 2));
    EXPECT_FALSE(model->IsCurrent(3, 2));
    EXPECT_TRUE(model->IsCurrent(3, 0));
}

// A sentence inserted with its marks holds what marking the inserted row
// mark by mark gives: the same phrase table, the same words shown and
// hidden, the same refusal.
TEST_F(BaseTest, MarkedSentenceHoldsWhatMarkingTheInsertedRowGives)
{
    constexpr int E = DATAN_FAMILY_ENCLOSING, S = DATAN_FAMILY_STANDALONE | 1;
    // Marks are type, start, end, second start and second end, all inclusive. In the first text
    // "<b>bold</b>" runs from 4 to 14; 6 is the ">" that ends the opening tag and 11 the "<" that
    // begins the closing one. For a standalone tag both pairs are the same.
    struct Case {
        const char* text;
        CdataNBase::Marks marks;
        int phrases;
    };
    const Case cases[] = {
        {"One <b>bold</b> word<br>.", {{E, 4, 14, 6, 11}, {S, 20, 23, 20, 23}}, 2},
        {"<i>a</i> and <b>b</b>", {{E, 13, 20, 15, 17}, {E, 0, 7, 2, 4}}, 2},  // out of order
        {"<b>a</b><i>b</i>", {{E, 0, 7, 2, 4}, {E, 8, 15, 10, 12}}, 2},        // touching
        {"<u><b>x</b></u>", {{E, 3, 10, 5, 7}, {E, 0, 14, 2, 11}}, 2},         // nested
        {"Word  <br>", {{S, 6, 9, 6, 9}}, 1},                                  // blanks before the last tag
        {"\x82\xa0<b>\x82\xa2</b>\x82\xa4", {{E, 2, 10, 4, 7}}, 1},
        {"Short <b>x</b>", {{E, 6, 13, 8, 10}, {S, 20, 40, 20, 40}}, 0},       // past the text: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        make();
        ASSERT_GT(model->InsertSentence(0, c.text, nullptr, 0, 0, 0, c.text, 1, 0, 0), 0);
        int refused = 0;
        for (const auto& [type, start, end, start2, end2] : c.marks) {
            // Row 1 is marked one by one as the reference. If a mark is refused, those already set
            // are taken off again, so the sentence ends with all its marks or none. In the last
            // case the first mark fits, but 40 lies past the 14 bytes of text, and no phrase is
            // left.
            refused = model->AddPhraseChecked(1, start, end, start2, end2, 0, type, 1);
            if (refused < 0) {
                model->RemoveMarkupPhrases(1, 0, 0, 0);
                break;
            }
            // Success can be any value that isn't negative, so it is brought to 0 to match what
            // marked reports.
            refused = 0;
        }
        ASSERT_EQ(model->CommitCurrent(), DATAN_OK);
        // Starts at 1, so a call that never wrote the result would fail the comparison below.
        int marked = 1;
        const auto marksOf = [&c](const char*, CdataNBase::Marks* marks) { *marks = c.marks; };
        ASSERT_GT(model->InsertMarkedSentence(1, c.text, 0, c.text, marksOf, &marked), 0);
        EXPECT_EQ(marked, refused);
        ASSERT_EQ(rowText(2, 0), rowText(1, 0));
        const short* table = model->GetPhrases(2, 0, 0);
        ASSERT_TRUE(table);
        EXPECT_EQ(table[0], c.phrases);
        const short* expectedTable = model->GetPhrases(1, 0, 0);
        // The count and five values per phrase are compared. With no phrases that is the count
        // alone, so nothing behind it is read.
        EXPECT_EQ(std::vector<short>(table, table + 1 + table[0] * 5),
                  std::vector<short>(expectedTable, expectedTable + 1 + expectedTable[0] * 5));
        // One more than the text length, so the word belonging to the terminating zero is compared
        // too.
        const size_t words = std::strlen(c.text) + 1;
        const WORD* got = model->GetAttrs(2, 0, 0);
        // Copied out so that the comparison doesn't rest on got staying valid through the next
        // GetAttrs.
        const std::vector<WORD> gotWords(got, got + words);
        const WORD* expected = model->GetAttrs(1, 0, 0);
        EXPECT_EQ(gotWords, std::vector<WORD>(expected, expected + words));
    }
}

TEST_F(BaseTest, PhraseTypeChecksNestingBeforeTheStandaloneRule)
{
    add({{"abcdefghijkl", ""}});
    // The standalone phrase from 0 to 10 holds the other one from 2 to 4, so a change of type
    // could be refused on two grounds. The message shows which check comes first.
    const short table[11] = {2, DATAN_FAMILY_STANDALONE | 0x02, 0, 10, -1, -1, 0x02, 2, 4, -1, -1};
    model->SetPhrases(1, 0, 1, table, 0);
    // The call below goes straight to the edit buffer, so the sentence has to be loaded first.
    ASSERT_EQ(model->MakeCurrent(1, 0, 0, 1, 0), 0);
    CmsgApi::ClearRecorded();
    EXPECT_EQ(model->GetSent()->SetPhraseType(1, 1), -1);
    EXPECT_EQ(shown(), std::vector<int>{DATAN_MSG_PHRASE_NEST});
}

TEST_F(BaseTest, ANewDocumentStartsWithTheApplicationsCategories)
{
    CdataAppParam param;
    for (int i = 1; i <= 6; ++i)
        param.m_bookmarkCategories.push_back({CString(("c" + std::to_string(i)).c_str()), RGB(i, 0, 0)});
    // Must be set before make, since a new model takes its categories from it. It is reset right
    // after because param is a local object.
    CdataNBase::SetAppParam(&param);
    make();
    CdataNBase::SetAppParam(nullptr);
    std::vector<CString> names;
    model->GetBookmarkCategories(names);
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(model->GetCurrentCategoryColor(), RGB(1, 0, 0));
    EXPECT_EQ(model->DeleteBookmarkCategory(5), 1);
    model->GetBookmarkCategories(names);
    EXPECT_EQ(names.size(), 5u);
    // The model has its own copy: emptying the application's list leaves the five categories that
    // remain after the deletion.
    param.m_bookmarkCategories.clear();
    EXPECT_EQ(model->GetBookmarkCategoryString(), "c1\n1,0,0\nc2\n2,0,0\nc3\n3,0,0\nc4\n4,0,0\nc5\n5,0,0\n");
}

TEST_F(BaseTest, FindTextForwardAndBackward)
{
    add({{"first", ""}, {"xabc", ""}, {"ABC again", ""}});
    // Flag 0x0002 searches forward and 0x0004 matches case. Key and position are both input and
    // result. A failed forward search ends at sentence 3, offset 9, the length of "ABC again"; a
    // failed backward one ends at the start.
    struct Case { int key, pos, flags; const char* text; int found, key2, pos2; } cases[] = {
        {1, 0, 0x0002, "ABC", 1, 2, 1},           // case folded
        {1, 0, 0x0006, "ABC", 1, 3, 0},           // match case skips xabc
        {2, 2, 0x0002, "abc", 1, 3, 0},           // from inside sentence 2
        {3, 0, 0x0000, "abc", 1, 2, 1},           // backward
        {1, 0, 0x0000, "abc", 0, 1, 0},           // backward from the start
        {1, 0, 0x0002, "zzz", 0, 3, 9},           // not found forward: the end
        {1, 0, 0x0002, "", 0, 3, 9},
    };
    for (const auto& c : cases) {
        int key = c.key, pos = c.pos;
        EXPECT_EQ(model->FindText(&key, &pos, 0, 1, c.text, c.flags), c.found) << c.text << " " << c.flags;
        EXPECT_EQ(key, c.key2) << c.text << " " << c.flags;
        EXPECT_EQ(pos, c.pos2) << c.text << " " << c.flags;
    }
}

TEST_F(BaseTest, RegularExpressionSearchGivesTheMatchAndItsByteLength)
{
    const std::string dogs = platform::utf8ToCp932("その犬と犬");
    add({{"first", ""}, {"x12 y345", ""}, {dogs.c_str(), ""}});
    // With 0x0010 the text is a regular expression, and the result is the match's length in bytes
    // instead of 1. "[0-9]+" from the start finds "12" at 1, length 2; from offset 2 it finds "2",
    // length 1. The Japanese pattern matches three characters, hence 6.
    struct Case { int key, pos, flags; std::string pattern; int found, key2, pos2; } cases[] = {
        {1, 0, 0x0012, "[0-9]+", 2, 2, 1},
        {2, 2, 0x0012, "[0-9]+", 1, 2, 2},       // from inside the first match
        {1, 0, 0x0012, "Y3", 2, 2, 4},           // case folded
        {1, 0, 0x0016, "Y3", 0, 3, 10},          // match case: the end
        {1, 0, 0x0012, platform::utf8ToCp932("犬と犬"), 6, 3, 4},  // bytes, not characters
        {1, 0, 0x0012, "z*", 0, 3, 10},          // an empty match is none
        {1, 0, 0x0012, "(", 0, 3, 10},           // rejected
    };
    for (const auto& c : cases) {
        int key = c.key, pos = c.pos;
        EXPECT_EQ(model->FindText(&key, &pos, 0, 1, c.pattern.c_str(), c.flags), c.found) << c.pattern;
        EXPECT_EQ(key, c.key2) << c.pattern;
        EXPECT_EQ(pos, c.pos2) << c.pattern;
    }
}

TEST_F(BaseTest, MatchPatternRefusesAnEmptyOrRejectedPattern)
{
    EXPECT_EQ(model->MatchPattern("a.c", "abc", 0), 1);
    // The whole text has to match: "a." covers "ab" and leaves the "c".
    EXPECT_EQ(model->MatchPattern("a.", "abc", 0), 0);  // only a part matches
    EXPECT_EQ(model->MatchPattern("", "abc", 0), 0);
    // An empty pattern is refused without a message; the malformed one below is refused with one.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(model->MatchPattern("a[", "abc", 0), 0);
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(platform::cp932ToUtf8(shownTexts()[0].GetString()), "検索パターン文字列の指定に誤りがあります。");
}

TEST_F(BaseTest, MarkingAPossessiveLeavesOutTheApostropheS)
{
    add({{"The dog's bone", ""}});
    // The range 5 to 6 covers "og" and is widened to the whole word, 4 to 6, stopping before the
    // apostrophe at 7.
    ASSERT_GT(model->AddPhrase(1, 5, 6, 0, 1, 4, 0, 0, 1), 0);
    const short* t = model->GetPhrases(1, 0, 1);
    ASSERT_EQ(t[0], 1);
    EXPECT_EQ(t[PH_START + 1], 4);
    EXPECT_EQ(t[PH_END + 1], 6);  // "dog"
    // Room for a count and three values for each of 32 phrases. The start and end of the first are
    // at 2 and 3.
    short engine[1 + 3 * 32];
    EXPECT_EQ(model->GetPhraseTable(1, 0, 1, engine), 1);
    EXPECT_EQ(engine[2], 4);
    EXPECT_EQ(engine[3], 6);
    // The start lies behind the end, so the range holds nothing and is refused.
    EXPECT_EQ(model->AddPhrase(1, 6, 5, 0, 1, 5, 1, 0, 1), -1);  // an empty range
    EXPECT_EQ(shown().back(), DATAN_MSG_PHRASE_EMPTY);
}

TEST_F(BaseTest, TranslationInfoIsStoredInTheWorkFile)
{
    add({{"a", "b"}, {"c", "d"}});
    int length = -1;
    // Filled beforehand, like length with -1, to show that a sentence without information clears
    // both.
    char buffer[64] = "junk";
    EXPECT_EQ(model->GetTranslateInfo(1, 1, &length, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(buffer, "");
    std::string info = "opaque-engine-block";
    ASSERT_EQ(model->SetTranslateInfo(2, 1, int(info.size()), info.data(), nullptr, nullptr, 0), 0);
    EXPECT_GE(model->GetInfoOffset(2, 1), 0);
    // The return value is 40 more than the block, so a caller needs length to know how many bytes
    // of the buffer belong to the block.
    EXPECT_EQ(model->GetTranslateInfo(2, 1, &length, buffer, sizeof buffer, nullptr, nullptr), int(info.size()) + 40);
    EXPECT_EQ(std::string(buffer, size_t(length)), info);
    // Without information and tables the record is dropped.
    ASSERT_EQ(model->SetTranslateInfo(2, 1, 0, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(model->GetInfoOffset(2, 1), -1);
}

TEST_F(BaseTest, MemoryHitColoursTheTranslation)
{
    add({{"src", "hit"}});
    struct Case { WORD generation; WORD colour; } cases[] = {
        {DATAN_GEN_TM_EXACT, 7}, {DATAN_GEN_TM_NEAR, 7}, {DATAN_GEN_MACHINE, 1}};
    for (const auto& c : cases) {
        model->SetFlags(1, DATAN_ST_TRANSLATED | c.generation, 1, 0);
        // No block is passed. The colour comes from the sentence's flags: 7 for either kind of
        // memory hit and 1 for machine translation.
        ASSERT_EQ(model->ApplyTranslateColors(1, 1, nullptr, 0, nullptr), 0);
        const WORD* w = model->GetAttrs(1, 1, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w[i] & DATAN_AT_COLOR, c.colour) << c.generation;
    }
}

TEST_F(BaseTest, ResetDocumentEmptiesModelAndWorkFile)
{
    add({{"a", "b"}});
    std::string info = "x";
    model->SetTranslateInfo(1, 1, 1, info.data(), nullptr, nullptr, 0);
    // Makes sure the work file holds something, since otherwise the zero after the reset would
    // prove nothing.
    ASSERT_GT(model->GetWorkFile()->GetEndOffset(), 0);
    ASSERT_EQ(model->ResetDocument(1, 1), 0);
    EXPECT_EQ(model->GetRowCount(), 0);
    EXPECT_EQ(model->GetWorkFile()->GetEndOffset(), 0);
    // The work file is emptied but stays open for the next document.
    EXPECT_TRUE(model->GetWorkFile()->IsOpen());
    EXPECT_FALSE(model->IsModified());
    EXPECT_FALSE(pane.modified);
    EXPECT_EQ(pane.last("Redraw")->args, (std::vector<int>{1, 1, -1, 6}));
    EXPECT_NE(pane.last("ResetAttrColors"), nullptr);
}

namespace {

TEST_F(BaseTest, InitCreatesThePaletteWithItsDefaultColoursAndFreeSlots)
{
    CeditNPalette* palette = model->GetPalette();
    // Asserted, because the checks below go through the pointer.
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetColor(0), RGB(0, 0, 255));
    EXPECT_EQ(palette->GetColor(2), RGB(128, 0, 0));
    EXPECT_NE(palette->Pen(5), nullptr);
    for (int slot = 0; slot < EDITN_ATTR_SLOTS; ++slot)
        EXPECT_EQ(palette->GetSlotCode(slot), 0) << slot;
}

TEST_F(BaseTest, InitWithoutSystemFolderCreatesNothing)
{
    // A separate object, as the fixture's own model has already been through Init. The missing
    // folder is refused before the palette, clip or work file is created, so all three stay null.
    CdataNBase bare;
    EXPECT_EQ(bare.Init(&pane, 0x0100, nullptr, "/tmp/", 1), DATAN_ERR_ARG);
    EXPECT_EQ(bare.GetPalette(), nullptr);
    EXPECT_EQ(bare.GetClip(), nullptr);
    EXPECT_EQ(bare.GetWorkFile(), nullptr);
}

}  // namespace
