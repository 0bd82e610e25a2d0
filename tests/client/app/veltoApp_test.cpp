// The start and exit of the application object in this process: each start-up
// failure leaves its text and the exit shows it; a start that stands writes
// the frame's settings when its main window closes.
#include "veltoApp.h"

#include "dataAppParam.h"

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/cmd/cmdTrs.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "dataDocParam.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "dataStyleInfo.h"
#include "optAccelDataMgr.h"
#include "optOptionPropertySheet.h"
#include "platform/files.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "privateBus.h"
#include "testFiles.h"
#include "splashWnd.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"
#include "veltoMainFrm.h"

#include <QFile>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Each test process owns its own instance name, so tests running at once on
// one session bus never meet as first and second instance.
// The staged program folder stands in for the test program's own.
void prepare(CveltoApp& app)
{
    // Runs before InitInstance, so the start already finds the test's own instance name and
    // program folder.
    SetResourceString(IDS_INSTANCE_NAME, ("QuillonTest" + std::to_string(getpid())).c_str());
    std::string folder = QUILLON_STAGE_DIR "/bin/";
    // The build passes the folder with slashes while the application works with backslashes:
    // "/x/bin/" becomes "\x\bin\", with its closing separator kept.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    app.SetProgramFolder(folder.c_str());
}

// The two failures come back as readable markers instead of an empty string, so a failed
// expectation tells a missing key from a missing value. Neither marker holds a comma, which makes
// the comma count of the placement test fail as well.
std::string registryString(const char* key, const char* name)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    char buf[512] = {};
    // On the way in, size is the room in the buffer. The zero fill ends the text even if the value
    // was stored without its null, as long as it is shorter than the buffer.
    DWORD size = sizeof buf, type = 0;
    const LSTATUS rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

// The comparison is byte for byte, so a Japanese text has to pass through J() first to match what
// the application shows.
bool recorded(const std::string& text)
{
    for (const platform::BoxRecord& r : platform::recordedBoxes())
        if (r.text == text)
            return true;
    return false;
}

// One failing start. The step is the value given to QUILLON_FAIL_STEP and also becomes the test's
// name, so it must be unique and made of letters, digits or underscores.
struct FailCase {
    const char* step;
    const char* text;  // UTF-8; null: the start ends without a message
};

// Found by gtest through the namespace of FailCase. Without it a failing case would be printed as
// the raw bytes of the struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.step; }

class StartFailure : public ::testing::TestWithParam<FailCase> {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        // Set before the test body makes the application. The last argument replaces a value
        // inherited from the shell.
        setenv("QUILLON_FAIL_STEP", GetParam().step, 1);
    }
    // The environment belongs to the whole process, so a step left set would reach the tests that
    // run later.
    void TearDown() override { unsetenv("QUILLON_FAIL_STEP"); }
};

// The failure is followed through two stages: InitInstance returns FALSE and keeps its text in
// m_strInitErrMsg without a box, then ExitInstance shows that text and turns it into a nonzero
// exit code.
TEST_P(StartFailure, LeavesItsTextAndTheExitShowsIt)
{
    CveltoApp app;
    prepare(app);
    EXPECT_FALSE(app.InitInstance());
    // A null text becomes the empty string, so one comparison covers both kinds of case: the quiet
    // end must leave m_strInitErrMsg empty.
    const std::string want = GetParam().text ? J(GetParam().text) : std::string();
    EXPECT_EQ(std::string(app.m_strInitErrMsg.GetString()), want);
    EXPECT_TRUE(platform::recordedBoxes().empty());  // shown only by the exit
    // Called by hand, because Run is not entered after a failed start.
    const int code = app.ExitInstance();
    if (GetParam().text) {
        EXPECT_TRUE(recorded(want)) << GetParam().step;
        EXPECT_NE(code, 0);
    } else {
        EXPECT_TRUE(platform::recordedBoxes().empty());
        EXPECT_EQ(code, 0);
    }
    // Holds for the "mainFrame" step too: a frame that failed to load must not stay behind as the
    // main window.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// The generator at the end names the cases after their step, as in
// Steps/StartFailure.LeavesItsTextAndTheExitShowsIt/trmLoad. "version" is the one case that ends
// without a message.
INSTANTIATE_TEST_SUITE_P(
    Steps, StartFailure,
    ::testing::Values(FailCase{"version", nullptr},
                      FailCase{"params", "アプリケーションパラメータの初期化に失敗しました。"},
                      FailCase{"engine", "翻訳エンジンモジュールの初期処理に失敗しました。"},
                      FailCase{"trmLoad", "翻訳メモリＤＬＬのロードに失敗しました。"},
                      FailCase{"trmInit", "翻訳メモリアクセスの初期処理に失敗しました。"},
                      FailCase{"decoder", "文法テーブルファイルが読み込めません。(拡張子 gtb)"},
                      FailCase{"docBridge", "docBridgeSupport.dllの読み込みに失敗しました。"},
                      FailCase{"mainFrame", "メインフレームのロードに失敗しました。"}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.step); });

// Begins with no failing step. A test that wants one sets the variable itself before it makes the
// application, and TearDown takes it away even when an ASSERT has ended the test early.
class AppStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        unsetenv("QUILLON_FAIL_STEP");
    }
    void TearDown() override { unsetenv("QUILLON_FAIL_STEP"); }
};

// Unlike the steps of StartFailure, this one does not stop the start: the box appears during
// InitInstance, m_strInitErrMsg stays empty and the loss shows in m_nSpellCheckAvailable.
TEST_F(AppStart, MissingGrammarDictionaryShowsItsMessageOnceAndTheStartGoesOn)
{
    setenv("QUILLON_FAIL_STEP", "grammar", 1);
    CveltoApp app;
    prepare(app);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.m_strInitErrMsg.IsEmpty());
    const auto boxes = platform::recordedBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              J("スペルチェックの辞書ファイルが見つかりません。\nスペルチェックの機能が使えません。"));
    EXPECT_FALSE(app.m_pAppParam->m_nSpellCheckAvailable);
    // Posted, not sent: the message waits in the queue until Run takes it out, so the loop really
    // runs and ends through the close.
    app.m_pMainWnd->PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 0);
}

TEST_F(AppStart, MainWindowHasMenuAndClosingWritesFrameSettings)
{
    CveltoApp app;
    prepare(app);
    ASSERT_TRUE(app.InitInstance());
    auto* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->m_bWindowVisible);
    EXPECT_TRUE(frame->IsWindowVisible());
    ASSERT_NE(frame->mainWindow(), nullptr);
    // The start opened the new documents of FRAME NewType, so the menu is a
    // document window's: ファイル, 編集, 表示, 翻訳, 辞書, 翻訳メモリ,
    // ブックマーク, ツール, ウィンドウ, ヘルプ.
    EXPECT_FALSE(frame->GetSheets().empty());
    EXPECT_EQ(frame->mainWindow()->menuBar()->actions().size(), 10);
    // The English checker opened the staged rule database: the check is offered.
    EXPECT_TRUE(app.m_pAppParam->m_nSpellCheckAvailable);

    // The close command goes the way of the window's close.
    app.PostCommand(ID_APP_EXIT);
    // The registry is read after Run has returned, since the settings are written while the window
    // closes.
    EXPECT_EQ(app.Run(), 0);
    const std::string placement = registryString("Software\\Maravel\\QuillonV2\\FRAME", "Placement");
    // Nine commas mean ten values. The text itself is printed on failure, which also reveals the
    // markers of registryString.
    EXPECT_EQ(std::count(placement.begin(), placement.end(), ','), 9) << placement;
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

// The leading 0 marks a command that came during input. It is cut off before the rest is quoted in
// brackets, so "0[open(...)]" is reported as "[[open(...)]]". The return stays TRUE although
// nothing was opened. No InitInstance is needed for this path.
TEST_F(AppStart, DdeCommandBeginningWithZeroIsRefusedAndStillReportsSuccess)
{
    CveltoApp app;
    char command[] = "0[open(\"a.edh\")]";
    EXPECT_TRUE(app.OnDDECommand(command));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedBoxes()[0].text,
              J("入力中のため、次のDDEコマンドメッセージを処理することが出来ませんでした\n\r[") +
                  "[open(\"a.edh\")]]");
}

TEST_F(AppStart, UnknownDdeCommandShowsItsError)
{
    CveltoApp app;
    // Without the leading 0 the command is tried and fails, which gives the other message, with
    // the command quoted as it came and no brackets added.
    char command[] = "[frobnicate()]";
    EXPECT_TRUE(app.OnDDECommand(command));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedBoxes()[0].text, J("次のDDEコマンドがエラーとなりました\n\r") + "[frobnicate()]");
}

TEST_F(AppStart, OpeningAMissingFileFailsWithItsMessage)
{
    // CmsgApi keeps its own record apart from platform::recordedBoxes, and the fixture does not
    // clear it. Without these two calls an earlier test's message could be taken for this one's.
    CmsgApi::SetInteractive(false);
    CmsgApi::ClearRecorded();
    CveltoApp app;
    EXPECT_EQ(app.OpenDocumentFile("/nonexistent/x.edh"), nullptr);
    // The flag tells of the failure in addition to the null return.
    EXPECT_TRUE(app.m_bOpenFailed);
    ASSERT_FALSE(CmsgApi::Recorded().empty());
    EXPECT_EQ(CmsgApi::Recorded().back().number, 40220);
    EXPECT_EQ(CmsgApi::Recorded().back().style, MSGSTYLE_BOX_WARN);
}

// The hook sees every box of the program, the exit's start-up error included.
class HookedApp : public CveltoApp {
public:
    std::vector<std::string> prompts;
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override
    {
        // A std::string must not be built from a null pointer, so a missing prompt is kept as an
        // empty one and still counts.
        prompts.push_back(lpszPrompt ? lpszPrompt : "");
        // Handing the call on keeps the normal recording going, which is why the hook and
        // platform::recordedBoxes end with the same number.
        return CveltoApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    }
};

// Two boxes from different places are provoked: prompts[0] is the refused DDE command, prompts[1]
// the start-up error that ExitInstance shows. InitInstance itself adds none between them.
TEST_F(AppStart, EveryMessageBoxPassesTheApplicationHook)
{
    setenv("QUILLON_FAIL_STEP", "decoder", 1);
    HookedApp app;
    prepare(app);
    char command[] = "[bad]";
    app.OnDDECommand(command);
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    ASSERT_EQ(app.prompts.size(), 2u);
    EXPECT_EQ(app.prompts[1], J("文法テーブルファイルが読み込めません。(拡張子 gtb)"));
    EXPECT_EQ(platform::recordedBoxes().size(), 2u);
}

TEST(AppTimes, ElapsedTimeTextCountsDaysHoursMinutesSeconds)
{
    CveltoApp app;
    // The start is moved back by 172800 + 10800 + 240 + 5 = 183845 seconds, which must read as 2
    // days, 03 hours, 04 minutes and 05 seconds. The days are not padded, the other parts have two
    // digits.
    app.m_timeStart = static_cast<int64_t>(std::time(nullptr)) - (2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    int64_t seconds = 0;
    const CString text = app.GetElapsedTimeText(&seconds);
    EXPECT_GE(seconds, 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    // A second may pass between the two clocks.
    const std::string t = text.GetString();
    EXPECT_TRUE(t == J("2 日03時間04分05秒経過") || t == J("2 日03時間04分06秒経過")) << t;
}


// The file commands of the running workbench as the command module will run
// them: a new document and the opening of a file each give an EJ or JE window.
class OpeningApp : public CveltoApp {
public:
    DWORD splashFlags = 0;
    bool splashSeen = false;

    // A new window with its parameters, as its frame will enter them when it
    // is made, so that a pair file's blocks have a place to go.
    CveltoDoc* newDocument(int direction)
    {
        // Direction 0 makes an EJ window, another value a JE window. The code after this relies on
        // the new window being the active child.
        auto* doc = dynamic_cast<CveltoDoc*>(CreateDocument(direction, nullptr, TRUE));
        CWnd* frame = GetActiveChildFrame();
        // Parameters that the frame already has are kept; a second set would replace what the
        // window is using.
        if (doc && frame && !m_pAppParam->GetDocParam(frame)) {
            // The two arms have different pointer types, so one is cast to the common base and the
            // other converts to it.
            CdataDocParam* docParam = direction ? static_cast<CdataDocParam*>(new CdataDocParamJE(m_pAppParam, nullptr))
                                                : new CdataDocParamEJ(m_pAppParam, nullptr);
            docParam->ReadSettings(nullptr);
            m_pAppParam->SetDocParam(frame, docParam);
        }
        return doc;
    }

protected:
    BOOL initParams(CString& errorText) override
    {
        if (!CveltoApp::initParams(errorText))
            return FALSE;
        // Switched on after the base call, so the splash comes up whatever value the base left in
        // m_nSplash, and a failure there is passed on unchanged.
        m_pAppParam->m_nSplash = 1;
        return TRUE;
    }
    // The step after the splash is shown.
    int decoderInit(LPCSTR folder) override
    {
        // The splash is looked at here because this step runs while it is up. If there is none,
        // splashFlags stays 0 and splashSeen tells the reason.
        splashSeen = m_pSplashWnd != nullptr;
        if (m_pSplashWnd)
            splashFlags = m_pSplashWnd->flags();
        return CveltoApp::decoderInit(folder);
    }
    // Stands in for two file commands and leaves the others to the base, as it does an open
    // command without parameters.
    void runFileCommand(UINT nID, DcmdFileParam* param) override
    {
        if (nID == ID_FILE_NEW) {
            CreateDocument(0, nullptr, TRUE);
            return;
        }
        if (nID == ID_FILE_OPEN_PARAM && param && param->m_pParam) {
            // The parameter block holds the direction in word 0, the file kind in word 1 and the
            // path in string 0.
            const int direction = param->m_pParam->m_wordArray[0];
            auto* doc = newDocument(direction);
            const CString path = param->m_pParam->m_strArray[0];
            // The kind goes into the application's parameters before OnOpenDocument runs, and into
            // the document once the file is open. m_pResult is set only if both the window and the
            // file succeeded.
            m_pAppParam->m_nCurFileKind = param->m_pParam->m_wordArray[1];
            if (doc && doc->OnOpenDocument(path)) {
                doc->SetPathName(path, FALSE);
                doc->m_nFileKind = param->m_pParam->m_wordArray[1];
                param->m_pResult = doc;
            }
            return;
        }
        CveltoApp::runFileCommand(nID, param);
    }
};

class WorkbenchStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        CmsgApi::SetInteractive(false);
        CmsgApi::ClearRecorded();
        unsetenv("QUILLON_FAIL_STEP");
        // An ASSERT that fails here skips the test body, but TearDown still runs, so it must cope
        // with an application that never started.
        ASSERT_TRUE(PrivateBus::process().ok());
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath("trace.log").toStdString();
        CtraceApi::SetLogFile(m_log.c_str());
        // All bits set lets every level through. A test that wants fewer narrows the mask before
        // it calls start().
        CtraceApi::SetLevelMask(-1);
    }
    void TearDown() override
    {
        // Removed first: the handlers of some tests hold references to local variables of the test
        // body, which no longer exist here.
        platform::setModalHandler({});
        // Sent, so the window is closed when the call returns. The tests of this fixture do not
        // enter Run, which is why ExitInstance follows by hand.
        if (m_app.m_pMainWnd)
            m_app.m_pMainWnd->SendMessage(WM_CLOSE);
        m_app.ExitInstance();
        CtraceApi::SetLogFile(nullptr);
        CtraceApi::SetLevelMask(-1);
    }
    // Kept out of SetUp so that a test can prepare the trace mask first. A failed ASSERT in here
    // leaves only this function, so the tests go on to check the pointers they use.
    void start()
    {
        m_app.m_EngineAccess.SetMultiServer(FALSE);
        prepare(m_app);
        ASSERT_TRUE(m_app.InitInstance());
    }
    // A pair file whose set-up block names the style.
    std::string pairFileNaming(const char* style, const char* name)
    {
        // Makes the file by the workbench's own way: a one-line text is imported into a new EJ
        // window and saved, which leaves name.edh beside name.txt in the temporary folder.
        const std::string text = m_dir.filePath(QString(name) + ".txt").toStdString();
        std::ofstream(text) << "One ship came.\n";
        CveltoDoc* doc = m_app.newDocument(0);
        EXPECT_NE(doc, nullptr);
        m_app.m_pAppParam->m_nCurFileKind = 0;
        m_app.m_pAppParam->m_nEightBitConv = 0;
        EXPECT_TRUE(doc->OnOpenDocument(text.c_str()));
        doc->SetDocTitle(text.c_str(), FALSE, TRUE);
        // The style name is shared by the application, so it is exchanged just around the save.
        // The name gets into the file without being registered as a style, which is what makes it
        // unknown when the file is opened.
        const CString kept = m_app.m_pAppParam->GetStyleName(0);
        m_app.m_pAppParam->SetStyleName(0, style);
        doc->SetModifiedFlag(TRUE);
        EXPECT_TRUE(doc->OnFileSave());
        m_app.m_pAppParam->SetStyleName(0, kept);
        // Closed before the path is returned, so no window still holds the document when the test
        // opens its file.
        doc->OnCloseDocument();
        return m_dir.filePath(QString(name) + ".edh").toStdString();
    }

    // The boxes and questions shown, not the status line.
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> out;
        // The range takes in MSGSTYLE_BOX_INFO and stops before MSGSTYLE_STATUS_CLEAR. The order
        // of showing is kept, so a test can tell the question from the notice after it.
        for (const auto& r : CmsgApi::Recorded())
            if (r.style >= MSGSTYLE_BOX_INFO && r.style < MSGSTYLE_STATUS_CLEAR)
                out.push_back(r.text.str());
        return out;
    }

    // Declared before m_app and therefore destroyed after it: the folder is still there while the
    // application goes away.
    QTemporaryDir m_dir;
    std::string m_log;
    OpeningApp m_app;
};

TEST_F(WorkbenchStart, TheWindowOpenedAtTheStartHasTheActiveViewAndItIsTraced)
{
    start();
    CView* view = m_app.GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_app.GetMainFrame()->GetActiveView(), view);
    char pointer[32];
    // The trace is expected to write the pointer in the %p form, so the same format is used here
    // to search for this very view and not just for the label.
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(view));
    EXPECT_NE(fileBytes(m_log).find(std::string("CveltoApp::InitInstance() アクティブビューを設定 ActiveView=") + pointer),
              std::string::npos);
}

TEST_F(WorkbenchStart, TheStartBuildsTheAcceleratorsAndTheMenuBarShowsTheirKeys)
{
    start();
    CoptAccelDataMgr* accel = m_app.GetAccelDataMgr();
    ASSERT_NE(accel, nullptr);
    EXPECT_TRUE(accel->IsInitialized());
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(accel));
    EXPECT_NE(fileBytes(m_log).find(std::string("CveltoApp::InitInstance() new CoptAccelDataMgr => ") + pointer),
              std::string::npos);
    // The resource keys of the document windows: F3 and Shift+F3 for find next.
    ASSERT_NE(accel->GetAccelTable(IDR_VELTOTYPE_EJ), nullptr);
    ASSERT_NE(accel->GetUserData().FindCmd(36005), nullptr);
    EXPECT_EQ(accel->GetUserData().FindCmd(36005)->GetAt(0), OptPackKey(FVIRTKEY | FNOINVERT, 0x72));

    // Open gets another key; the file menu shows it when it opens.
    CoptAccelData keys;
    // The user set holds this one command, so the exit entry below must show its bare label with
    // no tab and key text.
    keys.AddCmd(ID_FILE_OPEN)->Add(OptPackKey(FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 'O'));
    accel->SetUserAccelData(&keys);
    QMainWindow* w = m_app.GetMainFrame()->mainWindow();
    ASSERT_NE(w, nullptr);
    QMenu* file = w->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    // The menu takes its texts when it is about to open; the signal stands in for the user's
    // click.
    emit file->aboutToShow();
    QStringList texts;
    for (QAction* a : file->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("開く(&O)...\tCtrl+Shift+O"))) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("終了(&X)")));
}

TEST_F(WorkbenchStart, TheSplashIsMadeWithoutBlendOnClose)
{
    start();
    ASSERT_TRUE(m_app.splashSeen);
    // Compared as a whole, so one extra flag, such as a blend on close, fails the test.
    EXPECT_EQ(m_app.splashFlags, DWORD(SPLASH_BLEND | SPLASH_SHADOW | SPLASH_CENTER));
}

TEST_F(WorkbenchStart, FolderTracesCarryTheirLevelAndSource)
{
    start();
    const std::string log = fileBytes(m_log);
    for (const char* text : {"システムパス名:", "共通パス名:", "ユーザパス名:"}) {
        const size_t at = log.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        // On the first line of the log rfind finds nothing and returns npos; adding 1 wraps to 0,
        // which is the start of that line.
        const size_t lineStart = log.rfind('\n', at) + 1;
        const std::string head = log.substr(lineStart, at - lineStart);
        // The head must hold level 4 and the source name. The search ends at the parenthesis, so
        // what follows it may change freely.
        EXPECT_NE(head.find(" 4 dataAppParamPath.cpp("), std::string::npos) << head;
    }
}

TEST_F(WorkbenchStart, FolderTracesFollowTheLevelMask)
{
    // 1 | 2 leaves out bit 4, the level of the folder traces. It has to be set before start(),
    // because they are written during the start.
    CtraceApi::SetLevelMask(1 | 2);
    start();
    EXPECT_EQ(fileBytes(m_log).find("パス名:"), std::string::npos);
}

TEST_F(WorkbenchStart, AboutGivesTheFocusBackToTheActiveView)
{
    start();
    CView* view = m_app.GetActiveView();
    ASSERT_NE(view, nullptr);
    // The focus is first taken away from the view; otherwise the test would pass even if About did
    // not give it back.
    m_app.GetMainFrame()->m_wndStyleCombo.SetFocus();
    platform::setModalHandler([](CDialog& dlg) { dlg.EndDialog(IDOK); });
    m_app.OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr);
    CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr);
    // The focus may lie on the view itself or on a widget inside it.
    EXPECT_TRUE(focus == view || view->widget()->isAncestorOf(focus->widget()));
}

TEST_F(WorkbenchStart, BusyDocumentsAreThoseWhoseWindowRunsATranslation)
{
    start();
    auto* child = dynamic_cast<CveltoChildFrame*>(m_app.GetActiveChildFrame());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(m_app.CountDocuments(0), 1);
    EXPECT_EQ(m_app.CountBusyDocuments(0), 0);
    CcmdTrs command;
    command.m_pFrame = child;
    CcmdTrsState running;
    // The window counts as busy through the state of the command bound to it. The count for
    // direction 1 must stay 0, as the child is an EJ window.
    command.SetState(&running);
    EXPECT_EQ(m_app.CountBusyDocuments(0), 1);
    EXPECT_EQ(m_app.CountBusyDocuments(1), 0);
    CcmdTrsStateDone done;
    command.SetState(&done);
    EXPECT_EQ(m_app.CountBusyDocuments(0), 0);
    // The states are destroyed before the command, which was declared first, so it must let go of
    // them here.
    command.SetState(nullptr);
}

TEST_F(WorkbenchStart, OpeningAPairFileOfAnUnknownStyleAsksAndFallsBackToNoStyle)
{
    start();
    const std::string path = pairFileNaming(J("旅行").c_str(), "trip");
    CmsgApi::ClearRecorded();
    // Queued before the opening, since the question comes up inside OpenDocumentFile and nobody is
    // there to answer.
    CmsgApi::QueueAnswer(MSGRESULT_NO);
    CDocument* doc = m_app.OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], J("指定されたファイルに含むスタイル(旅行)が現在利用可能ではありません。\r\n"
                          "新規スタイルとして登録しますか？\r\n"));
    EXPECT_EQ(texts[1], NoStyleName().str() + J(" に設定されました。"));
    CdataDocParam* param = m_app.m_pAppParam->GetDocParam(m_app.GetActiveChildFrame());
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetStyleName(), NoStyleName());

    // The tab of the opened window is laid out to its title.
    QMdiArea* area = m_app.GetMainFrame()->mdiArea();
    QTabBar* tabs = area->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const int index = tabs->currentIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(tabs->tabText(index).toStdString(), "trip.edh");
    // A tab narrower than its text would show the title cut short.
    EXPECT_GE(tabs->tabRect(index).width(), QFontMetrics(tabs->font()).horizontalAdvance(tabs->tabText(index)));
}

TEST_F(WorkbenchStart, OpeningAPairFileOfAKnownStyleAsksNothing)
{
    start();
    // The name for no style is always known, so the same round trip as in the test before must
    // pass without a question.
    const std::string path = pairFileNaming(NoStyleName(), "known");
    CmsgApi::ClearRecorded();
    ASSERT_NE(m_app.OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_TRUE(boxTexts().empty());
}


TEST_F(WorkbenchStart, AnUnknownStyleRegisteredThroughTheSettingsSheetGetsItsStyleFile)
{
    start();
    const std::string path = pairFileNaming(J("旅行").c_str(), "named");
    std::string shownName;
    // Plays the user in the sheet: notes the name offered, types another and presses OK through
    // WM_COMMAND, so the sheet's own OK handling runs, which a plain EndDialog would pass by.
    platform::setModalHandler([&](CDialog& dlg) {
        CWnd* edit = dlg.GetDlgItem(IDC_OPT_STYLE_NAME);
        ASSERT_NE(edit, nullptr);
        CString text;
        edit->GetWindowText(text);
        shownName = text.GetString();
        edit->SetWindowText(J("旅行用").c_str());
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(MSGRESULT_YES);
    ASSERT_NE(m_app.OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(shownName, J("旅行"));
    CdataAppParam* app = m_app.m_pAppParam;
    const std::string style = J("旅行用");
    EXPECT_TRUE(app->GetStyleList().Find(style.c_str(), 0, STYLEKIND_USER));
    EXPECT_EQ(app->GetStyleName(0).str(), style);
    const CString file = app->GetStyleList().GetStylePath(style.c_str(), 0, STYLEKIND_USER);
    // The style list gives the path in the application's form; QFile needs it turned into one of
    // the system.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(platform::toOsPath(file.GetString())))) << file.GetString();
    // The style and its file would outlive the test, so both are removed. The path was fetched
    // earlier, while the style was still in the list.
    app->GetStyleList().Remove(style.c_str(), 0);
    QFile::remove(QString::fromStdString(platform::toOsPath(file.GetString())));
}

}  // namespace
