// The engine-server table read from the string resources.
#include "veltoApp.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

TEST(EngineSet, SingleEngineListHoldsTheFourEntriesInOrder)
{
    CveltoApp app;
    ASSERT_TRUE(app.loadEngineSet());
    // Fatal on a mismatch, so the loop below can't index past a shorter table.
    ASSERT_EQ(app.m_engineSets.size(), 4u);
    const struct {
        int direction;
        const char* progId;
        const char* path;
    } want[] = {
        {0, "TrnSrvEJ.DocumentA.qln2", "ej\\bin\\qlnej2A.srv"},
        {0, "TrnSrvEJ.DocumentB.qln2", "ej\\bin\\qlnej2B.srv"},
        {1, "TrnSrvJE.DocumentA.qln2", "je\\bin\\qlnje2A.srv"},
        {1, "TrnSrvJE.DocumentB.qln2", "je\\bin\\qlnje2B.srv"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(app.m_engineSets[size_t(i)].nDirection, want[i].direction) << i;
        EXPECT_STREQ(app.m_engineSets[size_t(i)].pszProgID, want[i].progId) << i;
        EXPECT_STREQ(app.m_engineSets[size_t(i)].pszPath, want[i].path) << i;
    }
}

struct EntryCase {
    const char* name;
    // Newline-separated fields in the order direction, ProgID, path.
    const char* entry;  // replaces entry 603
    bool loads;
    const char* path;   // of entry 2 when it loads
};

// Found by argument-dependent lookup, so it has to stay in the namespace of EntryCase; failures
// then show the case's name.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EngineSetEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EngineSetEntry, LoadsOrFails)
{
    CveltoApp app;  // registers the resources
    // Set after the constructor's registration and before the load that reads it; string 603 fills
    // index 2 of the table.
    SetResourceString(603, GetParam().entry);
    EXPECT_EQ(app.loadEngineSet() != FALSE, GetParam().loads);
    if (GetParam().loads) {
        EXPECT_STREQ(app.m_engineSets[2].pszPath, GetParam().path);
    }
    // Entries filled before the failure are freed with the rest.
    app.freeEngineSet();
    // Checked for the failing cases too: freeing has to work on a partly filled table.
    EXPECT_TRUE(app.m_engineSets.empty());
    EXPECT_TRUE(app.m_engineSetText.empty());
}

// The second newline decides: "1\nProgID" has two fields and fails, while "1\nProgID\n" has a
// third, empty one and loads with the path "". The case names become test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, EngineSetEntry,
    ::testing::Values(EntryCase{"TwoFieldsFail", "1\nTrnSrvJE.DocumentA.qln2", false, nullptr},
                      EntryCase{"OneFieldFails", "1", false, nullptr},
                      EntryCase{"FourthFieldCut", "1\nTrnSrvJE.DocumentA.qln2\nje\\bin\\x.srv\nextra", true,
                                "je\\bin\\x.srv"},
                      EntryCase{"EmptyPathKept", "1\nTrnSrvJE.DocumentA.qln2\n", true, ""}),
    [](const ::testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

TEST(EngineSet, CountWithoutDigitsGivesEmptyTable)
{
    CveltoApp app;
    // String 600 holds the number of entries; the entry strings themselves stay as registered.
    SetResourceString(600, "x");
    // A count without digits is 0: an empty table loads.
    EXPECT_TRUE(app.loadEngineSet());
    EXPECT_TRUE(app.m_engineSets.empty());
}

// Both queries are true at once here, so neither can be taken as the negation of the other.
TEST(EngineSet, WithoutDocumentWindowEngineIsUsableAndReportsError)
{
    CveltoApp app;
    EXPECT_TRUE(app.IsEngineUsable());
    EXPECT_TRUE(app.IsEngineError());
}

}  // namespace
