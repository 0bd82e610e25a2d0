// Defined words in the running workbench: the defined-word command of an EJ
// window extracts the document's terms with the staged pattern files, the
// user gives one a translation in the edit dialog, and the translation run
// through the staged engine server uses it; in a JE window a word the user
// adds is translated as given by the JE server, and comes back with its pair
// file.
#include "workbenchRun.h"
#include "documentText.h"

#include "dataNBase.h"
#include "dataNIo.h"
#include "defwordEditDlg.h"
#include "defwordMgr.h"
#include "defwordSetupDlg.h"
#include "libs/jeglib/jeFixture.h"
#include "platform/commonctrls.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "dataAppParam.h"
#include "dataFileKind.h"
#include "veltoChildFrm.h"
#include "veltoDoc.h"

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

class WorkbenchDefwordJE : public WorkbenchRun {
protected:
    WorkbenchDefwordJE() : WorkbenchRun(writeJeEdictFixture, "QuillonDefwordJE") {}
    void TearDown() override { platform::setModalHandler(nullptr); }
};

TEST_F(WorkbenchDefwordJE, AnAddedWordIsTranslatedAsGivenAndComesBackWithItsPairFile)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(1, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    ASSERT_EQ(importLines(model, work + "/neko.txt", J("猫は魚を食べた。\r\n猫は魚を食べます。\r\n")), 2);
    ASSERT_TRUE(runToEnd(view, 60000));
    EXPECT_EQ(std::string(model->GetText(1, 1, 1)), "The cat ate a fish.");

    platform::setModalHandler([&](CDialog& d) {
        if (auto* edit = dynamic_cast<CdefwordEditDlg*>(&d)) {
            edit->GetDlgItem(IDC_DEFWORD_HEADWORD)->SetWindowText(J("猫").c_str());
            edit->GetDlgItem(IDC_DEFWORD_TRAN_COMBO)->SetWindowText("Tama");
            edit->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        if (auto* setup = dynamic_cast<CdefwordSetupDlg*>(&d)) {
            static_cast<CButton*>(setup->GetDlgItem(IDC_DEFWORD_USE))->SetCheck(BST_CHECKED);
            setup->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFWORD_USE, BN_CLICKED), 0);
            setup->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFWORD_ADD, BN_CLICKED), 0);
            setup->SendMessage(WM_COMMAND, IDOK, 0);
        }
    });
    view->SendMessage(WM_COMMAND, 36179, 0);
    platform::setModalHandler(nullptr);
    ASSERT_EQ(frame->m_pDefwordMgr->m_list.GetCount(), 1);
    ASSERT_TRUE(runToEnd(view, 60000));
    const char* const english[] = {"Tama ate a fish.", "Tama eats a fish."};
    for (int s = 1; s <= 2; ++s)
        EXPECT_EQ(std::string(model->GetText(s, 1, 1)), english[s - 1]);

    // The registration command of the pane's context menu takes the selected
    // word as its headword.
    std::string offered;
    platform::setModalHandler([&](CDialog& d) {
        if (auto* edit = dynamic_cast<CdefwordEditDlg*>(&d)) {
            CString head;
            edit->GetDlgItem(IDC_DEFWORD_HEADWORD)->GetWindowText(head);
            offered = head.GetString();
            edit->GetDlgItem(IDC_DEFWORD_TRAN_COMBO)->SetWindowText("salmon");
            edit->SendMessage(WM_COMMAND, IDOK, 0);
        }
    });
    const int fish = int(J("猫は").size());
    view->GetEdit()->SetSelection(1, fish, 0, 1, fish + int(J("魚").size()), 0, 1);
    // The item is on the pane's context menu, which sends it to the pane.
    view->GetEdit()->SendMessage(WM_COMMAND, 36180, 0);
    platform::setModalHandler(nullptr);
    EXPECT_EQ(offered, J("魚"));
    ASSERT_EQ(frame->m_pDefwordMgr->m_list.GetCount(), 2);
    ASSERT_TRUE(runToEnd(view, 60000));
    EXPECT_NE(std::string(model->GetText(1, 1, 1)).find("salmon"), std::string::npos) << model->GetText(1, 1, 1);

    // Saved in the pair file, the word is back on reopening and the engine
    // has it again: a sentence translated anew uses it.
    const std::string pairFile = work + "/neko.jdh";
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    ASSERT_TRUE(doc->OnSaveDocument(pairFile.c_str()));
    doc->SetModifiedFlag(FALSE);
    doc->OnFileClose();
    auto* reopened = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(pairFile.c_str()));
    ASSERT_NE(reopened, nullptr);
    auto* frame2 = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame2, nullptr);
    const CdataDefinedWordList& list = frame2->m_pDefwordMgr->m_list;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->m_strHeadword, J("猫"));
    EXPECT_EQ(list.GetAt(0)->m_strTranslation, "Tama");
    EXPECT_EQ(frame2->m_pDefwordMgr->m_nUse, 1);
    CveltoView* view2 = frame2->GetPairView();
    ASSERT_NE(view2, nullptr);
    CdataNBase* shown = view2->GetEdit()->GetModel();
    ASSERT_EQ(importLines(shown, work + "/more.txt", J("猫は本を読みません。\r\n")), 1);
    ASSERT_TRUE(runToEnd(view2, 60000));
    bool found = false;
    for (int s = 1; s <= shown->GetSentenceCount(); ++s)
        found = found || std::string(shown->GetText(s, 1, 1)).starts_with("Tama ");
    EXPECT_TRUE(found);

    // A word deleted in the list is gone from the engine too: the words are
    // cleared before the ones left are sent.
    platform::setModalHandler([&](CDialog& d) {
        if (auto* setup = dynamic_cast<CdefwordSetupDlg*>(&d)) {
            setup->GetList()->SetItemState(setup->m_list.FindHeadword(J("猫").c_str()), LVIS_SELECTED, LVIS_SELECTED);
            platform::queueAnswer(IDYES);
            setup->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFWORD_DELETE, BN_CLICKED), 0);
            setup->SendMessage(WM_COMMAND, IDOK, 0);
        }
    });
    view2->SendMessage(WM_COMMAND, 36179, 0);
    platform::setModalHandler(nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    ASSERT_TRUE(runToEnd(view2, 60000));
    for (int s = 1; s <= shown->GetSentenceCount(); ++s)
        EXPECT_EQ(std::string(shown->GetText(s, 1, 1)).find("Tama"), std::string::npos) << shown->GetText(s, 1, 1);
    closeWithoutSaving(main);
}

}  // namespace
