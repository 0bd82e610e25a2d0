// The defined words as the engine gets them: first the clear of every earlier
// word, then one translation request per word that has a headword and a
// translation, in the list's order; with the words off only the clear.
#include "client/modules/cmd/cmdTestWindow.h"
#include "client/modules/param/recordingEngine.h"
#include "defwordData.h"
#include "defwordMgr.h"

#include <gtest/gtest.h>

namespace {

class DefwordEngineTest : public PaneTest {};

TEST_F(DefwordEngineTest, SetToEngineClearsThenSendsTheWholeWordsInOrder)
{
    RecordingEngine engine;
    TestFrame frame;
    frame.engine = &engine;
    frame.edit = pane.get();
    CdefwordMgr mgr(&frame);
    const std::string provider = J("役務提供者"), agreement = J("基本契約“MSA”");
    struct Row {
        const char* head;
        const char* translation;
    };
    const Row rows[] = {{"Service Provider", provider.c_str()},
                        {"Licensee", ""},  // no translation yet: not sent
                        {"", provider.c_str()},
                        {"MSA", agreement.c_str()}};
    for (const Row& r : rows) {
        CdataDefinedWordRecord record;
        record.m_strHeadword = r.head;
        record.m_strTranslation = r.translation;
        mgr.m_list.AddCopy(record);
    }
    using Rule = std::vector<std::string>;
    const std::vector<Rule> on = {{"", "-DEFINE", "", ""},
                                  {"Service Provider", "DEFINE", "", provider},
                                  {"MSA", "DEFINE", "", agreement}};
    struct Case {
        int use;
        std::vector<Rule> sent;
    };
    for (const Case& c : {Case{1, on}, Case{0, {on[0]}}}) {
        SCOPED_TRACE(c.use);
        engine.requests.clear();
        mgr.m_nUse = c.use;
        ASSERT_TRUE(mgr.SetToEngine());
        std::vector<Rule> sent;
        for (const RecordedRequest& r : engine.requests) {
            EXPECT_EQ(r.type, eRequestTypeSetTranSpec);
            sent.push_back(r.rule);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

}  // namespace
