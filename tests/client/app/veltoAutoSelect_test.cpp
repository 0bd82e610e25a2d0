// The automatic selection of field dictionaries in the running workbench: the
// menu command scores a document about software against the field
// dictionaries made from EDICT and, once the settings are taken, the chosen
// computing dictionary is in the document's active list with the "AUTO"
// colour. And the dialog's rules on lists of its own.
#include "workbenchRun.h"
#include "documentText.h"

#include "client/modules/cmd/cmdFactory.h"
#include "client/modules/cmd/tdicAutoSelectDlg.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "dataNBase.h"
#include "platform/dialog.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "veltoChildFrm.h"

namespace {

// The base prepares the dictionaries through writeEdictFixture before a test starts the workbench.
class WorkbenchAutoSelect : public WorkbenchRun {
protected:
    WorkbenchAutoSelect() : WorkbenchRun(writeEdictFixture, "QuillonAutoSelect") {}
};

// The one command brings up two dialogs in turn. The handler analyses and sets up in the first and
// accepts the second, after which the document's list must hold the chosen dictionary.
TEST_F(WorkbenchAutoSelect, TheMenuCommandChoosesTheComputingDictionaryForASoftwareText)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(app.CreateDocument(0, nullptr, TRUE));
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame ? frame->GetPairView() : nullptr;
    ASSERT_NE(view, nullptr);
    CveltoEdit* pane = view->GetEdit();
    // Converted to the code page first, as the import reads bytes. The curly quotation marks and
    // the no-break space bring characters outside ASCII into the scoring.
    const std::string text = platform::utf8ToCp932(
        "The compiler translates the source code into an executable file.\r\n"
        "Save the file, then run the debugger on the program \xE2\x80\x9C" "main\xE2\x80\x9D.\r\n"
        "A software bug in the operating system crashed the computer.\r\n"
        "The programmer wrote a new function and a new variable\xC2\xA0name.\r\n");
    // Four line ends give four imported lines; another count would mean the text was split wrongly
    // and the score rests on something else.
    ASSERT_EQ(importLines(pane->GetModel(), work + "/software.txt", text), 4);
    CdataDocParam* doc = CcmdBase::GetDocParam(frame);
    ASSERT_NE(doc, nullptr);

    std::vector<std::string> order;
    std::vector<std::string> dialogs;
    BOOL analyzed = FALSE;
    std::string result;
    platform::clearRecordedBoxes();
    // Called once for each dialog. Results are carried out through references to the variables
    // above, so the handler must not stay installed after this test.
    platform::setModalHandler([&](CDialog& dialog) {
        dialogs.push_back(typeid(dialog).name());
        if (auto* select = dynamic_cast<CtdicAutoSelectDlg*>(&dialog)) {
            analyzed = select->Analyze();
            // Collected for the failure message alone: the dialog's result text and the boxes
            // shown so far tell why an analysis failed.
            result = platform::cp932ToUtf8(select->GetResultText().GetString());
            for (const auto& box : platform::recordedBoxes())
                result += " | " + platform::cp932ToUtf8(box.text);
            // The checked rows are taken in the order of the grid, so order[0] is the uppermost
            // choice.
            for (const auto& row : select->Rows())
                if (row.checked)
                    order.push_back(row.base.GetString());
            // Held on screen when QUILLON_SHOW_MS asks (for a look under Xvfb).
            if (const char* hold = std::getenv("QUILLON_SHOW_MS")) {
                select->ShowWindow(SW_SHOW);
                // The condition is never true, so the pump runs for the full time asked for while
                // the dialog stays usable on the screen.
                pumpUntil([] { return false; }, std::atoi(hold));
            }
            // Ends this dialog's part; the translation settings then reach the handler as the
            // second dialog.
            select->Setup();
            return;
        }
        dialog.EndDialog(IDOK);  // the translation settings, taken as they stand
    });
    // Sent, so both dialogs are over when the call returns and the handler can be removed at once.
    view->SendMessage(WM_COMMAND, 36159, 0);
    platform::setModalHandler({});
    ASSERT_TRUE(analyzed) << result;
    ASSERT_EQ(dialogs.size(), 2u);
    ASSERT_FALSE(order.empty());
    EXPECT_TRUE(order[0] == "comp" || order[0] == "compdic") << order[0];
    const COLORREF autoColor = app.m_pAppParam->m_font.m_color[APPCOLOR_AUTO];
    // Needed because the checks in the loop run only on a match: a list without the dictionary
    // would otherwise pass unnoticed.
    bool found = false;
    const CengineAccessDataDictList& list = doc->m_dictInfo.m_dictList;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->GetBaseName() == order[0].c_str()) {
            found = true;
            EXPECT_EQ(list.GetAt(i)->GetKind(), int(DICTKIND_FIELD));
            EXPECT_EQ(list.GetAt(i)->GetColor(), autoColor);
        }
    EXPECT_TRUE(found);
    closeWithoutSaving(main);
}

TEST_F(WorkbenchAutoSelect, CancellingTheSettingsPutsTheListBack)
{
    CveltoMainFrame* main = startIn(QUILLON_STAGE_DIR "/bin/", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(app.CreateDocument(0, nullptr, TRUE));
    auto* frame = dynamic_cast<CveltoChildFrame*>(app.GetActiveChildFrame());
    CveltoView* view = frame ? frame->GetPairView() : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(importLines(view->GetEdit()->GetModel(), work + "/soft.txt",
                          "The compiler reads the source code.\r\nThe compiler writes an object file.\r\n"),
              2);
    CdataDocParam* doc = CcmdBase::GetDocParam(frame);
    ASSERT_NE(doc, nullptr);
    const int before = doc->m_dictInfo.m_dictList.GetCount();
    platform::setModalHandler([&](CDialog& dialog) {
        if (auto* select = dynamic_cast<CtdicAutoSelectDlg*>(&dialog)) {
            // The analysis has to succeed here, or there would be no selection for the cancel to
            // undo.
            EXPECT_TRUE(select->Analyze());
            select->Setup();
            return;
        }
        dialog.EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 36159, 0);
    platform::setModalHandler({});
    // The count alone would miss one entry exchanged for another, so the loop after it also makes
    // sure that no field dictionary stayed.
    EXPECT_EQ(doc->m_dictInfo.m_dictList.GetCount(), before);
    for (int i = 0; i < doc->m_dictInfo.m_dictList.GetCount(); ++i)
        EXPECT_NE(doc->m_dictInfo.m_dictList.GetAt(i)->GetKind(), int(DICTKIND_FIELD));
    closeWithoutSaving(main);
}

// Lists of the dialog's own: an available list of field dictionaries and an
// active list with the given other dictionaries in use.
struct Lists {
    // info keeps a pointer to this list, so the two must live together. A copied Lists would still
    // point into the one it was copied from.
    CengineAccessDataDictList avail;
    DdataDocParamDictInfo info;

    // The path serves as the name too, and the entry is marked as used.
    static CengineAccessDataDict entry(const char* path, int kind, COLORREF color = 0)
    {
        CengineAccessDataDict d;
        d.SetPathName(path);
        d.SetDictName(path);
        d.SetKind(kind);
        d.SetUsed(TRUE);
        d.SetColor(color);
        return d;
    }
    // The active list holds `others` dictionaries, the user's own first, then perhaps the medical
    // one, and the basic one at the end. Lists(9, false) gives 1 + 8 + 1 = 10 entries.
    Lists(int others, bool medActive)
    {
        avail.Add(entry("/sys/ej/dic/comp", DICTKIND_FIELD));
        avail.Add(entry("/sys/ej/dic/med", DICTKIND_FIELD));
        avail.Add(entry("/sys/ej/dic/law", DICTKIND_FIELD));
        info.m_pAvailList = &avail;
        info.m_dictList.Add(entry("/u/user", DICTKIND_USER));
        for (int i = 1; i < others; ++i)
            info.m_dictList.Add(entry(("/u/ro" + std::to_string(i)).c_str(), DICTKIND_USER_READONLY));
        // Written in capitals on purpose: it matches the available "/sys/ej/dic/med" only if case
        // is ignored. Its own colour shows later whether the entry was kept or made anew.
        if (medActive)
            info.m_dictList.Add(entry("/SYS/EJ/DIC/MED", DICTKIND_FIELD, RGB(1, 2, 3)));
        info.m_dictList.Add(entry("", DICTKIND_BASIC));
    }
};

// The limit is ten without the basic dictionary: 9 + 2 = 11 is refused, 9 + 1 = 10 is taken,
// although the list then has 11 entries with the basic one.
TEST(AutoSelectRules, NineOthersPlusTwoCheckedAreRefused)
{
    platform::setInteractive(false);
    platform::clearRecordedBoxes();
    Lists lists(9, false);
    const int before = lists.info.m_dictList.GetCount();
    CtdicAutoSelectDlg dialog(nullptr, &lists.info, RGB(200, 0, 0), "/sys/ej/");
    ASSERT_TRUE(dialog.HasCandidates());
    dialog.CheckRow(0, TRUE);
    dialog.CheckRow(1, TRUE);
    EXPECT_FALSE(dialog.Setup());
    ASSERT_EQ(platform::recordedBoxes().size(), 1u);
    EXPECT_NE(platform::recordedBoxes()[0].text.find(J("10個以下")), std::string::npos);
    // A refusal must leave the active list as it was, and the dialog must remain usable for the
    // second try below.
    EXPECT_EQ(lists.info.m_dictList.GetCount(), before);
    // One checked row fits: ten in all.
    dialog.CheckRow(1, FALSE);
    EXPECT_TRUE(dialog.Setup());
    EXPECT_EQ(lists.info.m_dictList.GetCount(), before + 1);
}

TEST(AutoSelectRules, AnActiveFieldDictionaryKeepsItsColourANewOneGetsAuto)
{
    Lists lists(1, true);
    CtdicAutoSelectDlg dialog(nullptr, &lists.info, RGB(200, 0, 0), "/sys/ej/");
    // The active one is found in the grid (paths compared ignoring case).
    ASSERT_EQ(dialog.Rows().size(), 3u);
    EXPECT_TRUE(dialog.Rows()[1].checked);
    dialog.CheckRow(0, TRUE);
    ASSERT_TRUE(dialog.Setup());
    const CengineAccessDataDictList& list = lists.info.m_dictList;
    // User, comp, med and basic: the checked rows go in between the user dictionary and the basic
    // one, in the order of the grid.
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(std::string(list.GetAt(0)->GetPathName()), "/u/user");  // the user dictionary stays first
    EXPECT_EQ(std::string(list.GetAt(1)->GetPathName()), "/sys/ej/dic/comp");
    EXPECT_EQ(list.GetAt(1)->GetColor(), RGB(200, 0, 0));
    EXPECT_EQ(list.GetAt(2)->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(list.GetAt(3)->GetKind(), int(DICTKIND_BASIC));
    // Unchecked, the field dictionary leaves the list.
    CtdicAutoSelectDlg again(nullptr, &lists.info, RGB(200, 0, 0), "/sys/ej/");
    // Row 1 of the grid is med, although entry 1 of the active list is now comp. Taking it out
    // leaves 4 - 1 = 3 entries.
    again.CheckRow(1, FALSE);
    ASSERT_TRUE(again.Setup());
    EXPECT_EQ(lists.info.m_dictList.GetCount(), 3);
}

// An empty list of available dictionaries is a valid input: the dialog can be made and simply
// reports that there is nothing to choose.
TEST(AutoSelectRules, NoFieldDictionaryNoCandidates)
{
    CengineAccessDataDictList avail;
    DdataDocParamDictInfo info;
    info.m_pAvailList = &avail;
    CtdicAutoSelectDlg dialog(nullptr, &info, 0, "/sys/ej/");
    EXPECT_FALSE(dialog.HasCandidates());
}

}  // namespace
