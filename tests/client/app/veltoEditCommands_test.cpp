// The edit and phrase commands in the running workbench with the staged
// engine server: a phrase marked "do not translate" from its key is coloured
// and kept as written by the next translation, a sentence's source goes back
// to the text it was read as, and the clipboard carries text to and from
// other programs in UTF-8.
#include "workbenchRun.h"

#include "client/modules/cmd/cmdEdit.h"
#include "client/modules/cmd/editOtherUnderstandDlg.h"
#include "client/modules/cmd/editSetOriginalDlg.h"
#include "dataNBase.h"
#include "filePreOpenTypeDlg.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/listbox.h"
#include "platform/literal.h"
#include "veltoChildFrm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <vector>

namespace {

class WorkbenchEdit : public WorkbenchRun {
protected:
    WorkbenchEdit() : WorkbenchRun(writeEdictFixture, "QuillonEditCmds") {}
    void TearDown() override
    {
        platform::setModalHandler(nullptr);
        if (m_main)
            closeWithoutSaving(m_main);
    }
    // One window of the direction holding the sentences (UTF-8), the caret on
    // the first and the focus on its pane.
    CveltoView* open(int direction, std::initializer_list<std::pair<const char*, const char*>> sentences,
                     const char* note = nullptr)
    {
        m_main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
        CveltoView* view = m_main ? newPairView(direction) : nullptr;
        if (!view)
            return nullptr;
        model = view->GetEdit()->GetModel();
        model->DeleteSentence(1, 1);
        for (auto [source, translation] : sentences)
            model->InsertSentence(model->GetRowCount(), J(source).c_str(), J(translation).c_str(), 0, 0, 0,
                                  note ? J(note).c_str() : nullptr, 1, 0, 0);
        if (model->GetSentenceCount() > int(sentences.size()))
            model->DeleteSentence(1, 1);
        model->ClearUndo();
        pane = view->GetEdit();
        pane->Redraw(1, 1, -1, 6);
        pane->Activate();
        pane->MoveCaret(1, 0, 0);
        pumpFor(30);
        CmsgApi::ClearRecorded();
        return view;
    }
    // As the key sends it.
    void key(UINT id) { m_main->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0); pumpFor(30); }
    void menu(UINT id) { m_main->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); pumpFor(30); }
    std::string text(int sentence, int side) { return model->GetText(sentence, side, 1); }
    // The engine's type of each phrase on the sentence's source.
    std::vector<int> phraseTypes(int sentence)
    {
        short table[1 + 3 * 64] = {};
        std::vector<int> types;
        if (model->GetPhraseTable(sentence, 0, 1, table) >= 0)
            for (int e = 0; e < table[0] && e < 64; ++e)
                types.push_back(table[1 + 3 * e]);
        return types;
    }
    bool saw(int number)
    {
        for (const auto& m : CmsgApi::Recorded())
            if (m.number == number)
                return true;
        return false;
    }

    CveltoMainFrame* m_main = nullptr;
    CdataNBase* model = nullptr;
    CveltoEdit* pane = nullptr;
};

TEST_F(WorkbenchEdit, DoNotTranslatePhraseFromItsKeyIsKeptByTheNextTranslation)
{
    CveltoView* view = open(0, {{"A pen is on the desk.", ""}, {"A pen is here.", ""}});
    ASSERT_NE(view, nullptr);
    pane->SetSelection(1, 2, 0, 1, 5, 0, 1);  // "pen"
    key(36062);
    EXPECT_EQ(phraseTypes(1), std::vector<int>{4});
    EXPECT_GT(model->GetPhraseKind(1, 0, 1), 0);

    ASSERT_TRUE(runToEnd(view, 60000));
    EXPECT_NE(text(1, 1).find("pen"), std::string::npos) << platform::cp932ToUtf8(text(1, 1));
    EXPECT_EQ(text(1, 1).find(J("ペン")), std::string::npos);
    EXPECT_NE(text(2, 1).find(J("ペン")), std::string::npos) << "an unmarked sentence is translated";

    // Removed again from the menu, the phrase no longer holds the word.
    pane->MoveCaret(1, 3, 0);
    menu(36080);
    EXPECT_TRUE(phraseTypes(1).empty());
}

TEST_F(WorkbenchEdit, JEPhrasesTakeTheJEEnginesTypes)
{
    ASSERT_NE(open(1, {{"猫が本を食べる。", ""}}), nullptr);
    pane->SetSelection(1, 0, 0, 1, 1, 0, 1);
    key(36062);
    EXPECT_EQ(phraseTypes(1), std::vector<int>{12});
    pane->MoveCaret(1, 0, 0);
    menu(36073);  // change to a noun phrase
    EXPECT_EQ(phraseTypes(1), std::vector<int>{8});
}

TEST_F(WorkbenchEdit, RestoreAsReadShowsTheBlanksShrunkAndPutsTheTextBackAsRead)
{
    const char* read = "\u3000 A  pen\tis “on”  the desk.";
    ASSERT_NE(open(0, {{"A pen is on the desk.", "机の上にペンがある。"}}, read), nullptr);
    std::string shown;
    int answer = IDCANCEL;
    platform::setModalHandler([&](CDialog& d) {
        if (!dynamic_cast<CeditSetOriginalDlg*>(&d))
            return;
        char buffer[512] = {};
        d.GetDlgItem(EDIT_IDC_ORIGINAL_TEXT)->GetWindowText(buffer, sizeof buffer);
        shown = buffer;
        d.EndDialog(answer);
    });
    // Cancel changes nothing.
    menu(36051);
    EXPECT_EQ(platform::cp932ToUtf8(shown), "\u3000 A pen\tis “on” the desk.");
    EXPECT_EQ(text(1, 0), J("A pen is on the desk."));

    // With a phrase on the source the user is asked first; No keeps it.
    pane->SetSelection(1, 2, 0, 1, 5, 0, 1);
    key(36063);
    answer = IDOK;
    CmsgApi::QueueAnswer(IDNO);
    menu(36051);
    EXPECT_TRUE(saw(40282));
    EXPECT_EQ(text(1, 0), J("A pen is on the desk."));

    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDYES);
    menu(36051);
    EXPECT_EQ(text(1, 0), J(read));
    EXPECT_TRUE(saw(40283));
    EXPECT_EQ(text(1, 1), J("机の上にペンがある。"));
}

TEST_F(WorkbenchEdit, ClipboardCarriesUtf8TextToAndFromOtherPrograms)
{
    ASSERT_NE(open(1, {{"机の上にペンがある。", ""}}), nullptr);
    // Another program offers only UTF-8 plain text.
    auto* offered = new QMimeData;
    offered->setData("text/plain;charset=utf-8", QByteArray("“ペン”\u00a0pen"));
    QGuiApplication::clipboard()->setMimeData(offered);
    key(57637);
    // The no-break space, which Shift-JIS lacks, comes in as a blank.
    EXPECT_EQ(text(1, 0), J("“ペン” pen机の上にペンがある。"));
    EXPECT_TRUE(saw(40063));

    pane->SetSelection(1, 0, 0, 1, 8, 0, 1);  // the JE pane counts bytes
    key(57634);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text().toStdString(), "“ペン”");
    EXPECT_TRUE(copied->hasFormat("text/plain"));

    // Nothing selected: the menu item is grey, and the command itself says
    // there is nothing to copy; the clipboard keeps its text.
    pane->ClearSelection(1);
    pane->MoveCaret(1, 2, 0);
    pumpFor(30);
    CmsgApi::ClearRecorded();
    CcmdEditFactory().Execute(57634, nullptr);
    EXPECT_TRUE(saw(40066)) << CmsgApi::Recorded().size();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "“ペン”");
}

TEST_F(WorkbenchEdit, BadClipboardTextIsRefusedAndTheDocumentKept)
{
    ASSERT_NE(open(0, {{"A pen is on the desk.", ""}}), nullptr);
    const std::string before = text(1, 0);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37) & 0xFF));
    const Case cases[] = {
        {"binary", binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* data = new QMimeData;
        data->setData("text/plain;charset=utf-8", c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        CmsgApi::ClearRecorded();
        key(57637);
        std::string got;
        for (const auto& m : CmsgApi::Recorded())
            got += " " + std::to_string(m.number);
        EXPECT_EQ(model->GetSentenceCount(), 1) << got;
        EXPECT_EQ(text(1, 0), before) << got;
        model->Undo();
        pumpFor(10);
    }

    // 10 MB of text is refused with a message before anything changes; the
    // selected text it would have replaced stays.
    pane->SetSelection(1, 2, 0, 1, 5, 0, 1);
    QString huge;
    const QString line = QString::fromUtf8("A “pen”\u00a0is on the desk.\n");
    while (huge.size() < 10 * 1024 * 1024)
        huge += line;
    QGuiApplication::clipboard()->setText(huge);
    CmsgApi::ClearRecorded();
    key(57637);
    EXPECT_TRUE(saw(40067));
    bool explained = false;
    for (const auto& m : CmsgApi::Recorded())
        explained = explained || m.style == MSGSTYLE_BOX_WARN;
    EXPECT_TRUE(explained);
    EXPECT_EQ(model->GetSentenceCount(), 1);
    EXPECT_EQ(text(1, 0), before);
}

TEST_F(WorkbenchEdit, TextWithCharactersShiftJisLacksPastesWithTheImportsMarkAsOneSentence)
{
    ASSERT_NE(open(1, {{"机の上にペンがある。", ""}}), nullptr);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ペン😀と本🙂です"));
    key(57637);
    EXPECT_EQ(model->GetSentenceCount(), 1);
    EXPECT_EQ(platform::cp932ToUtf8(text(1, 0)), "ペン〓と本〓です机の上にペンがある。");
}

// Copy takes the characters the pane shows between the selection's ends, and
// cut deletes those same bytes: the pane does not show the second of two
// blanks, so its positions and the bytes part after it.
TEST_F(WorkbenchEdit, CopyAndCutTakeTheSelectedCharactersAsThePaneCountsThem)
{
    ASSERT_NE(open(0, {{"One.  Two “pens”.", ""}}), nullptr);
    pane->SetSelection(1, 5, 0, 1, 9, 0, 1);  // "Two " as shown: the hidden blank is not counted
    key(57634);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Two ");
    EXPECT_EQ(text(1, 0), J("One.  Two “pens”."));
    key(57635);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Two ");
    EXPECT_EQ(text(1, 0), J("One.  “pens”."));
    key(57643);
    EXPECT_EQ(text(1, 0), J("One.  Two “pens”."));
}

// Whole sentences copy as the pane shows each side: a sentence read with an
// inner line break is one line of the copy, and pasting the lines back gives
// the same pairs.
TEST_F(WorkbenchEdit, WholeSentencesCopyAsShownAndPasteBackAsTheSamePairs)
{
    ASSERT_NE(open(0, {{"A pen is\r\non the “desk”.", "机の上に\r\nペンがある。"}, {"It is red.", "赤い。"}}), nullptr);
    pane->SetSelection(1, 0, 0, 2, 0, 1, 1);  // both sides of both sentences
    key(57634);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "A pen is on the “desk”.\n机の上にペンがある。\nIt is red.\n赤い。\n");
    pane->ClearSelection(1);
    pane->MoveCaret(2, 0, 0);
    pumpFor(30);
    key(57637);  // the copy's flag says both sides: the lines go back as pairs
    ASSERT_EQ(model->GetSentenceCount(), 4);
    EXPECT_EQ(text(3, 0), "A pen is on the \"desk\".");  // pasted English takes straight quotes
    EXPECT_EQ(text(3, 1), J("机の上にペンがある。"));
    EXPECT_EQ(text(4, 0), "It is red.");
    EXPECT_EQ(text(4, 1), J("赤い。"));
}

TEST_F(WorkbenchEdit, PasteThroughTheOpenOptionsMakesEachLineASentence)
{
    ASSERT_NE(open(0, {{"A pen is on the desk.", ""}}), nullptr);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("The “cat” eats.\nA\u00a0dog is here.\n"));
    bool asked = false;
    platform::setModalHandler([&](CDialog& d) {
        if (dynamic_cast<CfilePreOpenTypeDlg*>(&d)) {
            asked = true;
            d.SendMessage(WM_COMMAND, IDOK, 0);
        }
    });
    key(36166);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(saw(40063));
    ASSERT_EQ(model->GetSentenceCount(), 3);
    EXPECT_EQ(text(1, 0), J("A pen is on the desk."));
    std::string all;
    for (int s = 2; s <= 3; ++s)
        all += text(s, 0) + "|";
    // Read as an English text is: its quotes made plain, not split into bytes.
    EXPECT_NE(all.find("The \"cat\" eats.|"), std::string::npos) << platform::cp932ToUtf8(all);

    // Cancelled, nothing goes in.
    platform::setModalHandler([](CDialog& d) { d.EndDialog(IDCANCEL); });
    key(36166);
    EXPECT_EQ(model->GetSentenceCount(), 3);
}

// What the readings dialog showed, and the answer it was given.
struct ReadingsSeen {
    std::vector<std::string> items;  // UTF-8
    std::string title, titleAfter;
    bool shown = false;
};

// Answers the readings dialog: choose < 0 cancels, else the item is chosen
// (by double click when doubleClick).
void answerReadings(ReadingsSeen* seen, int choose, bool doubleClick)
{
    platform::setModalHandler([=](CDialog& d) {
        auto* dialog = dynamic_cast<CeditOtherUnderstandDlg*>(&d);
        if (!dialog)
            return;
        seen->shown = true;
        auto* list = static_cast<CListBox*>(d.GetDlgItem(EDIT_IDC_READINGS));
        char title[256] = {};
        d.GetWindowText(title, sizeof title);
        seen->title = platform::cp932ToUtf8(title);
        for (int i = 0; list && i < list->GetCount(); ++i) {
            CString item;
            list->GetText(i, item);
            seen->items.push_back(platform::cp932ToUtf8(item.GetString()));
        }
        if (choose < 0) {
            d.EndDialog(IDCANCEL);
            return;
        }
        list->SetCurSel(choose);
        // As the user's click tells the dialog.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(EDIT_IDC_READINGS, LBN_SELCHANGE), 0);
        d.GetWindowText(title, sizeof title);
        seen->titleAfter = platform::cp932ToUtf8(title);
        d.SendMessage(WM_COMMAND, doubleClick ? MAKEWPARAM(EDIT_IDC_READINGS, LBN_DBLCLK) : IDOK, 0);
    });
}

TEST_F(WorkbenchEdit, AlternativeReadingChosenInTheDialogBecomesTheLockedTranslation)
{
    ASSERT_NE(open(0, {{"A pen is here.", "ペンはここにある。"}}), nullptr);
    ReadingsSeen cancelled;
    answerReadings(&cancelled, -1, false);
    menu(36041);
    ASSERT_TRUE(cancelled.shown);
    // The fixture's "pen" has two translations: two readings.
    ASSERT_EQ(cancelled.items.size(), 2u);
    EXPECT_NE(cancelled.items[0].find("ペン"), std::string::npos) << cancelled.items[0];
    EXPECT_NE(cancelled.items[1].find("筆"), std::string::npos) << cancelled.items[1];
    EXPECT_EQ(cancelled.title, "別解釈 (1 / 2)");
    EXPECT_EQ(text(1, 1), J("ペンはここにある。")) << "cancel changes nothing";

    for (bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "OK");
        model->SetFlags(1, 0, 1, 0);
        ReadingsSeen chosen;
        answerReadings(&chosen, 1, doubleClick);
        menu(36041);
        EXPECT_EQ(chosen.titleAfter, "別解釈 (2 / 2)");
        EXPECT_EQ(platform::cp932ToUtf8(text(1, 1)), chosen.items.at(1));
        EXPECT_EQ(model->GetFlags(1, 1) & 0x0102, 0x0102) << "machine made and locked";
        EXPECT_GE(model->GetInfoOffset(1, 1), 0) << "the reading's translate information is kept";
    }
}

TEST_F(WorkbenchEdit, AlternativeReadingsOfALongSentenceAskFirstAndSendOnlyItsFirstPart)
{
    std::string longText;
    while (longText.size() < 1025)
        longText += "A pen is here. ";
    longText.resize(1025);
    ASSERT_NE(open(0, {{longText.c_str(), ""}}), nullptr);
    ReadingsSeen seen;
    answerReadings(&seen, -1, false);
    CmsgApi::QueueAnswer(IDNO);
    menu(36041);
    EXPECT_TRUE(saw(40313));
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(model->GetSentenceCount(), 1);

    CmsgApi::ClearRecorded();
    CmsgApi::QueueAnswer(IDYES);
    menu(36041);
    EXPECT_TRUE(saw(40313));
    EXPECT_EQ(model->GetSentenceCount(), 2) << "cut near 1,024 characters";
    EXPECT_LE(text(1, 0).size(), 1024u);
    EXPECT_EQ(text(1, 0) + text(2, 0), longText);
    EXPECT_TRUE(seen.shown);
}

TEST_F(WorkbenchEdit, AlternativeReadingsOfABlankSentenceDoNothing)
{
    ASSERT_NE(open(0, {{" \t ", "訳"}}), nullptr);
    ReadingsSeen seen;
    answerReadings(&seen, 0, false);
    menu(36041);
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(text(1, 1), J("訳"));
}

}  // namespace
