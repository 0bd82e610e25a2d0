// The English check in the running workbench: the tools menu's command goes
// through an EJ document's source sentences with the staged rule database and
// hunspell's dictionary; each error comes up in the check dialog, marked in
// the sentence, and the user's choice is written back to the document.
#include "workbenchRun.h"
#include "documentText.h"

#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "dataNIo.h"
#include "grammarCheckDlg.h"
#include "grammarGc.h"
#include "platform/dialog.h"
#include "platform/listbox.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QListWidget>

#include <fstream>

namespace {

struct Shown {
    std::string sentence, marked, message;
    std::vector<std::string> alternatives;
};

class WorkbenchEnglishCheck : public WorkbenchRun {
protected:
    WorkbenchEnglishCheck() : WorkbenchRun(writeEdictFixture, "QuillonEnglishCheck") {}
    void TearDown() override { platform::setModalHandler(nullptr); }

    // A new EJ window holding lines as its source sentences, caret on the first.
    CveltoView* openDocument(const std::string& lines)
    {
        auto* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        CveltoView* view = main ? newPairView(0) : nullptr;
        if (!view)
            return nullptr;
        CdataNBase* model = view->GetEdit()->GetModel();
        const std::string path = work + "/english.txt";
        importLines(model, path, lines);
        view->GetEdit()->MoveCaret(1, 0, 0);
        m_main = main;
        return view;
    }

    // The document's English check: spelling and grammar, or spelling only.
    void setGrammar(int on)
    {
        app.m_pAppParam->GetDocParam(app.GetActiveChildFrame())->m_nSpellCheck = on;
    }

    // Records what the dialog shows, then presses the button choose() names.
    void answerDialogs(std::function<UINT(const Shown&, CDialog&)> choose)
    {
        platform::setModalHandler([this, choose](CDialog& d) {
            if (!dynamic_cast<CgrammarCheckDlg*>(&d))
                return;
            Shown s;
            CString text;
            auto* box = static_cast<CEdit*>(d.GetDlgItem(GC_IDC_SENTENCE));
            box->GetWindowText(text);
            s.sentence = text.GetString();
            const auto [a, b] = box->selection();
            s.marked = s.sentence.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
            d.GetDlgItem(GC_IDC_MESSAGE)->GetWindowText(text);
            s.message = text.GetString();
            auto* list = static_cast<CListBox*>(d.GetDlgItem(GC_IDC_LIST));
            for (int i = 0; i < list->GetCount(); ++i) {
                list->GetText(i, text);
                s.alternatives.push_back(text.GetString());
            }
            shown.push_back(s);
            const UINT id = choose(s, d);
            d.SendMessage(WM_COMMAND, id == IDCANCEL ? IDCANCEL : MAKEWPARAM(id, BN_CLICKED), 0);
        });
    }

    static bool boxShown(const char* utf8)
    {
        for (const DmsgRecord& r : CmsgApi::Recorded())
            if (std::string(r.text.GetString()) == J(utf8))
                return true;
        return false;
    }

    std::vector<Shown> shown;
    CveltoMainFrame* m_main = nullptr;
};

TEST_F(WorkbenchEnglishCheck, MenuCommandMarksEachErrorAndWritesTheChoiceBack)
{
    CveltoView* view = openDocument(std::string("This is an test of the checker.\r\n"
                                    "He said the the word.\r\n") +
                                    J("日本語 is skipped.\r\n") +
                                    "I recieved it yesterday.\r\n");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(app.m_pAppParam->m_nSpellCheckAvailable);
    CdataNBase* model = view->GetEdit()->GetModel();
    setGrammar(1);
    // The Japanese sentence asks once whether to go on: yes.
    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDYES);
    answerDialogs([](const Shown&, CDialog& d) -> UINT {
        return d.GetDlgItem(GC_IDC_DELETE)->IsWindowEnabled() ? GC_IDC_DELETE : GC_IDC_REPLACE;
    });
    view->SendMessage(WM_COMMAND, 36095, 0);

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].marked, "an");
    EXPECT_NE(shown[0].message.find("'test'"), std::string::npos) << shown[0].message;
    ASSERT_FALSE(shown[0].alternatives.empty());
    EXPECT_EQ(shown[0].alternatives[0], "a");
    EXPECT_EQ(shown[1].marked, " the");
    EXPECT_EQ(shown[2].marked, "recieved");
    EXPECT_NE(std::find(shown[2].alternatives.begin(), shown[2].alternatives.end(), "received"),
              shown[2].alternatives.end());
    EXPECT_NE(shown[2].message.find(J("英文チェック用辞書に")), std::string::npos);

    EXPECT_STREQ(model->GetText(1, 0, 1), "This is a test of the checker.");
    EXPECT_STREQ(model->GetText(2, 0, 1), "He said the word.");
    EXPECT_STREQ(model->GetText(4, 0, 1), "I received it yesterday.");
    EXPECT_TRUE(boxShown("漢字などの文字が含まれている文は無視されます。\nチェックを継続しますか？"));
    EXPECT_TRUE(boxShown("チェックは正常に終了しました。"));
    closeWithoutSaving(m_main);
}

TEST_F(WorkbenchEnglishCheck, StopEndsTheCheckAndLeavesTheRestAsItWas)
{
    CveltoView* view = openDocument("I recieved it.\r\nThis is an test.\r\n");
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    setGrammar(1);
    CmsgApi::ClearRecorded();
    answerDialogs([](const Shown&, CDialog&) -> UINT { return GC_IDC_STOP; });
    view->SendMessage(WM_COMMAND, 36095, 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_STREQ(model->GetText(1, 0, 1), "I recieved it.");
    EXPECT_STREQ(model->GetText(2, 0, 1), "This is an test.");
    EXPECT_TRUE(boxShown("チェックはユーザーによって中断されました。"));
    closeWithoutSaving(m_main);
}

TEST_F(WorkbenchEnglishCheck, SkipMovesOnAndAddedWordIsKnownFromThenOn)
{
    CveltoView* view = openDocument("Quillonese is fine.\r\nQuillonese again.\r\n");
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    answerDialogs([](const Shown&, CDialog& d) -> UINT {
        return d.GetDlgItem(GC_IDC_IGNORE)->IsWindowEnabled() ? UINT(GC_IDC_IGNORE) : UINT(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 36095, 0);
    // Added to the personal word list at its first showing; the second
    // sentence has nothing left to show.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].marked, "Quillonese");
    EXPECT_STREQ(model->GetText(1, 0, 1), "Quillonese is fine.");
    closeWithoutSaving(m_main);
}

// A double-click on a candidate of the list replaces the error with that
// candidate, as Replace does with the selected one: here the last candidate,
// so the choice is the clicked line and not the preselected first one.
TEST_F(WorkbenchEnglishCheck, DoubleClickOnACandidateReplacesWithIt)
{
    CveltoView* view = openDocument("I recieved it yesterday.\r\n");
    ASSERT_NE(view, nullptr);
    CdataNBase* model = view->GetEdit()->GetModel();
    std::string clicked;
    int count = 0;
    platform::setModalHandler([&](CDialog& d) {
        if (!dynamic_cast<CgrammarCheckDlg*>(&d))
            return;
        // The re-check of the changed sentence may find more: skipped.
        if (!clicked.empty()) {
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
        }
        auto* list = static_cast<CListBox*>(d.GetDlgItem(GC_IDC_LIST));
        auto* widget = qobject_cast<QListWidget*>(list->widget());
        count = list->GetCount();
        if (!widget || count < 2) {
            d.SendMessage(WM_COMMAND, GC_IDC_STOP, 0);
            return;
        }
        CString text;
        list->GetText(count - 1, text);
        clicked = text.GetString();
        // What a double-click does: the line becomes the selection, then the
        // list reports the double-click.
        widget->setCurrentRow(count - 1);
        Q_EMIT widget->itemDoubleClicked(widget->item(count - 1));
    });
    view->SendMessage(WM_COMMAND, 36095, 0);
    ASSERT_GE(count, 2);
    EXPECT_EQ(std::string(model->GetText(1, 0, 1)), "I " + clicked + " it yesterday.");
    closeWithoutSaving(m_main);
}

// Started on the last sentence the check takes that sentence alone; a range
// of no length from the checker clears the marks instead of selecting.
TEST_F(WorkbenchEnglishCheck, FromTheLastSentenceItChecksThatOneAndAnEmptyRangeClearsTheMarks)
{
    CveltoView* view = openDocument("I recieved it.\r\nThis is an test.\r\nHe said the the word.\r\n");
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    CdataNBase* model = pane->GetModel();
    setGrammar(1);
    pane->MoveCaret(3, 0, 0);
    CmsgApi::ClearRecorded();
    int selectedDuring = -1, selectedAfterEmpty = -1;
    answerDialogs([&](const Shown&, CDialog& d) -> UINT {
        if (selectedDuring < 0) {
            selectedDuring = pane->GetSelectionKind();
            PloverSelStart = PloverSelEnd = 4;
            view->SendMessage(WM_COMMAND, 36102, 0);
            selectedAfterEmpty = pane->GetSelectionKind();
        }
        return d.GetDlgItem(GC_IDC_IGNORE)->IsWindowEnabled() ? UINT(GC_IDC_IGNORE) : UINT(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 36095, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].sentence, "He said the the word.");
    EXPECT_NE(selectedDuring, 0) << "the checker's error is selected in the sentence";
    EXPECT_EQ(selectedAfterEmpty, 0);
    EXPECT_STREQ(model->GetText(1, 0, 1), "I recieved it.");
    EXPECT_STREQ(model->GetText(2, 0, 1), "This is an test.");
    EXPECT_TRUE(boxShown("チェックは正常に終了しました。"));
    closeWithoutSaving(m_main);
}

}  // namespace
