// The main window on its own: the caret pane text, the keyword history, the
// script processes and the close they refuse, broadcasts (also from another
// process), DDE commands, translation-memory notices, the tab order and tab
// clicks of the workbook, the pane arrangements, the tool-bar length limit and
// the bar layout kept in the settings.
#include "veltoMainFrm.h"

#include "dataAppParam.h"
#include "veltoApp.h"
#include "veltoResources.h"

#include "client/modules/util/utilRegMessages.h"
#include "engineAccess.h"
#include "platform/app.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "privateBus.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QToolBar>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabBar>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Gives a test a loaded main frame of its own. The window handle is kept beside the frame pointer
// so that a test, or TearDown, can ask with IsWindow whether the window still exists without
// touching a frame that may already have gone.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the first use of the bus: broadcasts stay among this test's processes.
        ASSERT_TRUE(PrivateBus::process().ok());
        // The resources are registered before LoadFrame, which looks up IDR_MAINFRAME by its
        // number. Message boxes are switched to recording and the record emptied, so what a test
        // finds in Recorded() comes from its own steps or from the loading of its frame.
        RegisterVeltoResources();
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        frame = new CveltoMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        hwnd = frame->GetSafeHwnd();
    }
    void TearDown() override
    {
        // Some tests close the window themselves. The handle is then dead and the frame pointer
        // must not be used again.
        if (IsWindow(hwnd))
            frame->DestroyWindow();
    }
    // A new main window after the last one went, shown: what it reads from the settings.
    void reopen()
    {
        // Replaces both members, so TearDown destroys the new window. The former window has to be
        // gone before the call, because after it neither member leads to that window any more.
        frame = new CveltoMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        hwnd = frame->GetSafeHwnd();
        frame->mainWindow()->show();
    }
    // A shell script in the private home; its text after the "#!/bin/sh" line.
    std::string script(const char* name, const char* body)
    {
        // Writes the script as an executable file and returns its path. The body needs no
        // interpreter line but should end its last command with a newline, as the callers' texts
        // do.
        const QString path = QDir::homePath() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + body);
        // Closed before anyone runs it: Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path.toStdString();
    }
    // Runs this thread's messages until the condition holds. The condition is tested before each
    // round, so one that already holds costs nothing. After 500 rounds of 10 ms, about 5 seconds,
    // it gives up without a failure, so callers check the condition again afterwards.
    void pumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Makes a child window of the given kind (0 EJ, 1 JE, 2 browser) and activates it, so the
    // sheet made last is the active one when several are made in a row. The caller gets a bare
    // pointer and ends the sheet with DestroyWindow or leaves it to the frame.
    CexpWorksheet* sheet(int kind)
    {
        auto* s = new CexpWorksheet(kind);
        EXPECT_TRUE(s->LoadFrame(0, WS_OVERLAPPEDWINDOW, frame, nullptr));
        s->ActivateFrame();
        return s;
    }
    // Describes the tab order by creation numbers, not by kinds: the sheets are walked as the
    // frame holds them, and each gives its index in `made`. For example {1, 2, 0, 3} says that the
    // sheet made first now stands third. A sheet missing from `made` is left out.
    std::vector<int> kindsAndOrder(const std::vector<CexpWorksheet*>& made)
    {
        std::vector<int> order;
        for (CMDIChildWnd* s : frame->GetSheets())
            for (size_t i = 0; i < made.size(); ++i)
                if (made[i] == s)
                    order.push_back(static_cast<int>(i));
        return order;
    }

    CveltoMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
};

TEST(MainFrameCaretPane, PadsTheSentenceToSixAndThePositionToFive)
{
    EXPECT_EQ(std::string(CveltoMainFrame::FormatCaretPane(0, 12, 3)), J("原文    12 :    3"));
    EXPECT_EQ(std::string(CveltoMainFrame::FormatCaretPane(1, 123456, 12345)), J("訳文123456 :12345"));
}

TEST_F(MainFrameTest, KeywordHistoryKeepsTheNineNewestWithoutRepeats)
{
    // Eleven words go into a list of nine, so word1 and word2 fall out, and word11 to word3
    // remain, newest first. Setting word10 again makes it the current keyword but leaves its place
    // in the list alone, which is why the front is still word11.
    for (int i = 1; i <= 11; ++i)
        frame->SetWebKeyword(("word" + std::to_string(i)).c_str());
    frame->SetWebKeyword("word10");  // already there: not inserted twice
    const std::vector<CString> list = frame->GetKeywordList();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(std::string(list.front()), "word11");
    EXPECT_EQ(std::string(list.back()), "word3");
    EXPECT_EQ(std::string(frame->GetWebKeyword()), "word10");
}

TEST_F(MainFrameTest, ScriptGetsItsSwitchesAndANonZeroExitCodeFailsTheWait)
{
    // The script writes its arguments to a file and ends with code 3. The third argument of
    // RunScript makes the call wait for that end, so the exit code and the file can be read
    // straight afterwards. FALSE here means a script that ran and failed.
    const std::string out = QDir::homePath().toStdString() + "/args.txt";
    const std::string path = script("args.sh", ("echo \"$@\" > '" + out + "'\nexit 3\n").c_str());
    EXPECT_FALSE(frame->RunScript(1, path.c_str(), TRUE, FALSE));
    EXPECT_EQ(frame->GetScriptExitCode(), 3u);
    QFile f(QString::fromStdString(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed().toStdString(), "/ST:1 /PID:Quillon.App.2 /TK:JE");
    const std::string ok = script("ok.sh", "exit 0\n");
    EXPECT_TRUE(frame->RunScript(0, ok.c_str(), TRUE, FALSE));
}

TEST_F(MainFrameTest, CloseIsRefusedWhileAScriptRunsAndProceedsAfterItsEnd)
{
    // Started without waiting, so the call returns while the script still sleeps. One second
    // leaves time for the close to arrive during the run and is well inside the limit of about
    // five seconds that pumpUntil allows.
    const std::string path = script("slow.sh", "sleep 1\n");
    ASSERT_TRUE(frame->RunScript(0, path.c_str(), FALSE, TRUE));
    EXPECT_TRUE(frame->m_trayIcon.IsShown());
    frame->SendMessage(WM_CLOSE);
    // An assertion that stops the test, not a mere expectation: the lines below go on using the
    // frame, which would be wrong if the close had gone through.
    ASSERT_TRUE(IsWindow(hwnd));
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().style, 513);
    // The end arrives as a posted notice: the tray icon goes on this thread.
    pumpUntil([&] { return !frame->IsScriptRunning(); });
    EXPECT_FALSE(frame->IsScriptRunning());
    EXPECT_FALSE(frame->m_trayIcon.IsShown());
    // The same message as before, now with no script running, so the window goes. TearDown then
    // finds a dead handle and does nothing.
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MainFrameTest, ScriptThatCannotStartFailsAndLeavesNoScript)
{
    platform::setInteractive(false);
    // The wait is asked for here too, but the failure comes from the start itself. The frame must
    // end up with neither a running script nor a remembered script name, as otherwise a later
    // close could be refused for a script that does not exist.
    EXPECT_FALSE(frame->RunScript(0, "/nonexistent/script.sh", TRUE, FALSE));
    EXPECT_FALSE(frame->IsScriptRunning());
    EXPECT_TRUE(frame->m_strScript.IsEmpty());
}

TEST_F(MainFrameTest, BroadcastBackToItsSenderAnswersTwoAndChangesNothing)
{
    // The last parameter of the broadcast carries the sender's window. The frame's own handle is
    // answered with 2 and leaves the flag alone, while another value, here 0x4711, is handled and
    // answered with 0. That value need not name an existing window.
    EXPECT_EQ(frame->SendMessage(MV_BROADCAST_CLOSE_ALL_USER_DICT, 0, reinterpret_cast<LPARAM>(hwnd)), 2);
    EXPECT_FALSE(frame->m_bReopenUserDicts);
    EXPECT_EQ(frame->SendMessage(MV_BROADCAST_CLOSE_ALL_USER_DICT, 0, 0x4711), 0);
    EXPECT_TRUE(frame->m_bReopenUserDicts);
}

TEST_F(MainFrameTest, BroadcastOfAnotherWorkbenchProcessClosesTheUserDictionariesUntilTheNextActivation)
{
    QProcess sender;
    // The sender is a separate process on the same private bus, so the broadcast reaches the frame
    // as a message that this thread must pump. Its standard input is left open until the flag has
    // been seen and closed just before the wait for its end, since waitForFinished does not pump
    // the frame's messages.
    sender.start(QUILLON_BROADCAST_SENDER, {"MV_BROADCAST_CLOSE_ALL_USER_DICT", "0"});
    pumpUntil([&] { return frame->m_bReopenUserDicts != FALSE; });
    sender.closeWriteChannel();
    ASSERT_TRUE(sender.waitForFinished(10000));
    ASSERT_EQ(sender.exitCode(), 0);
    EXPECT_TRUE(frame->m_bReopenUserDicts);
    // Losing the activation must leave the flag set. Only the message with WA_ACTIVE ends the
    // closed state, which tells apart a handler that looks at the state from one that reacts to
    // any WM_ACTIVATE.
    frame->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(frame->m_bReopenUserDicts);
    frame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(frame->m_bReopenUserDicts);
}

// Takes the DDE commands the frame hands on, with the outcome it is told.
class DdeRecordingApp : public CveltoApp {
public:
    std::vector<std::string> commands;
    BOOL outcome = TRUE;
    BOOL OnDDECommand(LPSTR lpszCommand) override
    {
        // Stored as a string of its own, so the record stays good after the buffer behind the
        // pointer is reused.
        commands.emplace_back(lpszCommand);
        return outcome;
    }
};

TEST_F(MainFrameTest, DdeCommandUnderAModalDialogGoesOnMarkedAsNotProcessable)
{
    // The frame is not handed this object. Declaring it makes it the current application, through
    // which the frame passes its DDE commands on.
    DdeRecordingApp app;
    const std::string open = "[open(\"a.edh\")]";
    EXPECT_TRUE(frame->OnDDEExecute(open.c_str()));
    QDialog dialog(frame->mainWindow());
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QApplication::activeModalWidget() == &dialog);
    EXPECT_FALSE(frame->IsWindowEnabled());
    // While the dialog is up, the opening bracket is replaced by the digit 0 and the closing
    // bracket dropped, so [open("a.edh")] goes on as 0open("a.edh"). Without the dialog the text
    // passes unchanged. The result is still the one the application gives.
    EXPECT_TRUE(frame->OnDDEExecute(open.c_str()));
    EXPECT_TRUE(frame->OnDDEExecute("ab"));  // too short to mark
    dialog.hide();
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(app.commands, (std::vector<std::string>{open, "0open(\"a.edh\")", "ab"}));
}

TEST_F(MainFrameTest, DdeCommandIsCutToItsBufferAndAnswersWithItsOutcome)
{
    DdeRecordingApp app;
    app.outcome = FALSE;
    // Of the 600 characters 519 arrive, which with the closing zero make 520 bytes. The shortened
    // command is still handed on once, and the application's FALSE comes back as the result of the
    // call.
    EXPECT_FALSE(frame->OnDDEExecute(std::string(600, 'x').c_str()));
    ASSERT_EQ(app.commands.size(), 1u);
    EXPECT_EQ(app.commands[0].size(), 519u);
}

TEST_F(MainFrameTest, TmSearchNoticeTakesOnlyRequestIdsItKnows)
{
    // The connection a request block names: the notice asks it to lock,
    // translate and unlock, and the block keeps the translation's result code.
    struct RecordingEngine : CengineAccessBase {
        BOOL Request(int type, CengineAccessParam*) override
        {
            requests.push_back(type);
            // Only the translation request, type 9, gives -7, and the unlock after it sets 0
            // again. The block must therefore take the code between the two requests: read after
            // the unlock it would be 0, and the check for -7 below would fail.
            m_resultCode = type == 9 ? -7 : 0;
            return TRUE;
        }
        int GetEngineType() const override { return ENGINE_TYPE_SINGLE; }
        std::vector<int> requests;
    } engine;
    CengineAccessParam param;
    param.SetClientWnd(hwnd);
    param.SetParamData(&engine);
    // The notice carries this number and not the address of the block. The frame looks the number
    // up among those it has given out, so a made-up number leads to no memory access. The block
    // and the engine are locals, so the number must be given back before they go.
    const LPARAM id = frame->RegisterTmRequest(&param);
    // A number any process could post: not a block of ours, so nothing is read.
    frame->SendMessage(WM_TMEM_SEARCH_NOTIFY, 3, 0x7fff1234);
    EXPECT_TRUE(engine.requests.empty());
    frame->SendMessage(WM_TMEM_SEARCH_NOTIFY, 3, id);
    // The three requests in their order are 3 to lock, 9 to translate and 4 to unlock.
    EXPECT_EQ(engine.requests, (std::vector<int>{3, 9, 4}));
    EXPECT_EQ(param.GetResultCode(), -7);
    frame->UnregisterTmRequest(id);
    engine.requests.clear();
    frame->SendMessage(WM_TMEM_SEARCH_NOTIFY, 3, id);  // given back: no longer read
    EXPECT_TRUE(engine.requests.empty());
    // Codes 1 and 2 set and clear the search flag when they name a window.
    frame->SendMessage(WM_TMEM_SEARCH_NOTIFY, 1, reinterpret_cast<LPARAM>(hwnd));
    EXPECT_TRUE(frame->m_bTmSearching);
    // The value names no window, so the end notice is ignored and the flag stays set. The same
    // code with a real window handle then clears it.
    frame->SendMessage(WM_TMEM_SEARCH_NOTIFY, 2, 0x7fff1234);
    EXPECT_TRUE(frame->m_bTmSearching);
    frame->SendMessage(WM_TMEM_SEARCH_NOTIFY, 2, reinterpret_cast<LPARAM>(hwnd));
    EXPECT_FALSE(frame->m_bTmSearching);
}

TEST_F(MainFrameTest, DraggedTabsTakeTheDropPositionAndNewTabsJoinTheirKind)
{
    struct Case {
        int from, to;
        std::vector<int> order;
    };
    // The dragged sheet is taken out first and then put in so that it stands at the target
    // position. Moving 0 to 2 turns 0 1 2 3 into 1 2 0 3, moving 3 to 1 gives 0 3 1 2, and a move
    // onto itself changes nothing.
    for (const Case& c : {Case{0, 2, {1, 2, 0, 3}}, Case{3, 1, {0, 3, 1, 2}}, Case{1, 1, {0, 1, 2, 3}}}) {
        std::vector<CexpWorksheet*> made;
        for (int i = 0; i < 4; ++i)
            made.push_back(sheet(0));
        frame->MoveSheet(c.from, c.to);
        EXPECT_EQ(kindsAndOrder(made), c.order) << c.from << " onto " << c.to;
        // The sheets are removed after each case, so that the next one starts with four fresh tabs
        // and its positions match the creation numbers.
        for (CexpWorksheet* s : made)
            s->DestroyWindow();
    }
    // One sheet of each kind, made from left to right as a braced list guarantees. The fourth
    // sheet is again of kind 0, so it is expected in second place, before the sheets of kinds 1
    // and 2, and not at the end.
    std::vector<CexpWorksheet*> made{sheet(0), sheet(1), sheet(2)};
    made.push_back(sheet(0));  // a new EJ window goes right after the last EJ tab
    EXPECT_EQ(kindsAndOrder(made), (std::vector<int>{0, 3, 1, 2}));
}

TEST_F(MainFrameTest, TabClicksActivateAnotherSheetOrOpenTheMenuAndCloseTheActiveOne)
{
    frame->mainWindow()->show();
    const std::vector<CexpWorksheet*> made{sheet(0), sheet(1)};
    QTabBar* tabs = frame->mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    ASSERT_EQ(frame->MDIGetActive(), made[1]);
    // The client width shared between the tabs, at most the widest tab.
    EXPECT_EQ(tabs->tabRect(0).width(), std::min((frame->mdiArea()->width() + 5) / 2, CexpWorkbook::kMaxTabWidth));
    EXPECT_EQ(tabs->tabRect(0).height(), CexpWorkbook::kTabHeight);
    // Sends the event straight to the tab bar, aimed at the middle of the tab. Press and release
    // are separate events, so a test sends just the half the strip reacts to: the press for the
    // right button, the release for the middle one.
    auto click = [&](int tab, Qt::MouseButton button, QEvent::Type type) {
        const QPointF at = tabs->tabRect(tab).center();
        QMouseEvent e(type, at, tabs->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(tabs, &e);
    };
    std::vector<std::vector<UINT>> menus;
    // Stands in for the pop-up menu: it notes the command ids and answers 0, which means nothing
    // was chosen, so no command of the menu is run.
    platform::setPopupMenuChooser([&](const CMenu& menu) {
        menus.push_back(menu.CommandIds());
        return 0u;
    });
    // The first right press meets a tab that is not active and just activates it. The second
    // identical press meets the active tab and opens the menu. A menu at the first press would
    // offer commands for a sheet the user had not yet brought forward.
    click(0, Qt::RightButton, QEvent::MouseButtonPress);
    EXPECT_EQ(frame->MDIGetActive(), made[0]);
    EXPECT_TRUE(menus.empty());
    click(0, Qt::RightButton, QEvent::MouseButtonPress);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<UINT>{36100, 57602, 38023, 38025, 38027}));
    // The chooser holds a reference to the local `menus` and is kept outside this test, so it has
    // to be taken back before the function ends.
    platform::setPopupMenuChooser(nullptr);

    click(1, Qt::MiddleButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(frame->MDIGetActive(), made[1]);
    // The handle is copied while the sheet still exists. After the second middle click the sheet
    // may already be gone, so the wait asks about the handle and does not go through made[1].
    const HWND je = made[1]->GetSafeHwnd();
    click(1, Qt::MiddleButton, QEvent::MouseButtonRelease);
    pumpUntil([&] { return !IsWindow(je); });
    EXPECT_FALSE(IsWindow(je));
    EXPECT_EQ(frame->GetSheets().size(), 1u);
}

TEST_F(MainFrameTest, PanesDockInTheArrangementTheSettingsChoose)
{
    CveltoApp app;
    app.SetAppParam(std::make_unique<CdataAppParam>());
    // A reference into the object the application now owns. It stays good until
    // SetAppParam(nullptr) at the end of the test, and changes made through it are what the next
    // frame reads when it loads.
    CdataAppParam& param = *app.m_pAppParam;
    app.WriteProfileString("WORKSPACE", "BarState", "");  // no saved layout over the arrangement
    using Area = Qt::DockWidgetArea;
    constexpr Area R = Qt::RightDockWidgetArea, B = Qt::BottomDockWidgetArea, L = Qt::LeftDockWidgetArea;
    // A row gives the two settings, the dock area expected for the panes listed, and two panes
    // that share a side. In pattern 1 the layout type makes the difference: with 0 the
    // MAIN_PANE_TDIC pane is on the right, with 1 it is at the bottom.
    const struct {
        int pattern, layout;
        std::vector<std::pair<UINT, Area>> areas;
        // Panes of one row: the first ends where the second starts along the edge.
        std::pair<UINT, UINT> oneRow;
    } cases[] = {
        {0, 0, {{MAIN_PANE_TDIC, R}, {MAIN_PANE_EQUIV, R}, {MAIN_PANE_ASSIGN, B},
                {MAIN_PANE_TRM, B}, {MAIN_PANE_BOOKMARK, L}},
         {MAIN_PANE_TDIC, MAIN_PANE_EQUIV}},
        {1, 0, {{MAIN_PANE_EQUIV, R}, {MAIN_PANE_BOOKMARK, R}, {MAIN_PANE_TDIC, R},
                {MAIN_PANE_ASSIGN, B}, {MAIN_PANE_TRM, B}},
         {MAIN_PANE_BOOKMARK, MAIN_PANE_TDIC}},
        {1, 1, {{MAIN_PANE_BOOKMARK, R}, {MAIN_PANE_EQUIV, R}, {MAIN_PANE_ASSIGN, B},
                {MAIN_PANE_TRM, B}, {MAIN_PANE_TDIC, B}},
         {MAIN_PANE_TRM, MAIN_PANE_TDIC}},
        {2, 0, {{MAIN_PANE_TRM, R}, {MAIN_PANE_ASSIGN, B}, {MAIN_PANE_TDIC, B},
                {MAIN_PANE_EQUIV, B}, {MAIN_PANE_BOOKMARK, L}},
         {MAIN_PANE_TDIC, MAIN_PANE_EQUIV}},
    };
    for (const auto& c : cases) {
        param.m_nArrangePattern = c.pattern;
        param.m_nPaneDockingLayoutType = c.layout;
        // Made anew for each row, because the arrangement is chosen while the frame loads. The
        // fixture's own frame was loaded before these parameters existed and plays no part here.
        auto* arranged = new CveltoMainFrame;
        ASSERT_TRUE(arranged->LoadFrame(IDR_MAINFRAME));
        QMainWindow* window = arranged->mainWindow();
        window->resize(1200, 900);
        window->show();
        // Lets Qt lay out the shown window. Before that the dock geometries compared below would
        // not be the final ones.
        QApplication::processEvents();
        auto dock = [&](UINT id) { return qobject_cast<QDockWidget*>(arranged->GetPane(id)->widget()); };
        for (auto [id, area] : c.areas)
            EXPECT_EQ(window->dockWidgetArea(dock(id)), area) << "pattern " << c.pattern << " pane " << id;
        const QRect first = dock(c.oneRow.first)->geometry(), second = dock(c.oneRow.second)->geometry();
        // Panes on the right stand one above the other, so the lower edge of the first is compared
        // with the upper edge of the second. Panes at the bottom stand side by side, and there the
        // right edge is compared with the left one.
        const bool upright = window->dockWidgetArea(dock(c.oneRow.first)) == R;
        EXPECT_LE(upright ? first.bottom() : first.right(), upright ? second.top() : second.left()) << c.pattern;
        // The right side, enabled before the bottom in layout type 0, reaches down to the status bar.
        EXPECT_EQ(window->corner(Qt::BottomRightCorner), c.layout == 0 ? R : B) << c.pattern;
        auto* tmBar = qobject_cast<QToolBar*>(arranged->GetToolBar(MAIN_BAR_TM)->widget());
        // Compares two truth values, so it checks both ways: the bar must be on the right in
        // pattern 2 and must not be there in patterns 0 and 1.
        EXPECT_EQ(window->toolBarArea(tmBar) == Qt::RightToolBarArea, c.pattern == 2) << c.pattern;
        arranged->DestroyWindow();
    }
    param.m_nArrangePattern = 7;  // none of the three: no panes
    auto* none = new CveltoMainFrame;
    ASSERT_TRUE(none->LoadFrame(IDR_MAINFRAME));
    for (UINT id : {MAIN_PANE_TDIC, MAIN_PANE_EQUIV, MAIN_PANE_TRM, MAIN_PANE_BOOKMARK, MAIN_PANE_ASSIGN})
        EXPECT_EQ(none->GetPane(id), nullptr) << id;
    none->DestroyWindow();
    app.SetAppParam(nullptr);
}

TEST(TabLabel, CutLabelsEndInTwoDotsWithoutAHalfCharacter)
{
    // The width of a text is passed in as a function, which makes the expected cuts independent of
    // the fonts installed. A Japanese character has two bytes in this encoding and so counts 10
    // px.
    const auto fiveEach = [](const CString& text) { return 5 * text.GetLength(); };  // 5 px a byte
    const std::string twenty = J("日本語の長いタブの名前がここに二十文字あ");
    ASSERT_EQ(twenty.size(), 40u);
    // The twenty characters take 200 px. A width of 100 holds 20 bytes, which are 18 of text and
    // two dots. A width of 95 holds 19, so 17 bytes of text remain, and the 17th, half a
    // character, turns into a third dot. At 30 px four bytes and two dots fit. At 5 px the two
    // dots are kept although they need 10.
    const struct {
        std::string label;
        int width;
        std::string fitted;
    } cases[] = {
        {"short", 100, "short"},
        {twenty, 100, twenty.substr(0, 18) + ".."},  // nine whole characters, then the dots
        {twenty, 95, twenty.substr(0, 16) + "..."},  // the lead byte left alone becomes a dot
        // "東" is 0x93 0x8C: its trail byte looks like a lead byte but ends a character.
        {J("東東東東"), 30, J("東東") + ".."},
        {"abcdef", 5, ".."},  // too narrow for any of it: the dots alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CexpWorkbook::FitTabLabel(c.label.c_str(), c.width, fiveEach)), c.fitted)
            << c.width;
}

TEST(TabColours, FlatAnd3DStylesFillAndLabelTheirTabsInTheirSystemColours)
{
    // The fill and the text are system colour indexes, and a fill of -1 means the tab is not
    // filled. For a raised 3-D tab the side of the strip decides: COLOR_WINDOW above,
    // COLOR_BTNFACE below, even with the drop highlight set. The highlight changes the fill of a
    // 3-D tab that is not raised.
    struct Case {
        BOOL flat, above, raised, dropHighlighted;
        int fill, text;
    };
    for (const Case& c : {Case{TRUE, TRUE, TRUE, FALSE, COLOR_BTNFACE, COLOR_BTNTEXT},
                          Case{TRUE, FALSE, FALSE, TRUE, -1, COLOR_BTNSHADOW},
                          Case{FALSE, TRUE, TRUE, FALSE, COLOR_WINDOW, COLOR_BTNTEXT},
                          Case{FALSE, FALSE, TRUE, TRUE, COLOR_BTNFACE, COLOR_BTNTEXT},
                          Case{FALSE, TRUE, FALSE, TRUE, COLOR_INACTIVEBORDER, COLOR_MENU},
                          Case{FALSE, FALSE, FALSE, FALSE, COLOR_BTNSHADOW, COLOR_MENU}}) {
        const CexpWorkbook::TabColours got = CexpWorkbook::GetTabColours(c.flat, c.above, c.raised, c.dropHighlighted);
        EXPECT_EQ(got.fill, c.fill) << c.flat << c.above << c.raised << c.dropHighlighted;
        EXPECT_EQ(got.text, c.text) << c.flat << c.above << c.raised << c.dropHighlighted;
    }
}

TEST(TabColours, FlatLightColourRaisesTheLuminanceByAHundredOf240AndStopsAtWhite)
{
    struct Case {
        COLORREF in, out;
    };
    // Worked on a luminance scale of 0 to 240. Black goes from 0 to 100, which is 100 * 255 / 240,
    // about 106. Grey 128 has a luminance of 120, and 220 gives 234. Grey 200 has 188, and 288 is
    // cut to 240, which is white.
    for (const Case& c : {Case{RGB(0, 0, 0), RGB(106, 106, 106)}, Case{RGB(128, 128, 128), RGB(234, 234, 234)},
                          Case{RGB(200, 200, 200), RGB(255, 255, 255)}, Case{RGB(255, 255, 255), RGB(255, 255, 255)}})
        EXPECT_EQ(CexpWorkbook::LightenHighlight(c.in), c.out) << std::hex << c.in;
}

TEST(ToolBarLength, SharingItsRowTheBarTakesWholeButtonSpans)
{
    CexpToolBar bar;
    bar.m_nMaxButtonSpans = 2;
    struct Case {
        int requested;
        BOOL shares;
        int length;
    };
    // A span is 90 px and two are allowed. A request of 250 is held to 180, 150 is rounded down to
    // one whole span, and 60 is raised to 90, since a bar keeps at least one. A bar alone in its
    // row gets the 250 it asked for.
    for (const Case& c : {Case{250, TRUE, 180}, Case{60, TRUE, 90}, Case{150, TRUE, 90}, Case{250, FALSE, 250}})
        EXPECT_EQ(bar.LimitLength(c.requested, c.shares, 90), c.length) << c.requested;
}

TEST_F(MainFrameTest, ShowsItsBarsAndPanesAndTheirLayoutSurvivesARestart)
{
    // Not used by name: the frame keeps its layout in the settings of the current application, so
    // one has to exist from the close that saves until the second frame has loaded.
    CWinApp app;
    for (UINT id : {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_PANES, MAIN_BAR_WEB})
        EXPECT_NE(frame->GetToolBar(id), nullptr) << id;
    for (UINT id : {MAIN_PANE_TDIC, MAIN_PANE_EQUIV, MAIN_PANE_TRM, MAIN_PANE_BOOKMARK})
        ASSERT_NE(frame->GetPane(id), nullptr) << id;
    frame->mainWindow()->show();
    frame->SendMessage(WM_COMMAND, 36192);  // the dictionary pane switch
    frame->SendMessage(WM_COMMAND, 36161);  // the web bar switch
    EXPECT_FALSE(frame->GetPane(MAIN_PANE_TDIC)->IsPaneVisible());
    // The close is what writes the layout, and the new frame made by reopen() reads it back. It
    // remains in the settings afterwards, which is why tests that depend on the built-in
    // arrangement blank BarState first.
    frame->SendMessage(WM_CLOSE);
    ASSERT_FALSE(IsWindow(hwnd));
    reopen();
    EXPECT_FALSE(frame->GetPane(MAIN_PANE_TDIC)->IsPaneVisible());
    EXPECT_TRUE(frame->GetPane(MAIN_PANE_EQUIV)->IsPaneVisible());
    EXPECT_FALSE(frame->GetToolBar(MAIN_BAR_WEB)->IsBarVisible());
    EXPECT_TRUE(frame->GetToolBar(MAIN_BAR_STANDARD)->IsBarVisible());
}

// The tool-bar customisation sheet, run through its command and answered by `drive`.
class ToolBarSheetTest : public MainFrameTest {
protected:
    void TearDown() override
    {
        // The handler refers to this fixture and to the function passed to the last runSheet,
        // which has ended by now. It is taken away before the frame is destroyed, so that nothing
        // can call it any more.
        platform::setModalHandler({});
        MainFrameTest::TearDown();
    }
    // Opens the sheet and returns when it has been closed. The handler runs inside SendMessage, so
    // `drive` may use the locals of its test by reference. The flag and the caption are noted
    // first, since they can be seen only while the sheet is open. Each `drive` ends by sending
    // IDOK or IDCANCEL. A failed ASSERT in it leaves just that function, not the test.
    void runSheet(const std::function<void(CDialog&)>& drive)
    {
        platform::setModalHandler([&](CDialog& dlg) {
            flagWhileOpen = frame->m_bCustomizingToolBars;
            CString text;
            dlg.GetWindowText(text);
            caption = text.GetString();
            drive(dlg);
        });
        frame->SendMessage(WM_COMMAND, MAIN_CMD_CUSTOMIZE_TOOLBARS);
    }
    // A bar's check box has the id of the bar itself as its control id. The result is null when
    // the sheet has no such box.
    static CButton* box(CDialog& dlg, UINT barId) { return dynamic_cast<CButton*>(dlg.GetDlgItem(barId)); }
    static std::vector<std::string> items(CWnd* combo)
    {
        // Something that is not a combo box gives an empty list, so the comparison in the test
        // fails with a readable difference and not with a crash.
        auto* c = dynamic_cast<CComboBox*>(combo);
        std::vector<std::string> out;
        for (int i = 0; c && i < c->GetCount(); ++i) {
            CString text;
            c->GetLBText(i, text);
            out.emplace_back(text.GetString());
        }
        return out;
    }

    CWinApp app;
    BOOL flagWhileOpen = FALSE;
    std::string caption;
};

TEST_F(ToolBarSheetTest, OkShowsTheCheckedBarsHidesTheOthersAndKeepsTheLayoutForTheNextStart)
{
    frame->mainWindow()->show();
    frame->SendMessage(WM_COMMAND, 36136);  // the translation-memory bar switch hides it
    ASSERT_FALSE(frame->GetToolBar(MAIN_BAR_TM)->IsBarVisible());
    // Started at -1, which is neither checked nor unchecked, so the checks below also fail if the
    // function given to runSheet did not get as far as reading the boxes.
    int tmBoxBefore = -1, webBoxBefore = -1;
    runSheet([&](CDialog& dlg) {
        ASSERT_NE(box(dlg, MAIN_BAR_TM), nullptr);
        ASSERT_NE(box(dlg, MAIN_BAR_WEB), nullptr);
        tmBoxBefore = box(dlg, MAIN_BAR_TM)->GetCheck();
        webBoxBefore = box(dlg, MAIN_BAR_WEB)->GetCheck();
        box(dlg, MAIN_BAR_TM)->SetCheck(BST_CHECKED);
        box(dlg, MAIN_BAR_WEB)->SetCheck(BST_UNCHECKED);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(caption, J("ツールバー カスタマイズ"));
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(frame->m_bCustomizingToolBars);
    EXPECT_EQ(tmBoxBefore, BST_UNCHECKED);
    EXPECT_EQ(webBoxBefore, BST_CHECKED);
    EXPECT_TRUE(frame->GetToolBar(MAIN_BAR_TM)->IsBarVisible());
    EXPECT_FALSE(frame->GetToolBar(MAIN_BAR_WEB)->IsBarVisible());

    // Destroyed without its close, the frame saves nothing more: the layout came from OK.
    frame->DestroyWindow();
    reopen();
    EXPECT_TRUE(frame->GetToolBar(MAIN_BAR_TM)->IsBarVisible());
    EXPECT_FALSE(frame->GetToolBar(MAIN_BAR_WEB)->IsBarVisible());
}

TEST_F(ToolBarSheetTest, CancelLeavesEveryBarAsItWas)
{
    frame->mainWindow()->show();
    runSheet([&](CDialog& dlg) {
        // Unchecking the boxes must have no effect of its own: the bars are changed by OK, and
        // Cancel drops the answers. A bar without a box is passed over.
        for (UINT id : {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_PANES, MAIN_BAR_WEB})
            if (CButton* b = box(dlg, id))
                b->SetCheck(BST_UNCHECKED);
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(frame->m_bCustomizingToolBars);
    for (UINT id : {MAIN_BAR_STANDARD, MAIN_BAR_TRANSLATE, MAIN_BAR_TM, MAIN_BAR_PANES, MAIN_BAR_WEB})
        EXPECT_TRUE(frame->GetToolBar(id)->IsBarVisible()) << id;
}

TEST_F(ToolBarSheetTest, CommandsOfTheChosenButtonGroupAreListedWithoutSeparators)
{
    std::vector<std::string> groups, first, panes, other, menus;
    runSheet([&](CDialog& dlg) {
        groups = items(dlg.GetDlgItem(MAIN_IDC_BUTTON_GROUP));
        first = items(dlg.GetDlgItem(MAIN_IDC_GROUP_COMMANDS));
        auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(MAIN_IDC_BUTTON_GROUP));
        ASSERT_NE(combo, nullptr);
        // Setting the selection from code sends no CBN_SELCHANGE, as in Windows, so the notice is
        // sent by hand after each choice. Without it the list of commands would still show the
        // group chosen before. The indexes 2, 5 and 6 follow the order of the names in `groups`.
        combo->SetCurSel(2);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(MAIN_IDC_BUTTON_GROUP, CBN_SELCHANGE), 0);
        panes = items(dlg.GetDlgItem(MAIN_IDC_GROUP_COMMANDS));
        combo->SetCurSel(5);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(MAIN_IDC_BUTTON_GROUP, CBN_SELCHANGE), 0);
        other = items(dlg.GetDlgItem(MAIN_IDC_GROUP_COMMANDS));
        combo->SetCurSel(6);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(MAIN_IDC_BUTTON_GROUP, CBN_SELCHANGE), 0);
        menus = items(dlg.GetDlgItem(MAIN_IDC_GROUP_COMMANDS));
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(groups, (std::vector<std::string>{J("標準"), J("翻訳"), J("ペインスイッチ"), "Web", J("翻訳メモリ"),
                                                J("その他"), J("メニュー")}));
    EXPECT_EQ(first.size(), 10u);  // twelve places, two of them separators
    EXPECT_EQ(panes, (std::vector<std::string>{J("辞書ペイン"), J("訳語ペイン"), J("翻訳メモリペイン"),
                                               J("ブックマークペイン"), J("訳振りペイン")}));
    EXPECT_EQ(other.size(), 16u);  // twenty places, four of them separators
    EXPECT_EQ(other.front(), J("検索"));
    EXPECT_EQ(other.back(), J("構文解析"));
    // The menu commands once each, by their texts without mark and keys; a
    // command a bar shows keeps that button's text.
    const auto listed = [&](const char* text) { return std::count(menus.begin(), menus.end(), J(text)); };
    EXPECT_EQ(listed("名前を付けて保存..."), 1);
    EXPECT_EQ(listed("キーボードのカスタマイズ..."), 1);
    EXPECT_EQ(listed("URLを開く..."), 1);
    EXPECT_EQ(listed("開く"), 1);
    EXPECT_EQ(listed("最近使ったファイル"), 0);  // the recent files' place is no command
}

// The main frame with application parameters of its own, and the pop-up it
// would show, taken by a chooser that answers `choice`.
class MainFrameWithParamTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        // The fixture's frame is loaded before the parameters are handed over, so its start does
        // not see them. A test about what a frame reads at its start makes a second frame.
        MainFrameTest::SetUp();
        app.SetAppParam(std::move(ownParam));
        frame->mainWindow()->show();
        platform::setPopupMenuChooser([this](const CMenu& menu) {
            // A copy of the menu is kept, because the one passed in belongs to the code that shows
            // it and need not outlive the call. The answer is read at the time of the pop-up, so a
            // test can change `choice` between two commands.
            shown.push_back(menu);
            return choice;
        });
    }
    void TearDown() override
    {
        // The chooser goes first, as it holds this fixture. The parameters go last, after the
        // frame is destroyed, so that the frame can still reach them while it closes.
        platform::setPopupMenuChooser(nullptr);
        MainFrameTest::TearDown();
        app.SetAppParam(nullptr);
    }
    void addEngine(const char* name)
    {
        // The four lists are read side by side by the same index, so they must grow together. An
        // entry missing from one of them would shift the data of the engines after it.
        DdataAppParamWebSearch& web = param.m_webSearch;
        web.m_engineName.emplace_back(name);
        web.m_engineUrl1.emplace_back("https://example.org/?q=");
        web.m_engineUrl2.emplace_back("");
        web.m_engineKeywordEncode.push_back(0);
    }
    std::vector<std::string> texts(const CMenu& menu)
    {
        std::vector<std::string> out;
        for (const platform::MenuItem& item : menu.m_items)
            out.push_back(item.id ? item.text : "-");
        return out;
    }

    CveltoApp app;
    // Made here, handed to the application at SetUp.
    std::unique_ptr<CdataAppParam> ownParam = std::make_unique<CdataAppParam>();
    // Bound to the object before SetUp moves the pointer into the application. The move changes
    // the owner, not the object, so the reference stays good until TearDown. It must be declared
    // after ownParam, since members are set up in the order of their declaration.
    CdataAppParam& param = *ownParam;
    std::vector<CMenu> shown;
    UINT choice = 0;
};

TEST_F(MainFrameWithParamTest, SearchEnginePopupChecksTheCurrentEngineAndMakesTheChosenOneCurrent)
{
    for (int i = 0; i < 32; ++i)
        addEngine(("engine" + std::to_string(i)).c_str());
    param.m_webSearch.m_nEngineIndex = 2;
    // The ids count up from 37220 in the order of the engines, so this choice is the engine with
    // index 5. The current engine, index 2, is the one checked, at 37222. Of the 32 engines the
    // first 30 appear, up to id 37249.
    choice = 37225;
    frame->SendMessage(WM_COMMAND, MAIN_CMD_SEARCH_ENGINE);
    ASSERT_EQ(shown.size(), 1u);
    const CMenu& menu = shown[0];
    ASSERT_EQ(menu.m_items.size(), 30u);  // at most thirty engines
    EXPECT_EQ(menu.m_items.front().text, "engine0");
    EXPECT_EQ(menu.m_items.back().id, 37249u);
    EXPECT_EQ(menu.m_items.back().text, "engine29");
    for (UINT id = 37220; id <= 37249; ++id)
        EXPECT_EQ(menu.IsChecked(id), id == 37222) << id;
    EXPECT_EQ(param.m_webSearch.m_nEngineIndex, 5);
    // The button stays usable while nothing else would enable it.
    CCmdUI ui;
    ui.m_nID = MAIN_CMD_SEARCH_ENGINE;
    ui.DoUpdate(frame, TRUE);
    EXPECT_TRUE(ui.enabled());
}

TEST_F(MainFrameWithParamTest, HistoryPopupShowsAtMostNinePagesNewestFirstThenOpenUrl)
{
    const std::string openUrl = J("URLを開く(&U)...");
    frame->ShowWebPopupMenu(MAIN_CMD_WEB_HISTORY);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(texts(shown[0]), std::vector<std::string>{openUrl});  // no separator without pages
    // Pages are stored oldest first, and the menu walks them from the end. Of twelve pages it
    // therefore shows page12 down to page4, with the ids 37200 to 37208, followed by a separator
    // and the command that opens an address.
    for (int i = 1; i <= 12; ++i)
        param.m_webSearch.m_webPageName.emplace_back(("page" + std::to_string(i)).c_str());
    frame->ShowWebPopupMenu(MAIN_CMD_WEB_HISTORY);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(texts(shown[1]), (std::vector<std::string>{"page12", "page11", "page10", "page9", "page8", "page7",
                                                         "page6", "page5", "page4", "-", openUrl}));
    EXPECT_EQ(shown[1].m_items[0].id, 37200u);
    EXPECT_EQ(shown[1].m_items[8].id, 37208u);
    EXPECT_EQ(shown[1].m_items[10].id, static_cast<UINT>(MAIN_CMD_OPEN_URL));
}

TEST_F(MainFrameWithParamTest, WebPopupNeedsItsButtonOnTheWebBar)
{
    // An engine is present so that the empty result below comes from the hidden bar and not from a
    // list with nothing to show.
    addEngine("engine0");
    frame->ShowWebPopupMenu(36207);  // a button of the bar, but no popup of its own
    frame->SendMessage(WM_COMMAND, 36161);  // the web bar switch: hidden, its buttons too
    frame->ShowWebPopupMenu(MAIN_CMD_SEARCH_ENGINE);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainFrameWithParamTest, StyleBoxHoldsTheDirectionsStylesSortedWithTheNamedOneSelected)
{
    // Added out of order and in mixed case: a sort by bytes would put Beta before alpha, so the
    // expected lists show that letter case is ignored. The style of direction 1 must not turn up
    // among those of direction 0.
    for (const char* name : {"Beta", "alpha", "Gamma"})
        param.GetStyleList().Add(name, 0, STYLEKIND_USER);
    param.GetStyleList().Add("Other", 1, STYLEKIND_USER);
    // Without a match, or with no name, the first style is selected. An empty box has nothing to
    // select and gives -1. The member m_nStyleSel must agree with the box in each row.
    const struct {
        const char* name;
        int direction;
        std::vector<std::string> items;
        int selected;
    } cases[] = {
        {"ga", 0, {"alpha", "Beta", "Gamma"}, 2},  // the first that begins with it, letter case aside
        {"nothing", 0, {"alpha", "Beta", "Gamma"}, 0},
        {nullptr, 0, {"alpha", "Beta", "Gamma"}, 0},
        {"Other", 1, {"Other"}, 0},
        {"Beta", 2, {}, -1},  // a browser window has no styles
    };
    for (const auto& c : cases) {
        frame->FillStyleCombo(c.name, c.direction);
        std::vector<std::string> items;
        for (int i = 0; i < frame->m_wndStyleCombo.GetCount(); ++i) {
            CString item;
            frame->m_wndStyleCombo.GetLBText(i, item);
            items.emplace_back(item);
        }
        EXPECT_EQ(items, c.items) << c.direction;
        EXPECT_EQ(frame->m_wndStyleCombo.GetCurSel(), c.selected) << (c.name ? c.name : "none");
        EXPECT_EQ(frame->m_nStyleSel, c.selected);
    }
    QApplication::processEvents();
    EXPECT_GE(frame->m_wndStyleCombo.widget()->width(), 200);  // the bar keeps the box's width
    // Filled again first, so that the zero count after EnableStyleCombo shows that disabling
    // empties the box. The last row above had left it empty already.
    frame->FillStyleCombo("Beta", 0);
    EXPECT_TRUE(frame->EnableStyleCombo(FALSE));
    EXPECT_EQ(frame->m_wndStyleCombo.GetCount(), 0);
    EXPECT_FALSE(frame->m_wndStyleCombo.IsWindowEnabled());
}

TEST_F(MainFrameWithParamTest, FirstStartWithoutASavedPlacementHidesTheBookmarkAndAssignmentPanes)
{
    app.WriteProfileString("WORKSPACE", "BarState", "");  // no saved layout over the first start
    ASSERT_FALSE(param.HasFramePlacement());
    // A second frame is needed: the choice of hidden panes is made at the start, and the fixture's
    // frame started without parameters. The parameters used here hold no placement, which the
    // assertion above makes sure of.
    auto* started = new CveltoMainFrame;
    ASSERT_TRUE(started->LoadFrame(IDR_MAINFRAME));
    started->mainWindow()->show();
    EXPECT_FALSE(started->GetPane(MAIN_PANE_BOOKMARK)->IsPaneVisible());
    EXPECT_FALSE(started->GetPane(MAIN_PANE_ASSIGN)->IsPaneVisible());
    EXPECT_TRUE(started->GetPane(MAIN_PANE_EQUIV)->IsPaneVisible());
    started->DestroyWindow();
}

TEST_F(MainFrameTest, SwitchesCheckWhileTheirPaneOrBarShows)
{
    frame->mainWindow()->show();
    // Asks for the state as a menu or a tool bar would, by sending an update request for the
    // command through the frame, and reads back the check mark.
    auto checked = [&](UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        return ui.checked();
    };
    for (UINT id : {36036u, 36192u, 36045u, 36054u, 36161u, 36196u})
        EXPECT_EQ(checked(id), 1) << id;
    // Two commands, 36036 and 36192, switch the same pane. Sending one must change the check mark
    // of both, as the mark follows the pane and not the command that was used. The other bar
    // switch, 36045, stays checked.
    frame->SendMessage(WM_COMMAND, 36036);  // the dictionary pane, through its menu item
    frame->SendMessage(WM_COMMAND, 36054);  // the translate bar
    EXPECT_EQ(checked(36036), 0);
    EXPECT_EQ(checked(36192), 0);  // its tool-bar switch follows
    EXPECT_EQ(checked(36054), 0);
    EXPECT_EQ(checked(36045), 1);
}

}  // namespace

namespace {

QToolBar* qtBar(CveltoMainFrame* frame, UINT id)
{
    return qobject_cast<QToolBar*>(frame->GetToolBar(id)->widget());
}

// Finds a button by the command id kept in the data of its action. Separators are passed over, as
// they stand for no command. Null means the bar has no such button, which the tests use to check
// its presence.
QAction* buttonAction(QToolBar* bar, UINT id)
{
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

// A browser window whose view would take the text sizes: it enables and
// checks the medium size and keeps the commands it receives.
class TextSizeSheet : public CexpWorksheet {
public:
    TextSizeSheet() : CexpWorksheet(2) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // Just the five text sizes, 36214 to 36218, are answered here. When the last argument is
        // set, the caller wants to know the handler without running it, so that question goes to
        // the base class too.
        if (nID < 36214 || nID > 36218 || pHandlerInfo)
            return CexpWorksheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            // Leaves 36214 greyed and checks 36216, two different items, so that the test can tell
            // the two states apart in the menu it gets.
            ui->Enable(nID != 36214);
            ui->SetCheck(nID == 36216);
        } else if (nCode == CN_COMMAND) {
            received.push_back(nID);
        }
        // The command counts as handled for both codes, so it goes no further along the route.
        return TRUE;
    }
    std::vector<UINT> received;
};

}  // namespace

TEST_F(MainFrameWithParamTest, HistoryItemOfTheMenuBarShowsTheNineNewestPagesEachTimeItOpens)
{
    auto* web = new CexpWorksheet(2);
    ASSERT_TRUE(web->LoadFrame(IDR_VELTOTYPE_HTML, WS_OVERLAPPEDWINDOW, frame, nullptr));
    web->ActivateFrame();
    // Looked up afresh each time by the text of the menu, since the menu bar belongs to the window
    // that is active. The label is converted because J gives the encoding of the program's texts
    // and Qt holds Unicode.
    auto historyMenu = [&]() -> QMenu* {
        for (QAction* top : frame->mainWindow()->menuBar()->actions())
            if (top->menu() && top->text() == platform::fromCp932(J("履歴(&H)").c_str()))
                return top->menu();
        return nullptr;
    };
    auto open = [&] {
        QMenu* menu = historyMenu();
        std::vector<std::pair<UINT, std::string>> items;
        if (!menu)
            return items;
        // Nothing is shown on the screen: the signal Qt sends before it opens a menu is raised by
        // hand, and the items are read once the frame has filled them in.
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            items.emplace_back(a->isSeparator() ? 0 : a->data().toUInt(), a->isSeparator() ? "-" : platform::toCp932(a->text()));
        return items;
    };
    const std::pair<UINT, std::string> openUrl{MAIN_CMD_OPEN_URL, J("URLを開く(&U)...")}, line{0, "-"};
    ASSERT_NE(historyMenu(), nullptr);
    EXPECT_EQ(open(), (std::vector<std::pair<UINT, std::string>>{openUrl, line}));  // no pages: left as it is
    for (int i = 1; i <= 12; ++i)
        param.m_webSearch.m_webPageName.emplace_back(("page" + std::to_string(i)).c_str());
    std::vector<std::pair<UINT, std::string>> expected{openUrl, line};
    // Item n has the id 37199 + n, the access key n and page 13 - n. So the first is 37200 with
    // page12 and the ninth is 37208 with page4. After page13 is added the same ids run from page13
    // to page5.
    for (int n = 1; n <= 9; ++n)
        expected.emplace_back(37199 + n, "(&" + std::to_string(n) + ") page" + std::to_string(13 - n));
    EXPECT_EQ(open(), expected);
    // Opened again after a visit: the same nine places, the new page first.
    param.m_webSearch.m_webPageName.emplace_back("page13");
    const auto again = open();
    ASSERT_EQ(again.size(), expected.size());
    EXPECT_EQ(again[2], (std::pair<UINT, std::string>{37200, "(&1) page13"}));
    EXPECT_EQ(again.back(), (std::pair<UINT, std::string>{37208, "(&9) page5"}));
    // The pages shown stay once the history is emptied.
    param.m_webSearch.m_webPageName.clear();
    EXPECT_EQ(open(), again);
    // The menu bar's menu is reached only while a pop-up of it is prepared.
    EXPECT_EQ(frame->GetMenu(), nullptr);
    web->DestroyWindow();
}

TEST_F(MainFrameWithParamTest, TextSizeButtonOpensTheSizesWithTheViewsStatesAndSendsTheChoice)
{
    auto* web = new TextSizeSheet;
    ASSERT_TRUE(web->LoadFrame(IDR_VELTOTYPE_HTML, WS_OVERLAPPEDWINDOW, frame, nullptr));
    web->ActivateFrame();
    QAction* button = buttonAction(qtBar(frame, MAIN_BAR_WEB), MAIN_CMD_TEXT_SIZE);
    ASSERT_NE(button, nullptr);
    // Set before the button is pressed, because the press opens the menu and gets the answer in
    // the same call.
    choice = 36217;
    button->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].CommandIds(), (std::vector<UINT>{36214, 36215, 36216, 36217, 36218}));
    EXPECT_TRUE(shown[0].IsGrayed(36214));
    EXPECT_FALSE(shown[0].IsGrayed(36217));
    EXPECT_TRUE(shown[0].IsChecked(36216));
    EXPECT_EQ(web->received, std::vector<UINT>{36217});
    // A greyed size sends nothing.
    choice = 36214;
    button->trigger();
    EXPECT_EQ(web->received, std::vector<UINT>{36217});
    web->DestroyWindow();
}

TEST_F(MainFrameWithParamTest, ReturnInTheKeywordBoxSearchesItUnlessTheBarsAreBeingCustomised)
{
    auto* box = qobject_cast<QComboBox*>(frame->m_wndKeywordCombo.widget());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    // The key goes to the edit field inside the box, where it would arrive when a user types, and
    // not to the box around it.
    auto pressReturn = [&](const char* text) {
        box->setEditText(QString::fromUtf8(text));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box->lineEdit(), &press);
    };
    // The first row adds "apple". The second is ignored because the bars are being customised, the
    // third because the box is empty. The fourth is accepted as the current keyword but is already
    // in the list, so one keyword remains at the end.
    const struct {
        BOOL customizing;
        const char* text;
        bool taken;
    } cases[] = {{FALSE, "apple", true}, {TRUE, "pear", false}, {FALSE, "", false}, {FALSE, "apple", true}};
    for (const auto& c : cases) {
        const size_t before = frame->GetKeywordList().size();
        frame->m_bCustomizingToolBars = c.customizing;
        pressReturn(c.text);
        frame->m_bCustomizingToolBars = FALSE;
        const std::vector<CString> list = frame->GetKeywordList();
        const bool listed = std::find(list.begin(), list.end(), CString(c.text)) != list.end();
        EXPECT_EQ(listed && *c.text, c.taken) << c.text << c.customizing;
        EXPECT_LE(list.size(), before + 1) << c.text;  // "apple" the second time is not listed twice
    }
    EXPECT_EQ(frame->GetKeywordList().size(), 1u);
    // A notice naming a window the bars never announced is not read.
    const UINT notice = RegisterWindowMessageA("WM_SECTOOLBARWNDNOTIFY");
    frame->m_wndStyleCombo.SetWindowText("");
    frame->SendMessage(notice, MAKEWPARAM(6564, 0x201), reinterpret_cast<LPARAM>(frame->m_wndStyleCombo.GetSafeHwnd()));
    EXPECT_EQ(frame->GetKeywordList().size(), 1u);
}

TEST_F(ToolBarSheetTest, ButtonsAreAddedRemovedAndMovedOnABarAndKeptForTheNextStart)
{
    frame->mainWindow()->show();
    const std::vector<UINT> before = frame->GetToolBar(MAIN_BAR_STANDARD)->GetButtons();
    ASSERT_EQ(before, (std::vector<UINT>{36100, 36101, 36203, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57666}));
    auto pick = [](CDialog& dlg, UINT id, int index) {
        // Chooses an entry and sends the change notice that a choice by the user would cause, as
        // setting the selection from code does not.
        auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(id));
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(index);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
    };
    auto press = [](CDialog& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    std::vector<std::string> barButtons;
    runSheet([&](CDialog& dlg) {
        pick(dlg, MAIN_IDC_EDITED_BAR, 0);       // 標準
        pick(dlg, MAIN_IDC_BUTTON_GROUP, 5);     // その他
        pick(dlg, MAIN_IDC_GROUP_COMMANDS, 0);   // 検索 (36004)
        pick(dlg, MAIN_IDC_BAR_BUTTONS, 1);      // after 新規 JE
        press(dlg, MAIN_IDC_ADD_BUTTON);
        press(dlg, MAIN_IDC_ADD_BUTTON);         // a button the bar holds is not added twice
        press(dlg, MAIN_IDC_BUTTON_UP);          // 検索 before 新規 JE
        pick(dlg, MAIN_IDC_BAR_BUTTONS, 3);      // 新規 Web
        press(dlg, MAIN_IDC_REMOVE_BUTTON);
        press(dlg, MAIN_IDC_ADD_SEPARATOR);      // after 開く, which took its place
        barButtons = items(dlg.GetDlgItem(MAIN_IDC_BAR_BUTTONS));
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The steps on the first places: adding after 36101 gives 36100, 36101, 36004, 36203, and the
    // new button stays selected. Up swaps it with 36101. Removing index 3, 36203, moves 57601 into
    // its place and selects it, so the separator, stored as 0, lands between 57601 and 57603.
    const std::vector<UINT> after{36100, 36004, 36101, 57601, 0, 57603, 0, 57635, 57634, 57637, 0, 57607, 57666};
    EXPECT_EQ(frame->GetToolBar(MAIN_BAR_STANDARD)->GetButtons(), after);
    ASSERT_EQ(barButtons.size(), after.size());
    EXPECT_EQ(barButtons[1], J("検索"));
    EXPECT_EQ(barButtons[4], "----");
    EXPECT_NE(buttonAction(qtBar(frame, MAIN_BAR_STANDARD), 36004), nullptr);
    // The other bars and their controls are as they were.
    EXPECT_NE(buttonAction(qtBar(frame, MAIN_BAR_WEB), MAIN_CMD_KEYWORD_COMBO), nullptr);

    frame->DestroyWindow();
    reopen();
    EXPECT_EQ(frame->GetToolBar(MAIN_BAR_STANDARD)->GetButtons(), after);
    app.WriteProfileString("WORKSPACE", "Buttons59392", "");  // the next tests start from the bars' own buttons
}

TEST_F(ToolBarSheetTest, ControlsMovedByTheSheetStillAnswerTheReturnKey)
{
    frame->mainWindow()->show();
    runSheet([&](CDialog& dlg) {
        auto* bar = dynamic_cast<CComboBox*>(dlg.GetDlgItem(MAIN_IDC_EDITED_BAR));
        bar->SetCurSel(3);  // Web
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(MAIN_IDC_EDITED_BAR, CBN_SELCHANGE), 0);
        auto* buttons = dynamic_cast<CComboBox*>(dlg.GetDlgItem(MAIN_IDC_BAR_BUTTONS));
        // Counted from 0 among fourteen entries. Up swaps the box with its neighbour, so it is
        // expected at 11. The Return key afterwards shows that the moved control is still
        // connected to the frame.
        buttons->SetCurSel(12);  // the keyword box, next to last
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(MAIN_IDC_BUTTON_UP, BN_CLICKED), 0);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    const std::vector<UINT> web = frame->GetToolBar(MAIN_BAR_WEB)->GetButtons();
    ASSERT_EQ(web.size(), 14u);
    EXPECT_EQ(web[11], static_cast<UINT>(MAIN_CMD_KEYWORD_COMBO));
    auto* box = qobject_cast<QComboBox*>(frame->m_wndKeywordCombo.widget());
    box->setEditText("plum");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &press);
    EXPECT_EQ(frame->GetKeywordList(), std::vector<CString>{CString("plum")});
    // Clears the button order that OK has stored, so that a frame started later does not begin
    // with the moved box.
    app.WriteProfileString("WORKSPACE", "Buttons59399", "");
}

TEST(TabOutline, SevenPointsFromTheBaseRoundTheFarEdgeRaisedAndWiderForTheActive3DTab)
{
    using Place = CexpWorkbook::TabPlace;
    const RECT client{10, 50, 500, 400};
    struct Case {
        Place place;
        std::array<POINT, 7> points;
    };
    // For the plain case the left edge is 10 + 1 * 100 = 110. The base lies 4 px from the client's
    // top at 50 and the outer edge 25 px from it, with the slanted corners 2 px wide. In the third
    // row one hidden sheet is taken off the position, which again gives 110. The pinned tab
    // ignores its position and ends at the client's right: 500 - 80 = 420.
    const Case cases[] = {
        // Tabs above, 3-D, the active tab second: 2 px further left, 4 wider, 2 higher.
        {Place{client, 1, 0, 100, TRUE, FALSE, TRUE, FALSE},
         {{{108, 46}, {108, 25}, {110, 25}, {210, 25}, {212, 25}, {212, 46}, {108, 46}}}},
        // The same tab not active: its corner step down from the top.
        {Place{client, 1, 0, 100, FALSE, FALSE, TRUE, FALSE},
         {{{110, 46}, {110, 25}, {112, 27}, {208, 27}, {210, 25}, {210, 46}, {110, 46}}}},
        // Flat, active, third of which one sheet before is hidden: neither wider nor shifted.
        {Place{client, 2, 1, 100, TRUE, TRUE, TRUE, FALSE},
         {{{110, 46}, {110, 25}, {112, 25}, {208, 25}, {210, 25}, {210, 46}, {110, 46}}}},
        // Tabs below the documents, 3-D, first and not active.
        {Place{client, 0, 0, 100, FALSE, FALSE, FALSE, FALSE},
         {{{10, 404}, {10, 425}, {12, 427}, {108, 427}, {110, 425}, {110, 404}, {10, 404}}}},
        // A pinned tab stands at the client's right end.
        {Place{client, 3, 0, 80, FALSE, FALSE, TRUE, TRUE},
         {{{420, 46}, {420, 25}, {422, 27}, {498, 27}, {500, 25}, {500, 46}, {420, 46}}}},
    };
    for (const Case& c : cases) {
        const std::array<POINT, 7> got = CexpWorkbook::GetTabOutline(c.place);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(got[i].x, c.points[i].x) << "P" << i << " of tab " << c.place.position;
            EXPECT_EQ(got[i].y, c.points[i].y) << "P" << i << " of tab " << c.place.position;
        }
    }
}

TEST_F(MainFrameTest, DraggedTabHighlightsTheTabUnderItAndDropsThere)
{
    frame->mainWindow()->show();
    std::vector<CexpWorksheet*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(sheet(0));
    QTabBar* tabs = frame->mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QApplication::processEvents();
    auto centre = [&](int tab) {
        const QPoint c = tabs->tabRect(tab).center();
        return POINT{c.x(), c.y()};
    };
    // The flags come in creation order, which equals the tab order as long as nothing has been
    // moved. The later check after a drop expects zeros alone, so the changed order does not
    // matter there.
    auto highlighted = [&] {
        std::vector<int> on;
        for (CexpWorksheet* s : made)
            on.push_back(s->m_bDropHighlight);
        return on;
    };
    CexpDropTarget& target = frame->m_dropTarget;
    std::unique_ptr<QMimeData> foreign(new QMimeData);
    // The text looks like a tab number, but the data is not in the strip's own format. It must be
    // refused by its format and not by its content.
    foreign->setText("0");
    EXPECT_EQ(target.OnDragEnter(foreign.get(), centre(2)), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 0, 0}));
    // Our own format, but not dragged from this strip (as from another
    // running workbench): the strip does not take it.
    {
        std::unique_ptr<QMimeData> elsewhere(CexpDropTarget::MakeDragData(0));
        QDragEnterEvent enter(tabs->tabRect(2).center(), Qt::MoveAction, elsewhere.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(tabs, &enter);
        EXPECT_FALSE(enter.isAccepted());
        EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 0, 0}));
    }

    std::unique_ptr<QMimeData> data(CexpDropTarget::MakeDragData(0));
    // The source tab is noted even though a drop on itself is refused, because the drag may go on
    // to another tab. OnDragOver gets just a position and relies on that noted index.
    EXPECT_EQ(target.OnDragEnter(data.get(), centre(0)), static_cast<DROPEFFECT>(DROPEFFECT_NONE));  // on itself
    EXPECT_EQ(target.m_nDragIndex, 0);
    EXPECT_EQ(target.OnDragOver(centre(2)), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(CexpWorkbook::GetDropHighlight(), 2);
    // Moving on to the next tab has to clear the mark on the one before, so no more than one flag
    // is set at a time.
    EXPECT_EQ(target.OnDragOver(centre(1)), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 1, 0, 0}));
    target.OnDragLeave();
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 0, 0}));

    // Over a tab, then past the last one: the drop there moves nothing.
    target.OnDragEnter(data.get(), centre(2));
    const QRect last = tabs->tabRect(3);
    EXPECT_EQ(target.OnDragOver(POINT{last.right() + 20, last.center().y()}), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_FALSE(target.OnDrop());
    EXPECT_EQ(kindsAndOrder(made), (std::vector<int>{0, 1, 2, 3}));

    // The drag is entered again, since the refused drop has ended the last one. OnDrop takes no
    // position and uses the last one reported, so tab 0 goes to place 2, with the same result as a
    // MoveSheet from 0 to 2.
    target.OnDragEnter(data.get(), centre(2));
    EXPECT_TRUE(target.OnDrop());
    EXPECT_EQ(kindsAndOrder(made), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(CexpWorkbook::GetDropHighlight(), -1);
}

TEST_F(MainFrameTest, TabStripIsPaintedInTheStylesColoursWithTheDropHighlight)
{
    // Wide enough that three tabs leave part of the strip free. The test needs that part to read
    // the background colour and asserts below that it exists.
    frame->mainWindow()->resize(900, 600);
    frame->mainWindow()->show();
    const std::vector<CexpWorksheet*> made{sheet(0), sheet(0), sheet(0)};
    QTabBar* tabs = frame->mdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QApplication::processEvents();
    auto colourAt = [&](QPoint at) {
        // The strip is painted afresh into a picture for each reading, so the colour belongs to
        // the style and highlight set just before.
        const QColor c = tabs->grab().toImage().pixelColor(at);
        return RGB(c.red(), c.green(), c.blue());
    };
    // Inside a tab that is not the active one (the last), away from its edges.
    const QPoint inFirst = tabs->tabRect(0).center() + QPoint(-30, 6);
    const QPoint pastTabs(tabs->tabRect(2).right() + 30, tabs->height() / 2);
    ASSERT_LT(pastTabs.x(), tabs->width());
    struct Case {
        BOOL flat;
        int highlight;
        COLORREF inFirst, strip;
    };
    const COLORREF light = CexpWorkbook::LightenHighlight(GetSysColor(COLOR_BTNHIGHLIGHT));
    // The tab read is not the active one. In 3-D it has the shadow colour, or the border colour
    // while it is highlighted. In the flat style such a tab has no fill of its own, so the tab and
    // the free strip show the same light colour.
    for (const Case& c : {Case{FALSE, -1, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE)},
                          Case{FALSE, 0, GetSysColor(COLOR_INACTIVEBORDER), GetSysColor(COLOR_BTNFACE)},
                          Case{TRUE, -1, light, light}}) {
        frame->SetFlatTabs(c.flat);
        frame->SetDropHighlight(c.highlight);
        EXPECT_EQ(colourAt(inFirst), c.inFirst) << c.flat << c.highlight;
        EXPECT_EQ(colourAt(pastTabs), c.strip) << c.flat << c.highlight;
    }
    // The highlight is kept for the workbook class, not for a single frame, so it is cleared
    // before the next test makes its tabs.
    frame->SetDropHighlight(-1);
}

TEST_F(MainFrameTest, CommandsTheFrameRunsAreEnabledWithoutAnUpdateHandlerOfTheirOwn)
{
    auto enabled = [&](UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        // The second argument disables a command for which no handler is found. Being enabled
        // therefore shows that the frame can run it, and the unknown id at the end shows that the
        // check can fail.
        ui.DoUpdate(frame, TRUE);
        return ui.enabled();
    };
    for (UINT id : {static_cast<UINT>(MAIN_CMD_CUSTOMIZE_TOOLBARS), 38027u, static_cast<UINT>(MAIN_CMD_SCRIPT_STOP),
                    37220u})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(36999));  // a command nobody runs
}
