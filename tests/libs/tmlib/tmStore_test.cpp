// Bulk registration and threshold-bounded fuzzy scoring of the translation-memory store.
#include "tmStore.h"
#include "tmText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tmlib;

namespace {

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
    ASSERT_EQ(db.add({sentence(0), "t0", 0, false}), 0);
    std::vector<Unit> units;
    for (int i = 0; i < 600; ++i)
        units.push_back({sentence(i), "t" + std::to_string(i), 0, false});
    EXPECT_EQ(db.addMany(units), 599);  // sentence(0) is already there

    for (int i : {0, 1, 300, 599}) {
        auto hits = db.fuzzy(sentence(i), 100, 50);
        ASSERT_FALSE(hits.empty()) << i;
        EXPECT_EQ(hits.front().unit.source, sentence(i));
    }
    ASSERT_EQ(db.add({"a later single unit", "later", 0, false}), 0);
    auto later = db.fuzzy("a later single unit", 100, 50);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later.front().unit.translation, "later");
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
        FuzzyQuery bounded(query);
        for (int threshold = -10; threshold <= 110; ++threshold)
            EXPECT_EQ(bounded.score(candidate, threshold), full >= threshold ? full : -1)
                << query << " | " << candidate << " @ " << threshold;
    }
}
