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
#include "platform/codepage.h"
#include "platform/literal.h"
#include "dataAppParam.h"
#include "dataFileKind.h"
#include "fileCustomDlg.h"
#include "filePreOpenTypeDlg.h"
#include "platform/filedialog.h"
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

// Registering a defined word from a translated sentence (36180, as the
// pane's context menu sends it) offers the engine's translation of the word
// when the engine sees one noun for it: a selected noun or the word at the
// caret; a verb, a selection wider than the engine's word or an untranslated
// sentence leave the translation to the user.
TEST_F(WorkbenchDefword, RegisteringAWordOffersTheEnginesTranslationOfANoun)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(app.CreateDocument(0, nullptr, TRUE), nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CveltoView* view = frame->GetPairView();
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    ASSERT_EQ(importLines(model, work + "/cat.txt", J("A cat eats a pen.\r\nThe pen is “red”.\r\n")), 2);
    // Only the first sentence is translated.
    pane->MoveCaret(1, 0, 0);
    view->SendMessage(WM_COMMAND, TRS_CMD_RUN, 0);
    ASSERT_TRUE(runEnds(view, 60000));
    ASSERT_NE(std::string(model->GetText(1, 1, 1)).find(J("ペン")), std::string::npos) << model->GetText(1, 1, 1);
    ASSERT_STREQ(model->GetText(2, 1, 1), "");

    struct Case {
        const char* what;
        int sentence, from, to;  // to == from: the caret alone
        const char* headword;
        const char* translation;  // UTF-8
    };
    const Case cases[] = {
        {"a selected noun", 1, 13, 16, "pen", "ペン"},
        {"the noun at the caret", 1, 3, 3, "cat", "猫"},
        {"a verb", 1, 6, 10, "eats", ""},
        {"wider than the engine's word", 1, 11, 16, "a pen", ""},
        {"an untranslated sentence", 2, 4, 7, "pen", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string head = "?", translation = "?";
        platform::setModalHandler([&](CDialog& d) {
            if (auto* edit = dynamic_cast<CdefwordEditDlg*>(&d)) {
                CString h, t;
                edit->GetDlgItem(IDC_DEFWORD_HEADWORD)->GetWindowText(h);
                edit->GetDlgItem(IDC_DEFWORD_TRAN_COMBO)->GetWindowText(t);
                head = h.GetString();
                translation = platform::cp932ToUtf8(t.GetString());
                edit->SendMessage(WM_COMMAND, IDCANCEL, 0);
            }
        });
        pane->ClearSelection(0);
        if (c.to == c.from)
            pane->MoveCaret(c.sentence, c.from, 0);
        else
            pane->SetSelection(c.sentence, c.from, 0, c.sentence, c.to, 0, 1);
        pane->SendMessage(WM_COMMAND, 36180, 0);
        platform::setModalHandler(nullptr);
        EXPECT_EQ(head, c.headword);
        EXPECT_EQ(translation, c.translation);
    }
    EXPECT_EQ(frame->m_pDefwordMgr->m_list.GetCount(), 0);

    // Taken as offered, the word is the user's and the engine uses it.
    platform::setModalHandler([&](CDialog& d) {
        if (auto* edit = dynamic_cast<CdefwordEditDlg*>(&d))
            edit->SendMessage(WM_COMMAND, IDOK, 0);
    });
    pane->SetSelection(1, 13, 0, 1, 16, 0, 1);
    pane->SendMessage(WM_COMMAND, 36180, 0);
    platform::setModalHandler(nullptr);
    const CdataDefinedWordList& list = frame->m_pDefwordMgr->m_list;
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->m_strHeadword, "pen");
    EXPECT_EQ(list.GetAt(0)->m_strTranslation, J("ペン"));
    EXPECT_EQ(frame->m_pDefwordMgr->m_nUse, 1);
    closeWithoutSaving(main);
}

// Opening a text with "定義語を抽出する" checked extracts its terms into the
// window that shows it after the user reviewed them, with other defined-word
// work kept out meanwhile; the choice is kept for the next open, and an open
// without it extracts nothing. Both ways in: the open-options dialog of a
// file opened from outside (the command line, the recent list) and the open
// dialog of File > 開く.
TEST_F(WorkbenchDefword, OpeningATextWithExtractionFillsTheNewWindowsList)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    const std::string text = work + "/contract.txt";
    std::ofstream(text, std::ios::binary) << "The \"Service Provider\" shall deliver the goods.\r\n"
                                             "Payment is due under the Master Services Agreement (MSA).\r\n";
    for (const bool menu : {false, true}) {
        app.m_pAppParam->m_nExtractDefword = 0;
        for (const bool ticked : {true, false}) {
            SCOPED_TRACE(std::string(menu ? "File > 開く" : "open-options dialog") + (ticked ? ", ticked" : ""));
            bool boxShown = menu, reviewed = false;
            platform::setModalHandler([&](CDialog& d) {
                if (auto* open = dynamic_cast<CfilePreOpenTypeDlg*>(&d)) {
                    auto* box = static_cast<CButton*>(open->GetDlgItem(IDC_PRE_OPEN_EXTRACT));
                    boxShown = box && (box->GetStyle() & WS_VISIBLE);
                    // The second open starts from the first one's choice.
                    EXPECT_EQ(box->GetCheck() == BST_CHECKED, !ticked);
                    box->SetCheck(ticked ? BST_CHECKED : BST_UNCHECKED);
                    open->SendMessage(WM_COMMAND, IDOK, 0);
                    return;
                }
                if (auto* setup = dynamic_cast<CdefwordSetupDlg*>(&d)) {
                    reviewed = true;
                    EXPECT_TRUE(CdefwordMgr::IsProcessing());
                    setup->SendMessage(WM_COMMAND, IDOK, 0);
                }
            });
            CDocument* doc = nullptr;
            if (menu) {
                platform::queueFileAnswer(platform::FileAnswer{text, 2, {{IDC_FILE_EXTRACT, ticked ? 1 : 0}}});
                main->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
                // The window the file went into need not be the active one yet.
                POSITION pos = app.m_pDocTemplate[0]->GetFirstDocPosition();
                while (pos && !doc) {
                    auto* pair = dynamic_cast<CveltoDoc*>(app.m_pDocTemplate[0]->GetNextDoc(pos));
                    if (pair && pair->GetModel()->GetSentenceCount() == 2)
                        doc = pair;
                }
            } else {
                doc = app.OpenDocumentFile(text.c_str());
            }
            ASSERT_NE(doc, nullptr);
            platform::setModalHandler(nullptr);
            EXPECT_TRUE(boxShown);
            EXPECT_EQ(reviewed, ticked);
            EXPECT_FALSE(CdefwordMgr::IsProcessing());
            EXPECT_EQ(app.m_pAppParam->m_nExtractDefword, ticked ? 1 : 0);
            POSITION pos = doc->GetFirstViewPosition();
            CView* view = pos ? doc->GetNextView(pos) : nullptr;
            ASSERT_NE(view, nullptr);
            auto* frame = dynamic_cast<CveltoChildFrame*>(view->GetParentFrame());
            ASSERT_NE(frame, nullptr);
            const CdataDefinedWordList& list = frame->m_pDefwordMgr->m_list;
            if (ticked) {
                EXPECT_GE(list.FindHeadword("Service Provider"), 0);
                EXPECT_GE(list.FindHeadword("MSA"), 0);
                EXPECT_GE(list.FindHeadword("Master Services Agreement"), 0);
            } else {
                EXPECT_EQ(list.GetCount(), 0);
            }
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
    }
    closeWithoutSaving(main);
}

// A pair file cut short inside its defined-word block opens with the records
// the file still holds whole, and the engine gets them.
TEST_F(WorkbenchDefword, APairFileCutInsideItsDefinedWordsOpensWithTheWholeRecords)
{
    auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    auto* doc = dynamic_cast<CveltoDoc*>(app.CreateDocument(0, nullptr, TRUE));
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    CdataNBase* model = frame->GetPairView()->GetEdit()->GetModel();
    ASSERT_EQ(importLines(model, work + "/terms.txt", "The Service Provider reads the book.\r\n"), 1);
    const std::string translation2 = J("実施権者\xE3\x80\x80（“甲”）");
    CdataDefinedWordRecord first, second;
    first.m_strHeadword = "Service Provider";
    first.m_strTranslation = J("役務提供者");
    second.m_strHeadword = "Licensee";
    second.m_strTranslation = translation2.c_str();
    second.m_strMeaningCode = "N1";
    frame->m_pDefwordMgr->m_list.AddCopy(first);
    frame->m_pDefwordMgr->m_list.AddCopy(second);
    frame->m_pDefwordMgr->m_nUse = 1;
    const std::string pairFile = work + "/terms.edh";
    app.m_pAppParam->m_nCurFileKind = FILEKIND_TRF;
    ASSERT_TRUE(doc->OnSaveDocument(pairFile.c_str()));
    doc->SetModifiedFlag(FALSE);
    doc->OnFileClose();

    std::string whole;
    {
        std::ifstream in(pairFile, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t block = whole.find("DFWD0000");
    ASSERT_NE(block, std::string::npos);
    const size_t head2 = whole.find("Licensee\n", block);
    ASSERT_NE(head2, std::string::npos);
    const size_t blockEnd = head2 + std::string("Licensee\n").size() + translation2.size() + 1 + 3;
    struct Cut {
        const char* where;
        size_t length;
        int records;
        const char* secondTranslation;
    };
    const Cut cuts[] = {
        {"inside the second headword", head2 + 4, 1, nullptr},
        {"inside the second translation", head2 + 9 + 3, 2, ""},
        {"before the second meaning code ends", blockEnd - 2, 2, translation2.c_str()},
        {"after the block, in the bookmarks", blockEnd + 2, 2, translation2.c_str()},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.where);
        const std::string file = work + "/cut.edh";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, c.length);
        auto* reopened = dynamic_cast<CveltoDoc*>(app.OpenDocumentFile(file.c_str()));
        ASSERT_NE(reopened, nullptr);
        auto* shownFrame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
        ASSERT_NE(shownFrame, nullptr);
        const CdataDefinedWordList& list = shownFrame->m_pDefwordMgr->m_list;
        ASSERT_EQ(list.GetCount(), c.records);
        EXPECT_EQ(list.GetAt(0)->m_strHeadword, "Service Provider");
        EXPECT_EQ(list.GetAt(0)->m_strTranslation, J("役務提供者"));
        if (c.secondTranslation) {
            EXPECT_EQ(list.GetAt(1)->m_strHeadword, "Licensee");
            EXPECT_EQ(list.GetAt(1)->m_strTranslation, c.secondTranslation);
        }
        EXPECT_EQ(shownFrame->m_pDefwordMgr->m_nUse, 1);
        CveltoView* view = shownFrame->GetPairView();
        ASSERT_EQ(view->GetEdit()->GetModel()->GetSentenceCount(), 1);
        ASSERT_TRUE(runToEnd(view, 60000));
        EXPECT_NE(std::string(view->GetEdit()->GetModel()->GetText(1, 1, 1)).find(J("役務提供者")), std::string::npos)
            << view->GetEdit()->GetModel()->GetText(1, 1, 1);
        reopened->SetModifiedFlag(FALSE);
        reopened->OnFileClose();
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
    std::string offered, offeredTranslation;
    platform::setModalHandler([&](CDialog& d) {
        if (auto* edit = dynamic_cast<CdefwordEditDlg*>(&d)) {
            CString head, translation;
            edit->GetDlgItem(IDC_DEFWORD_HEADWORD)->GetWindowText(head);
            edit->GetDlgItem(IDC_DEFWORD_TRAN_COMBO)->GetWindowText(translation);
            offered = head.GetString();
            offeredTranslation = translation.GetString();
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
    // The JE engine's noun for it in the translation.
    EXPECT_EQ(offeredTranslation, "fish");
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
