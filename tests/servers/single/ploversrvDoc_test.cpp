// The dispatch interface of qlnej2A against the engine wire that its clients use.
#include "engineWire.h"
#include "ploversrvDoc.h"

#include <gtest/gtest.h>

#include <QString>

#include <iterator>
#include <vector>

namespace {

TEST(DispatchTableTest, EveryMethodAnswersUnderTheWiresIdNameAndLetters)
{
    const auto table = CPloversrvDoc::dispatchTable();
    ASSERT_EQ(table->methods().size(), std::size(kEngineMethods) + std::size(kSingleTermMethods));
    std::vector<EngineMethod> wires(std::begin(kEngineMethods), std::end(kEngineMethods));
    wires.insert(wires.end(), std::begin(kSingleTermMethods), std::end(kSingleTermMethods));
    for (const EngineMethod& wire : wires) {
        const platform::DispatchMethod* m = table->find(wire.dispid);
        ASSERT_NE(m, nullptr) << wire.name;
        EXPECT_STREQ(m->name, wire.name) << wire.dispid;
        EXPECT_STREQ(m->params, wire.params) << wire.name;
        // Scripts call by name, in any case.
        const platform::DispatchMethod* byName = table->find(QString::fromLatin1(wire.name).toUpper());
        ASSERT_NE(byName, nullptr) << wire.name;
        EXPECT_EQ(byName->dispid, wire.dispid);
    }
}

}  // namespace
