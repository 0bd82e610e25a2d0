// Bulk registration, the fuzzy index of new and earlier memories, and
// threshold-bounded fuzzy scoring of the translation-memory store.
#include "tmStore.h"
#include "tmText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

using namespace tmlib;

namespace {

// Fills translation memories in temporary directories, singly or in bulk, and checks that fuzzy
// and exact look-ups find the right units afterwards. Each store test opens its own database file,
// so no state passes between tests; one of them first writes the file through raw SQLite. A last
// group of pairs compares the bounded scorer with the plain one and needs no database.
std::string sentence(int i)
{
    return "unit number " + std::to_string(i) + " about item" + std::to_string(i * 7) + " here.";
}

}  // namespace

TEST(TmStore, BulkRegistrationIndexesEveryNewUnitAndLaterSingleAdds)
{
    QTemporaryDir dir;
    Database db(dir.path().toStdString() + "/bulk.qtm", false);
    ASSERT_TRUE(db.open());
    // The same source and translation return as unit 0 of the batch below, so the memory is not
    // empty when the batch starts and one of the 600 is a duplicate.
    ASSERT_EQ(db.add({sentence(0), "t0", 0, false}), 0);
    std::vector<Unit> units;
    for (int i = 0; i < 600; ++i)
        units.push_back({sentence(i), "t" + std::to_string(i), 0, false});
    EXPECT_EQ(db.addMany(units), 599);  // sentence(0) is already there

    // Other sentences differ in both the number and the item word, so at threshold 100 the unit
    // itself must lead the hits.
    for (int i : {0, 1, 300, 599}) {
        auto hits = db.fuzzy(sentence(i), 100, 50);
        ASSERT_FALSE(hits.empty()) << i;
        EXPECT_EQ(hits.front().unit.source, sentence(i));
    }
    // A single add after the batch must still reach the index; if bulk loading left single adds
    // unindexed, the look-up would come back empty.
    ASSERT_EQ(db.add({"a later single unit", "later", 0, false}), 0);
    auto later = db.fuzzy("a later single unit", 100, 50);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later.front().unit.translation, "later");
}

TEST(TmStore, BulkIntoALargerMemoryAndDeletionKeepTheIndexRight)
{
    QTemporaryDir dir;
    Database db(dir.path().toStdString() + "/grow.qtm", false);
    ASSERT_TRUE(db.open());
    std::vector<Unit> first, second;
    for (int i = 0; i < 600; ++i)
        first.push_back({sentence(i), "t" + std::to_string(i), 0, false});
    for (int i = 600; i < 900; ++i)
        second.push_back({sentence(i), "t" + std::to_string(i), 0, false});
    ASSERT_EQ(db.addMany(first), 600);
    ASSERT_EQ(db.addMany(second), 300);  // fewer than the memory holds: merged as it goes
    // Unit 5 is from the first batch, 650 and 899 from the second, so entries from before and
    // after the merge are both looked up.
    for (int i : {5, 650, 899}) {
        auto hits = db.fuzzy(sentence(i), 100, 50);
        ASSERT_FALSE(hits.empty()) << i;
        EXPECT_EQ(hits.front().unit.source, sentence(i));
    }
    ASSERT_EQ(db.remove(sentence(650), "t650"), 1);
    // An empty result passes too; what must not happen is that a leftover index entry brings the
    // deleted source back.
    for (const auto& m : db.fuzzy(sentence(650), 90, 50))
        EXPECT_NE(m.unit.source, sentence(650));
}

TEST(TmStore, MemoryWithTheEarlierTrigramIndexStillFindsNearUnits)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/old.qtm";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // The FTS5 table has external content: it keeps only its index and reads src from units by
    // rowid. The trigger exists before the row is inserted, which is how the row gets indexed.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE units(id INTEGER PRIMARY KEY, src TEXT NOT NULL, trn TEXT NOT NULL,"
                           " flag INTEGER NOT NULL DEFAULT 0, pkey TEXT, created TEXT DEFAULT CURRENT_TIMESTAMP,"
                           " UNIQUE(src, trn));"
                           "CREATE VIRTUAL TABLE units_fts USING fts5(src, content='units', content_rowid='id',"
                           " tokenize='trigram');"
                           "CREATE TRIGGER units_ai AFTER INSERT ON units BEGIN"
                           " INSERT INTO units_fts(rowid, src) VALUES (new.id, new.src); END;"
                           "INSERT INTO units(src, trn) VALUES ('The red cat sleeps on the warm mat.', 'old');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    Database db(path, false);
    ASSERT_TRUE(db.open());
    ASSERT_EQ(db.add({"A unit added after the upgrade.", "new", 0, false}), 0);
    // One of nine tokens differs, counting the full stop, so the score is about 89 and clears the
    // threshold of 70.
    auto old = db.fuzzy("The red dog sleeps on the warm mat.", 70, 50);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old.front().unit.translation, "old");
    auto added = db.fuzzy("A unit added after an upgrade.", 70, 50);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front().unit.translation, "new");
}

TEST(TmText, BoundedScoreIsTheFullScoreOrBelowThreshold)
{
    const std::pair<const char*, const char*> cases[] = {
        {"The cat sat on mats", "The dog sat on mats"},
        {"The cat sat on mats", "mats on sat cat The"},
        {"The cat sat on the mat.", "The cat sat on the mat"},
        {"a b c d e f g h i j", "a b c d e f g"},
        {"one", "one two three four five six"},
        {"\xE7\x8C\xAB\xE3\x81\x8C\xE5\xBA\xA7\xE3\x81\xA3\xE3\x81\x9F", "\xE7\x8A\xAC\xE3\x81\x8C"},
        {"", "anything"},
    };
    for (auto [query, candidate] : cases) {
        int full = fuzzyScore(query, candidate);
        // One FuzzyQuery serves all 121 thresholds, so a call to score must leave nothing behind
        // that changes the next.
        FuzzyQuery bounded(query);
        // The range runs past both ends of the percentage scale. The first pair scores 80, so it
        // must give 80 up to threshold 80 and -1 from 81 on.
        for (int threshold = -10; threshold <= 110; ++threshold)
            EXPECT_EQ(bounded.score(candidate, threshold), full >= threshold ? full : -1)
                << query << " | " << candidate << " @ " << threshold;
    }
}

TEST(TmStore, ExactLookUpGivesASourcesUnitsNewestFirst)
{
    QTemporaryDir dir;
    Database db(dir.path().toStdString() + "/exact.qtm", false);
    ASSERT_TRUE(db.open());
    // Added in an order that is neither the translations' nor its reverse.
    for (const char* translation : {"b", "c", "a", "d"})
        ASSERT_EQ(db.add({"one source.", translation, 0, false}), 0) << translation;
    ASSERT_EQ(db.add({"another source.", "z", 0, false}), 0);

    const struct {
        const char* source;
        std::vector<std::string> translations;
    } cases[] = {
        {"one source.", {"d", "a", "c", "b"}},
        {"another source.", {"z"}},
        {"no such source.", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const Unit& u : db.exact(c.source)) {
            EXPECT_EQ(u.source, c.source);
            got.push_back(u.translation);
        }
        // Compares order as well as content; a source without units must give an empty list.
        EXPECT_EQ(got, c.translations) << c.source;
    }
}
