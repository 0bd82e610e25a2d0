// Sentences added with computed attributes: the records made straight from the
// texts are the ones the edit buffer's computation stores.
#include "client/modules/data/dataNSent.h"
#include "dataNSentList.h"
#include "dataNModelFixture.h"

#include <random>

namespace {

// Bytes of the stretches the attribute computation treats apart. Japanese
// bytes are escaped CP932.
const char* const kPieces[] = {
    "a", "word", "-", " ", "  ", "\t", "\r\n", "\n", "\x01", "\x1a", "\x1c", "\x7f",
    "\x82\xa0",   // hiragana
    "\x81\x40",   // ideographic space
    "\x88\x9f",   // kanji
    "\x82 ",      // a first byte with a blank as its second
    "\xb1",       // half-width katakana
    "\xa0", "\xfd",
};

std::string randomText(std::mt19937& rng)
{
    std::string s;
    int pieces = int(rng() % 14);
    for (int p = 0; p < pieces; ++p)
        s += kPieces[rng() % std::size(kPieces)];
    if (rng() % 10 == 0)
        s += '\x88';  // a lone first byte at the end
    return s;
}

std::vector<char> record(CdataNSentList& list, int store, int row)
{
    CdataNElement* e = list.GetStore(store);
    const char* p = static_cast<const char*>(e->At(row));
    int unit = store == CdataNSentList::NOTE || store == CdataNSentList::SRC_TEXT ||
                       store == CdataNSentList::TRN_TEXT
                   ? 1
                   : 2;
    return std::vector<char>(p, p + size_t(e->GetLength(row)) * unit);
}

class ComputedRowTest : public ModelTest {
protected:
    // The row as the edit buffer would store it: computed words, then InsertRow.
    void insertThroughBuffer(CdataNSentList& list, CdataNSent& sent, const std::string& src, const std::string& trn,
                             WORD flags, const char* note)
    {
        static const short empty[1] = {0};
        sent.SetPhrases(0, empty);
        sent.SetPhrases(1, empty);
        sent.SetText(0, src.c_str(), 1);
        sent.SetText(1, trn.c_str(), 1);
        ASSERT_GT(list.InsertRow(list.GetRowCount(), 0, flags, 0, -1, note, sent.GetText(0), sent.GetAttrs(0),
                                 sent.GetPhrases(0), sent.GetText(1), sent.GetAttrs(1), sent.GetPhrases(1), 3, 4),
                  0);
        sent.Clear();
    }

    void expectSameRows(CdataNSentList& expected, int rows)
    {
        CdataNSentList& actual = *model->GetList();
        ASSERT_EQ(actual.GetRowCount(), rows);
        ASSERT_EQ(actual.GetNumbered(), expected.GetNumbered());
        for (int r = 1; r <= rows; ++r) {
            SCOPED_TRACE(r);
            for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s)
                EXPECT_EQ(record(actual, s, r), record(expected, s, r)) << "store " << s;
            EXPECT_EQ(actual.GetFlags(r, 0), expected.GetFlags(r, 0));
            EXPECT_EQ(actual.GetHeader()->GetNumber(r), expected.GetHeader()->GetNumber(r));
            EXPECT_EQ(actual.GetBookmarkMask(r, 0), expected.GetBookmarkMask(r, 0));
            EXPECT_EQ(actual.GetInfoOffset(r, 0), -1);
        }
    }
};

TEST_F(ComputedRowTest, RandomTextsGiveTheBufferRecords)
{
    CdataNSentList expected;
    ASSERT_EQ(expected.Init(1), 0);
    CdataNSent sent;
    ASSERT_EQ(sent.Init(model.get(), &expected), 0);
    std::mt19937 rng(7);
    int rows = 0;
    for (; rows < 3000; ++rows) {
        std::string src = randomText(rng), trn = randomText(rng);
        WORD flags = rng() % 7 == 0 ? WORD(DATAN_ST_UNNUMBERED) : WORD(DATAN_ST_TRANSLATED);
        const char* note = rows % 3 ? src.c_str() : nullptr;
        insertThroughBuffer(expected, sent, src, trn, flags, note);
        ASSERT_GT(model->InsertSentence(model->GetRowCount(), src.c_str(), trn.c_str(), flags, 0, 0, note, 1, 3, 4),
                  0);
    }
    expectSameRows(expected, rows);
}

// The texts on either side of each road: both must come out as the buffer's.
TEST_F(ComputedRowTest, TextsAtTheLimitsOfTheDirectRoad)
{
    const char* const cases[] = {
        "",
        " ",
        "a b",
        "a ",
        " a",
        "ab",           // runs as long as the words: stored word by word
        "abc",
        "a-\nb",        // a line end after a hyphen is not shown
        "a-\n",
        "one two, three.",  // words and single blanks: one shown run
        "one  two",         // a wider blank: its second byte is hidden
        "one \ntwo",
        "one\t two ",
        "\x82\xa0 \x82\xa0",     // a blank between double-byte characters is hidden
        "\x82\xa0 a \x82\xa0",
        "\x82\xa0 \x01 \x82\xa0",
        "a \x82\xa0 b",
        "\x81\x40\x81\x40x",
        "abc\x88",       // lone first byte
        "abc\xb1 def",   // half-width kana
        "\x82\xb1\x82\xea",
        "x\x1a\x1c\x7f\xfd y",
        // Longer than the blocks of sixteen bytes taken at once, with each
        // stretch's end inside a block or at its edge.
        "abcdefghijklmnopq",
        "abcdefghijklmnopqr",
        "The quick brown fox jumps over the lazy dog and runs on.",
        "The quick brown fox  jumps over the lazy dog.",
        "abcdefghijklmnopq-\nrstuvwxyz abcdefgh",
        "abcdefghijklmnopqrst\xb1",
        "abcdefghijklmnop\x7fqrstuvwxyz abcdefghijkl",
        "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x81\x40\x82\xa0\x82\xa0"
        "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0",
        "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x88",
        "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0 \x82\xa0\x82\xa0\x82\xa0"
        "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0",
        "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0" "abcdefghijklmnopqrstu",
    };
    CdataNSentList expected;
    ASSERT_EQ(expected.Init(1), 0);
    CdataNSent sent;
    ASSERT_EQ(sent.Init(model.get(), &expected), 0);
    int rows = 0;
    for (const char* src : cases)
        for (const char* trn : {"", "\x82\xa0\x82\xa0 ", "a b c d e f"}) {
            insertThroughBuffer(expected, sent, src, trn, DATAN_ST_TRANSLATED, src);
            ASSERT_GT(model->InsertSentence(model->GetRowCount(), src, trn, DATAN_ST_TRANSLATED, 0, 0, src, 1, 3, 4),
                      0);
            ++rows;
        }
    // A long text of many runs, and one beyond the run limit.
    std::string longRuns, beyond(70000, 'a');
    for (int i = 0; i < 5000; ++i)
        longRuns += "ab \x82\xa0 ";
    for (const std::string& src : {longRuns, beyond}) {
        insertThroughBuffer(expected, sent, src, "x", 0, nullptr);
        ASSERT_GT(model->InsertSentence(model->GetRowCount(), src.c_str(), "x", 0, 0, 0, nullptr, 1, 3, 4), 0);
        ++rows;
    }
    expectSameRows(expected, rows);
    EXPECT_EQ(model->GetSent()->GetKey(), 0);
}

TEST(CdataNSentList, ComputedRowRefusesTextsTheBufferMustNormalise)
{
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    EXPECT_EQ(list.InsertComputedRow(0, 0, 0, 0, -1, nullptr, "a\xb1", "b", 0, 0), DATAN_NOT_PLAIN);
    EXPECT_EQ(list.InsertComputedRow(0, 0, 0, 0, -1, nullptr, "a", "b\x88", 0, 0), DATAN_NOT_PLAIN);
    EXPECT_EQ(list.GetRowCount(), 0);
    for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s)
        EXPECT_EQ(list.GetStore(s)->GetCount(), 0);
    // A one-byte side takes as much room in runs as in words: it is stored
    // word by word, still without the buffer.
    EXPECT_EQ(list.InsertComputedRow(0, 0, 0, 0, -1, nullptr, "a b", "c", 0, 0), 1);
    EXPECT_EQ(list.GetStore(CdataNSentList::TRN_ATTR)->GetLength(1), 3);
    EXPECT_EQ(list.InsertComputedRow(1, 0, 0, 0, -1, nullptr, "a b", "c d", 0, 0), 2);
}

}  // namespace
