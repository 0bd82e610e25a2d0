// The pair view inside a plain frame: its two panes and split states, the
// splitter drag and double-click, the collapse on shrinking, the backup timer,
// the enable rules of its commands through command updates, and the dynamic
// ids of its popups.
#include "veltoView.h"

#include "../modules/edit/editTestPane.h"

#include "platform/cmdtarget.h"
#include "veltoResources.h"

#include <set>

#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// The tests start from every condition granted and clear one bit at a time, so a command that
// turns off points to the cleared bit.
constexpr DWORD kOuterAll = VIEWC_E | VIEWC_R | VIEWC_S | VIEWC_D | VIEWC_M;

// A view whose surroundings are under the test's control: recording factories stand in for the
// real ones, the outer conditions are a plain field, and a backup is only counted. OnCreate is
// made public through the using declaration.
template <class Base>
class TestView : public Base {
public:
    // GetOuterConditions() returns this at each call, so a test may change it between two commands
    // without rebuilding the view.
    DWORD outer = kOuterAll;
    int backups = 0;
    // Kept in the order createPane() is called. SetUp() relies on that order: index 0 is the upper
    // pane, index 1 the lower.
    std::vector<TestPane*> panes;
    using Base::OnCreate;
    TestView()
    {
        // Set in the constructor so that the recording factories are in place before the frame
        // creates the window and OnCreate runs.
        this->m_pTdicFactory = std::make_unique<RecordingFactory>();
        this->m_pToolFactory = std::make_unique<RecordingFactory>();
        this->m_pFindFactory = std::make_unique<RecordingFactory>();
    }

protected:
    // This override is reached only once the object is fully constructed; a call from the base
    // constructor would not dispatch here.
    CveltoEdit* createPane(int direction) override
    {
        auto* pane = new TestPane(direction, this);
        panes.push_back(pane);
        return pane;
    }
    DWORD GetOuterConditions() override { return outer; }
    void DoBackup() override { ++backups; }
};
using TestViewEJ = TestView<CveltoViewEJ>;

class ViewTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 300;

    void SetUp() override
    {
        doc.m_bAutoDelete = FALSE;  // the fixture owns it
        CCreateContext ctx;
        ctx.m_pCurrentDoc = &doc;
        // The creation hook also stores the pointer, since LoadFrame does not hand the view back
        // to the fixture.
        ctx.m_newView = [this] { return view = new TestViewEJ; };
        frame = new CFrameWnd;
        // A fatal failure here ends SetUp and keeps the test body from running, so the tests use
        // view, upper and lower without checking them for null.
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &ctx));
        ASSERT_NE(view, nullptr);
        frame->mainWindow()->resize(kWidth, kHeight);
        frame->mainWindow()->show();
        for (TestPane* p : view->panes)
            p->fake->fix();
        // Sizes the view itself, because the pixel positions in the tests count from a view
        // exactly 300 high, not from the outer window.
        resizeView(kHeight);
        upper = view->panes.at(0);
        lower = view->panes.at(1);
    }
    void TearDown() override { frame->DestroyWindow(); }

    // OnSize is called directly after the widget is resized, so the panes are laid out on return
    // and no event loop has to run.
    void resizeView(int height)
    {
        view->widget()->resize(kWidth, height);
        view->OnSize(kWidth, height);
    }
    int height() const { return view->widget()->height(); }
    // Both positions are heights in the view, and from must lie on the splitter bar. With only the
    // lower pane shown the bar is at 0.
    void drag(int from, int to)
    {
        view->OnLButtonDown(POINT{10, from});
        view->OnMouseMove(POINT{10, to});
        view->OnLButtonUp(POINT{10, to});
    }
    // As in MFC, FALSE means a command is not disabled merely for having no handler, so a false
    // result reflects an enable rule.
    bool enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(view, FALSE);
        return ui.enabled();
    }
    // Replaces a lone sentence by two source sentences with empty translations, then puts the
    // lower pane's caret at the start of sentence 1. Going through the upper pane's model is
    // enough because both panes share it.
    void fill()
    {
        CdataNBase* model = upper->GetModel();
        if (model->GetSentenceCount() == 1)
            model->DeleteSentence(1, 1);
        model->InsertSentence(model->GetRowCount(), "A pen.", "", 0, 0, 0, "A pen.", 1, 0, 0);
        model->InsertSentence(model->GetRowCount(), "A cat.", "", 0, 0, 0, "A cat.", 1, 0, 0);
        upper->Redraw(1, 1, -1, 6);
        lower->SetCaretPos(1, 0, 0, 0, 1, 0);
    }

    // Held by value and destroyed after TearDown() has destroyed the frame that uses it.
    CDocument doc;
    CFrameWnd* frame = nullptr;
    TestViewEJ* view = nullptr;
    TestPane* upper = nullptr;
    TestPane* lower = nullptr;
};

TEST_F(ViewTest, NewViewShowsOnlyTheLowerPaneWhichIsActive)
{
    EXPECT_EQ(view->GetSplitState(), VIEW_SPLIT_LOWER);
    EXPECT_EQ(view->GetEdit(), lower);
    EXPECT_EQ(upper->m_wFlags & 0x0F00, 0x0500);
    EXPECT_EQ(lower->m_wFlags & 0x0F00, 0x0900);
    EXPECT_EQ(upper->GetModel(), lower->GetModel());
    EXPECT_EQ(upper->widget()->height(), 0);
    // The bar keeps its 5 pixels when the upper pane has no height, so the lower pane is 300 - 5 =
    // 295 high.
    EXPECT_EQ(lower->widget()->geometry(), QRect(0, 5, kWidth, height() - 5));
    EXPECT_EQ(view->GetSplitBarRect().top, 0);
}

TEST_F(ViewTest, DraggingTheBarSplitsOrCollapsesByItsDistanceFromTheEdges)
{
    // Margin 4 and two lines of 16: within 36 pixels of an edge the view collapses.
    struct Case {
        int to;
        WORD state;
        int upperHeight;
    };
    // Each case starts from the state the one before it left. With a height of 300, 20 is under 36
    // and collapses to the lower pane; 280 is over 300 - 36 = 264 and collapses to the upper one,
    // 295 high.
    for (const Case& c : {Case{150, VIEW_SPLIT_BOTH, 150}, Case{20, VIEW_SPLIT_LOWER, 0},
                          Case{height() - 20, VIEW_SPLIT_UPPER, height() - 5}, Case{100, VIEW_SPLIT_BOTH, 100}}) {
        drag(view->GetSplitBarRect().top, c.to);
        EXPECT_EQ(view->GetSplitState(), c.state) << c.to;
        EXPECT_EQ(upper->widget()->height(), c.upperHeight) << c.to;
        EXPECT_EQ(view->m_nTrackY, -1);
    }
    EXPECT_EQ(lower->widget()->geometry(), QRect(0, 105, kWidth, height() - 105));
}

TEST_F(ViewTest, DoubleClickCollapsesToThePreferredPaneAndSplitsAtHalfHeight)
{
    drag(0, 120);
    ASSERT_EQ(view->GetSplitState(), VIEW_SPLIT_BOTH);
    view->OnLButtonDblClk(POINT{10, 120});
    EXPECT_EQ(view->GetSplitState(), VIEW_SPLIT_LOWER);
    EXPECT_EQ(upper->m_nUpperHeight, -VIEW_SPLIT_COLLAPSED);
    // The bar moved to the top with the collapse, so the second double-click aims at 0.
    view->OnLButtonDblClk(POINT{10, 0});
    EXPECT_EQ(view->GetSplitState(), VIEW_SPLIT_BOTH);
    // The split goes to 300 / 2 = 150; the 120 from the drag is not restored.
    EXPECT_EQ(upper->widget()->height(), height() / 2);
}

TEST_F(ViewTest, ShrinkingBelowTheSplitShowsTheUpperPaneUntilTallEnoughAgain)
{
    drag(0, 200);
    resizeView(220);  // below 200 + 4 + 2 x 16
    EXPECT_EQ(view->GetSplitState(), VIEW_SPLIT_UPPER);
    EXPECT_EQ(view->GetEdit(), upper);
    // A collapse caused by the size keeps the split height: 300 is above the limit of 236, so the
    // upper pane returns to 200.
    resizeView(kHeight);
    EXPECT_EQ(view->GetSplitState(), VIEW_SPLIT_BOTH);
    EXPECT_EQ(upper->widget()->height(), 200);
}

TEST_F(ViewTest, BackupTimerSkipsItsTickWhileTheWindowTranslates)
{
    const auto tick = [&] { view->SendMessage(WM_TIMER, reinterpret_cast<WPARAM>(view->GetSafeHwnd())); };
    tick();
    EXPECT_EQ(view->backups, 1);
    lower->trs->busy = 1;
    tick();
    EXPECT_EQ(view->backups, 1);
    view->SendMessage(WM_TIMER, 7);  // another timer of the window
    lower->trs->busy = 0;
    tick();
    // The skipped tick is not made up later: three ticks of the view's own timer give two backups.
    EXPECT_EQ(view->backups, 2);
}

// The states the rules name: a run, an empty document, the engine gone.
TEST_F(ViewTest, EnableRulesFollowTheStatesTheyName)
{
    fill();
    lower->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), lower);
    // Every rule with T, idle (true) and during a run (false), and 36022 the other way.
    const UINT withT[] = {57642, 36004, 36007, 36002, 36021, 36055, 36056, 36114, 36197, 36198,
                          36111, 36181, 36229, 36034, 36091, 36129, 36057};
    for (UINT id : withT)
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(36022));
    lower->trs->busy = 1;
    for (UINT id : withT)
        EXPECT_FALSE(enabled(id)) << "during a run " << id;
    EXPECT_TRUE(enabled(36022));
    lower->trs->busy = 0;

    // The engine gone: the translate and dictionary commands go off, the
    // plain edits stay on.
    view->outer = kOuterAll & ~VIEWC_E;
    for (UINT id : {36021u, 36002u, 36034u, 36057u})
        EXPECT_FALSE(enabled(id)) << id;
    for (UINT id : {57642u, 36114u, 36111u})
        EXPECT_TRUE(enabled(id)) << id;
    // Put back so that in the next block S is the only condition missing.
    view->outer = kOuterAll;

    // A translation-memory search turns the translations off.
    view->outer = kOuterAll & ~VIEWC_S;
    EXPECT_FALSE(enabled(36021));
    EXPECT_TRUE(enabled(36004));
    view->outer = kOuterAll;

    // Without the focus on the pane the K rules go off.
    view->SetFocus();
    // The leading pane is set by hand so that the lower pane stays the active one when the focus
    // moves to the frame. Only the rules that need the focus may then change.
    upper->m_nLeading = 0;
    lower->m_nLeading = 1;
    frame->SetFocus();
    EXPECT_FALSE(enabled(36114));
    EXPECT_TRUE(enabled(36111));
}

TEST_F(ViewTest, EmptyDocumentDisablesTheOneSideCommandsListsAndChecks)
{
    lower->SetFocus();
    ASSERT_TRUE(lower->IsDocumentEmpty());
    // fill() is deliberately not called. The first three ids are enabled in the filled document of
    // the test above, so here the emptiness turns them off.
    for (UINT id : {36114u, 36197u, 36198u, 36097u, 36098u, 36095u, 36096u, 38029u, 36159u})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(36111));
}

TEST_F(ViewTest, FindNextNeedsAFindHistoryWhileFindDoesNot)
{
    fill();
    lower->SetFocus();
    // The history and the options are static and outlive the view, so the test clears the history
    // first and restores both at the end.
    CveltoView::s_findHistory[0].clear();
    EXPECT_TRUE(enabled(36004));
    EXPECT_FALSE(enabled(36005));
    EXPECT_FALSE(enabled(36006));
    CveltoView::s_findHistory[0].push_back("pen");
    EXPECT_TRUE(enabled(36005));
    EXPECT_TRUE(enabled(36006));
    CveltoView::s_wFindOptions[0] |= 0x10;  // a regular expression cannot be searched backwards
    EXPECT_FALSE(enabled(36006));
    CveltoView::s_wFindOptions[0] &= ~0x10;
    CveltoView::s_findHistory[0].clear();
}

TEST_F(ViewTest, CommandsReachTheActivePaneAndTheEngineCheckIsMadeOnArrival)
{
    fill();
    lower->SetFocus();
    view->SendMessage(WM_COMMAND, 36021);
    EXPECT_TRUE(lower->trs->ran(36021));
    EXPECT_FALSE(upper->trs->ran(36021));
    // Without this, ran() would still find the first 36021 and the check below could not tell the
    // two sends apart.
    lower->trs->calls.clear();
    view->outer = kOuterAll & ~VIEWC_E;
    // WM_COMMAND is sent without a command update before it, so the handler itself has to test the
    // condition.
    view->SendMessage(WM_COMMAND, 36021);
    EXPECT_FALSE(lower->trs->ran(36021));
    // A completion goes on whatever the engine says.
    view->SendMessage(WM_COMMAND, 36025);
    EXPECT_TRUE(lower->trs->ran(36025));
}

TEST_F(ViewTest, CandidatePopupIdsPassTheirIndexAndCheckOnlyTheFirst)
{
    fill();
    // The end is exclusive: four candidates take the ids from FIRST to FIRST + 3, and the index is
    // the id less FIRST, here 2.
    view->m_nEquivCmdEnd = VIEW_EQUIV_FIRST + 4;
    view->SendMessage(WM_COMMAND, VIEW_EQUIV_FIRST + 2);
    EXPECT_EQ(lower->m_nEquivMenuIndex, 2);
    // The pane's edit factory got the candidate command with the index in word 2.
    ASSERT_EQ(lower->edit->calls.size(), 1u);
    EXPECT_EQ(lower->edit->calls[0].id, VIEW_EQUIV_FIRST);
    ASSERT_EQ(lower->edit->calls[0].words.size(), 12u);
    EXPECT_EQ(lower->edit->calls[0].words[2], 2u);
    for (UINT id = VIEW_EQUIV_FIRST; id < VIEW_EQUIV_FIRST + 4; ++id) {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(view, FALSE);
        EXPECT_TRUE(ui.enabled());
        EXPECT_EQ(ui.checked(), id == VIEW_EQUIV_FIRST ? 1 : 0);
    }
    // Past the end the id is nobody's.
    CCmdUI past;
    past.m_nID = VIEW_EQUIV_FIRST + 4;
    // OnCmdMsg is called directly because its return value tells whether anyone handled the id,
    // which enabled() would not show.
    EXPECT_FALSE(view->OnCmdMsg(past.m_nID, CN_UPDATE_COMMAND_UI, &past, nullptr));
}

TEST_F(ViewTest, PartOfSpeechIdsGoToTheBaseUntilThePopupIsBuilt)
{
    fill();
    CCmdUI ui;
    ui.m_nID = VIEW_POS_FIRST;
    EXPECT_FALSE(view->OnCmdMsg(VIEW_POS_FIRST, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    // Opens the range of three ids; until then the view leaves them to its base class, as the
    // check above shows.
    view->m_nPosCmdEnd = VIEW_POS_FIRST + 3;
    view->SendMessage(WM_COMMAND, VIEW_POS_FIRST + 1);
    EXPECT_EQ(lower->m_nPosMenuIndex, 1);
    ui.m_nID = VIEW_POS_FIRST + 1;
    ui.DoUpdate(view, FALSE);
    EXPECT_TRUE(ui.enabled());
    EXPECT_EQ(ui.checked(), 0);
}

TEST_F(ViewTest, PartsNoticeFromNoWindowIsIgnoredAndWithoutAPhraseShowsItsMessage)
{
    fill();
    CmsgApi::SetInteractive(false);
    // The record is shared by the process, so messages from earlier tests must go before the
    // counts below mean anything.
    CmsgApi::ClearRecorded();
    view->OnEditChangePartsNotify(5, 12345);
    EXPECT_TRUE(CmsgApi::Recorded().empty());
    view->OnEditChangePartsNotify(5, reinterpret_cast<LPARAM>(frame->GetSafeHwnd()));
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_TRUE(lower->edit->ran(EDITN_CMD_CLEAR_EQUIV));
}

}  // namespace

namespace {

// Walks submenus to any depth. Entries with id 0 are not collected, but their children still are.
void collectIds(const std::vector<platform::MenuItem>& items, std::set<UINT>& ids)
{
    for (const platform::MenuItem& item : items) {
        if (item.id)
            ids.insert(item.id);
        collectIds(item.items, ids);
    }
}

TEST(ViewMenus, TheDocumentMenusReachEveryCommandTheViewEnables)
{
    RegisterVeltoResources();
    std::set<UINT> ids;
    for (UINT menu : {IDR_VELTOTYPE_EJ, IDR_VELTOTYPE_JE})
        if (const auto* items = platform::findMenuResource(menu))
            collectIds(*items, ids);
    // A menu that is not found is skipped above, so this catches the case where neither gave any
    // id.
    ASSERT_FALSE(ids.empty());
    for (UINT id : CveltoView::MenuCommandIds()) {
        // The bookmark categories after the first are filled in when the menu opens.
        if (id > 36250 && id <= 36280)
            continue;
        // Being in either of the two menus is enough. Id 36250 is still checked; 36251 to 36280
        // are passed over.
        EXPECT_TRUE(ids.count(id)) << id;
    }
}

}  // namespace
