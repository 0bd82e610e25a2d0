// The phrase change and delete commands in the running workbench: a phrase
// set from the menu and then retyped from the menu reads back with the chosen
// kind, across every kind an EJ window offers, and stays one phrase, whether
// the caret is inside it or the phrase is selected.
#include "workbenchRun.h"

#include "dataNBase.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"
#include "veltoView.h"

#include <functional>
#include <iterator>

namespace {

constexpr UINT kAddNounPhrase = 36063, kDeletePhrase = 36080;

class WorkbenchPhraseRetype : public WorkbenchRun {
protected:
    WorkbenchPhraseRetype() : WorkbenchRun(writeEdictFixture, "QuillonPhraseRetype") {}
    void TearDown() override
    {
        if (m_main)
            closeWithoutSaving(m_main);
    }

    CveltoMainFrame* m_main = nullptr;
};

TEST_F(WorkbenchPhraseRetype, EachChangeCommandGivesThePhraseItsKind)
{
    m_main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_TRUE(m_main);
    ASSERT_TRUE(app.CreateDocument(0, nullptr, TRUE));
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame ? frame->GetPairView() : nullptr;
    ASSERT_TRUE(view);
    CdataNBase* model = view->GetEdit()->GetModel();
    model->DeleteSentence(1, 1);
    model->InsertSentence(model->GetRowCount(), J("The “red pen” is here.").c_str(), "", 0, 0, 0, nullptr, 1, 0, 0);
    if (model->GetSentenceCount() > 1)
        model->DeleteSentence(1, 1);
    const int mode = view->GetEdit()->GetAddressMode();
    // "red pen" (after the opening quote, a three-byte character) as a noun phrase.
    const std::string text = J("The “red pen” is here.");
    const int start = model->GetCharIndex(1, 0, int(text.find("red")), mode);
    const int end = model->GetCharIndex(1, 0, int(text.find("pen") + 3), mode);
    auto kindInside = [&] {
        short classes[8] = {};
        const int n = model->GetPhrasesAt(1, start + 4, 0, mode, classes, nullptr);
        return n == 1 ? classes[0] : -n;
    };
    // The user points at the phrase either way: the caret inside it, or the
    // phrase selected from its start (the caret then stands just past it).
    const std::function<void()> pointings[] = {
        [&] { view->GetEdit()->MoveCaret(1, start + 4, 0); },
        [&] { view->GetEdit()->SetSelection(1, start, 0, 1, end, 0, 0); },
    };
    // Each change command from the menu, in an order that crosses every pair
    // of neighbouring kinds, with the phrase's code it must leave.
    const struct {
        UINT command;
        int code;
    } changes[] = {{36074, 7}, {36075, 8}, {36076, 9}, {36077, 10}, {36078, 11}, {36079, 12},
                   {36071, 4}, {36073, 6}, {36072, 5}, {36079, 12}, {36074, 7},  {36073, 6}};
    for (size_t way = 0; way < std::size(pointings); ++way) {
        view->GetEdit()->SetSelection(1, start, 0, 1, end, 0, 0);
        m_main->SendMessage(WM_COMMAND, kAddNounPhrase, 0);
        ASSERT_EQ(kindInside(), 6) << way;
        for (const auto& c : changes) {
            pointings[way]();
            m_main->SendMessage(WM_COMMAND, c.command, 0);
            EXPECT_EQ(kindInside(), c.code) << way << " " << c.command;
            const short* table = model->GetPhrases(1, 0, mode);
            EXPECT_EQ(table ? table[0] : 0, 1) << way << " " << c.command;
        }
        pointings[way]();
        m_main->SendMessage(WM_COMMAND, kDeletePhrase, 0);
        EXPECT_EQ(kindInside(), 0) << way << ": the phrase is deleted";
    }
}

}  // namespace
