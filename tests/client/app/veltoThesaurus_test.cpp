// The thesaurus in a running JE window: the selected word is looked up, the
// word chosen in the dialog takes its place, is selected and locks the
// translation; a cancelled dialog or a word without words of like meaning
// changes nothing.
#include "workbenchRun.h"

#include "dataNBase.h"
#include "libs/thesdlg/thes.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/listbox.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <cstdlib>
#include <functional>

namespace {

class WorkbenchThesaurus : public WorkbenchRun {
protected:
    WorkbenchThesaurus() : WorkbenchRun(writeEdictFixture, "QuillonThesaurus") {}
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        if (m_main)
            closeWithoutSaving(m_main);
    }
    // A JE window holding the sentence pair.
    bool open(const char* source, const char* translation)
    {
        m_main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        CveltoView* view = m_main ? newPairView(1) : nullptr;
        if (!view)
            return false;
        pane = view->GetEdit();
        model = pane->GetModel();
        model->InsertSentence(model->GetRowCount(), J(source).c_str(), J(translation).c_str(), 1, 0, 0, nullptr, 1, 0,
                              0);
        model->DeleteSentence(1, 1);
        pane->Redraw(1, 1, -1, 6);
        return model->GetSentenceCount() == 1;
    }
    // Selects the bytes [from, to) of one side and runs the thesaurus from
    // the menu's route; the dialog is handed to act, which ends it.
    void thesaurus(int side, int from, int to, const std::function<void(CthesDlg&)>& act)
    {
        pane->SetFocus();
        pane->SetSelection(1, from, side, 1, to, side, 1);
        seen = false;
        platform::setModalHandler([&](CDialog& d) {
            auto* dlg = dynamic_cast<CthesDlg*>(&d);
            if (!dlg)
                return;
            seen = true;
            if (const char* hold = std::getenv("QUILLON_TEST_HOLD_MS")) {
                d.ShowWindow(SW_SHOW);
                pumpFor(std::atoi(hold));
            }
            act(*dlg);
        });
        m_main->SendMessage(WM_COMMAND, 36049, 0);
        platform::setModalHandler(nullptr);
    }
    // OK on the dialog; without a word to put in it would stay open, so it is cancelled then.
    static void choose(CthesDlg& d)
    {
        if (text(d.GetDlgItem(THES_IDC_REPLACE)).empty()) {
            ADD_FAILURE() << "no word to choose";
            d.EndDialog(IDCANCEL);
            return;
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }
    static std::vector<std::string> items(CListBox* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString s;
            list->GetText(i, s);
            out.push_back(platform::cp932ToUtf8(s.GetString()));
        }
        return out;
    }
    static std::string text(CWnd* w)
    {
        CString s;
        w->GetWindowText(s);
        return platform::cp932ToUtf8(s.GetString());
    }
    std::string utf8(int side) const { return platform::cp932ToUtf8(model->GetText(1, side, 1)); }

    CveltoMainFrame* m_main = nullptr;
    CveltoEdit* pane = nullptr;
    CdataNBase* model = nullptr;
    bool seen = false;
};

TEST_F(WorkbenchThesaurus, TheChosenWordReplacesTheSelectionAndLocksTheTranslation)
{
    ASSERT_TRUE(open("「ペン」は赤い。", "The “pen” is red."));
    const WORD before = model->GetFlags(1, 1);
    ASSERT_EQ(before & 0x0002, 0);

    // The source word ペン (bytes 2 to 6 behind the corner bracket).
    thesaurus(0, 2, 6, [](CthesDlg& d) {
        EXPECT_EQ(text(d.GetDlgItem(THES_IDC_WORD)), "ペン");
        EXPECT_EQ(items(d.Meanings()), std::vector<std::string>{"pen"});
        EXPECT_EQ(items(d.Words()), std::vector<std::string>{"筆"});
        EXPECT_EQ(text(d.GetDlgItem(THES_IDC_REPLACE)), "筆");
        choose(d);
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(utf8(0), "「筆」は赤い。");
    EXPECT_EQ(utf8(1), "The “pen” is red.");
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0002, 0x0002);
    EXPECT_EQ(platform::cp932ToUtf8(pane->GetSelectedText(64).GetString()), "筆");

    // The translation's word (bytes 6 to 9 behind the curly quote): "pen" is ペン or 筆, and 筆 is also a writing brush.
    thesaurus(1, 6, 9, [](CthesDlg& d) {
        EXPECT_EQ(text(d.GetDlgItem(THES_IDC_WORD)), "pen");
        EXPECT_EQ(items(d.Meanings()), std::vector<std::string>{"筆"});
        EXPECT_EQ(items(d.Words()), std::vector<std::string>{"writing brush"});
        choose(d);
    });
    EXPECT_EQ(utf8(1), "The “writing brush” is red.");
    EXPECT_EQ(platform::cp932ToUtf8(pane->GetSelectedText(64).GetString()), "writing brush");
}

// With a phrase highlighted (as the equivalent look-up leaves it), the
// translation's rendering is looked up and replaced, not the source's word.
TEST_F(WorkbenchThesaurus, AHighlightedPhraseHasItsRenderingReplaced)
{
    ASSERT_TRUE(open("ペンは赤い。", "The pen is red."));
    pane->SetFocus();
    DeditNHighlight block;
    block.nSource = 1;
    block.nTranslation = 1;
    block.range[0] = {0, 4};  // ペン
    block.range[1] = {4, 3};  // pen
    pane->MoveCaret(1, 0, 0);
    pane->SetPhraseHighlight(1, block);
    ASSERT_NE(pane->GetSelectionType() & 0x20, 0);
    seen = false;
    platform::setModalHandler([&](CDialog& d) {
        auto* dlg = dynamic_cast<CthesDlg*>(&d);
        if (!dlg)
            return;
        seen = true;
        EXPECT_EQ(text(dlg->GetDlgItem(THES_IDC_WORD)), "pen");
        EXPECT_EQ(items(dlg->Words()), std::vector<std::string>{"writing brush"});
        choose(*dlg);
    });
    m_main->SendMessage(WM_COMMAND, 36049, 0);
    platform::setModalHandler(nullptr);
    ASSERT_TRUE(seen);
    EXPECT_EQ(utf8(0), "ペンは赤い。");
    EXPECT_EQ(utf8(1), "The writing brush is red.");
    EXPECT_EQ(model->GetFlags(1, 1) & 0x0002, 0x0002);
}

TEST_F(WorkbenchThesaurus, CancelOrNoWordOfLikeMeaningChangesNothing)
{
    ASSERT_TRUE(open("猫は赤い。", "The cat is red."));
    const WORD before = model->GetFlags(1, 1);
    thesaurus(0, 0, 2, [](CthesDlg& d) {
        EXPECT_TRUE(items(d.Meanings()).empty());
        EXPECT_EQ(text(d.GetDlgItem(THES_IDC_STATUS)), "同義語が見つかりませんでした。");
        // OK without a word to put in stays in the dialog.
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(text(d.GetDlgItem(THES_IDC_STATUS)), "置換する単語がありません。");
        // Another word typed and searched for.
        d.GetDlgItem(THES_IDC_WORD)->SetWindowText(J("pen").c_str());
        d.SendMessage(WM_COMMAND, THES_IDC_SEARCH, 0);
        EXPECT_EQ(items(d.Words()), std::vector<std::string>{"writing brush"});
        d.EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(utf8(0), "猫は赤い。");
    EXPECT_EQ(utf8(1), "The cat is red.");
    EXPECT_EQ(model->GetFlags(1, 1), before);
}

}  // namespace
