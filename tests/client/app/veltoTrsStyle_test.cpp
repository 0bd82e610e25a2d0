// The translation styles dialog from the settings menu of the running
// workbench: copies of the current settings, a deleted starting style, the
// summary of what the selected style sets.
#include "workbenchRun.h"

#include "dataAppParam.h"
#include "dataStyleInfo.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "toolTrsStyleDlg.h"
#include "veltoChildFrm.h"

namespace {

class WorkbenchStyles : public WorkbenchRun {
protected:
    WorkbenchStyles() : WorkbenchRun(writeEdictFixture, "QuillonStyles") {}
    void TearDown() override { platform::setModalHandler({}); }

    CdataDocParam* open()
    {
        main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        EXPECT_NE(main, nullptr);
        if (!main)
            return nullptr;
        EXPECT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
        return app.m_pAppParam->GetDocParam(nullptr);
    }
    // The dialog from its menu command, driven by act while it is open.
    void runDialog(const std::function<void(CtoolTrsStyleDlg&)>& act)
    {
        bool seen = false;
        platform::setModalHandler([&](CDialog& d) {
            auto* dlg = dynamic_cast<CtoolTrsStyleDlg*>(&d);
            if (!dlg)
                return;
            seen = true;
            act(*dlg);
        });
        main->SendMessage(WM_COMMAND, 36171, 0);
        platform::setModalHandler({});
        EXPECT_TRUE(seen) << "the styles dialog did not open";
    }
    CdataStyleInfoList& styles() { return app.m_pAppParam->GetStyleList(); }

    CveltoMainFrame* main = nullptr;
};

TEST_F(WorkbenchStyles, CopyingNoStyleTwiceNumbersTheSecondCopy)
{
    ASSERT_NE(open(), nullptr);
    std::vector<CString> rows;
    CString summary;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        for (int r = 0; r < dlg.List()->GetItemCount(); ++r)
            rows.push_back(dlg.List()->GetItemText(r, 0) + "|" + dlg.List()->GetItemText(r, 1));
        summary = dlg.m_strSummary;
        dlg.OnOK();
    });
    const CString first = J("現在の設定のコピー");
    const CString second = first + "(2)";
    EXPECT_TRUE(styles().Find(first, 0, STYLEKIND_USER));
    EXPECT_TRUE(styles().Find(second, 0, STYLEKIND_USER));
    EXPECT_TRUE(styles().StyleFileExists(first, 0));
    EXPECT_TRUE(styles().StyleFileExists(second, 0));
    EXPECT_NE(std::find(rows.begin(), rows.end(), second + "|" + J("ユーザー")), rows.end());
    // OK keeps the last selected style: the second copy.
    EXPECT_STREQ(app.m_pAppParam->GetDocParam(nullptr)->GetStyleName().GetString(), second.GetString());
    // The bar of an EJ dialog offers every category, the shown one in bold.
    EXPECT_NE(summary.Find(J("<b class=\"CATEGORY\">すべて表示</b>").c_str()), -1);
    EXPECT_NE(summary.Find(J("id=\"part\"").c_str()), -1);
}

TEST_F(WorkbenchStyles, DeletingTheStartingStyleThenCancellingLeavesNoStyle)
{
    CdataDocParam* doc = open();
    ASSERT_NE(doc, nullptr);
    const CString mine = J("特許“明細書”用");
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        dlg.SelectRow(NoStyleName());
        dlg.OnCopy();
        dlg.OnOK();
    });
    ASSERT_TRUE(styles().RenameStyle(J("現在の設定のコピー").c_str(), mine, 0));
    doc->SelectStyle(mine, FALSE);
    const CString path = styles().GetStylePath(mine, 0, STYLEKIND_USER);
    ASSERT_TRUE((GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES));

    platform::clearRecordedBoxes();
    platform::queueAnswer(IDYES);
    int rowsAfter = -1;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        EXPECT_EQ(dlg.FindRow(mine), dlg.List()->GetNextItem(-1, LVNI_SELECTED)) << "the starting style is selected";
        MSG key{};
        key.hwnd = dlg.List()->GetSafeHwnd();
        key.message = WM_KEYDOWN;
        key.wParam = VK_DELETE;
        EXPECT_TRUE(platform::preTranslateMessage(&key));
        rowsAfter = dlg.FindRow(mine);
        dlg.OnCancel();
    });
    EXPECT_EQ(rowsAfter, -1);
    EXPECT_FALSE(styles().Find(mine, 0, STYLEKIND_USER));
    EXPECT_FALSE((GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES));
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_NE(platform::recordedBoxes()[0].text.find(mine.GetString()), std::string::npos);
    EXPECT_STREQ(doc->GetStyleName().GetString(), NoStyleName().GetString());
}

TEST_F(WorkbenchStyles, CancelRestoresTheStartingStyleAfterBrowsing)
{
    CdataDocParam* doc = open();
    ASSERT_NE(doc, nullptr);
    const CString start = doc->GetStyleName();
    CString browsed;
    runDialog([&](CtoolTrsStyleDlg& dlg) {
        for (int r = 0; r < dlg.List()->GetItemCount(); ++r) {
            dlg.SelectRow(dlg.List()->GetItemText(r, 0));
            browsed = doc->GetStyleName();
            EXPECT_STREQ(browsed.GetString(), dlg.List()->GetItemText(r, 0).GetString());
        }
        dlg.OnCancel();
    });
    EXPECT_FALSE(browsed.IsEmpty());
    EXPECT_STREQ(doc->GetStyleName().GetString(), start.GetString());
}

TEST(TrsStyleSummary, AJapaneseToEnglishBarNeverOffersTranslationChoices)
{
    const CString page = CtoolTrsStyleDlg::BuildSummary(nullptr, 1, 3);
    EXPECT_EQ(page.Find(J("訳の指定").c_str()), -1);
    EXPECT_NE(page.Find(J("<b class=\"CATEGORY\">辞書</b>").c_str()), -1);
    EXPECT_NE(page.Find("charset=Shift_JIS"), -1);
}

}  // namespace
