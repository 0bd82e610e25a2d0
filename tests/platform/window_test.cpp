// Window table, messages across threads, registered messages, timers, message
// maps and command routing.
#include "platform/app.h"
#include "platform/window.h"
#include "testPump.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Creates CWnd objects over real Qt widgets, drives them with messages, timers and commands, and
// compares what their message maps recorded. A message sent on the UI thread is checked right
// after the call; posted messages, timers and sends from workers need the event loop, so those
// tests pump it until the result arrives. Later tests cover map inheritance, paint pacing, the
// route of a command from frame to view to application, and whole application runs judged by their
// exit code. The timer tests that use a callback share callbackTicks and clear it before they
// start.
const UINT kRecorded = WM_APP + 1;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool onUiThread;
};

// Records what reaches its map and answers kRecorded with wParam * 2.
class RecordingWnd : public CWnd {
public:
    // The defaults make a visible top-level window. With a parent, id becomes the control ID that
    // GetDlgItem looks up.
    BOOL make(CWnd* parent = nullptr, UINT id = 0, DWORD style = WS_VISIBLE)
    {
        return Create(new QWidget, parent, id, style);
    }
    std::vector<Received> got;
    std::vector<UINT_PTR> timers;
    int destroyed = 0;
    // Not owned. Several windows can point to one list, which then shows the order of destruction
    // across them; null records nothing.
    std::vector<HWND>* destroyOrder = nullptr;

protected:
    afx_msg LRESULT OnRecorded(WPARAM w, LPARAM l)
    {
        got.push_back({kRecorded, w, l, QThread::currentThread() == qApp->thread()});
        // The doubled value ties an answer to its message: 21 has to come back as 42, which a
        // default result of 0 cannot imitate.
        return static_cast<LRESULT>(w * 2);
    }
    afx_msg void OnTimer(UINT_PTR id) { timers.push_back(id); }
    afx_msg void OnDestroy()
    {
        ++destroyed;
        if (destroyOrder)
            destroyOrder->push_back(m_hWnd);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
    ON_MESSAGE(kRecorded, &RecordingWnd::OnRecorded)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(RegisterWindowMessage, OneIdPerNameIgnoringAsciiCase)
{
    const UINT a = RegisterWindowMessageA("QUILLON_TEST_ALPHA");
    const UINT b = RegisterWindowMessageA("QUILLON_TEST_BETA");
    // Registered messages have the range 0xC000 to 0xFFFF to themselves, so they cannot collide
    // with WM_APP based ones such as kRecorded.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_GE(b, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, RegisterWindowMessageA("QUILLON_TEST_ALPHA"));
    EXPECT_EQ(a, RegisterWindowMessageA("quillon_test_Alpha"));
    // Zero reports failure; no registered message has that number.
    EXPECT_EQ(0u, RegisterWindowMessageA(""));
    EXPECT_EQ(0u, RegisterWindowMessageA(nullptr));
}

TEST(RegisterWindowMessage, TrailBytesAreNotCaseFolded)
{
    // 0x83 0x41 and 0x83 0x61 are two different katakana; their trail bytes
    // happen to be 'A' and 'a'.
    EXPECT_NE(RegisterWindowMessageA("MSG_\x83\x41"), RegisterWindowMessageA("MSG_\x83\x61"));
    // The counterpart: the ASCII letters in front are still folded when the trail bytes are equal.
    EXPECT_EQ(RegisterWindowMessageA("msg_\x83\x41"), RegisterWindowMessageA("MSG_\x83\x41"));
}

TEST(RegisterWindowMessage, ThreadsRegisteringOneNameAgree)
{
    // Sized before the threads start, so each writes its own element and the vector never
    // reallocates under them.
    std::vector<UINT> ids(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&ids, i] { ids[i] = RegisterWindowMessageA(i % 2 ? "Quillon_Race" : "QUILLON_RACE"); });
    for (auto& t : threads)
        t.join();
    for (UINT id : ids)
        EXPECT_EQ(ids[0], id);
}

TEST(WindowTable, HandlesAreSmallAndNeverReused)
{
    RecordingWnd first;
    ASSERT_TRUE(first.make());
    // Copied because DestroyWindow clears m_hWnd, and the stale value is what the rest of the test
    // is about.
    const HWND old = first.m_hWnd;
    EXPECT_LT(reinterpret_cast<UINT_PTR>(old), 0x1000000u);
    EXPECT_TRUE(IsWindow(old));
    EXPECT_EQ(&first, CWnd::FromHandle(old));
    EXPECT_TRUE(first.DestroyWindow());
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(nullptr, first.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandle(old));
    EXPECT_EQ(nullptr, platformWidgetOf(old));

    // Created after the first is gone, when a table that recycled free entries would hand out the
    // old value again.
    RecordingWnd second;
    ASSERT_TRUE(second.make());
    EXPECT_NE(old, second.m_hWnd);
    // If the stale handle led to the second window, its handler would answer 2 and record the
    // message.
    EXPECT_EQ(0, SendMessageA(old, kRecorded, 1, 0));
    EXPECT_TRUE(second.got.empty());
}

TEST(WindowTable, ParentChildAndControlIds)
{
    RecordingWnd parent, child, other;
    ASSERT_TRUE(parent.make());
    ASSERT_TRUE(child.make(&parent, 1001));
    ASSERT_TRUE(other.make(&parent, 1002));
    EXPECT_EQ(parent.m_hWnd, GetParent(child.m_hWnd));
    EXPECT_EQ(&parent, child.GetParent());
    // A top-level window has no parent, so null is the right answer here and not an error.
    EXPECT_EQ(nullptr, GetParent(parent.m_hWnd));
    EXPECT_EQ(child.m_hWnd, GetDlgItem(parent.m_hWnd, 1001));
    EXPECT_EQ(&other, parent.GetDlgItem(1002));
    EXPECT_EQ(nullptr, GetDlgItem(parent.m_hWnd, 1003));
    EXPECT_EQ(1001, GetDlgCtrlID(child.m_hWnd));
    EXPECT_EQ(child.m_hWnd, platform::handleOf(child.widget()));
}

TEST(WindowTable, DestroyReachesParentFirstThenChildren)
{
    std::vector<HWND> order;
    RecordingWnd parent, child, grandchild;
    ASSERT_TRUE(parent.make());
    ASSERT_TRUE(child.make(&parent, 1));
    ASSERT_TRUE(grandchild.make(&child, 2));
    parent.destroyOrder = child.destroyOrder = grandchild.destroyOrder = &order;
    // Taken before the destruction, since each m_hWnd is null afterwards.
    const std::vector<HWND> expected = {parent.m_hWnd, child.m_hWnd, grandchild.m_hWnd};
    ASSERT_TRUE(DestroyWindow(parent.m_hWnd));
    EXPECT_EQ(expected, order);
    for (HWND h : expected)
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(nullptr, child.m_hWnd);
    // A handle can be destroyed once; the second attempt finds nothing and reports failure.
    EXPECT_FALSE(DestroyWindow(expected[0]));
}

TEST(WindowTable, SendToDescendantsReachesChildrenAndDeeperOnlyWhenAsked)
{
    RecordingWnd top, child, grandchild;
    ASSERT_TRUE(top.make());
    ASSERT_TRUE(child.make(&top, 1));
    ASSERT_TRUE(grandchild.make(&child, 2));
    top.SendMessageToDescendants(kRecorded, 1, 0, FALSE);
    // The first send stops at the direct children, the second goes deeper. The child therefore
    // gets both, the grandchild only the one with wParam 2, and the window that sends gets
    // neither.
    top.SendMessageToDescendants(kRecorded, 2, 0, TRUE);
    EXPECT_TRUE(top.got.empty());
    ASSERT_EQ(2u, child.got.size());
    ASSERT_EQ(1u, grandchild.got.size());
    EXPECT_EQ(2u, grandchild.got[0].wParam);
}

TEST(WindowTable, WidgetDeletedByQtLeavesTable)
{
    RecordingWnd parent;
    ASSERT_TRUE(parent.make());
    auto* child = new RecordingWnd;
    ASSERT_TRUE(child->make(&parent, 7));
    const HWND h = child->m_hWnd;
    // Deletes the widget behind the CWnd's back, as Qt does with the children of a deleted parent.
    // The CWnd object itself survives and must lose its handle.
    delete child->widget();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(nullptr, child->m_hWnd);
    delete child;
}

TEST(WindowText, RoundTripsCp932AndTruncatesAtCharacters)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    // "日本" in CP932, then "ab".
    const char* text = "\x93\xfa\x96\x7b" "ab";
    // The text is written as two literals because 'a' and 'b' are hex digits and would otherwise
    // be read as part of the escape before them.
    ASSERT_TRUE(SetWindowTextA(w.m_hWnd, text));
    // Lengths count CP932 bytes without the terminator: two characters of 2 bytes and two of 1
    // make 6, though the Qt title has only 4 characters.
    EXPECT_EQ(6, GetWindowTextLengthA(w.m_hWnd));
    char buf[16];
    EXPECT_EQ(6, GetWindowTextA(w.m_hWnd, buf, sizeof buf));
    EXPECT_STREQ(text, buf);
    EXPECT_EQ(QString::fromUtf8("日本ab"), w.widget()->windowTitle());
    // Room for 3 bytes: one whole character, not a character and a half.
    EXPECT_EQ(2, GetWindowTextA(w.m_hWnd, buf, 4));
    EXPECT_STREQ("\x93\xfa", buf);
    CString s;
    w.GetWindowText(s);
    EXPECT_EQ(CString(text), s);
    EXPECT_EQ(0, GetWindowTextA(nullptr, buf, sizeof buf));
}

TEST(WindowState, EnableAndShowReportThePreviousState)
{
    RecordingWnd parent, child;
    // Style 0 lacks WS_VISIBLE, so the parent starts hidden.
    ASSERT_TRUE(parent.make(nullptr, 0, 0));
    ASSERT_TRUE(child.make(&parent, 5));
    EXPECT_TRUE(IsWindowEnabled(child.m_hWnd));
    // The result tells whether the window was disabled before, not whether the call worked.
    EXPECT_FALSE(EnableWindow(child.m_hWnd, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(child.m_hWnd));
    EXPECT_TRUE(EnableWindow(child.m_hWnd, TRUE));  // was disabled
    EXPECT_TRUE(IsWindowEnabled(child.m_hWnd));

    // Child of a hidden parent: visible in its own right, not on screen.
    EXPECT_FALSE(IsWindowVisible(child.m_hWnd));
    // ShowWindow reports the window's own earlier state, so it gives TRUE here although the hidden
    // parent kept the child off the screen.
    EXPECT_TRUE(ShowWindow(child.m_hWnd, SW_HIDE));
    EXPECT_FALSE(ShowWindow(child.m_hWnd, SW_SHOW));
    EXPECT_FALSE(ShowWindow(parent.m_hWnd, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child.m_hWnd));
    // Hiding the parent takes the child off the screen too, without a call on the child.
    EXPECT_TRUE(ShowWindow(parent.m_hWnd, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child.m_hWnd));
}

TEST(WindowState, FocusFollowsSetFocus)
{
    RecordingWnd parent, a, b;
    ASSERT_TRUE(parent.make());
    ASSERT_TRUE(a.make(&parent, 1));
    ASSERT_TRUE(b.make(&parent, 2));
    a.widget()->setFocusPolicy(Qt::StrongFocus);
    b.widget()->setFocusPolicy(Qt::StrongFocus);
    SetFocus(a.m_hWnd);
    EXPECT_EQ(a.m_hWnd, GetFocus());
    // SetFocus returns the window that had the focus before, here a, and not the one that receives
    // it.
    EXPECT_EQ(a.m_hWnd, SetFocus(b.m_hWnd));
    EXPECT_EQ(&b, CWnd::GetFocus());
}

TEST(Messages, PostFromWorkerArrivesOnUiThreadInOrder)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    // The worker gets only the handle, so it never touches the CWnd object, which belongs to the
    // UI thread.
    const HWND h = w.m_hWnd;
    std::thread worker([h] {
        for (int i = 0; i < 200; ++i)
            PostMessageA(h, kRecorded, static_cast<WPARAM>(i), 0);
    });
    // Joining before the loop runs works because a post does not wait for delivery. All 200
    // messages are queued by the time got is checked.
    worker.join();
    EXPECT_TRUE(w.got.empty());  // nothing before the event loop runs
    ASSERT_TRUE(pumpUntil([&] { return w.got.size() == 200; }));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(static_cast<WPARAM>(i), w.got[static_cast<size_t>(i)].wParam);
        EXPECT_TRUE(w.got[static_cast<size_t>(i)].onUiThread);
    }
}

TEST(Messages, PostToWindowDestroyedBeforeDeliveryIsDropped)
{
    auto* w = new RecordingWnd;
    ASSERT_TRUE(w->make());
    const HWND h = w->m_hWnd;
    ASSERT_TRUE(PostMessageA(h, kRecorded, 1, 0));
    // The message is still queued at this point, so its handle has to be looked up at delivery and
    // not at posting.
    delete w;
    pumpFor(30);  // would crash or record into freed memory if delivered
    EXPECT_FALSE(PostMessageA(h, kRecorded, 2, 0));
}

TEST(Messages, SendFromWorkerRunsOnUiThreadAndWaits)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    const HWND h = w.m_hWnd;
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread worker([&] {
        result = SendMessageA(h, kRecorded, 21, 5);
        done = true;
    });
    // Pumping has to come before join(): the worker waits inside SendMessageA until this thread
    // runs the handler, so joining first would block both for good.
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    // result is a plain variable; reading it after join() is what makes the worker's write visible
    // without a race.
    EXPECT_EQ(42, result);
    ASSERT_EQ(1u, w.got.size());
    EXPECT_TRUE(w.got[0].onUiThread);
    EXPECT_EQ(5, w.got[0].lParam);
}

TEST(Messages, SendsFromSeveralWorkersEachGetTheirOwnAnswer)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    const HWND h = w.m_hWnd;
    constexpr int kThreads = 4, kSends = 50;
    std::atomic<int> finished{0};
    std::vector<std::vector<LRESULT>> answers(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // Each wParam is unique across the threads, so a mixed-up answer shows. Thread 3's
            // last send carries 3049 and must get 6098.
            for (int i = 0; i < kSends; ++i)
                answers[size_t(t)].push_back(SendMessageA(h, kRecorded, WPARAM(t * 1000 + i), t));
            ++finished;
        });
    ASSERT_TRUE(pumpUntil([&] { return finished.load() == kThreads; }));
    // The loop above already saw every worker count itself finished, so these joins do not wait
    // for a message to be handled.
    for (auto& worker : workers)
        worker.join();
    ASSERT_EQ(size_t(kThreads * kSends), w.got.size());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(size_t(kSends), answers[size_t(t)].size());
        for (int i = 0; i < kSends; ++i)
            EXPECT_EQ(LRESULT(2 * (t * 1000 + i)), answers[size_t(t)][size_t(i)]) << t << " " << i;
    }
    for (const Received& r : w.got)
        EXPECT_TRUE(r.onUiThread);
}

TEST(Messages, SendIsSynchronousOnTheUiThread)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    // There is no pumping in between: on its own thread a send calls the handler directly, and 7
    // comes back as 14.
    EXPECT_EQ(14, w.SendMessage(kRecorded, 7, 0));
    EXPECT_EQ(1u, w.got.size());
}

TEST(Messages, BroadcastReachesTopLevelWindowsOnly)
{
    RecordingWnd top1, top2, child;
    ASSERT_TRUE(top1.make());
    ASSERT_TRUE(top2.make());
    ASSERT_TRUE(child.make(&top1, 3));
    // The lParam carries the sender's handle, so a receiver can tell who broadcast. The sender is
    // a top-level window and gets the message as well.
    ASSERT_TRUE(PostMessageA(HWND_BROADCAST, kRecorded, 9, reinterpret_cast<LPARAM>(top1.m_hWnd)));
    ASSERT_TRUE(pumpUntil([&] { return top1.got.size() == 1 && top2.got.size() == 1; }));
    EXPECT_TRUE(child.got.empty());
    EXPECT_EQ(reinterpret_cast<LPARAM>(top1.m_hWnd), top2.got[0].lParam);
}

TEST(Messages, PeekMessageTakesPostedMessagesInOrder)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    PostMessageA(w.m_hWnd, kRecorded, 1, 0);
    PostMessageA(w.m_hWnd, kRecorded, 2, 0);
    MSG msg;
    // PM_NOREMOVE only looks, which is why the next call returns the same message with wParam 1.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(1u, msg.wParam);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(1u, msg.wParam);
    EXPECT_EQ(w.m_hWnd, msg.hwnd);
    // Taking a message out of the queue runs no handler; that happens in DispatchMessageA.
    EXPECT_TRUE(w.got.empty());
    DispatchMessageA(&msg);
    ASSERT_EQ(1u, w.got.size());
    // A filter that matches nothing leaves the queue alone; the pump then
    // delivers the rest.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    ASSERT_TRUE(pumpUntil([&] { return w.got.size() == 2; }));
    EXPECT_EQ(2u, w.got[1].wParam);
    // Pumps a little longer to show that the message already taken by hand is not delivered a
    // second time.
    pumpFor(20);
    EXPECT_EQ(2u, w.got.size());
}

TEST(Timers, WindowTimerFiresUntilKilled)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    EXPECT_EQ(77u, w.SetTimer(77, 10));
    ASSERT_TRUE(pumpUntil([&] { return w.timers.size() >= 3; }));
    for (UINT_PTR id : w.timers)
        EXPECT_EQ(77u, id);
    EXPECT_TRUE(w.KillTimer(77));
    // The second kill finds no timer and says so, which proves that the first one removed it.
    EXPECT_FALSE(w.KillTimer(77));
    const size_t fired = w.timers.size();
    // Long enough for several 10 ms intervals, so a timer still alive would raise the count.
    pumpFor(60);
    EXPECT_EQ(fired, w.timers.size());
}

// Shared by the whole namespace because a timer callback is a plain function and cannot capture a
// test's locals.
std::vector<std::pair<HWND, UINT_PTR>> callbackTicks;
void CALLBACK onTick(HWND h, UINT message, UINT_PTR id, DWORD)
{
    if (message == WM_TIMER)
        callbackTicks.emplace_back(h, id);
}

// The run sets and kills its response timer once per sentence, under one id.
TEST(Timers, TimerSetAgainAfterItsKillRunsAsNew)
{
    RecordingWnd w;
    ASSERT_TRUE(w.make());
    callbackTicks.clear();
    ASSERT_EQ(78u, SetTimer(w.m_hWnd, 78, 10, onTick));
    ASSERT_TRUE(pumpUntil([] { return !callbackTicks.empty(); }));
    EXPECT_TRUE(w.KillTimer(78));
    // Set again without a callback: WM_TIMER now, and nothing to the old callback.
    const size_t ticks = callbackTicks.size();
    EXPECT_EQ(78u, w.SetTimer(78, 10));
    ASSERT_TRUE(pumpUntil([&] { return w.timers.size() >= 2; }));
    // Setting the same id without a callback must drop the earlier callback and not fall back to
    // it.
    EXPECT_EQ(ticks, callbackTicks.size());
    EXPECT_TRUE(w.KillTimer(78));
    // One kill is enough even though the id was set twice; no second timer is left under it.
    EXPECT_FALSE(w.KillTimer(78));
    const size_t fired = w.timers.size();
    pumpFor(40);
    EXPECT_EQ(fired, w.timers.size());
}

TEST(Timers, CallbackTimerAndTimersEndWithTheirWindow)
{
    callbackTicks.clear();
    auto* w = new RecordingWnd;
    ASSERT_TRUE(w->make());
    const HWND h = w->m_hWnd;
    // The id is the window handle, as busy-icon animations use it.
    const auto id = reinterpret_cast<UINT_PTR>(h);
    ASSERT_EQ(id, SetTimer(h, id, 10, onTick));
    ASSERT_TRUE(pumpUntil([] { return callbackTicks.size() >= 2; }));
    EXPECT_EQ(h, callbackTicks[0].first);
    EXPECT_EQ(id, callbackTicks[0].second);
    EXPECT_TRUE(w->timers.empty());  // the callback took them, not WM_TIMER
    // Deleting the object destroys its window, and the timer has to go with it, or the callback
    // would still be called with a dead handle.
    delete w;
    const size_t fired = callbackTicks.size();
    pumpFor(50);
    EXPECT_EQ(fired, callbackTicks.size());
    // The timer is already gone, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(h, id));
}

// ---- message maps

const UINT kBaseOnly = WM_APP + 10;
// Handled in the base and in the derived map, to show which entry wins.
const UINT kBoth = WM_APP + 11;
// The number is known only at run time, so its map entry is ON_REGISTERED_MESSAGE instead of
// ON_MESSAGE.
const UINT kRegisteredTest = RegisterWindowMessageA("QUILLON_TEST_REGISTERED");

class BaseWnd : public CWnd {
public:
    // Shared by the handlers of both classes, so one list shows which of them ran and in what
    // order.
    std::vector<std::string> log;

protected:
    afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM) { log.push_back("base-only"); return 1; }
    afx_msg LRESULT OnBoth(WPARAM, LPARAM) { log.push_back("base-both"); return 2; }
    afx_msg virtual void OnVirtualCommand() { log.push_back("base-virtual"); }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { log.push_back("registered"); return static_cast<LRESULT>(w); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_MESSAGE(kBaseOnly, &BaseWnd::OnBaseOnly)
    ON_MESSAGE(kBoth, &BaseWnd::OnBoth)
    ON_COMMAND(500, &BaseWnd::OnVirtualCommand)
    ON_REGISTERED_MESSAGE(kRegisteredTest, &BaseWnd::OnRegistered)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    // Not an override: it has its own name, and it wins only because the derived map is searched
    // first.
    afx_msg LRESULT OnBothDerived(WPARAM, LPARAM) { log.push_back("derived-both"); return 3; }
    // The derived map has no entry for 500. The base's entry is found, and its member pointer
    // calls this override by virtual dispatch.
    void OnVirtualCommand() override { log.push_back("derived-virtual"); }
    afx_msg void OnRange(UINT id) { log.push_back("range-" + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

// Both ends of the range belong to it, so 609 is handled and 610 is not.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(kBoth, &DerivedWnd::OnBothDerived)
    ON_COMMAND_RANGE(600, 609, &DerivedWnd::OnRange)
END_MESSAGE_MAP()

namespace {

// Counts its paints and remembers the last one's region.
class PaintCounter : public QWidget {
public:
    int paints = 0;
    QRegion last;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        // Replaced at each paint, not added up, so it tells only what the latest paint covered.
        last = e->region();
    }
};

}  // namespace

// Changes a millisecond apart (a translation run's) are painted together, a
// frame at a time, and the last change is painted all the same.
TEST(Paints, TopLevelWindowIsPaintedAtMostOnceAFrameAndNothingIsLost)
{
    auto* counter = new PaintCounter;
    counter->resize(200, 200);
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(counter, nullptr, 0, WS_VISIBLE));
    ASSERT_TRUE(pumpUntil([&] { return counter->paints > 0; }));
    // Lets the paints that follow the first showing settle, so they are not counted against the
    // limit.
    pumpFor(60);
    const int before = counter->paints;
    QElapsedTimer clock;
    clock.start();
    int changes = 0;
    while (clock.elapsed() < 400) {
        // Moves the rectangle in steps of 20 and starts over after ten: change 13 goes to x = 60.
        // Neighbouring changes thus never cover the same spot.
        counter->update(changes % 10 * 20, 0, 10, 10);
        ++changes;
        pumpFor(1);
    }
    const qint64 spent = clock.elapsed();
    // For a loop of 400 ms this gives 400 / 40 + 3 = 13 paints. The measured time is used because
    // the last pump can overrun.
    const int bound = int(spent / 40) + 3;  // one paint a 40 ms frame, and the first and the last
    EXPECT_LE(counter->paints - before, bound);
    // Keeps the limit meaningful: with fewer changes than allowed paints, even painting every
    // change would pass.
    EXPECT_GT(changes, bound);
    // Lies below rows 0 to 9, the only ones the loop changed, so a leftover update from the loop
    // cannot stand in for it.
    const QRect lastChange(0, 100, 10, 10);
    counter->update(lastChange);
    EXPECT_TRUE(pumpUntil([&] { return counter->last.contains(lastChange); }));
    wnd.DestroyWindow();
}

TEST(MessageMap, DerivedEntriesComeFirstAndChainToTheBase)
{
    DerivedWnd w;
    ASSERT_TRUE(w.Create(new QWidget));
    // The result is 3 and not 2, and the log holds no "base-both": a handled message does not go
    // on to the base.
    EXPECT_EQ(3, w.SendMessage(kBoth));
    EXPECT_EQ(1, w.SendMessage(kBaseOnly));
    // The handler returns its wParam, so 11 shows that the parameter came through as well.
    EXPECT_EQ(11, w.SendMessage(kRegisteredTest, 11));
    // A command of the base's map calls the derived override.
    w.SendMessage(WM_COMMAND, 500, 0);
    w.SendMessage(WM_COMMAND, 603, 0);
    w.SendMessage(WM_COMMAND, 610, 0);  // outside the range: nobody
    const std::vector<std::string> expected = {"derived-both", "base-only", "registered", "derived-virtual",
                                               "range-603"};
    EXPECT_EQ(expected, w.log);
}

TEST(MessageMap, UnmappedMessagesReachDefWindowProc)
{
    BaseWnd w;
    ASSERT_TRUE(w.Create(new QWidget));
    // With no entry in any map, the default procedure answers 0.
    EXPECT_EQ(0, w.SendMessage(WM_APP + 99));
    const HWND h = w.m_hWnd;
    // WM_CLOSE's default destroys the window.
    w.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(h));
}

// ---- command routing

class ViewTarget : public CCmdTarget {
public:
    int saves = 0;

protected:
    afx_msg void OnSave() { ++saves; }
    afx_msg void OnUpdateSave(CCmdUI* ui)
    {
        // Each of the three settings differs from what a command without an update handler shows,
        // so the test can tell that this handler ran.
        ui->Enable(FALSE);
        ui->SetCheck(1);
        ui->SetText("\x95\xdb\x91\xb6");  // CP932 "保存"
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ViewTarget, CCmdTarget)
    ON_COMMAND(100, &ViewTarget::OnSave)
    ON_UPDATE_COMMAND_UI(100, &ViewTarget::OnUpdateSave)
END_MESSAGE_MAP()

class RoutingApp : public CWinApp {
public:
    int abouts = 0;

protected:
    afx_msg void OnAbout() { ++abouts; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingApp, CWinApp)
    ON_COMMAND(200, &RoutingApp::OnAbout)
END_MESSAGE_MAP()

// A frame in the class library's manner: the active view, then itself, then the application.
class RoutingFrame : public CWnd {
public:
    // Not owned, and null is allowed: the frame then starts the search with itself.
    ViewTarget* view = nullptr;
    int own = 0;

    // The first target that handles the command ends the search by returning TRUE, so one command
    // runs one handler. The order of the three steps is therefore what decides who gets an ID
    // known to several.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        // There may be no application object, in which case the command counts as unhandled.
        CWinApp* app = AfxGetApp();
        return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    afx_msg void OnOwn() { ++own; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingFrame, CWnd)
    ON_COMMAND(100, &RoutingFrame::OnOwn)  // hidden by the view's handler
    ON_COMMAND(300, &RoutingFrame::OnOwn)
END_MESSAGE_MAP()

TEST(CommandRouting, FrameOffersCommandsToViewThenItselfThenApp)
{
    // Constructing the object is enough to make AfxGetApp return it; neither InitInstance nor Run
    // is called here.
    RoutingApp app;
    ViewTarget view;
    RoutingFrame frame;
    frame.view = &view;
    ASSERT_TRUE(frame.Create(new QWidget));
    frame.SendMessage(WM_COMMAND, 100, 0);
    frame.SendMessage(WM_COMMAND, 200, 0);
    frame.SendMessage(WM_COMMAND, 300, 0);
    EXPECT_EQ(1, view.saves);
    EXPECT_EQ(1, app.abouts);
    // Only command 300 counts here. If 100 had also reached the frame's own entry, the result
    // would be 2.
    EXPECT_EQ(1, frame.own);
    // Engine completions arrive as posted commands.
    frame.PostMessage(WM_COMMAND, 100, 0);
    // A posted command waits for the event loop, unlike the sent ones above, and then raises saves
    // from 1 to 2.
    ASSERT_TRUE(pumpUntil([&] { return view.saves == 2; }));
}

TEST(CommandRouting, UpdateStatesThroughTheChain)
{
    RoutingApp app;
    ViewTarget view;
    RoutingFrame frame;
    frame.view = &view;
    struct Case {
        UINT id;
        bool enabled;
        int checked;
        std::string text;
    };
    const Case cases[] = {
        {100, false, 1, "\x95\xdb\x91\xb6"},  // the view's update handler answers
        {200, true, 0, ""},                   // no update handler; the app has a command handler
        {999, false, 0, ""},                  // nobody handles it: disabled
    };
    for (const auto& c : cases) {
        // A new object for each case, so the state set for one command does not carry over to the
        // next.
        CCmdUI ui;
        ui.m_nID = c.id;
        // TRUE asks for the item to be disabled when no target handles the command, which is what
        // turns 999 off.
        ui.DoUpdate(&frame, TRUE);
        EXPECT_EQ(c.enabled, ui.enabled()) << c.id;
        EXPECT_EQ(c.checked, ui.checked()) << c.id;
        EXPECT_EQ(c.text, ui.text()) << c.id;
    }
    EXPECT_EQ(0, view.saves);  // asking for a handler runs nothing
    EXPECT_EQ(0, app.abouts);
}

// ---- application

class QuitApp : public CWinApp {
public:
    bool exited = false;
    BOOL InitInstance() override
    {
        m_pMainWnd = &main;
        // Style 0 keeps the window hidden; the run needs only its handle and its destruction.
        main.Create(new QWidget, nullptr, 0, 0);
        // Delivered once the loop runs; WM_CLOSE's default destroys the window.
        main.PostMessage(WM_CLOSE);
        return TRUE;
    }
    int ExitInstance() override
    {
        exited = true;
        // The base result for this run is 0, so the total of 40 shows that AfxWinMain returns this
        // override's value.
        return CWinApp::ExitInstance() + 40;
    }
    // A member, so the object outlives its window and the test can still read its handle after the
    // run.
    RecordingWnd main;
};

TEST(Application, RunEndsWhenTheMainWindowIsDestroyed)
{
    QuitApp app;
    EXPECT_EQ(&app, AfxGetApp());
    // Goes through InitInstance, the loop and ExitInstance in turn. The destroyed main window is
    // what ends the loop.
    EXPECT_EQ(40, AfxWinMain());
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(nullptr, AfxGetMainWnd());
    EXPECT_FALSE(app.main.m_hWnd);
}

class FailingApp : public CWinApp {
public:
    // Creates no window and posts nothing, so a loop entered after this would have nothing to end
    // it.
    BOOL InitInstance() override { return FALSE; }
    int ExitInstance() override { return 7; }
};

TEST(Application, FailedInitSkipsTheLoop)
{
    FailingApp app;
    // The 7 comes from ExitInstance, which therefore runs even when the start has failed.
    EXPECT_EQ(7, AfxWinMain());
}

TEST(Application, PostQuitMessageEndsRunWithItsCode)
{
    CWinApp app;
    // Posted before the loop exists, so the request has to be kept until Run starts and then end
    // it at once.
    PostQuitMessage(5);
    EXPECT_EQ(5, app.Run());
}

}  // namespace
