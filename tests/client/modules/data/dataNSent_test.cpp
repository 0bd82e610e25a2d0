// The edit buffer: attribute words, the status word, edits and phrase tables.
#include "client/modules/data/dataNSent.h"
#include "dataNModelFixture.h"

#include <cstring>

namespace {

// 'v' for a visible byte, '.' for a hidden one.
std::string visibility(const WORD* attrs, size_t n)
{
    // One character comes out per byte, so a double-byte character gives two. The caller passes
    // the text length as n, which leaves the terminator word out of the string.
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (attrs[i] & DATAN_AT_VISIBLE) ? 'v' : '.';
    return out;
}

using SentTest = ModelTest;

}  // namespace

// Each text is put in the edit buffer and its attribute words are computed byte by byte. The
// expected count is not the number of visible bytes: the hyphenated line break shows five bytes
// but returns 7.
TEST_F(SentTest, ComputedAttributesHideWhiteSpaceAndMarkClasses)
{
    struct Case { const char* text; const char* shown; int count; } cases[] = {
        {"  a  b ", "..vv.v.", 6},
        {"\x82\xa0 \x82\xa2", "vv.vv", 5},        // blank between two double-byte characters
        {"\x82\xa0 a", "vvvv", 4},                // blank between a double-byte character and a letter
        {"co-\r\nop", "vvv..vv", 7},              // hyphenated line break
        {"a\x81\x40" "b", "v..v", 4},             // ideographic space
        {"", "", 0},
    };
    for (const auto& c : cases) {
        model->CommitCurrent();
        CdataNSent* s = model->GetSent();
        s->SetText(0, c.text, 0);
        int count = s->ComputeAttrs(0, 0x0001, 0);
        size_t n = std::strlen(c.text);
        EXPECT_EQ(visibility(s->GetAttrs(0), n), c.shown) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        // The terminator stands one past the last byte, so n bytes of text take n + 1 words. For
        // the empty text it is word 0.
        EXPECT_EQ(s->GetAttrs(0)[n], DATAN_AT_TERMINATOR) << c.text;
    }
    model->GetSent()->SetText(0, "a \x82\xa0", 1);
    const WORD* w = model->GetSent()->GetAttrs(0);
    // All four words share the bits 0x0801. On top of them the blank carries 0x4000, the first
    // byte of the double-byte character 0x1000 and its second byte 0x2000.
    EXPECT_EQ(w[0], 0x0801);
    EXPECT_EQ(w[1], 0x4801);
    EXPECT_EQ(w[2], 0x1801);
    EXPECT_EQ(w[3], 0x2801);
}

TEST_F(SentTest, VisibleTextShowsOneBlankPerRun)
{
    add({{"  The   cat\r\nsat.  ", ""}});
    char buffer[64];
    // Blanks at both ends vanish and the line break counts as a blank, leaving 3 + 1 + 3 + 1 + 4 =
    // 12 bytes. The returned length leaves out the closing null.
    EXPECT_EQ(model->GetVisibleText(1, buffer, 1), 12);
    EXPECT_STREQ(buffer, "The cat sat.");
}

TEST_F(SentTest, HalfWidthKatakanaIsNormalised)
{
    // Two bytes go in and four are kept, since each half-width kana becomes a double-byte
    // character. Offsets into the text given do not fit the text stored.
    model->GetSent()->SetText(0, "\xb1\xb2", 1);  // half-width a, i
    EXPECT_STREQ(model->GetSent()->GetText(0), "\x83\x41\x83\x43");
}

TEST_F(SentTest, StatusWordRules)
{
    add({{"one", ""}, {"\n", "\n"}});
    // Locking a translation confirms it.
    ASSERT_EQ(model->SetLock(1, 1, 1, 1), 0);
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0003, 0x0003);
    // Only the listed bits are kept.
    model->SetFlags(1, 0xF0E3, 1, 0);
    // Of 0xF0E3 only 0x0003 comes back; the bits 0xF0E0 are dropped.
    EXPECT_EQ(model->GetFlags(1, 1), 0x0003);
    // A row that becomes a sentence has no translation yet.
    ASSERT_EQ(model->SetFlags(2, DATAN_ST_UNNUMBERED | DATAN_ST_TRANSLATED, 0, 0), 0);
    // Leaving out the unnumbered bit turns the row into a sentence, and the translated bit passed
    // in the same call is dropped with it, so the word ends at 0.
    ASSERT_EQ(model->SetFlags(2, DATAN_ST_TRANSLATED, 0, 0), 0);
    EXPECT_EQ(model->GetFlags(2, 0), 0);
}

TEST_F(SentTest, LoadedStatusAnswersBeforeItIsStored)
{
    add({{"one", ""}, {"two", ""}});
    ASSERT_EQ(model->SetLock(2, 2, 1, 1), 0);
    EXPECT_EQ(model->GetLockState(2, 1), 2);
    EXPECT_EQ(model->GetList()->GetFlags(2, 1), 0);  // the row keeps the old word until stored
    model->SetFlags(2, DATAN_ST_UNNUMBERED, 1, 0);
    EXPECT_EQ(model->GetSentenceCount(), 1);  // counted at once
    model->CommitCurrent();
    EXPECT_EQ(model->GetList()->GetFlags(2, 0), DATAN_ST_UNNUMBERED);
    // The change was counted when the flag was set, so storing the row must not count it a second
    // time.
    EXPECT_EQ(model->GetSentenceCount(), 1);
}

TEST_F(SentTest, TypingMarksTranslationAsHandWork)
{
    add({{"source", "machine"}});
    model->SetFlags(1, DATAN_ST_TRANSLATED | DATAN_GEN_MACHINE, 1, 0);
    ASSERT_EQ(model->InsertText(1, 0, 1, "x", 1, 1, 0), 0);
    EXPECT_EQ(text(1, 1), "xmachine");
    // Typing in the translation clears the machine mark and leaves both low bits set. The source
    // edit below then takes 0x0001 away and keeps 0x0002.
    EXPECT_EQ(model->GetFlags(1, 1), 0x0003);
    ASSERT_EQ(model->InsertText(1, 6, 0, "s", 1, 1, 0), 0);
    EXPECT_EQ(text(1, 0), "sources");
    EXPECT_EQ(model->GetFlags(1, 1), 0x0002);
    // Emptying the translation takes the lock away.
    ASSERT_EQ(model->DeleteRange(1, 0, 1, 8, 1, 0), 0);
    EXPECT_EQ(text(1, 1), "");
    EXPECT_EQ(model->GetFlags(1, 1) & DATAN_ST_TRLOCK, 0);
}

TEST_F(SentTest, StoringNothingChangesNoRow)
{
    add({{"a", "b"}});
    model->CommitCurrent();
    EXPECT_EQ(model->GetSent()->Store(), 0);
    EXPECT_EQ(text(1, 0), "a");
    // The failed load also leaves the buffer with no row, as the next check shows.
    EXPECT_EQ(model->GetSent()->Load(5, 0, 0, 0), -1);  // a row that does not exist loads nothing
    EXPECT_FALSE(model->GetSent()->IsLoaded());
}

TEST_F(SentTest, PhraseRulesRefuseWithTheirMessages)
{
    // Five runs of ten letters, so 10..19 is exactly the b's and 30..39 the d's. Phrase ends are
    // inclusive.
    add({{"aaaaaaaaaabbbbbbbbbbccccccccccddddddddddeeeeeeeeee", "t"}});
    ASSERT_EQ(model->MakeCurrent(1, 0, 0, 0, 0), 0);
    CdataNSent* s = model->GetSent();
    ASSERT_GT(s->AddPhrase(0x02, 10, 19, 0, 0, 0, 1), 0);
    ASSERT_GT(s->AddPhrase(0x01, 30, 39, 0, 0, 0, 1), 0);
    struct Case { int type, start, end, message; } cases[] = {
        {0x02, 5, 15, DATAN_MSG_PHRASE_CROSS},   // starts before, ends inside
        {0x02, 15, 25, DATAN_MSG_PHRASE_CROSS},  // starts inside, ends after
        {0x03, 10, 19, DATAN_MSG_PHRASE_SAME},
        {0x02, 32, 35, DATAN_MSG_PHRASE_NEST},   // inside a class-1 phrase
        {0x01, 8, 22, DATAN_MSG_PHRASE_NEST},    // class 1 around another phrase
    };
    for (const auto& c : cases) {
        // Cleared for each case, because the comparison below expects exactly one message.
        CmsgApi::ClearRecorded();
        EXPECT_EQ(s->AddPhrase(c.type, c.start, c.end, 0, 0, 0, 1), -1);
        ASSERT_EQ(shown(), std::vector<int>{c.message}) << c.start << ".." << c.end;
    }
    // The first element of a table is its phrase count; it is still 2, so no refused phrase left a
    // trace.
    EXPECT_EQ(s->GetPhrases(0)[0], 2);
    EXPECT_EQ(s->AddPhrase(0x03, 10, 19, 0, 0, 1, 1), 0);  // quietly ignored
    // Nesting inside a phrase of another class is allowed, and the order is kept.
    ASSERT_GT(s->AddPhrase(0x03, 12, 14, 0, 0, 0, 1), 0);
    ASSERT_GT(s->AddPhrase(0x03, 0, 3, 0, 0, 0, 1), 0);
    const short* t = s->GetPhrases(0);
    ASSERT_EQ(t[0], 4);
    // After the count each phrase takes five shorts, its class first, then start and end, so the
    // starts lie at 2, 7, 12 and 17. They are sorted by start, and the outer phrase at 10 comes
    // before the one nested at 12.
    EXPECT_EQ((std::vector<short>{t[2], t[7], t[12], t[17]}), (std::vector<short>{0, 10, 12, 30}));
}

TEST_F(SentTest, ThirtyThirdPhraseIsRefused)
{
    add({{std::string(80, 'x').c_str(), ""}});
    model->MakeCurrent(1, 0, 0, 0, 0);
    CdataNSent* s = model->GetSent();
    for (int i = 0; i < DATAN_PHRASE_MAX; ++i)
        ASSERT_GT(s->AddPhrase(0x02, i * 2, i * 2 + 1, 0, 0, 0, 1), 0) << i;
    // 70..71 lies inside the 80 bytes and touches no earlier phrase, so only the full table can be
    // the reason for the refusal.
    EXPECT_EQ(s->AddPhrase(0x02, 70, 71, 0, 0, 0, 1), -1);
    EXPECT_EQ(shown().back(), DATAN_MSG_PHRASE_FULL);
}

TEST_F(SentTest, ChangingSourcePhrasesEmptiesTheTranslationTable)
{
    add({{"one two", "eins zwei"}});
    // One phrase of class 0x02 over bytes 0..3, the word "eins".
    const short trn[6] = {1, 0x02, 0, 3, -1, -1};
    model->SetPhrases(1, 1, 1, trn, 0);
    model->SetFlags(1, DATAN_ST_TRANSLATED, 1, 0);
    CdataNSent* s = model->GetSent();
    ASSERT_GT(s->AddPhrase(0x02, 0, 2, 0, 0, 0, 1), 0);
    EXPECT_EQ(s->GetPhrases(1)[0], 0);
    EXPECT_EQ(s->GetState() & DATAN_ST_TRANSLATED, 0);
    // The table and the flag are put back, so that deleting a source phrase is tested from the
    // same state as adding one.
    model->SetPhrases(1, 1, 1, trn, 0);
    model->SetFlags(1, DATAN_ST_TRANSLATED, 1, 0);
    EXPECT_EQ(s->DeletePhraseAt(1), 0);
    EXPECT_EQ(s->GetPhrases(1)[0], 0);
    EXPECT_EQ(s->GetState() & DATAN_ST_TRANSLATED, 0);
}

TEST_F(SentTest, EditsKeepPhrasesInStep)
{
    add({{"abc def ghi", ""}});
    model->MakeCurrent(1, 0, 0, 0, 0);
    CdataNSent* s = model->GetSent();
    s->AddPhrase(0x02, 4, 6, 0, 0, 0, 1);  // def
    s->AddPhrase(0x03, 8, 10, 0, 0, 0, 1); // ghi
    ASSERT_EQ(s->InsertText(0, 0, "XY", 2, 0), 0);
    const short* t = s->GetPhrases(0);
    // Both phrases lie behind the two inserted bytes and move by 2: 4..6 becomes 6..8, and 8..10
    // becomes 10..12.
    EXPECT_EQ((std::vector<short>{t[2], t[3], t[7], t[8]}), (std::vector<short>{6, 8, 10, 12}));
    // Deleting " def " drops the def phrase and moves ghi down.
    CmsgApi::ClearRecorded();
    // Start and length here, not start and end: five bytes from offset 5. The phrase ghi moves
    // from 10..12 to 5..7.
    ASSERT_EQ(s->DeleteRange(5, 0, 5, 0), 0);
    EXPECT_STREQ(s->GetText(0), "XYabcghi");
    // The pointer fetched before the deletion is read again, so the table has to be changed in
    // place.
    ASSERT_EQ(t[0], 1);
    EXPECT_EQ((std::vector<short>{t[2], t[3]}), (std::vector<short>{5, 7}));
    EXPECT_EQ(shown(), std::vector<int>{DATAN_MSG_PHRASE_LOST});
}

TEST_F(SentTest, MarkupPhrasesHideTheirMarkup)
{
    add({{"<b>bold</b>", ""}});
    model->MakeCurrent(1, 0, 0, 0, 0);
    CdataNSent* s = model->GetSent();
    // The phrase covers all 11 bytes. 2 is the last byte of the opening tag and 7 the first of the
    // closing one, so only bytes 3 to 6 stay visible.
    ASSERT_GT(s->AddPhraseChecked(0x10, 0, 10, 2, 7), 0);
    EXPECT_EQ(visibility(s->GetAttrs(0), 11), "...vvvv....");
    EXPECT_EQ(model->GetPhraseKind(1, 0, 0), 2);
    EXPECT_EQ(s->AddPhraseChecked(0x10, 0, 40, 2, 7), -1);  // beyond the text
    EXPECT_EQ(s->RemoveMarkupPhrases(1), 0);
    // With the phrase gone its tags are plain text again and every byte shows.
    EXPECT_EQ(visibility(s->GetAttrs(0), 11), "vvvvvvvvvvv");
}
