// The translation-settings sheet's style name: shown, edited, refused when it
// would lead out of the style folder, read-only for a style the list lacks.
#include "optOptionPropertySheet.h"

#include "platform/literal.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SettingsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setInteractive(false);
        platform::clearRecordedBoxes();
    }
    void TearDown() override { platform::setModalHandler({}); }
};

TEST_F(SettingsSheet, OnlyTranslationSettingsHaveAPage)
{
    for (int kind : {0, 1, 2}) {
        CoptOptionPropertySheet sheet("x", kind, nullptr, 0);
        EXPECT_EQ(sheet.SetupPages(), kind != 2) << kind;
    }
}

TEST_F(SettingsSheet, OkGivesTheEditedNameAndABadNameKeepsTheSheetOpen)
{
    std::string shownName, caption;
    bool readOnly = true;
    std::vector<int> boxesAfterOk;
    platform::setModalHandler([&](CDialog& dlg) {
        CWnd* edit = dlg.GetDlgItem(IDC_OPT_STYLE_NAME);
        CString text;
        edit->GetWindowText(text);
        shownName = text.GetString();
        dlg.GetWindowText(text);
        caption = text.GetString();
        readOnly = (edit->GetStyle() & ES_READONLY) != 0;
        edit->SetWindowText("..\\out");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        boxesAfterOk.push_back(static_cast<int>(platform::recordedBoxes().size()));
        edit->SetWindowText(J(" 旅行2 ").c_str());
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    CoptOptionPropertySheet sheet(J("翻訳設定").c_str(), 0, nullptr, 0);
    sheet.m_strStyleName = J("旅行").c_str();
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(caption, J("翻訳設定"));
    EXPECT_EQ(shownName, J("旅行"));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(boxesAfterOk, std::vector<int>{1});
    CString name;
    sheet.GetStyleName(&name);
    EXPECT_EQ(std::string(name.GetString()), J("旅行2"));
}

TEST_F(SettingsSheet, AMissingStylesNameCannotBeEditedAndCancelKeepsIt)
{
    bool readOnly = false;
    platform::setModalHandler([&](CDialog& dlg) {
        readOnly = (dlg.GetDlgItem(IDC_OPT_STYLE_NAME)->GetStyle() & ES_READONLY) != 0;
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CoptOptionPropertySheet sheet("x", 1, nullptr, 0);
    sheet.m_bStyleMissing = 1;
    sheet.m_strStyleName = "kept";
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(readOnly);
    CString name;
    sheet.GetStyleName(&name);
    EXPECT_EQ(std::string(name.GetString()), "kept");
}

}  // namespace
