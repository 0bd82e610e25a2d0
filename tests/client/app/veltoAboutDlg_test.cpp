// The About dialog's texts and the start-up download question's check box.
#include "veltoAboutDlg.h"

#include "dataAppParam.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "veltoApp.h"
#include "veltoMainFrm.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// An id the dialog lacks gives an empty string, so an expected "" holds for a missing control as
// well as for an empty one.
std::string textOf(CDialog& dlg, UINT id)
{
    CString text;
    if (CWnd* w = dlg.GetDlgItem(id))
        w->GetWindowText(text);
    return text.GetString();
}

class AppDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        // The process id sets this instance name apart from that of another test program running
        // at the same time. It has to be in place before InitInstance.
        SetResourceString(IDS_INSTANCE_NAME, ("QuillonTest" + std::to_string(getpid())).c_str());
        std::string folder = QUILLON_STAGE_DIR "/bin/";
        // The program folder is handed over with "\" between its parts and keeps its closing
        // separator: "/stage/bin/" becomes "\stage\bin\".
        std::replace(folder.begin(), folder.end(), '/', '\\');
        m_app.SetProgramFolder(folder.c_str());
        ASSERT_TRUE(m_app.InitInstance());
    }
    void TearDown() override
    {
        // The handlers capture locals of the test body by reference. Those are gone by now, so the
        // handler is dropped before the windows close.
        platform::setModalHandler({});
        // Posted, not sent: the message waits in the queue until the loop in Run takes it, so it
        // has to come before that blocking call.
        m_app.m_pMainWnd->PostMessage(WM_CLOSE);
        m_app.Run();
    }
    CveltoApp m_app;
};

TEST_F(AppDialogs, AboutWithoutDocumentWindowShowsUserFolderAndStartTimeButNoBuildLine)
{
    // The start opened its new documents; without them there is no document window.
    m_app.GetMainFrame()->CloseAllSheets();
    // The sheets may go only while events are processed. The wait ends as soon as the list is
    // empty and gives up after 150 rounds of up to 20 ms, about 3 seconds.
    for (int i = 0; i < 150 && !m_app.GetMainFrame()->GetSheets().empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(m_app.GetMainFrame()->GetSheets().empty());
    std::string caption, info, build, title, version, notice;
    // Starts as true so that the last check fails if the handler never ran.
    bool hasPicture = true;
    // The handler stands for the user. It copies the texts while the controls still exist and ends
    // the dialog last, which lets OnCmdMsg return with the locals filled.
    platform::setModalHandler([&](CDialog& dlg) {
        CString text;
        dlg.GetWindowText(text);
        caption = text.GetString();
        info = textOf(dlg, IDC_ABOUT_INFO);
        build = textOf(dlg, IDC_ABOUT_BUILD);
        title = textOf(dlg, IDC_ABOUT_TITLE);
        version = textOf(dlg, IDC_ABOUT_VERSION);
        notice = textOf(dlg, IDC_ABOUT_NOTICE);
        hasPicture = GetStaticBitmap(dlg.GetDlgItem(IDC_ABOUT_PICTURE)->GetSafeHwnd()) != nullptr;
        dlg.EndDialog(IDOK);
    });
    m_app.OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr);

    EXPECT_EQ(caption, J("dizudiのバージョン情報"));
    EXPECT_EQ(build, "");
    const std::string expectStart = J("ユーザー名：");
    EXPECT_EQ(info.compare(0, expectStart.size(), expectStart), 0) << info;
    EXPECT_NE(info.find(J("ホームディレクトリ：") + m_app.m_pAppParam->GetUserPath().GetString() + "\r\n"),
              std::string::npos)
        << info;
    // The elapsed seconds differ from run to run, so the text before and after the number is
    // looked for separately.
    EXPECT_NE(info.find(J("起動時間：") + m_app.GetStartTimeText().GetString() + " ("), std::string::npos) << info;
    EXPECT_NE(info.find(J("秒経過)")), std::string::npos) << info;
    // Beside the test program there is neither VersionInfo.ini nor About.bmp.
    EXPECT_EQ(title, "");
    EXPECT_EQ(version, "");
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(hasPicture);
}

// The stored value is the reverse of the check box: 1 means the question is shown and the box
// starts clear, 0 means it is hidden and the box starts ticked.
struct AnswerCase {
    const char* name;
    int storedBefore;  // DLOnBootShowMsg
    bool tick;         // the check box as the user leaves it
    UINT button;
    int storedAfter;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// AppDialogs already is a Test, so just the parameter interface is added; TestWithParam would
// bring in a second Test base.
class BootQuestion : public AppDialogs, public ::testing::WithParamInterface<AnswerCase> {};

// UntickedAfterHidden, for example, starts from 0 with the box ticked; the handler clears it and
// presses Cancel, and 1 is stored. The box thus counts whichever button closes the dialog.
TEST_P(BootQuestion, CheckBoxDecidesWhetherItIsAskedAgain)
{
    const AnswerCase& c = GetParam();
    m_app.m_pAppParam->m_nDLOnBootShowMsg = c.storedBefore;
    bool checkedAtStart = false;
    std::string text;
    platform::setModalHandler([&](CDialog& dlg) {
        auto* check = dynamic_cast<CButton*>(dlg.GetDlgItem(IDC_BOOT_DL_NOMSG));
        // Read before SetCheck below, which would replace the state the dialog itself had set.
        checkedAtStart = check->GetCheck() == BST_CHECKED;
        text = textOf(dlg, IDC_BOOT_DL_TEXT);
        check->SetCheck(c.tick ? BST_CHECKED : BST_UNCHECKED);
        // The button's command goes through the dialog's own handling, where the box is stored; a
        // bare EndDialog would pass that by.
        dlg.SendMessage(WM_COMMAND, c.button, 0);
    });
    CbootDLMsgDlg dlg;
    EXPECT_EQ(dlg.DoModal(), static_cast<INT_PTR>(c.button));
    EXPECT_EQ(checkedAtStart, c.storedBefore == 0);
    EXPECT_EQ(text, J("再読み込みが必要な共有ファイルが見つかりました。\n読み込みを行いますか？"));
    EXPECT_EQ(m_app.m_pAppParam->m_nDLOnBootShowMsg, c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Answers, BootQuestion,
                         ::testing::Values(AnswerCase{"TickedYes", 1, true, IDOK, 0},
                                           AnswerCase{"TickedNo", 1, true, IDCANCEL, 0},
                                           AnswerCase{"ClearYes", 1, false, IDOK, 1},
                                           AnswerCase{"UntickedAfterHidden", 0, false, IDCANCEL, 1}),
                         [](const ::testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });

}  // namespace
