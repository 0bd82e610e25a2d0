// Masks of many rows set at once against SetBookmarkMask of each in turn,
// and the rows a load and store of the edit buffer would change.
#include "pairFileFixture.h"
#include "client/modules/store/sentListRecords.h"

#include "platform/codepage.h"

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int32_t, uint64_t>>;

// A row's records in every store and its header fields.
struct RowRecords {
    std::array<std::string, CdataNSentList::STORE_COUNT> stores;
    DdataNRow header;
    int number = 0;
    bool operator==(const RowRecords& o) const
    {
        return stores == o.stores && header.flags == o.header.flags && header.kind == o.header.kind
               && header.infoOffset == o.header.infoOffset && header.mask == o.header.mask && number == o.number;
    }
};

RowRecords recordsOf(CdataNSentList& list, int row)
{
    static const int unit[CdataNSentList::STORE_COUNT] = {1, 1, 2, 2, 1, 2, 2};
    RowRecords r;
    for (int s = 0; s < CdataNSentList::STORE_COUNT; ++s) {
        CdataNElement* store = list.GetStore(s);
        r.stores[size_t(s)].assign(static_cast<const char*>(store->At(row)), size_t(store->GetLength(row)) * unit[s]);
    }
    r.header = *list.GetHeader()->Row(row);
    r.number = list.GetHeader()->GetNumber(row);
    return r;
}

// A store's record of a row replaced by units of its own.
template <typename T>
void replaceRecord(CdataNSentList& list, int store, int row, const std::vector<T>& units)
{
    ASSERT_EQ(list.GetStore(store)->Replace(row, units.data(), int(units.size())), 0);
}

// A side's words spelt out one by one, where the store would keep runs.
void spellOut(CdataNSentList& list, int row, int side)
{
    const WORD* words = list.GetAttrs(row, 0, side);
    ASSERT_TRUE(words);
    std::vector<WORD> spelt{0};
    spelt.insert(spelt.end(), words, words + std::strlen(list.GetText(row, 0, side)) + 1);
    replaceRecord(list, side ? CdataNSentList::TRN_ATTR : CdataNSentList::SRC_ATTR, row, spelt);
}

class BookmarkMasksTest : public PairFileFixture {
protected:
    // Rows made by the roads a document's rows come by: computed and given
    // words, the edit buffer's normalisation, phrases and translation
    // information, a hidden row, batches, line breaks, a text longer than
    // a run of words may be. 15 rows; the list's own batch rows last.
    static void fill(CdataNBase* m)
    {
        const std::string jp = platform::utf8ToCp932("これは文です。");
        ASSERT_GT(m->InsertSentence(0, "First sentence.", jp.c_str(), DATAN_ST_TRANSLATED, 0, 0, "First", 1, 0, 0), 0);
        ASSERT_GT(m->InsertSentence(1, "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, "", 1, 0, 0), 0);
        ASSERT_GT(m->InsertSentence(2, "Half \xb1 kana.", "", 0, 0, 0, "", 1, 0, 0), 0);
        ASSERT_GT(m->InsertSentence(3, "Raw words.", "", 0, 1, 0, "", 0, 0, 0), 0);
        const WORD raw[11] = {0x1801, 0x1802, 0x0803, 0x1804, 0x1805, 0x0006, 0x1807, 0x1808, 0x0009, 0x100A, 0x5800};
        ASSERT_EQ(m->SetAttrs(4, 0, raw, 0, 0), 0);
        ASSERT_GT(m->InsertSentence(4, "With a phrase.", jp.c_str(), DATAN_ST_TRANSLATED, 2, 0, "x", 1, 0, 0), 0);
        const short phrase[6] = {1, 0x01, 0, 4, 0, 4};
        ASSERT_EQ(m->SetPhrases(5, 0, 0, phrase, 0), 0);
        ASSERT_EQ(m->SetPhrases(5, 1, 0, phrase, 0), 0);
        ASSERT_EQ(m->SetTranslateInfo(5, 0, 4, "info", nullptr, nullptr, 0), 0);
        const std::string longText(70000, 'a');
        ASSERT_GT(m->InsertSentence(5, longText.c_str(), "", 0, 0, 0, "", 1, 0, 0), 0);
        for (int i = 0; i < 4; ++i) {
            const std::string s = "Plain sentence " + std::to_string(i) + ".";
            ASSERT_GT(m->InsertSentence(m->GetRowCount(), s.c_str(), i % 2 ? jp.c_str() : "",
                                        i % 2 ? DATAN_ST_TRANSLATED : 0, 0, 0, s.c_str(), 1, 0, 0),
                      0);
        }
        ASSERT_GT(m->InsertSentence(m->GetRowCount(), "\n", "\n", DATAN_ST_UNNUMBERED, 0, 0, "", 1, 0, 0), 0);
        ASSERT_EQ(m->CommitCurrent(), 0);
        CdataNSentList* list = m->GetList();
        std::vector<std::pair<int, int>> hidden{{0, 2}};
        const short none[1] = {0};
        ASSERT_GT(list->InsertHiddenRow(list->GetRowCount(), 0, "<b>x", "<b>x", none, &hidden), 0);
        CdataNSentList::Batch batch;
        const char given[] = "Given words.";
        std::vector<WORD> words(sizeof given, 0x1000);
        words.back() = 0x5800;
        ASSERT_EQ(list->AddGivenText(batch, 0, 0, -1, given, 12, given, 12, words.data(), none, "", 0, nullptr, none,
                                     0, 0),
                  0);
        ASSERT_EQ(list->AddComputedText(batch, 0, 0, -1, "Batch.", 6, "Batch.", 6, jp.c_str(), int(jp.size()), 0, 0),
                  0);
        ASSERT_EQ(list->AddComputedText(batch, 0, 0, -1, "Last.", 5, "Last.", 5, nullptr, 0, 0, 0), 0);
        ASSERT_EQ(list->AppendRows(list->GetRowCount(), 0, batch), 15);
    }

    // Two models made alike, each on its own pane.
    void makeTwo()
    {
        for (int k = 0; k < 2; ++k) {
            models[k] = std::make_unique<CdataNBase>();
            ASSERT_EQ(models[k]->Init(&panes[k], 0x0100, "/sys/", (m_os + "/").c_str(), ++s_number), 0);
            fill(models[k].get());
        }
    }

    FakePane panes[2];
    std::unique_ptr<CdataNBase> models[2];
};

// Whether a row loads, and then whether storing it back changed any of its
// records, as KeepsRecords says beforehand: on every road rows come by, on
// rows of an opened file, and on records no road makes (a NUL inside a text,
// words split or spelt out where the store would encode them otherwise, a
// side without words).
TEST_F(BookmarkMasksTest, KeepsRecordsTellsWhetherTheBufferCycleChangesTheRow)
{
    fill(model.get());
    const int built = model->GetRowCount();
    const std::string file = path("cycle.edh");
    ASSERT_EQ(CdataNPairFile(owner.get()).WritePairFile(file.c_str(), 1), 0);
    CdataNSentList* list = model->GetList();
    // Rows of the doctored records.
    ASSERT_GT(model->InsertSentence(built, "abcdefgh", "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(built + 1, "abcdefgh", "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(built + 2, "abcdefgh", "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(built + 3, "abcdefgh", "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(built + 4, "abc", "", 0, 0, 0, "note", 1, 0, 0), 0);
    ASSERT_EQ(model->CommitCurrent(), 0);
    const WORD* one = static_cast<const WORD*>(list->GetStore(CdataNSentList::SRC_ATTR)->At(built + 1));
    ASSERT_EQ(list->GetStore(CdataNSentList::SRC_ATTR)->GetLength(built + 1), 4);  // one run
    const WORD tag = one[0], end = one[1], bits = one[2];
    ASSERT_EQ(one[3], 8);
    replaceRecord(*list, CdataNSentList::SRC_TEXT, built + 1, std::vector<char>{'a', 'b', '\0', 'd', '\0'});
    replaceRecord(*list, CdataNSentList::SRC_ATTR, built + 2, std::vector<WORD>{tag, end, bits, 3, bits, 5});
    spellOut(*list, built + 3, 0);
    replaceRecord(*list, CdataNSentList::TRN_ATTR, built + 4, std::vector<WORD>{});
    replaceRecord(*list, CdataNSentList::NOTE, built + 5, std::vector<char>{'n', '\0', 'x', '\0'});

    const std::unique_ptr<CdataNBase> built1(model.release());
    make(0);
    ASSERT_EQ(CdataNPairFile(owner.get()).ReadPairFile(file.c_str()), built);
    ASSERT_EQ(model->CommitCurrent(), 0);
    std::vector<bool> kept[2];
    for (CdataNBase* m : {built1.get(), model.get()}) {
        CdataNSentList* l = m->GetList();
        std::vector<bool>& out = kept[m == model.get()];
        for (int r = 1; r <= l->GetRowCount(); ++r) {
            SCOPED_TRACE(r);
            const bool says = l->KeepsRecords(r);
            const RowRecords before = recordsOf(*l, r);
            const bool loads = m->MakeCurrent(r, 0, 0, 0, 0) == DATAN_OK;
            ASSERT_EQ(m->CommitCurrent(), DATAN_OK);
            EXPECT_EQ(says, loads && recordsOf(*l, r) == before);
            out.push_back(says);
        }
    }
    // Every road keeps its rows; each doctored record is caught.
    EXPECT_EQ(kept[0], [&] {
        std::vector<bool> v(size_t(built), true);
        v.insert(v.end(), {false, false, false, false, false});
        return v;
    }());
    EXPECT_EQ(kept[1], std::vector<bool>(size_t(built), true));
}

// Records of runs of every shape on one row, the long text's runs near and
// at their limit among them: KeepsRecords foretells each time whether the
// cycle gives the record back.
TEST_F(BookmarkMasksTest, KeepsRecordsForetellsTheCycleOnRecordsOfRuns)
{
    const std::string text = "ab \x82\xa0" "cd  e\x82\xa2";
    const int n = int(text.size());
    ASSERT_GT(model->InsertSentence(0, text.c_str(), "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_GT(model->InsertSentence(1, std::string(70000, 'a').c_str(), "", 0, 0, 0, "", 1, 0, 0), 0);
    ASSERT_EQ(model->CommitCurrent(), 0);
    CdataNSentList* list = model->GetList();
    const WORD end = static_cast<const WORD*>(list->GetStore(CdataNSentList::SRC_ATTR)->At(1))[1];
    std::mt19937 random(11);
    static const WORD bitsOf[] = {0x0801, 0x0001, 0x0802, 0x1801};  // the last with class bits
    std::vector<std::vector<WORD>> records = {
        {1, end, 0x0801, 0xFFFF, 0x0801, 70000 - 0xFFFF},
        {1, end, 0x0801, 0xFFFE, 0x0801, 70000 - 0xFFFE},
        {1, end, 0x0801, 0xFFFF, 0x0001, 70000 - 0xFFFF},
        {1, end},
        {1},
        // As many runs as the words would take room, and one fewer.
        {1, end, 0x0801, 2, 0x0001, 2, 0x0801, 2, 0x0001, 2, 0x0801, 2, 0x0001, 2},
        {1, end, 0x0801, 2, 0x0001, 2, 0x0801, 2, 0x0001, 2, 0x0801, 4},
    };
    for (int i = 0; i < 400; ++i) {
        std::vector<WORD> rec{1, end};
        const int runs = 1 + int(random() % 6);
        int left = n;
        for (int r = 0; r < runs; ++r) {
            const int count = r + 1 == runs && random() % 4 ? left : int(random() % (n + 1));
            rec.push_back(bitsOf[random() % (random() % 8 ? 3 : 4)]);
            rec.push_back(WORD(count));
            left -= count;
        }
        records.push_back(rec);
    }
    int kept = 0, changed = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const int row = i < 3 ? 2 : 1;
        SCOPED_TRACE(i);
        replaceRecord(*list, CdataNSentList::SRC_ATTR, row, records[i]);
        const bool says = list->KeepsRecords(row);
        const RowRecords before = recordsOf(*list, row);
        const bool loads = model->MakeCurrent(row, 0, 0, 0, 0) == DATAN_OK;
        ASSERT_EQ(model->CommitCurrent(), DATAN_OK);
        const bool same = loads && recordsOf(*list, row) == before;
        EXPECT_EQ(says, same);
        (same ? kept : changed) += 1;
    }
    // Both answers came up often enough to mean something.
    EXPECT_GT(kept, 20);
    EXPECT_GT(changed, 20);
}

// Each case runs the bulk form on one model and SetBookmarkMask of each
// entry on the other, from the same start: every record, the buffer's row,
// key, caret, mask and texts, the modified marks, the undo and the code agree.
TEST_F(BookmarkMasksTest, BulkFormEndsAsSettingEachMaskInTurn)
{
    using Start = std::function<void(CdataNBase*)>;
    const Start none = [](CdataNBase*) {};
    const struct Case {
        const char* name;
        Start start;
        Entries entries;
    } cases[] = {
        {"empty", none, {}},
        {"empty with a row loaded", [](CdataNBase* m) { m->MakeCurrent(3, 1, 0, 0, 0); }, {}},
        {"one entry", none, {{6, 0x5}}},
        {"spread", none, {{1, 0x1}, {4, 0x2}, {7, 0x4}, {9, 0x8}, {12, 0x10}, {15, 0x20}}},
        {"descending", none, {{15, 0x1}, {11, 0x2}, {5, 0x3}, {1, 0x4}}},
        {"repeated rows", none, {{5, 0xA}, {5, 0xB}, {9, 0xC}, {5, 0xD}, {12, 0xE}, {12, 0xF}, {3, 0x1}}},
        {"last names the held row", none, {{3, 0x1}, {7, 0x2}, {7, 0x3}}},
        {"last names a row held before", none, {{7, 0x2}, {3, 0x1}, {7, 0x3}}},
        {"rows below one", none, {{0, 0x1}, {-4, 0x2}, {6, 0x3}, {0, 0x4}}},
        {"rows beyond the count", none, {{4, 0x1}, {999, 0x2}, {6, 0x3}, {16, 0x4}, {1000, 0x5}}},
        {"only rows beyond the count", none, {{99, 0x1}, {100, 0x2}}},
        {"edited row loaded", [](CdataNBase* m) { m->SetText(5, 0, "Edited.", 0, 0); },
         {{5, 0x1}, {8, 0x2}, {5, 0x3}, {10, 0x4}}},
        {"edited row left at once", [](CdataNBase* m) { m->SetText(5, 0, "Edited.", 0, 0); },
         {{8, 0x2}, {5, 0x3}, {10, 0x4}, {11, 0x5}}},
        {"row loaded by its number", [](CdataNBase* m) { m->MakeCurrent(9, 2, 1, 1, 0); },
         {{10, 0x1}, {10, 0x2}, {4, 0x3}, {13, 0x4}}},
        {"masks of a loaded row taken first",
         [](CdataNBase* m) { m->SetBookmarkMask(9, 0x70, 0, 0); },
         {{9, 0x1}, {2, 0x2}, {9, 0x3}, {14, 0x4}}},
        {"rows the cycle changes",
         [](CdataNBase* m) {
             replaceRecord(*m->GetList(), CdataNSentList::SRC_TEXT, 8, std::vector<char>{'a', '\0', 'b', '\0'});
             replaceRecord(*m->GetList(), CdataNSentList::TRN_ATTR, 10, std::vector<WORD>{});
             spellOut(*m->GetList(), 9, 0);
             spellOut(*m->GetList(), 13, 1);
         },
         {{6, 0x1}, {8, 0x2}, {9, 0x3}, {8, 0x4}, {10, 0x5}, {11, 0x6}, {10, 0x7}, {9, 0x9}, {13, 0x1}, {14, 0x2}, {12, 0x8}}},
        // Far more entries than the rows asked for ahead of the one judged,
        // among them rows out of range, over stores whose gaps lie inside.
        {"long list over stores with inner gaps",
         [](CdataNBase* m) {
             ASSERT_EQ(m->SetText(7, 0, "Moved.", 0, 0), 0);
             ASSERT_EQ(m->SetText(7, 1, "Moved too.", 0, 0), 0);
             ASSERT_EQ(m->CommitCurrent(), 0);
         },
         [] {
             Entries e;
             for (int k = 0; k < 60; ++k)
                 e.push_back({k * 7 % 19 - 1, uint64_t(1) << (k % 64)});
             return e;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeTwo();
        for (auto& p : panes)
            p.modified = false;
        for (auto& m : models) {
            m->ClearModified();
            m->ClearUndo();
            c.start(m.get());
        }
        const int bulk = models[0]->SetBookmarkMasks(c.entries);
        int each = DATAN_OK;
        for (const auto& [row, mask] : c.entries) {
            const int rc = models[1]->SetBookmarkMask(row, mask, 0, 0);
            if (each == DATAN_OK)
                each = rc;
        }
        EXPECT_EQ(bulk, each);
        CdataNSent* a = models[0]->GetSent();
        CdataNSent* b = models[1]->GetSent();
        EXPECT_EQ(a->IsLoaded(), b->IsLoaded());
        EXPECT_EQ(a->GetKey(), b->GetKey());
        EXPECT_EQ(a->GetMode(), b->GetMode());
        EXPECT_EQ(a->GetCaretPos(), b->GetCaretPos());
        EXPECT_EQ(a->GetCaretSide(), b->GetCaretSide());
        EXPECT_EQ(a->GetBookmarkMask(), b->GetBookmarkMask());
        EXPECT_STREQ(a->GetText(0), b->GetText(0));
        EXPECT_STREQ(a->GetText(1), b->GetText(1));
        EXPECT_EQ(models[0]->IsModified(), models[1]->IsModified());
        EXPECT_EQ(panes[0].modified, panes[1].modified);
        EXPECT_EQ(models[0]->GetUndoType(), models[1]->GetUndoType());
        for (int r = 1; r <= models[1]->GetRowCount(); ++r) {
            EXPECT_EQ(models[0]->GetBookmarkMask(r, 0), models[1]->GetBookmarkMask(r, 0)) << r;
            EXPECT_STREQ(models[0]->GetText(r, 0, 0), models[1]->GetText(r, 0, 0)) << r;
        }
        // The lists as they stand, the row in the buffer not yet stored.
        expectSameRows(*models[0]->GetList(), *models[1]->GetList());
        // And once the buffer is stored.
        EXPECT_EQ(models[0]->CommitCurrent(), models[1]->CommitCurrent());
        expectSameRows(*models[0]->GetList(), *models[1]->GetList());
        if (HasFailure())
            break;
    }
}

}  // namespace
