// Alternative readings when the engine's answer to the synchronous
// translation holds nothing to choose from: the command says so and leaves
// the sentence as it was. The engine stand-in always finds a reading for a
// sentence with words, so an engine that answers otherwise is scripted here.
#include "cmdTestWindow.h"

#include "client/modules/cmd/cmdEdit.h"
#include "dataNBase.h"
#include "platform/codepage.h"
#include "platform/dialog.h"

#include <gtest/gtest.h>

namespace {

// Answers request 9 with the solution count and solutions text it is given.
class ReadingsEngine : public ScriptedEngine {
public:
    BOOL Request(int type, CengineAccessParam* p) override
    {
        if (type != eRequestTypeTranslate)
            return ScriptedEngine::Request(type, p);
        requests.push_back(type);
        p->SetTranslateNSol(nSol);
        p->SetTranslateResult(text.c_str(), "", "");
        p->SetTranslateBufferSize(int(text.size()));
        return TRUE;
    }
    int nSol = 0;
    std::string text;
};

class ReadingsTest : public TrsWindowTest {
protected:
    void SetUp() override
    {
        TrsWindowTest::SetUp();
        frame.engine = &readings;
        platform::setModalHandler([this](CDialog& d) {
            ++dialogs;
            d.EndDialog(IDCANCEL);
        });
    }
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        TrsWindowTest::TearDown();
    }
    ReadingsEngine readings;
    int dialogs = 0;
};

TEST_F(ReadingsTest, AnAnswerWithoutReadingsShowsItsMessageAndChangesNothing)
{
    const std::string source = platform::utf8ToCp932("The “red pen” is\u00a0here.");
    const std::string translation = platform::utf8ToCp932("その「赤いペン」はここです。");
    add({{source, translation}});
    const WORD status = model->GetFlags(1, 1);
    const struct {
        int nSol;
        std::string text;
        const char* what;
    } cases[] = {
        {0, "", "no solutions"},
        {0, platform::utf8ToCp932("赤いペン"), "a text but a count of 0"},
        {11, platform::utf8ToCp932("赤いペン"), "more than ten"},
        {-1, platform::utf8ToCp932("赤いペン"), "a negative count"},
        {2, "", "a count without a text"},
    };
    for (const auto& c : cases) {
        readings.nSol = c.nSol;
        readings.text = c.text;
        readings.requests.clear();
        CmsgApi::ClearRecorded();
        dialogs = 0;
        pane->MoveCaret(1, 3, 0);
        CcmdEditFactory edit;
        edit.Execute(ID_CMD_EDIT_OTHER_UNDERSTAND, nullptr);
        EXPECT_TRUE(shown(40248)) << c.what;
        EXPECT_EQ(dialogs, 0) << c.what;
        // No result was asked for, and the sentence is as it was.
        EXPECT_EQ(std::count(readings.requests.begin(), readings.requests.end(), int(eRequestTypeTranslateResult)),
                  0)
            << c.what;
        EXPECT_EQ(text(1, 0), source) << c.what;
        EXPECT_EQ(text(1, 1), translation) << c.what;
        EXPECT_EQ(model->GetFlags(1, 1), status) << c.what;
        EXPECT_EQ(model->GetSentenceCount(), 1) << c.what;
    }
}

}  // namespace
