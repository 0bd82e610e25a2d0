// The term-list commands in the running workbench with the real qlnej2A: the
// terms of the document's term list found in the caret's sentence are
// underlined in the pane and listed in the equivalents bar; a click on a
// listed term highlights it in the sentence, a double click writes the
// term's translation over the words that render it.
#include "workbenchRun.h"

#include "cmdFactory.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "equivPane.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"
#include "veltoView.h"

#include <cstdlib>
#include <fstream>

namespace {

class WorkbenchTermList : public WorkbenchRun {
protected:
    WorkbenchTermList() : WorkbenchRun(writeEdictFixture, "QuillonTermList") {}
    void TearDown() override
    {
        if (m_main)
            closeWithoutSaving(m_main);
    }
    // An EJ window with the lines, translated before the document has a term list.
    CveltoView* translated(std::initializer_list<const char*> sources)
    {
        m_main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        if (!m_main || !app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = frame ? frame->GetPairView() : nullptr;
        if (!view)
            return nullptr;
        pane = view->GetEdit();
        model = pane->GetModel();
        model->DeleteSentence(1, 1);
        for (const char* source : sources)
            model->InsertSentence(model->GetRowCount(), J(source).c_str(), "", 0, 0, 0, nullptr, 1, 0, 0);
        if (model->GetSentenceCount() > int(sources.size()))
            model->DeleteSentence(1, 1);
        pane->Redraw(1, 1, -1, 6);
        return runToEnd(view, 60000) ? view : nullptr;
    }
    // The term list "用語集" (pen: 筆, hard disk: ハードディスク) joins the
    // document's dictionaries and goes to its engine.
    bool addTermList()
    {
        std::ofstream(work + "/terms.udc", std::ios::binary)
            << J("QUILLON-USERDICT 1\t用語集\nhard disk\t1\tハードディスク\npen\t1\t筆\n");
        CdataDocParam* doc = CcmdBase::GetDocParam(frame);
        if (!doc)
            return false;
        CengineAccessDataDict terms;
        terms.SetKind(DICTKIND_USER_READONLY);
        terms.SetPathName(platform::fromOsPath(work + "/terms").c_str());
        terms.SetDictName(J("用語集").c_str());
        terms.SetID(150);
        terms.SetYougo(TRUE);
        terms.SetUsed(TRUE);
        doc->m_dictInfo.m_dictList.Insert(0, terms);
        return doc->ApplyDictToEngine(frame->GetEngineAccess(), 1, 1, DICTREPORT_ALL) == 1;
    }
    // The term display of the caret's sentence, from the menu's route.
    void showTerms(int sentence, int offset)
    {
        pane->SetFocus();
        pane->MoveCaret(sentence, offset, 0);
        // The caret's move to another sentence clears the terms shown first.
        pumpFor(50);
        m_main->SendMessage(WM_COMMAND, 36225, 0);
    }
    std::string utf8(int sentence, int side) const
    {
        return platform::cp932ToUtf8(model->GetText(sentence, side, 1));
    }
    // Which bytes of the caret sentence's source side are painted with the
    // term underline of a term-list entry.
    std::string underlined(int sentence)
    {
        CeditNDispPair* display = pane->GetDisplay();
        display->PrepareSide(sentence, 0, 0);
        std::string marks;
        for (int i = 0; display->m_pText[i]; ++i)
            marks += display->m_pAttrB[i] & 0x0400 ? '_' : ' ';
        return marks;
    }

    CveltoMainFrame* m_main = nullptr;
    CveltoChildFrame* frame = nullptr;
    CveltoEdit* pane = nullptr;
    CdataNBase* model = nullptr;
};

TEST_F(WorkbenchTermList, TermsAreUnderlinedListedHighlightedAndWrittenOverTheirRenderings)
{
    CveltoView* view = translated({"The pen is red.", "A “pen” and a pen."});
    ASSERT_NE(view, nullptr);
    const std::string first = utf8(1, 1), second = utf8(2, 1);
    ASSERT_NE(first.find("ペン"), std::string::npos) << first;
    ASSERT_TRUE(addTermList());
    CequivPaneSubWnd& bar = m_main->m_wndEquivBar;

    showTerms(1, 5);
    EXPECT_TRUE(bar.IsBarVisible());
    const std::vector<CString> rows = bar.TermRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(platform::cp932ToUtf8(rows[0].GetString()), "pen\t筆\t名詞");
    EXPECT_EQ(underlined(1), "    ___        ");
    // The second sentence's terms are not marked: the marks follow the caret.
    EXPECT_EQ(underlined(2).find('_'), std::string::npos);

    // A click on the term with the caret on the translation side takes the
    // caret to the term in the source and highlights it there.
    pane->MoveCaret(1, 0, 1);
    bar.ClickTerm(0);
    ASSERT_TRUE(pumpUntil([&] { return pane->GetDisplay()->m_nHighlightSentence == 1; }, 5000));
    int sentence = 0, offset = 0;
    short length = 0, side = 0;
    pane->GetCaretPos(&sentence, &offset, &length, &side);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(offset, 4);
    const DeditNHighlight& block = pane->GetDisplay()->m_blockA;
    ASSERT_GE(block.nSource, 1);
    EXPECT_EQ(block.range[0].start, 4);
    EXPECT_EQ(block.range[0].length, 3);

    // For a look at the marks and the list on a real screen (a screenshot run).
    if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS"))
        pumpFor(std::atoi(hold));

    // A double click writes 筆 over the engine's rendering of "pen"; the
    // other sentence keeps its own.
    bar.ActivateTerm(0);
    ASSERT_TRUE(pumpUntil([&] { return utf8(1, 1).find("筆") != std::string::npos; }, 5000)) << utf8(1, 1);
    std::string expected = first;
    expected.replace(expected.find("ペン"), std::string("ペン").size(), "筆");
    EXPECT_EQ(utf8(1, 1), expected);
    EXPECT_EQ(utf8(2, 1), second);
    // The terms are looked up again on the new translation.
    ASSERT_EQ(bar.TermRows().size(), 1u);

    // Two places of one term: both renderings are replaced, the later one
    // first, so that the earlier stays where it was.
    showTerms(2, 4);
    ASSERT_EQ(bar.TermRows().size(), 1u);
    bar.ActivateTerm(0);
    ASSERT_TRUE(pumpUntil([&] { return utf8(2, 1).find("ペン") == std::string::npos; }, 5000)) << utf8(2, 1);
    std::string both = second;
    for (size_t at; (at = both.find("ペン")) != std::string::npos;)
        both.replace(at, std::string("ペン").size(), "筆");
    EXPECT_EQ(utf8(2, 1), both);
}

}  // namespace
