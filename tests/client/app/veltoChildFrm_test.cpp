// The document windows inside an MDI frame: the engine calls of their
// activation against a recording engine access, the refusal while another
// window translates, the progress texts of the status bar, the busy icon and
// the timer ids.
#include "veltoChildFrm.h"

#include "veltoView.h"

#include "../modules/edit/editTestPane.h"
#include "client/modules/util/utilRegMessages.h"

#include <QMainWindow>
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>

namespace {

// The calls in order, each with the letter of the window it names.
class RecordingCalls : public CveltoEngineCalls {
public:
    std::vector<std::string> log;
    // Filled by open(). A window that is missing here is logged as "?", so an unexpected one
    // stands out in the comparison.
    std::map<CWnd*, std::string> names;
    BOOL usable = TRUE;
    CWnd* translating = nullptr;  // the window whose run holds the engine
    // Lends its address as an engine pointer that is not null. There is no engine behind it, so
    // nothing may be called through that pointer.
    int engine = 0;

    std::string name(CWnd* w) { return names.count(w) ? names[w] : "?"; }
    // Leaves no entry in the log, so the expected sequences below do not mention it.
    BOOL IsUse(int, int* count) override
    {
        *count = usable ? 0 : 1;
        return usable;
    }
    // A refusal needs two answers together: IsUse says no and this says yes for some window. With
    // translating left null nobody holds the engine.
    BOOL IsAction(int kind, CWnd* frame) override
    {
        log.push_back("IsAction " + std::to_string(kind) + " " + name(frame));
        return frame == translating;
    }
    CengineAccessBase* Connect(int kind, CWnd* frame, int timeOut, BOOL) override
    {
        log.push_back("Connect " + std::to_string(kind) + " " + name(frame) + " " + std::to_string(timeOut));
        return reinterpret_cast<CengineAccessBase*>(&engine);
    }
    void SetActivate(int kind, CWnd* frame, BOOL active) override
    {
        log.push_back("SetActivate " + std::to_string(kind) + " " + name(frame) + " " + std::to_string(active));
    }
    void DisConnect(CWnd* frame) override { log.push_back("DisConnect " + name(frame)); }
    void Release(CWnd* frame) override { log.push_back("Release " + name(frame)); }
};

template <class Base>
class TestView : public Base {
public:
    TestPane* pane = nullptr;

protected:
    CveltoEdit* createPane(int direction) override
    {
        auto* p = new TestPane(direction, this);
        // The upper pane is made first, while m_pUpperEdit is still null, and is not kept. The
        // next one made is the lower pane, which the tests reach through `pane`.
        if (!this->m_pUpperEdit)
            return p;
        pane = p;  // the lower pane, active in a new view
        return p;
    }
    DWORD GetOuterConditions() override { return VIEWC_E | VIEWC_R | VIEWC_S | VIEWC_D; }
};

template <class Base>
class TestFrame : public Base {
public:
    RecordingCalls* calls = nullptr;

protected:
    // Dereferenced without a check, so `calls` must be set before the frame is loaded.
    CveltoEngineCalls& EngineCalls() override { return *calls; }
};

class ChildFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        mdi = new CMDIFrameWnd;
        ASSERT_TRUE(mdi->LoadFrame(0));
        mdi->mainWindow()->resize(600, 400);
    }
    // Done here and not left to the members' destruction, because closing child windows still log
    // into `calls` and use the documents in `docs`.
    void TearDown() override { mdi->DestroyWindow(); }

    // A pair window of the direction, named for the log.
    template <class Frame, class View>
    CveltoChildFrame* open(const std::string& name)
    {
        CCreateContext ctx;
        // A std::list keeps its elements in place as it grows, so the pointers held by windows
        // opened earlier stay valid.
        ctx.m_pCurrentDoc = &docs.emplace_back();
        ctx.m_pCurrentDoc->m_bAutoDelete = FALSE;  // the fixture owns it
        ctx.m_newView = [] { return static_cast<CView*>(new TestView<View>); };
        auto* frame = new TestFrame<Frame>;
        // The recorder and the window's letter are in place before LoadFrame, so calls made during
        // the loading already find both.
        frame->calls = &calls;
        calls.names[frame] = name;
        EXPECT_TRUE(frame->LoadFrame(611, WS_OVERLAPPEDWINDOW, mdi, &ctx));
        auto* view = dynamic_cast<TestView<View>*>(frame->GetActiveView());
        EXPECT_NE(view, nullptr);
        panes[name] = view->pane;
        view->pane->fake->fix();
        // The window opened last is therefore the active one when a test begins its own steps.
        frame->ActivateFrame();
        return frame;
    }
    CveltoChildFrame* openEJ(const std::string& name) { return open<CveltoChildFrameEJ, CveltoViewEJ>(name); }
    CveltoChildFrame* openJE(const std::string& name) { return open<CveltoChildFrameJE, CveltoViewJE>(name); }

    std::list<CDocument> docs;
    std::map<std::string, TestPane*> panes;
    RecordingCalls calls;
    CMDIFrameWnd* mdi = nullptr;
};

TEST_F(ChildFrameTest, ActivationConnectsTheWindowAndDeactivationDisconnectsIt)
{
    CveltoChildFrame* a = openEJ("A");
    CveltoChildFrame* b = openEJ("B");
    calls.log.clear();
    mdi->MDIActivate(a);
    // B was active after the opening. The window that is left gives up its connection before the
    // new one connects, here with kind 0 for EJ and a time-out of 60000.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"DisConnect B", "Connect 0 A 60000"}));
    EXPECT_NE(a->m_pEngine, nullptr);
    // Every activation sets up the window's run state through its pane.
    EXPECT_TRUE(panes["A"]->trs->ran(EDITN_CMD_TRS_INIT));
    (void)b;
}

// A window that translates keeps its connection when it is left: B is marked inactive instead of
// disconnected, and with kind 0 although it is a JE window. On the way back it is marked active
// with its real kind 1 and does not connect again.
TEST_F(ChildFrameTest, TranslatingWindowsAreMarkedInactiveWithFirstArgumentZero)
{
    CveltoChildFrame* a = openJE("A");
    CveltoChildFrame* b = openJE("B");
    panes["B"]->trs->busy = 1;
    calls.log.clear();
    mdi->MDIActivate(a);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"SetActivate 0 B 0", "Connect 1 A 60000"}));
    calls.log.clear();
    mdi->MDIActivate(b);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"DisConnect A", "SetActivate 1 B 1"}));
}

TEST_F(ChildFrameTest, RefusedActivationShowsItsMessageMovesOnAndGoesNoFurther)
{
    CveltoChildFrame* a = openEJ("A");
    openEJ("B");
    CveltoChildFrame* c = openEJ("C");
    mdi->MDIActivate(a);
    panes["A"]->trs->busy = 1;
    calls.usable = FALSE;
    calls.translating = a;
    // C was already set up when it was opened. Without clearing its calls, the last check would
    // see that earlier run.
    panes["C"]->trs->calls.clear();
    calls.log.clear();
    CmsgApi::ClearRecorded();
    mdi->MDIActivate(c);
    // C is refused and the next window after it (round the end: A) is activated.
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().front().style, 257);
    // With the windows in the order A, B, C, the one after C is A again.
    EXPECT_EQ(mdi->MDIGetActive(), a);
    // rfind from position 0 tests the beginning of the entry, so "DisConnect" does not count as a
    // connection.
    for (const std::string& call : calls.log)
        EXPECT_EQ(call.rfind("Connect", 0), std::string::npos) << call;
    EXPECT_FALSE(panes["C"]->trs->ran(EDITN_CMD_TRS_INIT));
}

TEST_F(ChildFrameTest, DirectionWithoutEngineIsNoReasonToRefuseAWindow)
{
    CveltoChildFrame* a = openEJ("A");
    CveltoChildFrame* b = openEJ("B");
    calls.usable = FALSE;  // nobody translates: the direction has no engine
    CmsgApi::ClearRecorded();
    mdi->MDIActivate(a);
    EXPECT_TRUE(CmsgApi::Recorded().empty());
    EXPECT_EQ(mdi->MDIGetActive(), a);
    (void)b;
}

TEST_F(ChildFrameTest, ProgressShowsPercentElapsedTimeAndClearsItsFinalText)
{
    CveltoChildFrame* a = openEJ("A");
    // Step 0 starts the clock, hence the elapsed time of 0.
    EXPECT_EQ(a->ShowProgress(0, 3, "run", TRUE, 3000), 0u);
    EXPECT_TRUE(a->m_wndStatusBar.IsProgressShown());
    // Moves the start back by 1.5 seconds instead of waiting for them.
    a->m_dwProgressStart -= 1500;
    const DWORD elapsed = a->ShowProgress(1, 3, "run", TRUE, 3000);
    EXPECT_GE(elapsed, 1500u);
    // 1 of 3 is 33.3 percent, cut to 33.
    EXPECT_EQ(a->m_nProgressPercent, 33);
    EXPECT_EQ(a->m_wndStatusBar.GetProgress(), 33);
    EXPECT_EQ(std::string(a->m_wndStatusBar.GetProgressMessage()), "run" + J("(1.5秒経過)"));
    a->ShowProgress(2, 3, "run", FALSE, 3000);
    EXPECT_EQ(std::string(a->m_wndStatusBar.GetProgressMessage()), "run");
    // Reaching the total ends the display: the bar goes away and the final text, with the whole
    // time, moves to pane 0.
    a->ShowProgress(3, 3, "done", TRUE, 3000);
    EXPECT_FALSE(a->m_wndStatusBar.IsProgressShown());
    EXPECT_EQ(std::string(a->m_wndStatusBar.GetPaneText(0)), "done" + J("(処理に要した時間 1.5秒)"));
    // The completion id's timer is another one: the text stays.
    a->m_nCompletionCmdId = 36024;
    a->SendMessage(WM_TIMER, 36024);
    EXPECT_FALSE(a->m_wndStatusBar.GetPaneText(0).IsEmpty());
    // The message is sent directly, so the text is cleared without waiting for the timer to run
    // out.
    a->SendMessage(WM_TIMER, a->ClearTimerId());
    EXPECT_TRUE(a->m_wndStatusBar.GetPaneText(0).IsEmpty());
}

TEST_F(ChildFrameTest, WindowTimerIdsNeverMeetTheCompletionIds)
{
    // The handles lie around the reserved range on purpose. If the id were simply the handle,
    // 36022 would fail through its second id, 36022 + 1 = 36023, and 36041 through its first.
    for (UINT_PTR h : {UINT_PTR{0x100}, UINT_PTR{36022}, UINT_PTR{36023}, UINT_PTR{36041}, UINT_PTR{0x7FFFFF}}) {
        const UINT_PTR icon = CveltoChildFrame::IconTimerIdOf(reinterpret_cast<HWND>(h));
        for (UINT_PTR id : {icon, icon + 1, icon + 2})
            EXPECT_TRUE(id < 36023 || id > 36042) << h;
    }
}

TEST_F(ChildFrameTest, BusyIconAlternatesFromBusyAndStopsOnlyWhenRunning)
{
    CveltoChildFrame* a = openEJ("A");
    a->AnimateIcon(FALSE);  // not running: nothing changes
    EXPECT_EQ(a->m_bIconPhase, 1);
    a->AnimateIcon(TRUE);
    ASSERT_NE(a->m_nIconTimer, 0u);
    // Carries the timer's id and the window's handle, as the real notice would, so the steps of
    // the animation can be run without time passing.
    const auto notify = [&](UINT_PTR id) {
        a->SendMessage(WM_CHANGE_ICON_TIMER_NOTIFY, id, reinterpret_cast<LPARAM>(a->GetSafeHwnd()));
    };
    notify(a->m_nIconTimer);
    EXPECT_EQ(a->m_nSheetIcon, 705);
    notify(a->m_nIconTimer + 7);  // another timer's notice
    EXPECT_EQ(a->m_nSheetIcon, 705);
    notify(a->m_nIconTimer);
    EXPECT_EQ(a->m_nSheetIcon, 0);
    a->AnimateIcon(FALSE);
    EXPECT_EQ(a->m_nIconTimer, 0u);
    // The phase is back at its first value, so the next run begins with the busy icon again and
    // not halfway.
    EXPECT_EQ(a->m_bIconPhase, 1);
}

TEST_F(ChildFrameTest, DestructionReleasesTheWindowsConnection)
{
    CveltoChildFrame* a = openEJ("A");
    calls.log.clear();
    a->DestroyWindow();
    // Only the last entry is checked: other calls may come earlier in the destruction, but the
    // release has to close it.
    EXPECT_EQ(calls.log.back(), "Release A");
}

}  // namespace
