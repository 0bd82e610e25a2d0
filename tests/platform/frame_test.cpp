// Frame windows: menus from resources route commands to the frame and the
// application, update handlers set the items, the recent-file list shows in
// the menu and the profile keeps it, pop-ups built item by item, placement
// round trip, keys through the frame's accelerator table, a tool bar's
// buttons kept in the profile.
#include "platform/accel.h"
#include "platform/app.h"
#include "platform/bars.h"
#include "platform/frame.h"
#include "platform/menu.h"
#include "platform/recentfiles.h"
#include "platform/statusprogress.h"
#include "testPump.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The command ids differ in who answers them: the frame, the application, the application with an
// update handler that disables the item, and nobody.
constexpr UINT kFrameCmd = 40001;
constexpr UINT kAppCmd = 40002;
constexpr UINT kDisabledCmd = 40003;
constexpr UINT kNoHandlerCmd = 40004;
constexpr UINT kMenu = 7001;

// Stands behind the frame in command routing and records what arrives, so a test can tell which
// handler ran and with which id.
class TestApp : public CWinApp {
public:
    std::vector<UINT> recent;
    int appCommands = 0;
    int disabledCommands = 0;
    void OnAppCmd() { ++appCommands; }
    void OnDisabledCmd() { ++disabledCommands; }
    // One handler serves the whole range of recent-file ids, so the id is the only sign of which
    // entry was chosen.
    void OnRecent(UINT id) { recent.push_back(id); }
    // The command has a working handler as well, so a disabled item can come only from here and
    // not from a missing handler.
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    std::vector<std::string> opened;
    // Notes the path and opens nothing. The null return means that no document came of it.
    CDocument* OpenDocumentFile(LPCSTR path) override
    {
        opened.push_back(path);
        return nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

// The range 57616 to 57631 covers 16 recent-file entries, the first id being the placeholder item
// in the menu. kNoHandlerCmd is left out of both maps on purpose of the tests, which expect its
// item to be greyed.
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kAppCmd, &TestApp::OnAppCmd)
ON_COMMAND_RANGE(57616, 57631, &TestApp::OnRecent)
ON_COMMAND(kDisabledCmd, &TestApp::OnDisabledCmd)
ON_UPDATE_COMMAND_UI(kDisabledCmd, &TestApp::OnUpdateDisabled)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
public:
    int frameCommands = 0;
    void OnFrameCmd() { ++frameCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_COMMAND(kFrameCmd, &TestFrame::OnFrameCmd)
END_MESSAGE_MAP()

QAction* findAction(QMenu* menu, UINT id)
{
    // Looks at the direct entries of the menu only. A hidden action counts as absent, so null
    // means that the user would not see such an item.
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id && a->isVisible())
            return a;
    return nullptr;
}

class Frames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resources must be registered before LoadFrame, which looks them up under the same
        // id. The empty entry is a separator, and the last item marks the place of the recent
        // files.
        platform::setMenuResource(kMenu, {{0, "&File",
                                           {{kFrameCmd, "Frame", {}},
                                            {kAppCmd, "App", {}},
                                            {kDisabledCmd, "Disabled", {}},
                                            {kNoHandlerCmd, "Nothing", {}},
                                            {},
                                            {57616, "Recent", {}}}}});
        platform::setAcceleratorResource(kMenu, {{FVIRTKEY | FCONTROL, 'F', kFrameCmd},
                                                 {FVIRTKEY, 0x74 /* F5 */, kAppCmd},
                                                 {FVIRTKEY | FCONTROL | FSHIFT, 'D', kDisabledCmd}});
        ASSERT_TRUE(frame.LoadFrame(kMenu));
        // The resource has a single top-level entry, so action 0 of the menu bar is "&File".
        menu = frame.mainWindow()->menuBar()->actions().at(0)->menu();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override { frame.DestroyWindow(); }

    // Declared before the frame, the application is built first and destroyed last, so it is there
    // for as long as the frame can route commands to it.
    TestApp app;
    TestFrame frame;
    QMenu* menu = nullptr;
};

TEST_F(Frames, MenuCommandsReachTheFrameThenTheApplication)
{
    findAction(menu, kFrameCmd)->trigger();
    findAction(menu, kAppCmd)->trigger();
    // The counts are read only after the pump, so that commands still waiting in the queue have
    // run. kAppCmd has no entry in the frame's map and so goes on to the application.
    platform::pumpMessages();
    EXPECT_EQ(frame.frameCommands, 1);
    EXPECT_EQ(app.appCommands, 1);
}

TEST_F(Frames, UpdateHandlersAndMissingHandlersDecideTheItemState)
{
    // The signal is emitted by hand: it runs the update pass that opening the menu would run,
    // without showing a window.
    emit menu->aboutToShow();
    EXPECT_TRUE(findAction(menu, kFrameCmd)->isEnabled());
    EXPECT_TRUE(findAction(menu, kAppCmd)->isEnabled());
    EXPECT_FALSE(findAction(menu, kDisabledCmd)->isEnabled());
    EXPECT_FALSE(findAction(menu, kNoHandlerCmd)->isEnabled());
}

TEST_F(Frames, RecentFilesShowInPlaceOfTheirItemAndOpenByPosition)
{
    // The key names the profile that the list is read from, so it is set before the settings are
    // loaded. The 4 is the length of the list.
    app.SetRegistryKey("QuillonTest");
    app.LoadStdProfileSettings(4);
    emit menu->aboutToShow();
    // An empty list shows the item itself, disabled.
    QAction* placeholder = findAction(menu, 57616);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->isEnabled());

    app.AddToRecentFileList("/a/one.edh");
    app.AddToRecentFileList("/a/two.edh");
    app.AddToRecentFileList("/a/one.edh");  // moves up, no copy
    // The menu is filled again each time it is about to show. The third call moved "one" back to
    // the front, so the order is "one", "two", with ids counting up from 57616.
    emit menu->aboutToShow();
    QAction* first = findAction(menu, 57616);
    QAction* second = findAction(menu, 57617);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), "&1 /a/one.edh");
    EXPECT_EQ(second->text(), "&2 /a/two.edh");
    EXPECT_EQ(findAction(menu, 57618), nullptr);
    second->trigger();
    platform::pumpMessages();
    // The entry at position 1 sends 57616 + 1, and the handler gets that id unchanged.
    EXPECT_EQ(app.recent, std::vector<UINT>{57617});

    // Written at exit and read back by the next start.
    app.ExitInstance();
    // A separate list with the same section and entry format reads what ExitInstance wrote, so the
    // texts can't come from memory. An unused position gives an empty string, not null.
    CRecentFileList again(57616, "Recent File List", "File%d", 4);
    again.ReadList();
    EXPECT_STREQ(again[0], "/a/one.edh");
    EXPECT_STREQ(again[1], "/a/two.edh");
    EXPECT_STREQ(again[2], "");
}

TEST_F(Frames, DroppedLocalFilesAreOpenedInOrderOnlyWhileAccepted)
{
    // Qt delivers drops only during a real drag, so the frame's drop filter
    // gets the event directly.
    auto filter = [&] {
        // Looked up anew on each call, because the filter object appears and disappears with
        // DragAcceptFiles and a kept pointer could dangle.
        return frame.widget()->findChild<QObject*>("quillonDropFilter", Qt::FindDirectChildrenOnly);
    };
    EXPECT_EQ(filter(), nullptr);
    frame.DragAcceptFiles();
    ASSERT_NE(filter(), nullptr);
    EXPECT_TRUE(frame.widget()->acceptDrops());
    QMimeData data;
    // The web address between the two files must be skipped without ending the loop over the rest.
    // The event below only points to this data, so it has to outlive the event.
    data.setUrls({QUrl::fromLocalFile("/d/one.edh"), QUrl("https://example.com/x"), QUrl::fromLocalFile("/d/two.txt")});
    QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(filter()->eventFilter(frame.widget(), &e));
    EXPECT_EQ(app.opened, (std::vector<std::string>{"/d/one.edh", "/d/two.txt"}));
    frame.DragAcceptFiles(FALSE);
    EXPECT_EQ(filter(), nullptr);
    EXPECT_FALSE(frame.widget()->acceptDrops());
}

TEST_F(Frames, BuiltPopupKeepsItsChecksAndSendsOnlyAnEnabledChoice)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    EXPECT_TRUE(popup.AppendMenu(MF_STRING | MF_CHECKED, kFrameCmd, "Frame"));
    EXPECT_TRUE(popup.AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(popup.AppendMenu(MF_STRING | MF_GRAYED, kDisabledCmd, "Disabled"));
    // An item of id 0 shows its text and runs nothing; without a text it is refused.
    EXPECT_TRUE(popup.AppendMenu(MF_STRING, 0, "no id"));
    EXPECT_FALSE(popup.AppendMenu(MF_STRING, 0, ""));
    // The separator and the item of id 0 run nothing and are left out of this list, though both
    // count among the four items.
    EXPECT_EQ(popup.CommandIds(), (std::vector<UINT>{kFrameCmd, kDisabledCmd}));
    EXPECT_EQ(popup.m_items.size(), 4u);
    EXPECT_TRUE(popup.IsChecked(kFrameCmd));
    EXPECT_FALSE(popup.IsChecked(kDisabledCmd));
    UINT answer = kDisabledCmd;
    std::vector<bool> checkedWhenShown;
    // Takes the place of the user at the menu. It reads the answer by reference, so the test can
    // change the choice between two calls.
    platform::setPopupMenuChooser([&](const CMenu& shown) {
        checkedWhenShown.push_back(shown.IsChecked(kFrameCmd));
        return answer;
    });
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &frame), 0u);  // greyed: nothing chosen
    // The return value is the state before the call, so it reports the check that has just been
    // taken away.
    EXPECT_EQ(popup.CheckMenuItem(kFrameCmd, MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
    answer = kFrameCmd;
    // Without TPM_RETURNCMD the choice is sent to the owner window as a command, which is what the
    // frame's count shows below.
    EXPECT_EQ(popup.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &frame), kFrameCmd);
    // The chooser refers to local variables of this test, so it must be taken off before they go
    // out of scope.
    platform::setPopupMenuChooser(nullptr);
    // Two entries show that the chooser was asked even when its greyed choice was then turned
    // down, and that the second menu was shown without the check.
    EXPECT_EQ(checkedWhenShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(frame.frameCommands, 1);  // the choice went to the owner
    popup.DestroyMenu();
    EXPECT_TRUE(popup.m_items.empty());
}

// A widget that counts the keys that reach it.
class KeyCounter : public QWidget {
public:
    using QWidget::QWidget;
    int keys = 0;

protected:
    // The base class is not called, as it would ignore the event and let Qt pass the key on to the
    // parent widget.
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST_F(Frames, KeysInAChildWindowBecomeTheFrameTableCommandsAndNeverReachTheChild)
{
    CWnd child;
    auto* counter = new KeyCounter;
    ASSERT_TRUE(child.Create(counter, &frame));
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int frameCommands, appCommands;
        bool translated;
    } cases[] = {
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, 1, 0, true},
        {"F alone", Qt::Key_F, Qt::NoModifier, 0, 0, false},
        {"Ctrl+Shift+F: the modifiers must match", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, false},
        {"F5", Qt::Key_F5, Qt::NoModifier, 0, 1, true},
        {"Ctrl+Shift+D: the key of a disabled command", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, 0, 0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters start at 0 for each case, so the expected numbers belong to a single key
        // press.
        frame.frameCommands = app.appCommands = counter->keys = 0;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // The event is delivered at once to the child itself, so the test needs neither the focus
        // nor a visible window.
        QCoreApplication::sendEvent(counter, &press);
        EXPECT_EQ(frame.frameCommands, c.frameCommands);
        EXPECT_EQ(app.appCommands, c.appCommands);
        // A translated key is gone; any other goes on to the child.
        EXPECT_EQ(counter->keys, c.translated ? 0 : 1);
    }
    // The key of the disabled command was used up like any translated key, yet its handler never
    // ran.
    EXPECT_EQ(app.disabledCommands, 0);
}

TEST_F(Frames, KeysOfAnOwnedTopLevelWindowStayThere)
{
    CWnd dialog;
    // Qt::Dialog makes this a window of its own although the frame is its parent. Ctrl+F, a
    // command of the frame in a child, is therefore an ordinary key here.
    auto* counter = new KeyCounter(frame.widget(), Qt::Dialog);
    ASSERT_TRUE(dialog.Create(counter, &frame));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::sendEvent(counter, &press);
    EXPECT_EQ(frame.frameCommands, 0);
    EXPECT_EQ(counter->keys, 1);
}

TEST_F(Frames, OnlyKeyDownMessagesOfATableAreTranslated)
{
    // The key is F5 without modifiers, bound to the frame's command here and not to the
    // application's as in the loaded table. A count in the frame thus proves that the table passed
    // in was used.
    const ACCEL entries[] = {{FVIRTKEY, 0x74, kFrameCmd}};
    HACCEL table = CreateAcceleratorTable(entries, 1);
    ASSERT_NE(table, nullptr);
    const HWND h = frame.GetSafeHwnd();
    MSG msg;
    msg.hwnd = h;
    msg.wParam = 0x74;
    for (UINT message : {UINT(WM_KEYUP), UINT(WM_CHAR)}) {
        msg.message = message;
        EXPECT_EQ(TranslateAccelerator(h, table, &msg), 0) << message;
    }
    EXPECT_EQ(frame.frameCommands, 0);
    msg.message = WM_KEYDOWN;
    // Without a table nothing is translated, even for the right message. The next call differs
    // only in the table.
    EXPECT_EQ(TranslateAccelerator(h, nullptr, &msg), 0);
    EXPECT_EQ(TranslateAccelerator(h, table, &msg), 1);
    EXPECT_EQ(frame.frameCommands, 1);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST_F(Frames, PlacementRoundTrip)
{
    WINDOWPLACEMENT wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = {30, 40, 430, 340};
    ASSERT_TRUE(frame.SetWindowPlacement(&wp));
    WINDOWPLACEMENT back;
    ASSERT_TRUE(frame.GetWindowPlacement(&back));
    EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    // Only the size is compared, 430 - 30 = 400 and 340 - 40 = 300, and the position is left open.
    EXPECT_EQ(back.rcNormalPosition.right - back.rcNormalPosition.left, 400);
    EXPECT_EQ(back.rcNormalPosition.bottom - back.rcNormalPosition.top, 300);
}

// A run sets the progress for every sentence; what it set reads back at once,
// and the control on screen catches up with the last of it.
TEST_F(Frames, ProgressReadsBackAtOnceAndTheControlCatchesUp)
{
    CProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.InitProgress("first", 0, 100));
    auto* control = bar.widget()->findChild<QProgressBar*>();
    ASSERT_NE(control, nullptr);
    for (int pos = 1; pos <= 40; ++pos) {
        // Starting the progress again while it is shown must be harmless, as it happens for every
        // step. The text changes only in the last round, so "last" and 40 belong together.
        ASSERT_TRUE(bar.InitProgress(pos < 40 ? "first" : "last", 0, 100));
        bar.SetProgress(pos);
        EXPECT_EQ(bar.GetProgress(), pos);
    }
    bar.SetProgress(101);  // outside the range: ignored, as the control does
    EXPECT_EQ(bar.GetProgress(), 40);
    EXPECT_EQ(std::string(bar.GetProgressMessage()), "last");
    // The control follows later through the message loop, so the test waits for both value and
    // text, up to 3000 ms.
    EXPECT_TRUE(pumpUntil([&] { return control->value() == 40 && control->format().startsWith("last"); }, 3000));

    // Taken away with a change still to show: nothing reaches the deleted control.
    bar.InitProgress("gone", 0, 10);
    bar.SetProgress(5);
    bar.KillProgress();
    EXPECT_FALSE(bar.IsProgressShown());
    EXPECT_EQ(bar.GetProgress(), 0);
    // Leaves time for a delayed update to fire, had it not been dropped with the control.
    pumpFor(150);
    EXPECT_EQ(bar.widget()->findChild<QProgressBar*>(), nullptr);
}

// The control stands in the bar's own height: a bar that grew with it would
// resize the frame's client at the start and at the end of every run.
TEST_F(Frames, ProgressKeepsTheStatusBarHeight)
{
    CProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT indicator = 0;
    ASSERT_TRUE(bar.SetIndicators(&indicator, 1));
    frame.mainWindow()->resize(600, 400);
    frame.mainWindow()->show();
    pumpFor(50);
    // Measured after the frame is shown and the layout has settled, so a later difference can come
    // only from the progress control.
    const int height = bar.widget()->height();
    ASSERT_GT(height, 0);
    ASSERT_TRUE(bar.InitProgress("run", 0, 100));
    pumpFor(50);
    auto* control = bar.widget()->findChild<QProgressBar*>();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_GT(control->height(), 0);
    EXPECT_EQ(bar.widget()->height(), height);
    bar.KillProgress();
    pumpFor(50);
    EXPECT_EQ(bar.widget()->height(), height);
}

TEST(RecentFileList, RemoveShiftsLaterEntriesUp)
{
    CRecentFileList list(57616, "Recent File List", "File%d", 3);
    list.Add("c");
    list.Add("b");
    list.Add("a");
    // Each new name goes to the front: a, b, c becomes d, a, b, and "c" is lost because the list
    // holds 3. Removing position 0 leaves a, b and an empty place.
    list.Add("d");  // the oldest falls off
    EXPECT_STREQ(list[0], "d");
    EXPECT_STREQ(list[2], "b");
    list.Remove(0);
    EXPECT_STREQ(list[0], "a");
    EXPECT_STREQ(list[1], "b");
    EXPECT_STREQ(list[2], "");
}

}  // namespace

TEST_F(Frames, ToolBarButtonsComeBackFromTheProfileWithoutThoseTheBarNoLongerKnows)
{
    app.SetRegistryKey("QuillonTest");
    CCommandToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, 59500, "Bar", {{kFrameCmd, nullptr, "F", "Frame"}, {0, nullptr, nullptr, nullptr},
                                                  {kAppCmd, nullptr, "A", "App"}},
                           0x2000));
    // A known button may be placed on the bar but isn't shown yet, so the current buttons stay the
    // three from Create, with 0 as the separator.
    bar.AddKnownButtons({{kDisabledCmd, nullptr, "D", "Disabled"}});
    const std::vector<UINT> own{kFrameCmd, 0, kAppCmd};
    EXPECT_EQ(bar.GetButtons(), own);
    const struct {
        const char* saved;
        std::vector<UINT> loaded;
    } cases[] = {
        {"", own},  // nothing saved: the bar keeps its own buttons
        {"40003,0,40001", {kDisabledCmd, 0, kFrameCmd}},
        {"40001,49999,x,40002", {kFrameCmd, kAppCmd}},  // unknown ids and text are left out
    };
    for (const auto& c : cases) {
        // Puts the bar back first, so that a case can't pass on the buttons of the one before it.
        // This matters most for the empty text, which changes nothing.
        bar.SetButtons(own);
        app.WriteProfileString("WORKSPACE", "Buttons59500", c.saved);
        // The entry name carries the bar's id, 59500. The result says whether anything was saved,
        // so it is false for the empty text only.
        EXPECT_EQ(bar.LoadButtons("WORKSPACE"), *c.saved != 0) << c.saved;
        EXPECT_EQ(bar.GetButtons(), c.loaded) << c.saved;
    }
    // A saved bar comes back as it was.
    bar.SetButtons({kAppCmd, kDisabledCmd});
    ASSERT_TRUE(bar.SaveButtons("WORKSPACE"));
    // The bar is changed between saving and loading, otherwise a load that does nothing would pass
    // as well.
    bar.SetButtons(own);
    ASSERT_TRUE(bar.LoadButtons("WORKSPACE"));
    EXPECT_EQ(bar.GetButtons(), (std::vector<UINT>{kAppCmd, kDisabledCmd}));
}
