// The direction question and the folder chooser.
#include "fileOpenTypeDlg.h"

#include "libs/mrmsg/msgApi.h"
#include "platform/filedialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "dialogShot.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

// The handler runs inside DoModal and plays the user: OK with no direction chosen, then the JE
// radio, then OK again. The first OK must leave one message and an open dialog; if it closed the
// dialog, no direction would have been chosen.
TEST(OpenType, TitleNamesTheFileAndOkWithoutAChoiceStaysOpen)
{
    CmsgApi::SetInteractive(false);
    CmsgApi::ClearRecorded();
    std::string title;
    platform::setModalHandler([&](CDialog& d) {
        // The title is copied here because the window is gone once DoModal has returned.
        char text[256] = {};
        GetWindowTextA(d.m_hWnd, text, sizeof text);
        title = text;
        saveDialogShot(d, "open-type");
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDC_OPEN_TYPE_JE), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    CfileOpenTypeDlg dlg("/home/u/docs/memo.txt");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The handler refers to the local title, so it is removed before the test ends.
    platform::setModalHandler({});
    EXPECT_EQ(title, J("翻訳種別が判定できません(memo.txt)"));
    ASSERT_EQ(CmsgApi::Recorded().size(), 1u);
    EXPECT_EQ(std::string(CmsgApi::Recorded()[0].text.GetString()), J("翻訳種別が選択されていません。"));
    EXPECT_EQ(dlg.m_nDirection, 1);
}

TEST(SelectFolder, AFolderAFileInItAMissingFolderAndCancel)
{
    CmsgApi::SetInteractive(false);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QDir().mkpath(QString::fromStdString(folder + "/訳文"));
    std::ofstream(folder + "/訳文/a.txt") << "x";
    // A folder comes back with a closing backslash, and a file gives the folder that holds it. A
    // missing folder and a cancel both return 2 with an empty path.
    const struct {
        std::string answer;
        int result;
        std::string path;
    } cases[] = {
        {folder + J("/訳文"), 1, folder + J("/訳文\\")},
        {folder + J("/訳文/a.txt"), 1, folder + J("/訳文\\")},
        {folder + "/none/here", 2, ""},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        CmsgApi::ClearRecorded();
        platform::clearFileDialogs();
        // An empty answer is not queued, so the chooser meets an empty queue and cancels.
        if (!c.answer.empty())
            platform::queueFileAnswer(c.answer);
        CfileSelectFolderDlg dlg(J("フォルダの選択").c_str(), folder.c_str(), nullptr);
        EXPECT_EQ(dlg.DoModal(), c.result) << c.answer;
        EXPECT_EQ(std::string(dlg.GetPath().GetString()), c.path) << c.answer;
        // The message is what tells a missing folder from a cancel, as both return the same
        // result.
        EXPECT_EQ(CmsgApi::Recorded().size(), c.answer.find("none") != std::string::npos ? 1u : 0u) << c.answer;
    }
}
