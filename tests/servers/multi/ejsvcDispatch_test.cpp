// qlnej2M's two dispatch interfaces against the engine wire that their clients use.
#include "ejsvcDispatch.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <iterator>
#include <vector>

namespace {

// Equal sizes plus a lookup of each wire id show that the table has every expected method and, as
// long as the ids differ, nothing extra. A failed ASSERT leaves only this helper, not the calling
// test; both tests call it as their last step.
void expectTableIsWire(const platform::DispatchTable& table, const std::vector<EngineMethod>& wire)
{
    ASSERT_EQ(table.methods().size(), wire.size());
    for (const EngineMethod& w : wire) {
        const platform::DispatchMethod* m = table.find(w.dispid);
        ASSERT_NE(m, nullptr) << w.name;
        EXPECT_STREQ(m->name, w.name) << w.dispid;
        EXPECT_STREQ(m->params, w.params) << w.name;
        // Scripts call by name, in any case.
        const platform::DispatchMethod* byName = table.find(QString::fromLatin1(w.name).toLower());
        ASSERT_NE(byName, nullptr) << w.name;
        // Lookup by name and lookup by id must lead to the same method.
        EXPECT_EQ(byName->dispid, w.dispid);
    }
}

class EjsvcDispatchTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CEjsvc obj{dir.path().toStdString() + "/qlnej2M"};
};

TEST_F(EjsvcDispatchTest, DefaultInterfaceAnswersUnderTheSingleEngineServersIdsAndTheSharedSix)
{
    std::vector<EngineMethod> wire;
    for (EngineDispid id : kPloversrvDispids)
        wire.push_back(engineMethod(id));
    // kMultiMethods is also appended in the other test, so both tables must carry these entries
    // beside their own; a table without them fails the size check first.
    wire.insert(wire.end(), std::begin(kMultiMethods), std::end(kMultiMethods));
    expectTableIsWire(*ploversrvTable(obj), wire);
}

TEST_F(EjsvcDispatchTest, WorkingInterfaceAnswersUnderItsOwnIdsNamesAndLettersAndTheSharedSix)
{
    std::vector<EngineMethod> wire(std::begin(kEjsvcMethods), std::end(kEjsvcMethods));
    wire.insert(wire.end(), std::begin(kMultiMethods), std::end(kMultiMethods));
    expectTableIsWire(*ejsvcTable(obj), wire);
}

}  // namespace
