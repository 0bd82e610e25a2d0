// Defined words in the running workbench: the defined-word command of an EJ
// window extracts the document's terms with the staged pattern files, the
// user gives one a translation in the edit dialog, and the translation run
// through the staged engine server uses it.
#include "workbenchRun.h"
#include "documentText.h"

#include "dataNBase.h"
#include "dataNIo.h"
#include "defwordEditDlg.h"
#include "defwordMgr.h"
#include "defwordSetupDlg.h"
#include "platform/commonctrls.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <fstream>

namespace {

class WorkbenchDefword : public WorkbenchRun {
protected:
    WorkbenchDefword() : WorkbenchRun(writeEdictFixture, "QuillonDefword") {}
    void TearDown() override { platform::setModalHandler(nullptr); }
};

TEST_F(WorkbenchDefword, ExtractedTermTranslatesAsTheUserDefinedIt)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    const std::string text = work + "/terms.txt";
    ASSERT_EQ(importLines(model, text,
                          "The \"Service Provider\" reads the book.\r\n"
                          "The Service Provider is here.\r\n"),
              2);

    int rows = -1;
    platform::setModalHandler([&](CDialog& d) {
        if (auto* edit = dynamic_cast<CdefwordEditDlg*>(&d)) {
            edit->GetDlgItem(IDC_DEFWORD_TRAN_COMBO)->SetWindowText(J("役務提供者").c_str());
            edit->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        auto* setup = dynamic_cast<CdefwordSetupDlg*>(&d);
        if (!setup)
            return;
        // The user switches the defined words on, then extracts.
        static_cast<CButton*>(setup->GetDlgItem(IDC_DEFWORD_USE))->SetCheck(BST_CHECKED);
        setup->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFWORD_USE, BN_CLICKED), 0);
        setup->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFWORD_EXTRACT, BN_CLICKED), 0);
        rows = setup->GetList()->GetItemCount();
        const int row = setup->m_list.FindHeadword("Service Provider");
        setup->GetList()->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        setup->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFWORD_CHANGE, BN_CLICKED), 0);
        setup->SendMessage(WM_COMMAND, IDOK, 0);
    });
    view->SendMessage(WM_COMMAND, 36179, 0);
    // The quoted term, and the capitalised name the sentence start gives.
    EXPECT_EQ(rows, 2);
    const CdataDefinedWordList& list = frame->m_pDefwordMgr->m_list;
    ASSERT_EQ(list.GetCount(), 2);
    ASSERT_GE(list.FindHeadword("Service Provider"), 0);
    EXPECT_EQ(list.GetAt(list.FindHeadword("Service Provider"))->m_strTranslation, J("役務提供者"));
    EXPECT_GE(list.FindHeadword("The Service Provider"), 0);
    EXPECT_EQ(frame->m_pDefwordMgr->m_nUse, 1);

    ASSERT_TRUE(runToEnd(view, 60000));
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_NE(std::string(model->GetText(s, 1, 1)).find(J("役務提供者")), std::string::npos);
    }
    closeWithoutSaving(main);
}

}  // namespace
