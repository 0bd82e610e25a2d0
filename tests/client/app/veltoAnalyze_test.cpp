// Text analysis in the running workbench: the tools menu's command opens the
// analysis of the caret's sentence as the real EJ engine gave it, one dialog
// per window that comes back where the user left it; a sentence without
// information shows an empty analysis and damaged information a message.
#include "workbenchRun.h"
#include "documentText.h"

#include "cmdAnalyze.h"
#include "dataNBase.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "toolAnalyzeDlg.h"
#include "veltoChildFrm.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace {

class WorkbenchAnalyze : public WorkbenchRun {
protected:
    WorkbenchAnalyze() : WorkbenchRun(writeEdictFixture, "QuillonAnalyze") {}

    CveltoView* openDocument(const std::string& lines)
    {
        auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        if (!main || !app.CreateDocument(0, nullptr, TRUE))
            return nullptr;
        m_frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        CveltoView* view = m_frame ? m_frame->GetPairView() : nullptr;
        if (!view)
            return nullptr;
        importLines(view->GetEdit()->GetModel(), work + "/analyze.txt", lines);
        view->GetEdit()->MoveCaret(1, 0, 0);
        m_main = main;
        return view;
    }

    CtoolAnalyzeDlg* analyze(CveltoView* view)
    {
        view->SendMessage(WM_COMMAND, TOOL_CMD_ANALYZE, 0);
        pumpFor(50);
        return CcmdAnalyze::OpenFor(m_frame);
    }

    static std::string withoutBlanks(const std::string& s)
    {
        std::string out;
        for (char c : s)
            if (c != ' ')
                out += c;
        return out;
    }

    CveltoChildFrame* m_frame = nullptr;
    CveltoMainFrame* m_main = nullptr;
};

TEST_F(WorkbenchAnalyze, TheEnginesAnalysisOfTheCaretSentenceIsShownInSourceOrder)
{
    CveltoView* view = openDocument("Dogs eat books.\r\nThis is a pen.\r\n");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(runToEnd(view, 60000));
    view->GetEdit()->MoveCaret(2, 0, 0);
    CtoolAnalyzeDlg* dlg = analyze(view);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->Result(), ToolAnalyzeResult::Built);
    EXPECT_TRUE(dlg->Message().empty());
    EXPECT_TRUE(dlg->IsWindowVisible());
    const CtoolAnalyzeTables& t = dlg->Tables();
    EXPECT_EQ(t.source, "This is a pen.");
    EXPECT_EQ(platform::cp932ToUtf8(t.translation), "これはペンだ。");  // the new document writes plain style
    // The leaves in source order, with what the engine left out between
    // them, give back every non-blank byte of the sentence once.
    std::string joined;
    int last = -1;
    for (const CtoolAnalyzeLeaf& l : t.leaves) {
        EXPECT_GT(l.srcStart, last);
        last = l.srcStart;
        joined += t.source.substr(size_t(l.srcStart), size_t(l.srcLength));
        if (l.trsLength > 0) {
            EXPECT_LE(size_t(l.trsStart + l.trsLength), t.translation.size());
        }
        EXPECT_GT(l.width, 0);  // the window laid the columns out
    }
    EXPECT_EQ(withoutBlanks(joined), withoutBlanks(t.source));
    EXPECT_NE(std::find_if(t.leaves.begin(), t.leaves.end(),
                           [&](const CtoolAnalyzeLeaf& l) {
                               return t.source.substr(size_t(l.srcStart), size_t(l.srcLength)) == "pen" &&
                                      platform::cp932ToUtf8(t.translation.substr(size_t(l.trsStart),
                                                                                 size_t(l.trsLength))) == "ペン";
                           }),
              t.leaves.end());
    for (const CtoolAnalyzePhrase& p : t.phrases) {
        EXPECT_GE(p.depth, 1);
        EXPECT_LE(p.depth, t.maxDepth);
        EXPECT_LE(size_t(p.start + p.span), t.source.size());
    }
    closeWithoutSaving(m_main);
}

// A phrase the user marked goes to the engine with the sentence; the
// engine's information holds it over its words, and the analysis brackets
// exactly those words, one level up.
TEST_F(WorkbenchAnalyze, APhraseTheEngineWasGivenIsBracketedOverItsWords)
{
    CveltoView* view = openDocument("This is a red pen.\r\n");
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->SetSelection(1, 8, 0, 1, 17, 0, 0);  // "a red pen"
    ASSERT_GE(pane->AddPhrase(6), 0);         // a noun phrase
    pane->ClearMarks(0);
    ASSERT_TRUE(runToEnd(view, 60000));
    pane->MoveCaret(1, 0, 0);
    CtoolAnalyzeDlg* dlg = analyze(view);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->Result(), ToolAnalyzeResult::Built);
    const CtoolAnalyzeTables& t = dlg->Tables();
    ASSERT_EQ(t.phrases.size(), 1u);
    EXPECT_EQ(t.source.substr(size_t(t.phrases[0].start), size_t(t.phrases[0].span)), "a red pen");
    EXPECT_EQ(t.phrases[0].depth, 1);
    EXPECT_EQ(t.maxDepth, 1);
    // Its words are leaves of their own, in source order.
    std::vector<std::string> inside;
    for (const CtoolAnalyzeLeaf& l : t.leaves)
        if (l.srcStart >= t.phrases[0].start && l.srcStart < t.phrases[0].start + t.phrases[0].span)
            inside.push_back(t.source.substr(size_t(l.srcStart), size_t(l.srcLength)));
    EXPECT_EQ(inside, (std::vector<std::string>{"a", "red", "pen"}));
    closeWithoutSaving(m_main);
}

// Two phrases the user marked, one inside the other, come back from the
// engine nested: the outer one stands a level above the inner, and each
// spans exactly its own words, which stay in source order.
TEST_F(WorkbenchAnalyze, APhraseMarkedInsideAnotherStandsALevelBelowIt)
{
    CveltoView* view = openDocument("I put the red pen on the desk.\r\n");
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    pane->SetSelection(1, 6, 0, 1, 29, 0, 0);  // "the red pen on the desk"
    ASSERT_GE(pane->AddPhrase(6), 0);
    pane->ClearMarks(0);
    pane->SetSelection(1, 21, 0, 1, 29, 0, 0);  // "the desk"
    ASSERT_GE(pane->AddPhrase(6), 0);
    pane->ClearMarks(0);
    ASSERT_TRUE(runToEnd(view, 60000));
    pane->MoveCaret(1, 0, 0);
    CtoolAnalyzeDlg* dlg = analyze(view);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->Result(), ToolAnalyzeResult::Built);
    const CtoolAnalyzeTables& t = dlg->Tables();
    auto text = [&](int start, int span) { return t.source.substr(size_t(start), size_t(span)); };
    std::vector<std::string> words;
    for (size_t i = 0; i < t.leaves.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(t.leaves[i].srcStart, t.leaves[i - 1].srcStart);
        }
        words.push_back(text(t.leaves[i].srcStart, t.leaves[i].srcLength));
    }
    EXPECT_EQ(words, (std::vector<std::string>{"I", "put", "the", "red", "pen", "on", "the", "desk", "."}));
    std::map<std::string, int> depthOf;
    for (const CtoolAnalyzePhrase& ph : t.phrases)
        depthOf[text(ph.start, ph.span)] = ph.depth;
    EXPECT_EQ(depthOf, (std::map<std::string, int>{{"the red pen on the desk", 2}, {"the desk", 1}}));
    EXPECT_EQ(t.maxDepth, 2);
    closeWithoutSaving(m_main);
}

TEST_F(WorkbenchAnalyze, ASecondAnalysisReplacesTheFirstWhereItStood)
{
    CveltoView* view = openDocument("Dogs eat books.\r\n");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(runToEnd(view, 60000));
    CtoolAnalyzeDlg* first = analyze(view);
    ASSERT_NE(first, nullptr);
    first->widget()->setGeometry(120, 90, 500, 180);
    const HWND firstWindow = first->GetSafeHwnd();
    CtoolAnalyzeDlg* second = analyze(view);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CWnd::FromHandle(firstWindow), nullptr);  // closed, not hidden
    EXPECT_EQ(second->widget()->geometry(), QRect(120, 90, 500, 180));
    closeWithoutSaving(m_main);
}

TEST_F(WorkbenchAnalyze, NoInformationShowsNothingAndDamagedInformationSaysSo)
{
    CveltoView* view = openDocument("Dogs eat books.\r\nThis is a pen.\r\n");
    ASSERT_NE(view, nullptr);
    // Before any translation the sentence has no information: an empty analysis.
    CtoolAnalyzeDlg* empty = analyze(view);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Tables().leaves.empty());
    EXPECT_TRUE(empty->Message().empty());

    ASSERT_TRUE(runToEnd(view, 60000));
    CveltoEdit* pane = view->GetEdit();
    std::string info(64000, '\0');
    int length = 0;
    pane->GetTranslateInfo(1, &length, info.data(), int(info.size()), nullptr, nullptr);
    ASSERT_GT(length, 40);
    // The engine's information cut short, as a damaged pair file would hold it.
    pane->SetSentenceInfo(1, length / 2, info.data(), nullptr, nullptr);
    pane->MoveCaret(1, 0, 0);
    CtoolAnalyzeDlg* damaged = analyze(view);
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->Result(), ToolAnalyzeResult::Refused);
    EXPECT_TRUE(damaged->Tables().leaves.empty());
    EXPECT_EQ(damaged->Message(), "この文の解析情報は壊れているため表示できません。");
    closeWithoutSaving(m_main);
}

TEST_F(WorkbenchAnalyze, ALongSentenceScrollsWithinItsRange)
{
    std::string sentence;
    for (int i = 0; i < 30; ++i)
        sentence += "Dogs eat books and ";
    sentence += "dogs eat books.\r\n";
    CveltoView* view = openDocument(sentence);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(runToEnd(view, 60000));
    CtoolAnalyzeDlg* dlg = analyze(view);
    ASSERT_NE(dlg, nullptr);
    CtoolAnalyzeWnd* wnd = dlg->Window();
    ASSERT_GT(wnd->ScrollRange(), 1);
    EXPECT_EQ(wnd->ScrollRange(), wnd->TotalWidth() - wnd->widget()->width());
    wnd->Scroll(SB_LINEUP);
    EXPECT_EQ(wnd->ScrollPos(), 0);
    wnd->Scroll(SB_LINEDOWN);
    const int line = wnd->ScrollPos();
    EXPECT_GT(line, 0);
    wnd->Scroll(SB_PAGEDOWN);
    EXPECT_EQ(wnd->ScrollPos(), line + wnd->widget()->width() / 4);
    for (int i = 0; i < 400; ++i)
        wnd->Scroll(SB_PAGEDOWN);
    EXPECT_EQ(wnd->ScrollPos(), wnd->ScrollRange());
    closeWithoutSaving(m_main);
}

}  // namespace
