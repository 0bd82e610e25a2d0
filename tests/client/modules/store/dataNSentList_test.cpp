// Row index, gap-buffer stores and the seven-store sentence list.
#include "dataNSentList.h"
#include "dataNMapping.h"
#include "sentListRecords.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr WORD U = DATAN_ST_UNNUMBERED;

// Rows with the given flags, appended in order.
void fill(CdataNHeader& h, std::initializer_list<WORD> flags)
{
    ASSERT_EQ(h.Init(100), 0);
    for (WORD f : flags)
        ASSERT_GT(h.InsertRow(h.GetCount(), f, 0, -1, 0, 0), 0);
}

std::vector<int> numbers(const CdataNHeader& h)
{
    std::vector<int> out;
    for (int r = 1; r <= h.GetCount(); ++r)
        out.push_back(h.GetNumber(r));
    return out;
}

// The first quarter of count items in order, then each of the others right
// after that quarter: from there on every enlargement has items on both
// sides of the gap. The k of the item at place i (from 1).
int insertedAt(int i, int count)
{
    const int quarter = count / 4;
    return i <= quarter ? i - 1 : count - 1 - (i - 1 - quarter);
}

}  // namespace

TEST(CdataNHeader, FindRowResolvesKeysOfBothModes)
{
    CdataNHeader h;
    fill(h, {0, U, 0, 0, U});  // sentences 1, -, 2, 3, -
    struct Case { int key, mode, row; } cases[] = {
        {4, 0, 4}, {9, 0, 9}, {-3, 0, -3},  // a row index comes back unchanged
        {0, 1, 1}, {-5, 1, 1},              // below 1: the first numbered row
        {1, 1, 1}, {2, 1, 3}, {3, 1, 4},
        {4, 1, 5}, {1000, 1, 5},            // above the last number: the last row
        {2, 1, 3}, {1, 1, 1},               // and back again from the hint
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.FindRow(c.key, c.mode), c.row) << "key " << c.key << " mode " << c.mode;
}

TEST(CdataNHeader, FindRowOnEmptyAndUnnumberedLists)
{
    CdataNHeader h;
    fill(h, {});
    EXPECT_EQ(h.FindRow(1, 1), 0);
    fill(h, {U, U, U});
    EXPECT_EQ(h.FindRow(0, 1), 3);
}

TEST(CdataNHeader, RandomAndSequentialLookupsAgree)
{
    CdataNHeader h;
    ASSERT_EQ(h.Init(100), 0);
    for (int i = 0; i < 6000; ++i)
        h.InsertRow(h.GetCount(), (i % 3 == 1 || i % 7 == 0) ? U : 0, 0, -1, 0, 0);
    int n = h.GetNumbered();
    for (int k = 1; k <= n; ++k) {
        int r = h.FindRow(k, 1);
        ASSERT_EQ(h.GetNumber(r), k);
        ASSERT_FALSE(h.Row(r)->flags & U);
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        int k = 1 + int(rng() % unsigned(n));
        int r = h.FindRow(k, 1);
        ASSERT_EQ(h.GetNumber(r), k);
    }
}

TEST(CdataNHeader, InsertDeleteAndFlagsRenumber)
{
    CdataNHeader h;
    fill(h, {0, U, 0, 0});
    EXPECT_EQ(numbers(h), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(h.InsertRow(2, 0, 0, -1, 0, 0), 5);  // behind the unnumbered row: number 1 + 1
    EXPECT_EQ(numbers(h), (std::vector<int>{1, 0, 2, 3, 4}));
    h.InsertRow(0, U, 0, -1, 0, 0);  // unnumbered: no number moves
    EXPECT_EQ(numbers(h), (std::vector<int>{0, 1, 0, 2, 3, 4}));
    EXPECT_EQ(h.GetNumbered(), 4);

    ASSERT_EQ(h.SetRowFlags(4, U), 0);  // sentence 2 becomes unnumbered
    EXPECT_EQ(numbers(h), (std::vector<int>{0, 1, 0, 0, 2, 3}));
    EXPECT_EQ(h.GetNumbered(), 3);
    ASSERT_EQ(h.SetRowFlags(1, 0), 0);  // and the first row a sentence
    EXPECT_EQ(numbers(h), (std::vector<int>{1, 2, 0, 0, 3, 4}));

    ASSERT_EQ(h.DeleteRow(2), 0);
    EXPECT_EQ(numbers(h), (std::vector<int>{1, 0, 0, 2, 3}));
    EXPECT_EQ(h.DeleteRow(0), -1);
    EXPECT_EQ(h.DeleteRow(6), -1);
    EXPECT_EQ(h.GetCount(), 5);
    EXPECT_EQ(h.SetRowFlags(9, U), -1);
}

TEST(CdataNHeader, NumbersStayRightUnderEditsAnywhere)
{
    CdataNHeader h;
    ASSERT_EQ(h.Init(10), 0);
    std::vector<std::pair<bool, int>> ref;  // (numbered, kind) per row
    std::mt19937 rng(5);
    for (int step = 0; step < 3000; ++step) {
        int count = int(ref.size());
        int op = int(rng() % 5);
        if (op < 2 || count == 0) {
            int after = int(rng() % unsigned(count + 1));
            bool numbered = rng() % 3 != 0;
            ASSERT_EQ(h.InsertRow(after, numbered ? 0 : U, WORD(step), -1, 0, 0), count + 1);
            ref.insert(ref.begin() + after, {numbered, step & 0xFFFF});
        } else if (op == 2) {
            int row = 1 + int(rng() % unsigned(count));
            ASSERT_EQ(h.DeleteRow(row), 0);
            ref.erase(ref.begin() + (row - 1));
        } else if (op == 3) {
            int row = 1 + int(rng() % unsigned(count));
            bool numbered = rng() % 2;
            ASSERT_EQ(h.SetRowFlags(row, numbered ? 0 : U), 0);
            ref[size_t(row - 1)].first = numbered;
        } else {
            int key = 1 + int(rng() % unsigned(count + 2));
            int row = h.FindRow(key, 1);
            int want = 0, n = 0;
            for (int r = 1; r <= count && !want; ++r)
                if (ref[size_t(r - 1)].first && ++n == key)
                    want = r;
            if (!want)
                want = count;  // above the last sentence: the last row
            ASSERT_EQ(row, want) << "step " << step;
        }
        if (step % 50 == 0 || step > 2950) {
            int n = 0;
            for (int r = 1; r <= int(ref.size()); ++r) {
                int expected = ref[size_t(r - 1)].first ? ++n : 0;
                ASSERT_EQ(h.GetNumber(r), expected) << "step " << step << " row " << r;
                ASSERT_EQ(h.Row(r)->kind, WORD(ref[size_t(r - 1)].second)) << "step " << step;
            }
            ASSERT_EQ(h.GetNumbered(), n);
        }
    }
}

// Past a quarter of a megabyte the table of rows is a mapping of its own:
// rows on both sides of the gap come through every enlargement with their
// kinds and numbers, a header made again grows onto a mapping once more,
// and one that makes room at once on a mapping a freed one left holds only
// its own rows.
TEST(CdataNHeader, LargeTablesKeepTheirRowsOverEnlargements)
{
    const int rows = 30000;
    auto build = [&](CdataNHeader& h, int salt, bool reserve) {
        ASSERT_EQ(h.Init(10), 0);
        if (reserve) {
            ASSERT_EQ(h.Reserve(rows), 0);
        }
        for (int k = 0; k < rows; ++k)
            ASSERT_EQ(h.InsertRow(std::min(k, rows / 4), (k + salt) % 4 ? 0 : U, WORD(k ^ salt), -1, 0, 0), k + 1);
    };
    auto expectRows = [&](const CdataNHeader& h, int salt) {
        ASSERT_EQ(h.GetCount(), rows);
        int n = 0;
        for (int r = 1; r <= rows; ++r) {
            const int k = insertedAt(r, rows);
            ASSERT_EQ(h.Row(r)->kind, WORD(k ^ salt)) << r;
            ASSERT_EQ(h.GetNumber(r), (k + salt) % 4 ? ++n : 0) << r;
        }
        EXPECT_EQ(h.GetNumbered(), n);
    };
    std::vector<const DdataNRow*> freed;
    {
        CdataNHeader old;
        for (int salt : {0x5A5A, 0x0F0F}) {
            build(old, salt, false);
            ASSERT_GT(size_t(old.GetCapacity()) * sizeof(DdataNRow), CdataNKeptMappings::kKeepFrom);
            expectRows(old, salt);
            freed.push_back(old.Row(1));
        }
    }
    CdataNHeader h;
    build(h, 3, true);
    EXPECT_NE(std::find(freed.begin(), freed.end(), h.Row(1)), freed.end())
        << "the header should sit on a mapping the freed header left";
    expectRows(h, 3);
}

TEST(CdataNHeader, PrevSentenceNumberEndsAtTheSentinel)
{
    CdataNHeader h;
    fill(h, {U, 0, U});
    int found = -1;
    EXPECT_EQ(h.GetPrevSentenceNo(1, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(h.GetPrevSentenceNo(3, &found), 1);
    EXPECT_EQ(found, 2);
}

TEST(CdataNElement, KeepsRecordsInOrderUnderMixedEdits)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 10, 1024), 0);
    std::vector<std::string> model;
    std::mt19937 rng(11);
    for (int step = 0; step < 4000; ++step) {
        int op = int(rng() % 4);
        int count = int(model.size());
        if (op < 2 || count == 0) {
            int after = count ? int(rng() % unsigned(count + 1)) : 0;
            std::string rec(rng() % 300, char('a' + step % 26));
            ASSERT_EQ(e.Insert(after, rec.data(), int(rec.size())), 0);
            model.insert(model.begin() + after, rec);
        } else if (op == 2) {
            int i = 1 + int(rng() % unsigned(count));
            ASSERT_EQ(e.Delete(i), 0);
            model.erase(model.begin() + (i - 1));
        } else {
            int i = 1 + int(rng() % unsigned(count));
            std::string rec(rng() % 500, char('A' + step % 26));
            ASSERT_EQ(e.Replace(i, rec.data(), int(rec.size())), 0);
            model[size_t(i - 1)] = rec;
        }
    }
    ASSERT_EQ(e.GetCount(), int(model.size()));
    for (int i = 1; i <= e.GetCount(); ++i) {
        ASSERT_EQ(e.GetLength(i), int(model[size_t(i - 1)].size()));
        ASSERT_EQ(std::string(static_cast<char*>(e.At(i)), size_t(e.GetLength(i))), model[size_t(i - 1)]);
    }
    EXPECT_EQ(e.At(0), nullptr);
    EXPECT_EQ(e.At(e.GetCount() + 1), nullptr);
    EXPECT_EQ(e.GetLength(0), 0);
    EXPECT_EQ(e.Delete(0), -1);
    EXPECT_EQ(e.Replace(e.GetCount() + 1, "x", 1), -1);
}

TEST(CdataNElement, GrowsByWholeChunks)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 100, 32000), 0);
    EXPECT_EQ(e.GetBufferUnits(), 32000);
    std::string big(40000, 'x');
    ASSERT_EQ(e.Insert(0, big.data(), int(big.size())), 0);
    EXPECT_EQ(e.GetBufferUnits(), 32000 + 64000);
}

// Beyond a quarter of a megabyte the buffer grows as a mapping of its own:
// the records on both sides of the gap, and a record replaced by another of
// the same store, come through every enlargement whole.
TEST(CdataNElement, LargeBuffersKeepTheirRecordsOverEnlargements)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(2, 100, 32000), 0);
    std::vector<std::vector<WORD>> model;
    auto recordOf = [](int k, size_t n) {
        std::vector<WORD> r(n);
        for (size_t j = 0; j < n; ++j)
            r[j] = WORD(k * 31 + j);
        return r;
    };
    for (int k = 0; k < 1200; ++k) {
        // Every third record in the middle, so that the gap has records behind it when the buffer grows.
        int after = k % 3 == 0 ? int(model.size()) / 2 : int(model.size());
        auto rec = recordOf(k, 500 + size_t(k % 7) * 300);
        ASSERT_EQ(e.Insert(after, rec.data(), int(rec.size())), 0);
        model.insert(model.begin() + after, rec);
    }
    ASSERT_GT(e.GetAllocatedBytes(), size_t(3) << 20);
    // A record of the store itself that needs more room than the gap has.
    int last = e.GetCount();
    std::vector<WORD> tripled;
    for (int t = 0; t < 3; ++t)
        tripled.insert(tripled.end(), model.back().begin(), model.back().end());
    ASSERT_EQ(e.Insert(last, tripled.data(), int(tripled.size())), 0);
    model.push_back(tripled);
    int units = e.GetGapUnits();
    std::vector<WORD> big(size_t(units) + 1000, 7);
    ASSERT_EQ(e.Insert(0, big.data(), int(big.size())), 0);
    model.insert(model.begin(), big);
    // A filler leaves a gap of 20 units: the replacement below must enlarge the buffer.
    std::vector<WORD> filler(size_t(e.GetGapUnits()) - 20, 9);
    ASSERT_EQ(e.Insert(1, filler.data(), int(filler.size())), 0);
    model.insert(model.begin() + 1, filler);
    ASSERT_EQ(e.GetGapUnits(), 20);
    ASSERT_EQ(e.Replace(2, e.At(e.GetCount()), e.GetLength(e.GetCount())), 0);
    model[1] = model.back();
    ASSERT_EQ(e.GetCount(), int(model.size()));
    for (int i = 1; i <= e.GetCount(); ++i) {
        const auto& want = model[size_t(i - 1)];
        ASSERT_EQ(e.GetLength(i), int(want.size())) << i;
        ASSERT_EQ(std::memcmp(e.At(i), want.data(), want.size() * sizeof(WORD)), 0) << i;
    }
    // A full reset goes back to a small buffer of one chunk.
    ASSERT_EQ(e.Reset(1), 0);
    EXPECT_EQ(e.GetBufferUnits(), 32000);
    EXPECT_EQ(e.GetCount(), 0);
}

TEST(CdataNElement, FailedReplaceLeavesTheRecord)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(2, 10, 1024), 0);
    const WORD a[3] = {1, 2, 3}, b[2] = {4, 5};
    e.Insert(0, a, 3);
    e.Insert(1, b, 2);
    // A record the buffer cannot take fails before the old one is removed.
    EXPECT_EQ(e.Replace(1, b, 0x7FFFFF00), DATAN_ERR_MEMORY);
    ASSERT_EQ(e.GetCount(), 2);
    EXPECT_EQ(e.GetLength(1), 3);
    EXPECT_EQ(static_cast<WORD*>(e.At(1))[2], 3);
    EXPECT_EQ(static_cast<WORD*>(e.At(2))[0], 4);
}

TEST(CdataNElement, LightResetKeepsTheBuffer)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 10, 1024), 0);
    std::string rec(3000, 'q');
    e.Insert(0, rec.data(), int(rec.size()));
    int units = e.GetBufferUnits();
    ASSERT_EQ(e.Reset(0), 0);
    EXPECT_EQ(e.GetCount(), 0);
    e.Insert(0, rec.data(), int(rec.size()));
    EXPECT_EQ(e.GetBufferUnits(), units);
}

TEST(CdataNSentList, MissingValuesAreStoredEmpty)
{
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    ASSERT_EQ(list.InsertRow(0, 0, 0, 2, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
    for (int s : {CdataNSentList::SRC_TEXT, CdataNSentList::TRN_TEXT, CdataNSentList::NOTE})
        EXPECT_EQ(list.GetStore(s)->GetLength(1), 1);
    EXPECT_EQ(list.GetStore(CdataNSentList::SRC_PHRASE)->GetLength(1), 1);
    EXPECT_EQ(list.GetPhrases(1, 0, 1)[0], 0);
    EXPECT_STREQ(list.GetText(1, 0, 0), "");
    EXPECT_EQ(list.GetAttrs(1, 0, 0)[0], 0);
    EXPECT_EQ(list.GetKind(1, 0), 2);
}

TEST(CdataNSentList, AttributeWordsRoundTrip)
{
    // Words that follow the text's byte classes and words that do not.
    struct Case { const char* text; std::vector<WORD> words; } cases[] = {
        {"ab c", {0x0801, 0x0801, 0x4801, 0x0801, 0x5800}},
        {"  ab  ", {0x4001, 0x4001, 0x0805, 0x0805, 0x4005, 0x4005, 0x5800}},
        {"\x93\xfa\x96\x7b", {0x1801, 0x2801, 0x1881, 0x2881, 0x5800}},
        {"ab", {0x3801, 0x0000, 0x5801}},  // classes unlike the text's
        {"", {0x5800}},
    };
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    for (const auto& c : cases) {
        int row = list.GetRowCount() + 1;
        ASSERT_GT(list.InsertRow(row - 1, 0, 0, 0, -1, "", c.text, c.words.data(), nullptr, c.text, nullptr, nullptr,
                                 0, 0),
                  0);
        const WORD* got = list.GetAttrs(row, 0, 0);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::vector<WORD>(got, got + c.words.size()), c.words) << c.text;
    }
    for (int r = 1; r <= list.GetRowCount(); ++r) {
        const auto& c = cases[r - 1];
        ASSERT_EQ(list.SetAttrs(r, 0, 0, c.words.data()), 0);
        const WORD* got = list.GetAttrs(r, 0, 0);
        EXPECT_EQ(std::vector<WORD>(got, got + c.words.size()), c.words) << c.text;
    }
}

// Texts longer than the blocks the encoding judges at once: a word that
// leaves its run or its byte's class inside a block comes back as it went in,
// words that follow the classes stay a few runs, and a half-width kana deep
// in a long text is still found.
TEST(CdataNSentList, LongTextsKeepAWordThatBreaksItsRunInsideABlock)
{
    auto classWords = [](const std::string& text) {
        std::vector<WORD> words;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool lead = BYTE(text[i]) == 0x82;
            const bool blank = text[i] == ' ' || text[i] == '\t';
            words.push_back(WORD((lead ? 0x1000 : blank ? 0x4000 : 0x0000) | 0x0801));
            if (lead)
                words.push_back(0x2801), ++i;
        }
        words.push_back(0x5800);
        return words;
    };
    std::string kana;
    for (int i = 0; i < 12; ++i)
        kana += "\x82\xa0";
    const std::string english = "The quick brown fox jumps over the lazy dog.";
    constexpr size_t kept = size_t(-1);
    const struct Case {
        std::string text;
        size_t at;  // the word changed, or kept
        WORD word;
    } cases[] = {
        {english, kept, 0},
        {kana + english, kept, 0},
        {"Tab\tinside " + english, kept, 0},
        {english, 21, 0x0805},        // other colour bits
        {english, 18, 0x4801},        // a letter with a blank's class
        {kana + english, 7, 0x2805},  // a second byte with other bits
        {kana + english, 4, 0x0801},  // a first byte with a single byte's class
    };
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.at));
        std::vector<WORD> words = classWords(c.text);
        if (c.at != kept)
            words[c.at] = c.word;
        const int row = list.GetRowCount() + 1;
        ASSERT_GT(list.InsertRow(row - 1, 0, 0, 0, -1, "", c.text.c_str(), words.data(), nullptr, "", nullptr,
                                 nullptr, 0, 0, true),
                  0);
        const WORD* got = list.GetAttrs(row, 0, 0);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::vector<WORD>(got, got + words.size()), words);
        if (c.at == kept) {
            EXPECT_LT(list.GetStore(CdataNSentList::SRC_ATTR)->GetLength(row), 12);
        }
    }
    const std::string withKana = english + "\xb1" + english;
    const std::vector<WORD> words = classWords(withKana);
    EXPECT_EQ(list.InsertRow(0, 0, 0, 0, -1, "", withKana.c_str(), words.data(), nullptr, "", nullptr, nullptr, 0,
                             0, true),
              DATAN_NOT_PLAIN);
}

// Texts that end in a part block: words that follow the classes, and words
// changed anywhere in the last bytes, come back as they went in, whatever
// mixture of single bytes, blanks and double-byte characters (second bytes
// that look like first bytes among them) the end holds.
TEST(CdataNSentList, TextEndsOfEveryMixtureRoundTrip)
{
    std::mt19937 rng(11);
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        std::vector<WORD> words;
        const WORD bits = round % 3 ? 0x0801 : 0x0805;
        const int characters = 8 + int(rng() % 40);
        for (int k = 0; k < characters; ++k) {
            switch (rng() % 4) {
            case 0:
                text += char('a' + rng() % 26);
                words.push_back(bits);
                break;
            case 1:
                text += ' ';
                words.push_back(WORD(0x4000 | bits));
                break;
            case 2:  // a second byte a first byte could also be
                text += "\x88\x9f";
                words.push_back(WORD(0x1000 | bits));
                words.push_back(WORD(0x2000 | bits));
                break;
            default:
                text += "\x82";
                text += char(0xa0 + rng() % 16);
                words.push_back(WORD(0x1000 | bits));
                words.push_back(WORD(0x2000 | bits));
                break;
            }
        }
        words.push_back(0x5800);
        if (round % 2) {
            const size_t n = text.size();
            const size_t at = n - 1 - rng() % std::min<size_t>(n, 20);
            static const WORD others[] = {0x0000, 0x1801, 0x2801, 0x4801, 0x0805, 0x2000};
            words[at] = WORD(others[rng() % 6] | (words[at] & 0x0FFF));
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int row = list.GetRowCount() + 1;
        ASSERT_GT(list.InsertRow(row - 1, 0, 0, 0, -1, "", text.c_str(), words.data(), nullptr, "", nullptr,
                                 nullptr, 0, 0),
                  0);
        const WORD* got = list.GetAttrs(row, 0, 0);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(std::vector<WORD>(got, got + words.size()), words);
    }
}

// Runs stop at their limit of 0xFFFF words, a double-byte character never
// split between two runs, and the words decode as they went in.
TEST(CdataNSentList, LongRunsRoundTripAcrossTheRunLimit)
{
    auto wordsOf = [](const std::string& text, WORD bits) {
        std::vector<WORD> words;
        for (size_t i = 0; i < text.size(); ++i) {
            // A first byte keeps its class at the end too, without a second byte.
            const bool lead = BYTE(text[i]) == 0x82;
            words.push_back(WORD((lead ? 0x1000 : 0x0000) | bits));
            if (lead && i + 1 < text.size())
                words.push_back(WORD(0x2000 | bits)), ++i;
        }
        words.push_back(0x5800);
        return words;
    };
    std::string kana;
    for (int i = 0; i < 33000; ++i)
        kana += "\x82\xa0";
    const std::vector<std::pair<std::string, WORD>> cases = {
        {std::string(70001, 'a'), 0x0801},
        {"a" + kana, 0x0801},  // the limit falls inside a character
        {kana + "\x82", 0x0805},  // a lone first byte at the end
        {std::string(0xFFFE, 'a') + kana.substr(0, 4), 0x0801},
    };
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    for (const auto& [text, bits] : cases) {
        SCOPED_TRACE(text.size());
        const std::vector<WORD> words = wordsOf(text, bits);
        const int row = list.GetRowCount() + 1;
        ASSERT_GT(list.InsertRow(row - 1, 0, 0, 0, -1, "", text.c_str(), words.data(), nullptr, "", nullptr, nullptr,
                                 0, 0),
                  0);
        const WORD* got = list.GetAttrs(row, 0, 0);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::vector<WORD>(got, got + words.size()), words);
        EXPECT_LT(list.GetStore(CdataNSentList::SRC_ATTR)->GetLength(row), 16);
    }
}

TEST(CdataNSentList, KeysThatNameNoRowAreRefused)
{
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    list.InsertRow(0, 0, 0, 0, -1, "n", "a", nullptr, nullptr, "b", nullptr, nullptr, 0, 0);
    for (int key : {0, -1, 2, 1000000}) {
        EXPECT_EQ(list.GetText(key, 0, 0), nullptr) << key;
        EXPECT_EQ(list.GetAttrs(key, 0, 1), nullptr) << key;
        EXPECT_EQ(list.GetNote(key, 0), nullptr) << key;
        EXPECT_EQ(list.GetInfoOffset(key, 0), -1) << key;
        EXPECT_EQ(list.SetText(key, 0, 0, "x"), -1) << key;
        EXPECT_EQ(list.SetFlags(key, 0, U), -1) << key;
        EXPECT_EQ(list.SetBookmarkMask(key, 0, 1), -1) << key;
        EXPECT_EQ(list.DeleteRow(key, 0), -1) << key;
    }
    EXPECT_EQ(list.GetRowCount(), 1);
    EXPECT_EQ(list.SetText(1, 0, 0, nullptr), -1);
    const short tooMany[1] = {40};
    EXPECT_EQ(list.SetPhrases(1, 0, 0, tooMany), -1);
}

TEST(CdataNSentList, RowsKeepTheirColumnsInStepAcrossInsertAndDelete)
{
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    const short table[6] = {1, 0x01, 0, 2, -1, -1};
    for (int i = 0; i < 5; ++i) {
        std::string s = "src" + std::to_string(i), t = "trn" + std::to_string(i), n = "note" + std::to_string(i);
        list.InsertRow(i, 0, i == 2 ? U : 0, WORD(i), 100 + i, n.c_str(), s.c_str(), nullptr, table, t.c_str(),
                       nullptr, nullptr, DWORD(1u << i), 0);
    }
    ASSERT_EQ(list.DeleteRow(2, 1), 0);  // sentence 2: row 2
    ASSERT_EQ(list.GetRowCount(), 4);
    const char* want[] = {"src0", "src2", "src3", "src4"};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_STREQ(list.GetText(r, 0, 0), want[r - 1]);
        std::string suffix = want[r - 1] + 3;
        EXPECT_EQ(list.GetText(r, 0, 1), "trn" + suffix);
        EXPECT_EQ(list.GetNote(r, 0), "note" + suffix);
        EXPECT_EQ(list.GetInfoOffset(r, 0), 100 + std::stoi(suffix));
        EXPECT_EQ(list.GetBookmarkMask(r, 0), uint64_t(1) << std::stoi(suffix));
        EXPECT_EQ(list.GetPhrases(r, 0, 0)[0], 1);
    }
    EXPECT_EQ(list.GetNumbered(), 3);
    EXPECT_EQ(list.GetText(3, 1, 0), std::string("src4"));  // sentence 3 after the deletion
}

// Room reserved with rows on both sides of the gap takes the bulk insert that
// follows without a further enlargement, and every row keeps its texts.
TEST(CdataNSentList, ReservedRoomTakesABulkInsertWithoutGrowing)
{
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    const char* around[4] = {"first", "second", "third", "fourth"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(list.InsertComputedRow(i, 0, 0, 0, -1, around[i], around[i], nullptr, 0, 0), i + 1);
    const std::string text = std::string(200, 'a') + " b.";
    const int rows = 20000;
    const int64_t bytes = int64_t(rows) * int64_t(text.size());
    ASSERT_EQ(list.Reserve(rows, bytes, 0, bytes), 0);
    const size_t reserved = list.GetAllocatedBytes();
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(list.InsertComputedRow(2 + i, 0, 0, 0, -1, text.c_str(), text.c_str(), nullptr, 0, 0), 5 + i);
    EXPECT_EQ(list.GetAllocatedBytes(), reserved);
    const int count = list.GetRowCount();
    const std::pair<int, const char*> want[] = {
        {1, "first"}, {2, "second"}, {3, text.c_str()}, {count - 2, text.c_str()}, {count - 1, "third"},
        {count, "fourth"}};
    for (const auto& [row, note] : want) {
        EXPECT_STREQ(list.GetText(row, 0, 0), note) << row;
        EXPECT_STREQ(list.GetNote(row, 0), note) << row;
        EXPECT_STREQ(list.GetText(row, 0, 1), "") << row;
    }
}

// Whether a batch goes in without enlarging a store is told beforehand, as
// the append then finds: a batch well within the room reserved, one of
// texts that outgrow the text stores, one whose own notes outgrow the note
// store alone, and one past the spare room of a list that reserved nothing.
TEST(CdataNSentList, BatchThatKeepsTheBuffersIsToldBeforehand)
{
    const std::string text = std::string(1000, 'a') + " b.", other = std::string(3000, 'n');
    const struct {
        int rows;
        int64_t srcBytes, noteBytes;  // reserved; no reservation where both are 0
        bool ownNotes;
        bool keeps;
    } cases[] = {
        {200, 200 * 1004, 200 * 1004, false, true},
        {200, 100 * 1004, 200 * 1004, false, false},
        {200, 200 * 1004, 200 * 1004, true, false},
        {400, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        CdataNSentList list;
        ASSERT_EQ(list.Init(1), 0);
        ASSERT_EQ(list.InsertComputedRow(0, 0, 0, 0, -1, "first", "first", nullptr, 0, 0), 1);
        if (c.srcBytes || c.noteBytes) {
            ASSERT_EQ(list.Reserve(c.rows, c.srcBytes, 0, c.noteBytes), 0);
        }
        CdataNSentList::Batch batch;
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(list.AddComputedRow(batch, 0, 0, -1, c.ownNotes ? other.c_str() : text.c_str(), text.c_str(),
                                          nullptr, 0, 0),
                      0);
        int units[CdataNSentList::STORE_COUNT];
        for (int st = 0; st < CdataNSentList::STORE_COUNT; ++st)
            units[st] = list.GetStore(st)->GetBufferUnits();
        const bool told = list.KeepsBuffers(batch);
        ASSERT_EQ(list.AppendRows(1, 0, batch), c.rows + 1);
        bool kept = true;
        for (int st = 0; st < CdataNSentList::STORE_COUNT; ++st)
            kept = kept && list.GetStore(st)->GetBufferUnits() == units[st];
        EXPECT_EQ(told, c.keeps) << c.rows << " " << c.srcBytes << " " << c.ownNotes;
        EXPECT_EQ(told, kept) << c.rows << " " << c.srcBytes << " " << c.ownNotes;
    }
}

// A reservation the stores cannot hold is refused as memory and leaves the
// rows as they were, the list still taking more; a negative count is refused.
TEST(CdataNSentList, RefusedReservationLeavesTheListUsable)
{
    CdataNSentList list;
    ASSERT_EQ(list.Init(1), 0);
    ASSERT_EQ(list.InsertComputedRow(0, 0, 0, 0, -1, "kept", "kept", nullptr, 0, 0), 1);
    EXPECT_EQ(list.Reserve(-1, 0, 0, 0), DATAN_ERR_ARG);
    EXPECT_EQ(list.Reserve(10, int64_t(1) << 40, 0, 0), DATAN_ERR_MEMORY);
    EXPECT_EQ(list.Reserve(INT32_MAX, 0, 0, 0), DATAN_ERR_MEMORY);
    ASSERT_EQ(list.InsertComputedRow(1, 0, 0, 0, -1, "next", "next", nullptr, 0, 0), 2);
    EXPECT_STREQ(list.GetText(1, 0, 0), "kept");
    EXPECT_STREQ(list.GetText(2, 0, 0), "next");
}

// Rows appended in batches, between rows already on both sides of the gap,
// give the same records as inserting each row by itself: English and
// Shift-JIS texts, empty sides, unnumbered rows and batches larger than the
// stores' spare room. A row that needs the edit buffer joins no batch.
TEST(CdataNSentList, AppendedRowsMatchRowByRowInserts)
{
    CdataNSentList one, bulk;
    ASSERT_EQ(one.Init(1), 0);
    ASSERT_EQ(bulk.Init(1), 0);
    for (CdataNSentList* list : {&one, &bulk})
        for (int i = 0; i < 6; ++i) {
            const std::string t = "around " + std::to_string(i);
            ASSERT_GT(list->InsertComputedRow(i, 0, i % 3 ? 0 : U, 0, -1, t.c_str(), t.c_str(), nullptr, 0, 0), 0);
        }
    const std::string texts[] = {"A sentence.", "", "\x82\xa0\x82\xa2\x81\x42", "  ", std::string(5000, 'x')};
    CdataNSentList::Batch batch;
    int at = 2;
    for (int round = 0; round < 3; ++round) {
        const int rows = round == 1 ? 1500 : 7;
        for (int i = 0; i < rows; ++i) {
            const std::string src = texts[i % 5] + std::to_string(i);
            const char* trn = i % 4 == 1 ? src.c_str() : nullptr;
            const WORD flags = i % 3 == 0 ? U : 0;
            ASSERT_GT(one.InsertComputedRow(at + i, 0, flags, WORD(i), i, src.c_str(), src.c_str(), trn, DWORD(i),
                                            DWORD(round)),
                      0);
            ASSERT_EQ(bulk.AddComputedRow(batch, flags, WORD(i), i, src.c_str(), src.c_str(), trn, DWORD(i),
                                          DWORD(round)),
                      0);
        }
        EXPECT_EQ(bulk.AddComputedRow(batch, 0, 0, -1, "", "\xb1", nullptr, 0, 0), DATAN_NOT_PLAIN);
        ASSERT_EQ(batch.GetCount(), rows);
        ASSERT_EQ(bulk.AppendRows(at, 0, batch), one.GetRowCount());
        EXPECT_EQ(batch.GetCount(), 0);
        at += rows + 1;
    }
    expectSameRows(one, bulk);
    EXPECT_EQ(bulk.AppendRows(1, 0, batch), bulk.GetRowCount());  // an empty batch changes nothing
    expectSameRows(one, bulk);
}

// Hidden rows gathered in a batch give the records InsertHiddenRow gives row
// by row: tags hidden in runs, a long text with a tab, Shift-JIS around a
// tag, no range hidden; a half-width kana joins no batch.
TEST(CdataNSentList, BatchedHiddenRowsMatchRowByRowInserts)
{
    struct Case {
        std::string text;
        std::vector<std::pair<int, int>> hidden;
    };
    const short onePhrase[] = {1, 0x21, 0, 2, 0, 2};
    const short none[] = {0};
    const Case cases[] = {
        {"One <b>bold</b> word.", {{4, 6}, {11, 14}}},
        {"<br>", {{0, 3}}},
        {"a\tb <i>c</i>" + std::string(30000, 'y'), {{5, 7}, {9, 12}}},
        {"\x82\xa0<b>\x82\xa2</b>\x81\x42", {{2, 4}, {7, 10}}},
        {"Plain words.", {}},
    };
    CdataNSentList one, bulk;
    ASSERT_EQ(one.Init(1), 0);
    ASSERT_EQ(bulk.Init(1), 0);
    for (CdataNSentList* list : {&one, &bulk})
        ASSERT_GT(list->InsertComputedRow(0, 0, 0, 0, -1, "before", "before", nullptr, 0, 0), 0);
    CdataNSentList::Batch batch;
    int row = 1;
    for (const Case& c : cases) {
        const short* table = c.hidden.empty() ? none : onePhrase;
        auto hidden = c.hidden;
        ASSERT_GT(one.InsertHiddenRow(row, WORD(row), c.text.c_str(), c.text.c_str(), table, &hidden), 0) << row;
        hidden = c.hidden;
        ASSERT_EQ(bulk.AddHiddenRow(batch, WORD(row), c.text.c_str(), c.text.c_str(), table, &hidden), DATAN_OK) << row;
        ++row;
    }
    std::vector<std::pair<int, int>> kana = {{0, 0}};
    EXPECT_EQ(bulk.AddHiddenRow(batch, 0, "", "\xb1<b>", onePhrase, &kana), DATAN_NOT_PLAIN);
    ASSERT_EQ(batch.GetCount(), int(std::size(cases)));
    ASSERT_EQ(bulk.AppendRows(1, 0, batch), one.GetRowCount());
    expectSameRows(one, bulk);
}

// Rows added as pieces of one text, which has no NUL between them or after
// the last, give the records of NUL-ended copies inserted one by one: words,
// double-byte characters, white stretches, an empty piece, a piece that ends
// the text; notes that are their sources throughout, from the start other
// texts, or other from some row on; rows the batch copies in between. A
// piece the edit buffer must normalise, or a negative length, adds nothing.
TEST(CdataNSentList, RowsAddedAsPiecesOfATextMatchRowByRowInserts)
{
    const std::string pieces[] = {"A sentence.", "", "\x82\xa0\x82\xa2\x81\x42", "  a  b ", "word-\n next",
                                  std::string(300, 'x') + " y", "\x81\x40\x82\xa0 z", "12, 34."};
    const size_t count = sizeof pieces / sizeof pieces[0];
    std::vector<size_t> at{0};
    for (const std::string& p : pieces)
        at.push_back(at.back() + p.size());
    const std::unique_ptr<char[]> text(new char[at.back()]);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(text.get() + at[i], pieces[i].data(), pieces[i].size());
    auto piece = [&](size_t i) { return text.get() + at[i % count]; };
    auto length = [&](size_t i) { return int(pieces[i % count].size()); };

    const struct {
        size_t otherNotesFrom;  // the first row whose note is the next piece
        size_t copiedEvery;     // every so many rows, the first among them, one the batch copies (0 none)
    } cases[] = {{SIZE_MAX, 0}, {0, 0}, {11, 0}, {SIZE_MAX, 5}, {0, 5}};
    for (const auto& c : cases) {
        CdataNSentList one, bulk;
        for (CdataNSentList* list : {&one, &bulk}) {
            ASSERT_EQ(list->Init(1), 0);
            for (int i = 0; i < 4; ++i)
                ASSERT_GT(list->InsertComputedRow(i, 0, 0, 0, -1, "around", "around", nullptr, 0, 0), 0);
        }
        CdataNSentList::Batch batch;
        for (size_t i = 0; i < 3 * count; ++i) {
            const size_t n = i >= c.otherNotesFrom ? i + 1 : i;
            const std::string src = pieces[i % count], note = pieces[n % count];
            const bool translated = i % 4 == 1;
            const WORD flags = i % 3 == 0 ? U : 0;
            ASSERT_GT(one.InsertComputedRow(2 + int(i), 0, flags, WORD(i), int(i), note.c_str(), src.c_str(),
                                            translated ? src.c_str() : nullptr, DWORD(i), 0),
                      0);
            if (c.copiedEvery && i % c.copiedEvery == 0)
                ASSERT_EQ(bulk.AddComputedRow(batch, flags, WORD(i), int(i), note.c_str(), src.c_str(),
                                              translated ? src.c_str() : nullptr, DWORD(i), 0),
                          0);
            else
                ASSERT_EQ(bulk.AddComputedText(batch, flags, WORD(i), int(i), piece(n), length(n), piece(i),
                                               length(i), translated ? piece(i) : nullptr, length(i), DWORD(i), 0),
                          0);
        }
        EXPECT_EQ(bulk.AddComputedText(batch, 0, 0, -1, nullptr, 0, "a\xb1", 2, nullptr, 0, 0, 0), DATAN_NOT_PLAIN);
        EXPECT_EQ(bulk.AddComputedText(batch, 0, 0, -1, nullptr, 0, "a", -1, nullptr, 0, 0, 0), DATAN_ERR_ARG);
        ASSERT_EQ(batch.GetCount(), int(3 * count));
        ASSERT_EQ(bulk.AppendRows(2, 0, batch), one.GetRowCount());
        expectSameRows(one, bulk);
    }
}

// Texts appended by the store end each in a NUL of its own; a record
// without room for its NUL, or a missing text of some length, is refused
// and leaves the store's records as they were.
TEST(CdataNElement, AppendedTextsGetTheirTerminators)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 10, 1024), 0);
    const char* texts[] = {"abc", "", "de"};
    const int lengths[] = {3, 1, 3};
    ASSERT_EQ(e.AppendTexts(0, texts, lengths, 3), 0);
    const int bad[][3] = {{3, 0, 3}, {3, 2, 3}};
    const char* missing[] = {"abc", nullptr, "de"};
    EXPECT_EQ(e.AppendTexts(1, texts, bad[0], 3), DATAN_ERR_ARG);
    EXPECT_EQ(e.AppendTexts(1, missing, bad[1], 3), DATAN_ERR_ARG);
    const std::string want[] = {std::string("ab\0", 3), std::string("\0", 1), std::string("de\0", 3)};
    ASSERT_EQ(e.GetCount(), 3);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(std::string(static_cast<char*>(e.At(r)), size_t(e.GetLength(r))), want[r - 1]);
}

// The table of offsets of a store of many short records grows as a mapping
// of its own as well: records on both sides of the gap read as written, and
// the store made again after a full reset grows onto a mapping once more.
TEST(CdataNElement, LargeOffsetTablesKeepTheirRecordsOverEnlargements)
{
    const int records = 100000;
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 100, 32000), 0);
    for (int salt : {7, 13}) {
        ASSERT_EQ(e.Reset(1), 0);
        for (int k = 0; k < records; ++k) {
            const std::string rec = std::to_string(k * salt);
            ASSERT_EQ(e.Insert(std::min(k, records / 4), rec.data(), int(rec.size())), 0);
        }
        ASSERT_GT(e.GetAllocatedBytes() - size_t(e.GetBufferUnits() + 1), CdataNKeptMappings::kKeepFrom);
        ASSERT_EQ(e.GetCount(), records);
        for (int i = 1; i <= records; ++i)
            ASSERT_EQ(std::string(static_cast<char*>(e.At(i)), size_t(e.GetLength(i))),
                      std::to_string(insertedAt(i, records) * salt))
                << i;
    }
}

// A store that takes over the mapping of a freed one, left full of that
// store's bytes, holds only its own: the records on both sides of its gap
// read as written, and a last record of no units behind the gap reads as
// the zero behind the buffer.
TEST(CdataNElement, StoreOnAFreedStoresMappingShowsNoneOfItsBytes)
{
    void* base = nullptr;
    {
        CdataNElement old;
        ASSERT_EQ(old.Init(1, 100, 32000), 0);
        ASSERT_EQ(old.Reserve(10, int64_t(7) << 19), 0);
        const std::string stale(size_t(old.GetGapUnits()) - 17, 'Z');
        ASSERT_EQ(old.Insert(0, stale.data(), int(stale.size())), 0);
        base = old.At(1);
    }
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 100, 32000), 0);
    ASSERT_EQ(e.Reserve(10, int64_t(3) << 20), 0);
    ASSERT_EQ(e.Insert(0, "", 0), 0);
    ASSERT_EQ(e.Insert(0, "bb", 2), 0);
    ASSERT_EQ(e.Insert(0, "a", 1), 0);
    ASSERT_EQ(e.GetGap(), 1);
    ASSERT_EQ(e.At(1), base) << "the store should sit on the freed store's mapping";
    EXPECT_EQ(std::string(static_cast<char*>(e.At(1)), size_t(e.GetLength(1))), "a");
    EXPECT_EQ(std::string(static_cast<char*>(e.At(2)), size_t(e.GetLength(2))), "bb");
    EXPECT_EQ(e.GetLength(3), 0);
    EXPECT_EQ(*static_cast<char*>(e.At(3)), '\0');
}

// A list built on the stores a freed list left holds the same records as
// one built alike on fresh mappings, read through every accessor, the rows
// about the stores' gaps among them.
TEST(CdataNSentList, ListOnAFreedListsMappingsMatchesOneOnFreshOnes)
{
    auto build = [](CdataNSentList& list, int rows, const std::string& text, std::vector<void*>* bases) {
        ASSERT_EQ(list.Init(1), 0);
        const int64_t bytes = int64_t(rows) * int64_t(text.size() + 8);
        ASSERT_EQ(list.Reserve(rows, bytes, bytes / 2, bytes / 4), 0);
        for (int i = 0; i < rows; ++i) {
            const std::string src = text + std::to_string(i);
            const std::string trn = i % 5 ? text.substr(0, text.size() / 2) + std::to_string(i) : std::string();
            const std::string note = i % 3 ? std::string() : text.substr(0, text.size() / 4);
            ASSERT_EQ(list.InsertComputedRow(i, 0, 0, 0, -1, note.c_str(), src.c_str(), trn.c_str(), 0, 0), i + 1);
        }
        if (bases)
            for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s)
                bases->push_back(list.GetStore(s)->At(1));
        // Rows in the middle and one taken out move the gaps off the end.
        for (int i = 0; i < 50; ++i)
            ASSERT_GT(list.InsertComputedRow(rows / 2, 0, 0, 0, -1, "mid", "middle row", "", 0, 0), 0);
        ASSERT_EQ(list.DeleteRow(rows / 3, 0), 0);
    };
    const int rows = 40000;
    const std::string text = "Row of the new list, with words enough to fill a mapping, ";
    CdataNSentList fresh;
    build(fresh, rows, text, nullptr);
    std::vector<void*> freedBases, reusedBases;
    {
        CdataNSentList old;
        build(old, rows, std::string(80, 'Z'), &freedBases);
    }
    CdataNSentList reused;
    build(reused, rows, text, &reusedBases);
    EXPECT_TRUE(std::any_of(reusedBases.begin(), reusedBases.end(), [&](void* p) {
        return std::find(freedBases.begin(), freedBases.end(), p) != freedBases.end();
    })) << "no store should have sat on the freed list's mappings";
    expectSameRows(fresh, reused);
    std::vector<WORD> a(200), b(200);
    for (int r = 1; r <= fresh.GetRowCount(); ++r) {
        for (int side = 0; side < 2; ++side) {
            ASSERT_STREQ(fresh.GetText(r, 0, side), reused.GetText(r, 0, side)) << r;
            ASSERT_EQ(fresh.CopyAttrs(r, side, a.data(), int(a.size())), reused.CopyAttrs(r, side, b.data(), int(b.size())));
            ASSERT_EQ(a, b) << r;
        }
        ASSERT_STREQ(fresh.GetNote(r, 0), reused.GetNote(r, 0)) << r;
        ASSERT_EQ(fresh.KeepsRecords(r), reused.KeepsRecords(r)) << r;
    }
}

// Another store's records on one side of its gap are copied whole; a run
// of them across that gap, or past its last record, is refused and changes
// nothing.
TEST(CdataNElement, CopiesAnotherStoresRecordsFromOneSideOfItsGap)
{
    CdataNElement from, to;
    ASSERT_EQ(from.Init(1, 10, 1024), 0);
    ASSERT_EQ(to.Init(1, 10, 1024), 0);
    const char* texts[] = {"a", "bc", "", "def"};
    const int lengths[] = {2, 3, 1, 4};
    ASSERT_EQ(from.AppendTexts(0, texts, lengths, 4), 0);
    ASSERT_EQ(from.Delete(2), 0);  // the gap lies after record 1 now: a, "", def
    ASSERT_EQ(to.AppendTexts(0, texts, lengths, 1), 0);
    EXPECT_EQ(to.AppendCopies(1, from, 1, 2), DATAN_ERR_ARG);
    EXPECT_EQ(to.AppendCopies(1, from, 2, 3), DATAN_ERR_ARG);
    ASSERT_EQ(to.GetCount(), 1);
    ASSERT_EQ(to.AppendCopies(0, from, 2, 2), 0);
    const std::string want[] = {std::string("\0", 1), std::string("def\0", 4), std::string("a\0", 2)};
    ASSERT_EQ(to.GetCount(), 3);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(std::string(static_cast<char*>(to.At(r)), size_t(to.GetLength(r))), want[r - 1]);
}

// A bulk append the store cannot address, or with a negative length, is
// refused and leaves the store's records as they were.
TEST(CdataNElement, RefusedAppendLeavesTheRecords)
{
    CdataNElement e;
    ASSERT_EQ(e.Init(1, 10, 1024), 0);
    ASSERT_EQ(e.Insert(0, "ab", 2), 0);
    const char data[4] = {'c', 'd', 'e', 'f'};
    const struct {
        int lengths[2];
        int rc;
    } cases[] = {{{INT32_MAX / 2, INT32_MAX / 2}, DATAN_ERR_MEMORY}, {{2, -1}, DATAN_ERR_ARG}};
    for (const auto& c : cases) {
        EXPECT_EQ(e.Append(1, data, c.lengths, 2), c.rc);
        ASSERT_EQ(e.GetCount(), 1);
        EXPECT_EQ(std::string(static_cast<char*>(e.At(1)), 2), "ab");
    }
    const int lengths[2] = {1, 3};
    ASSERT_EQ(e.Append(0, data, lengths, 2), 0);
    const char* want[] = {"c", "def", "ab"};
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(std::string(static_cast<char*>(e.At(r)), size_t(e.GetLength(r))), want[r - 1]);
}

namespace {

// Fills batches the same way for any list, with every kind of row a batch
// takes: texts it points to in text, with notes that are their sources or
// others, its own copies among them, given words and phrase tables, an
// empty batch, unnumbered rows between numbered ones, and a last batch
// whose texts take over a megabyte a store.
void fillBatches(CdataNSentList& list, const std::string& text, std::vector<CdataNSentList::Batch>& batches)
{
    const short phrase[] = {1, 0x01, 0, 3, 0, 3};
    // Given words, enough for any piece and its terminator.
    std::vector<WORD> given(300);
    for (size_t k = 0; k < given.size(); ++k)
        given[k] = WORD(k % 7 == 3 ? 0x0013 : 0x0011);
    const WORD* words = given.data();
    // The text's first half is English, its second Shift-JIS: a piece of
    // either starts and ends on a character. Where row i's source (or, with
    // other, its note or translation) starts, and how long a piece is.
    const char* t = text.data();
    const int half = int(text.size()) / 2;
    auto at = [&](int i, int other) {
        return (i + other) % 4 ? t + (i * 37 + other * 11) % (half - 300)
                               : t + half + 2 * ((i * 19 + other * 7) % ((half - 300) / 2));
    };
    auto length = [&](int i) { return i % 9 == 4 ? 0 : 6 + 2 * (i % 120); };
    batches.resize(7);
    for (int i = 0; i < 40; ++i) {
        const WORD flags = i % 3 == 0 ? U : 0;
        ASSERT_EQ(list.AddGivenText(batches[0], flags, WORD(i), i, at(i, 1), length(i + 1), at(i, 0), length(i),
                                    i % 2 ? words : nullptr, i % 4 ? phrase : nullptr, at(i, 2), length(i + 2),
                                    nullptr, i % 5 ? nullptr : phrase, DWORD(i), DWORD(i >> 1)),
                  0);
        ASSERT_EQ(list.AddComputedText(batches[1], flags, WORD(i), -1, at(i, 0), length(i), at(i, 0), length(i),
                                       i % 2 ? at(i, 0) : nullptr, length(i), 0, 0),
                  0);
        const std::string own(at(i, 0), size_t(length(i)));
        if (i % 4 == 0)
            ASSERT_EQ(list.AddComputedRow(batches[3], flags, 0, i, own.c_str(), own.c_str(), nullptr, 0, 0), 0);
        else
            ASSERT_EQ(list.AddComputedText(batches[3], flags, 0, i, at(i, 1), length(i + 1), at(i, 0), length(i),
                                           nullptr, 0, 0, 0),
                      0);
        ASSERT_EQ(list.AddRow(batches[4], flags, 1, -1, own.c_str(), own.c_str(), nullptr, phrase, own.c_str(),
                              nullptr, nullptr, 0, 0),
                  0);
        std::vector<WORD> computed;
        const int count = CdataNSentList::ComputedWords(at(i, 0), length(i), computed);
        ASSERT_GT(count, 0);
        ASSERT_EQ(list.AddComputedTextWords(batches[5], flags, 2, -1, at(i, 0), length(i), i % 2, computed.data(),
                                            count, 0, 0),
                  0);
    }
    for (int i = 0; i < 6000; ++i)
        ASSERT_EQ(list.AddComputedText(batches[6], i % 7 ? 0 : U, 0, -1, at(i, 1), 250, at(i, 0), 250, at(i, 2), 250,
                                       0, 0),
                  0);
}

std::string batchText()
{
    std::string english, japanese;
    for (int i = 0; english.size() < 20000; ++i)
        english += i % 3 ? "Words and more words, " : "a  short-\nline. ";
    for (int i = 0; japanese.size() < english.size(); ++i)
        japanese += i % 5 ? "\x82\xa0\x82\xa2\x82\xa4" : "\x81\x40\x81\x42";
    japanese.resize(english.size());
    return english + japanese;
}

}  // namespace

// Batches appended at once on several threads give, behind rows the list
// held on both sides of its gap, the records and numbers that appending
// them one batch at a time gives, into stores that grow on the way or have
// their room already, holding bytes of rows taken away; and leave the
// batches empty.
TEST(CdataNSentList, BatchesAppendedAtOnceMatchOneBatchAtATime)
{
    const std::string text = batchText();
    const struct {
        int threads;
        bool reserved;
    } cases[] = {{1, false}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threads);
        SCOPED_TRACE(c.reserved);
        CdataNSentList one, bulk;
        for (CdataNSentList* list : {&one, &bulk}) {
            ASSERT_EQ(list->Init(1), 0);
            if (c.reserved) {
                ASSERT_EQ(list->Reserve(7000, 3 << 20, 3 << 20, 3 << 20), 0);
            }
            for (int i = 0; i < 5; ++i)
                ASSERT_GT(list->InsertComputedRow(i % 2 ? 0 : i, 0, i == 2 ? U : 0, 0, -1, "old", "old", nullptr, 0, 0),
                          0);
            // Rows taken away again leave their bytes in the stores' room.
            const std::string gone(3000, 'z');
            for (int i = 0; i < 8; ++i)
                ASSERT_GT(list->InsertComputedRow(5, 0, 0, 0, -1, gone.c_str(), gone.c_str(), gone.c_str(), 0, 0), 0);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(list->DeleteRow(list->GetRowCount(), 0), DATAN_OK);
        }
        std::vector<CdataNSentList::Batch> singly, together;
        fillBatches(one, text, singly);
        fillBatches(bulk, text, together);
        for (CdataNSentList::Batch& batch : singly)
            ASSERT_GE(one.AppendRows(one.GetRowCount(), 0, batch), 0);
        ASSERT_GT(bulk.GetStore(CdataNSentList::SRC_TEXT)->GetCount(), 0);
        EXPECT_EQ(bulk.AppendBatches(together.data(), int(together.size()), c.threads), one.GetRowCount());
        for (const CdataNSentList::Batch& batch : together)
            EXPECT_EQ(batch.GetCount(), 0);
        ASSERT_GT(one.GetStore(CdataNSentList::SRC_TEXT)->GetAllocatedBytes(), size_t(1) << 20);
        expectSameRows(one, bulk);
        // The list goes on as any other: a row found by its number, and one more row behind.
        EXPECT_EQ(bulk.ResolveRow(bulk.GetNumbered(), 1), one.ResolveRow(one.GetNumbered(), 1));
        for (CdataNSentList* list : {&one, &bulk})
            ASSERT_GT(list->InsertComputedRow(list->GetRowCount(), 0, 0, 0, -1, "end", "end", nullptr, 0, 0), 0);
        expectSameRows(one, bulk);
    }
}

// A batch a store cannot take fails the whole append as memory: no row is
// appended, every batch keeps its rows, and the others then append as they
// would have.
TEST(CdataNSentList, RefusedBatchesAppendNothingAndAreKept)
{
    const std::string text = batchText();
    CdataNSentList one, bulk;
    for (CdataNSentList* list : {&one, &bulk}) {
        ASSERT_EQ(list->Init(1), 0);
        ASSERT_EQ(list->InsertComputedRow(0, 0, 0, 0, -1, "old", "old", nullptr, 0, 0), 1);
    }
    std::vector<CdataNSentList::Batch> singly, together;
    fillBatches(one, text, singly);
    fillBatches(bulk, text, together);
    // Two texts of 600 million bytes: more than a store's offsets can address.
    // Their bytes are never read, as the store refuses them first.
    const WORD words[] = {1, 0};
    CdataNSentList::Batch& huge = together.emplace_back();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(bulk.AddComputedTextWords(huge, 0, 0, -1, text.data(), 600000000, false, words, 2, 0, 0), 0);
    std::vector<int> counts;
    for (const CdataNSentList::Batch& batch : together)
        counts.push_back(batch.GetCount());
    EXPECT_EQ(bulk.AppendBatches(together.data(), int(together.size()), 4), DATAN_ERR_MEMORY);
    EXPECT_EQ(bulk.GetRowCount(), 1);
    for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s)
        EXPECT_EQ(bulk.GetStore(s)->GetCount(), 1) << s;
    for (size_t k = 0; k < together.size(); ++k)
        EXPECT_EQ(together[k].GetCount(), counts[k]) << k;
    together.pop_back();
    for (CdataNSentList::Batch& batch : singly)
        ASSERT_GE(one.AppendRows(one.GetRowCount(), 0, batch), 0);
    EXPECT_EQ(bulk.AppendBatches(together.data(), int(together.size()), 4), one.GetRowCount());
    expectSameRows(one, bulk);
}

// A batch that keeps only its first rows appends as the whole batch would,
// less the rows behind them, in front of another batch's rows: for batches
// of every kind of row, down to none and up to all.
TEST(CdataNSentList, BatchKeepingItsFirstRowsAppendsThemAloneAsTheWholeBatchWould)
{
    const std::string text = batchText();
    CdataNSentList source;
    ASSERT_EQ(source.Init(1), 0);
    std::vector<CdataNSentList::Batch> batches;
    fillBatches(source, text, batches);
    for (size_t b = 0; b < batches.size(); ++b) {
        const int count = batches[b].GetCount();
        for (int keep : {0, 1, 7, count / 2, count - 1, count}) {
            if (keep < 0 || keep > count)
                continue;
            SCOPED_TRACE(testing::Message() << "batch " << b << " keeps " << keep << " of " << count);
            CdataNSentList whole, kept;
            for (CdataNSentList* list : {&whole, &kept})
                ASSERT_EQ(list->Init(1), 0);
            CdataNSentList::Batch all = batches[b], after = batches[(b + 1) % batches.size()];
            ASSERT_GE(whole.AppendRows(0, 0, all), 0);
            while (whole.GetRowCount() > keep)
                ASSERT_EQ(whole.DeleteRow(whole.GetRowCount(), 0), DATAN_OK);
            // Rows added behind the kept ones take their places.
            static const short phrase[6] = {1, 0x01, 0, 2, 0, 2};
            for (int i = 0; i < 3; ++i)
                ASSERT_GT(whole.InsertRow(whole.GetRowCount(), 0, 0, 0, -1, "own note", "Own text.", nullptr, phrase,
                                          "Own.", nullptr, nullptr, DWORD(i), 0),
                          0);
            ASSERT_GE(whole.AppendRows(whole.GetRowCount(), 0, after), 0);

            std::vector<CdataNSentList::Batch> two{batches[b], batches[(b + 1) % batches.size()]};
            two[0].KeepFirst(keep);
            EXPECT_EQ(two[0].GetCount(), keep);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(source.AddRow(two[0], 0, 0, -1, "own note", "Own text.", nullptr, phrase, "Own.", nullptr,
                                        nullptr, DWORD(i), 0),
                          0);
            EXPECT_EQ(kept.AppendBatches(two.data(), 2, 4), whole.GetRowCount());
            expectSameRows(whole, kept);
        }
    }
}

// Clearing the masks reaches the rows on both sides of the row array's gap
// and touches nothing else of them.
TEST(CdataNHeader, ClearMasksClearsEveryRowOnBothSidesOfTheGap)
{
    CdataNHeader header;
    ASSERT_EQ(header.Init(10), 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_GT(header.InsertRow(i, WORD(i % 3 ? 0 : DATAN_ST_UNNUMBERED), WORD(i), i, DWORD(i + 1), DWORD(i)), 0);
    // An insert in the middle leaves rows behind the gap.
    ASSERT_GT(header.InsertRow(15, 0, 99, -1, 7, 7), 0);
    header.ClearMasks();
    ASSERT_EQ(header.GetCount(), 41);
    for (int r = 1; r <= header.GetCount(); ++r) {
        EXPECT_EQ(header.Row(r)->mask, 0u) << r;
        const int i = r <= 15 ? r - 1 : r - 2;
        EXPECT_EQ(header.Row(r)->kind, r == 16 ? 99 : i) << r;
    }
    EXPECT_EQ(header.GetNumber(40), header.GetNumbered());
}
