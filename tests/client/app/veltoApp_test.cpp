// The start and exit of the application object in this process: each start-up
// failure leaves its text and the exit shows it; a start that stands writes
// the frame's settings when its main window closes.
#include "veltoApp.h"

#include "dataAppParam.h"

#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "veltoMainFrm.h"

#include <QMainWindow>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
    SetResourceString(IDS_INSTANCE_NAME, ("QuillonTest" + std::to_string(getpid())).c_str());
    std::string folder = QUILLON_STAGE_DIR "/bin/";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    app.SetProgramFolder(folder.c_str());
}

std::string registryString(const char* key, const char* name)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    char buf[512] = {};
    DWORD size = sizeof buf, type = 0;
    const LSTATUS rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

bool recorded(const std::string& text)
{
    for (const platform::BoxRecord& r : platform::recordedBoxes())
        if (r.text == text)
            return true;
    return false;
}

struct FailCase {
    const char* step;
    const char* text;  // UTF-8; null: the start ends without a message
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.step; }

class StartFailure : public ::testing::TestWithParam<FailCase> {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
        setenv("QUILLON_FAIL_STEP", GetParam().step, 1);
    }
    void TearDown() override { unsetenv("QUILLON_FAIL_STEP"); }
};

TEST_P(StartFailure, LeavesItsTextAndTheExitShowsIt)
{
    CveltoApp app;
    prepare(app);
    EXPECT_FALSE(app.InitInstance());
    const std::string want = GetParam().text ? J(GetParam().text) : std::string();
    EXPECT_EQ(std::string(app.m_strInitErrMsg.GetString()), want);
    EXPECT_TRUE(platform::recordedBoxes().empty());  // shown only by the exit
    const int code = app.ExitInstance();
    if (GetParam().text) {
        EXPECT_TRUE(recorded(want)) << GetParam().step;
        EXPECT_NE(code, 0);
    } else {
        EXPECT_TRUE(platform::recordedBoxes().empty());
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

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
    // ファイル, 表示, ツール, ウィンドウ, ヘルプ: the menu of the main window without a document.
    EXPECT_EQ(frame->mainWindow()->menuBar()->actions().size(), 5);
    EXPECT_TRUE(app.m_pAppParam->m_nSpellCheckAvailable);

    // The close command goes the way of the window's close.
    app.PostCommand(ID_APP_EXIT);
    EXPECT_EQ(app.Run(), 0);
    const std::string placement = registryString("Software\\Maravel\\QuillonV2\\FRAME", "Placement");
    EXPECT_EQ(std::count(placement.begin(), placement.end(), ','), 9) << placement;
    EXPECT_TRUE(platform::recordedBoxes().empty());
}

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
    char command[] = "[frobnicate()]";
    EXPECT_TRUE(app.OnDDECommand(command));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_EQ(platform::recordedBoxes()[0].text, J("次のDDEコマンドがエラーとなりました\n\r") + "[frobnicate()]");
}

TEST_F(AppStart, OpeningAMissingFileFailsWithItsMessage)
{
    CmsgApi::SetInteractive(false);
    CmsgApi::ClearRecorded();
    CveltoApp app;
    EXPECT_EQ(app.OpenDocumentFile("/nonexistent/x.edh"), nullptr);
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
        prompts.push_back(lpszPrompt ? lpszPrompt : "");
        return CveltoApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    }
};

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
    app.m_timeStart = static_cast<int64_t>(std::time(nullptr)) - (2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    int64_t seconds = 0;
    const CString text = app.GetElapsedTimeText(&seconds);
    EXPECT_GE(seconds, 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    // A second may pass between the two clocks.
    const std::string t = text.GetString();
    EXPECT_TRUE(t == J("2 日03時間04分05秒経過") || t == J("2 日03時間04分06秒経過")) << t;
}

}  // namespace
