// The category manager, the category editor and the add dialog, driven as the
// user drives them, on a real model.
#include "bookmarkDlg.h"
#include "dialogShot.h"
#include "modalSteps.h"

#include "client/modules/data/dataNModelFixture.h"
#include "client/modules/util/utilDlg.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the bookmark dialogs modally and checks what they leave in the model, in their own members
// and in the recorded message boxes. DoModal does not return until its dialog closes, so a test
// first hands Steps a list of lambdas, which are used in the order the dialogs open; each one
// works the controls and closes its dialog. Message boxes are recorded instead of waiting for an
// answer, and boxTexts reads them afterwards. Texts are compared as CP932 bytes, hence J8.
std::string J8(const char* utf8) { return platform::utf8ToCp932(utf8); }

// SendMessage returns after the handler has run, including a dialog that the handler opens. The
// command goes to the dialog and not to the button, so it arrives even when the button is
// disabled.
void click(CDialog& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::vector<std::string> names(CdataNBase* model)
{
    std::vector<DdataBookmarkCategory> list;
    model->GetBookmarkCategories(list);
    std::vector<std::string> out;
    for (const auto& c : list)
        out.emplace_back(c.m_strName.GetString());
    return out;
}

std::vector<std::string> boxTexts()
{
    // Boxes from CmsgApi come first and those of the platform after them, so the order across the
    // two sources is not the order of showing.
    std::vector<std::string> out;
    for (const auto& r : CmsgApi::Recorded())
        out.emplace_back(r.text.GetString());
    for (const auto& b : platform::recordedBoxes())
        out.push_back(b.text);
    return out;
}

class BookmarkDialogs : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        platform::setInteractive(false);
        CmsgApi::SetInteractive(false);
        // Boxes left from an earlier test would be counted by boxTexts.
        platform::clearRecordedBoxes();
        // Three sentences, the count that the add dialog tests use as their upper bound. The first
        // literal is split before "first" because f is a hex digit and would be read as part of
        // the \x9C escape.
        add({{"The \xE2\x80\x9C" "first\xE2\x80\x9D one.", ""}, {"東京 Tower.", ""}, {"Third.", ""}});
    }
    CbookmarkCategoryList* list(CDialog& dlg)
    {
        // Null when the control is missing or is of another class.
        return dynamic_cast<CbookmarkCategoryList*>(dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_LIST));
    }
    void select(CDialog& dlg, int row)
    {
        // Clears the other rows as well, so that exactly one is selected, then sends the change
        // notice by which the dialog updates its buttons and its idea of the current row.
        CbookmarkCategoryList* l = list(dlg);
        for (int i = 0; i < l->GetItemCount(); ++i)
            l->SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BOOKMARK_CATEGORY_LIST, LVN_ITEMCHANGED), 0);
    }
};

TEST_F(BookmarkDialogs, DeletingCategoriesOneAndThreeOfFiveKeepsTheOrderAndRepacksTheMasks)
{
    // A category takes two lines, its name and its colour as r,g,b. Its place in the string is its
    // bit in the masks: A is bit 0, E is bit 4.
    model->SetBookmarkCategoryString(
        "A\n255,0,0\nB\n0,255,0\nC\n0,0,255\nD\n9,9,9\nE\n200,100,50\n");
    ASSERT_EQ(model->SetBookmarkMask(1, 0x1F, 1, 0), DATAN_OK);  // every category
    ASSERT_EQ(model->SetBookmarkMask(2, 0x1A, 1, 0), DATAN_OK);  // B, D and E
    ASSERT_EQ(model->SetBookmarkMask(3, 0x04, 1, 0), DATAN_OK);  // C
    model->CommitCurrent();
    // D, which is deleted below, so the current category cannot simply be kept.
    model->SetBookmarkCategory(3);
    Steps steps({
        [&](CDialog& dlg) {
            EXPECT_EQ(list(dlg)->GetItemCount(), 5);
            EXPECT_EQ(std::string(list(dlg)->GetItemText(4, 1).GetString()), "200,100,50");
            select(dlg, 1);
            click(dlg, IDC_BOOKMARK_CATEGORY_DELETE);  // B
            // Without B the rows are A, C, D, E, which puts D at row 2.
            select(dlg, 2);
            click(dlg, IDC_BOOKMARK_CATEGORY_DELETE);  // D, third now
            // The second step runs inside this call; the new row exists when it returns.
            click(dlg, IDC_BOOKMARK_CATEGORY_ADD);     // a new one, last
            select(dlg, 1);                            // C becomes current
            // Until OK the changes are held by the dialog; this writes names, masks and the
            // current category to the model.
            click(dlg, IDOK);
        },
        [&](CDialog& editor) {
            editor.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->SetWindowText(J8("新しい分類").c_str());
            click(editor, IDOK);
        },
    });
    CbookmarkCategoryDlg dlg(model.get());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(steps.done(), 2u);
    EXPECT_EQ(names(model.get()), (std::vector<std::string>{"A", "C", "E", J8("新しい分類")}));
    // The remaining bits close up: A stays 0, C moves from 2 to 1 and E from 4 to 2. 0x1F becomes
    // 0x07, 0x1A keeps just E and becomes 0x04, and 0x04 becomes 0x02. The new category gets bit
    // 3, which no sentence has set.
    EXPECT_EQ(model->GetBookmarkMask(1, 1), 0x07u);  // A, C, E
    EXPECT_EQ(model->GetBookmarkMask(2, 1), 0x04u);  // E
    EXPECT_EQ(model->GetBookmarkMask(3, 1), 0x02u);  // C
    // The row selected at OK, C, is now number 1.
    EXPECT_EQ(model->GetBookmarkCategory(), 1u);
}

TEST_F(BookmarkDialogs, ThirtyTwoCategoriesDisableAddingUntilOneGoes)
{
    std::string text;
    // 32 is the most the dialog accepts; the bits of such a mask run from 0 to 31.
    for (int i = 0; i < 32; ++i)
        text += "K" + std::to_string(i) + "\n1,2,3\n";
    model->SetBookmarkCategoryString(text.c_str());
    Steps steps({[&](CDialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_ADD)->IsWindowEnabled());
        // Off for another reason than Add: no row is selected yet.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_DELETE)->IsWindowEnabled());
        click(dlg, IDC_BOOKMARK_CATEGORY_ADD);  // refused: no editor opens
        select(dlg, 31);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_DELETE)->IsWindowEnabled());
        click(dlg, IDC_BOOKMARK_CATEGORY_DELETE);
        // One deletion brings the list to 31, and Add is offered again at once.
        EXPECT_TRUE(dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_ADD)->IsWindowEnabled());
        click(dlg, IDCANCEL);
    }});
    CbookmarkCategoryDlg dlg(model.get());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(steps.done(), 1u);
    EXPECT_EQ(names(model.get()).size(), 32u);  // cancelled: the model as it was
}

TEST_F(BookmarkDialogs, TheLastCategoryCannotBeDeleted)
{
    model->SetBookmarkCategoryString("Only\n1,2,3\n");
    Steps steps({[&](CDialog& dlg) {
        select(dlg, 0);
        // The button can be pressed, but the handler refuses with a message box and leaves the row
        // in the list.
        click(dlg, IDC_BOOKMARK_CATEGORY_DELETE);
        EXPECT_EQ(list(dlg)->GetItemCount(), 1);
        click(dlg, IDOK);
    }});
    CbookmarkCategoryDlg dlg(model.get());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(names(model.get()), (std::vector<std::string>{"Only"}));
    const std::vector<std::string> shown = boxTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], J8("これ以上分類の削除はできません。\n分類は少なくとも１つは必要です。"));
}

TEST_F(BookmarkDialogs, EditorRefusesAnotherCategorysNameExactlyButKeepsItsOwn)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Names are compared exactly, so "blue" passes beside "Blue". "Red" is the category's own name
    // and passes because the list of other names does not hold it.
    const Case cases[] = {{"Blue", false}, {"blue", true}, {"Red", true}, {"赤", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::clearRecordedBoxes();
        // Both recorders are emptied for each case, since the number of boxes is checked below.
        CmsgApi::ClearRecorded();
        CStringArray others;
        others.Add(CString("Blue"));
        others.Add(CString("Green"));
        const std::string typed = J8(c.typed);
        Steps steps({[&](CDialog& dlg) {
            dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->SetWindowText(typed.c_str());
            click(dlg, IDOK);
            if (!c.accepted)
                click(dlg, IDCANCEL);  // still open after the refusal
        }});
        CbookmarkCategoryEditDlg dlg("Red", RGB(200, 0, 0));
        // Has to come before DoModal, as the check is made when OK is pressed.
        dlg.SetExistingNames(others);
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        const std::vector<std::string> shown = boxTexts();
        if (c.accepted) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(std::string(dlg.m_strName.GetString()), typed);
            // The colour was not touched and must come back as it was passed in.
            EXPECT_EQ(dlg.m_crColor, RGB(200, 0, 0));
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], J8("同じ名称の分類が存在します。\n別の名称を指定して下さい。"));
        }
    }
}

TEST_F(BookmarkDialogs, EditorOffersOkOnlyForANameAndSaysWhatItDoes)
{
    // The first step belongs to the dialog made without a name, the second to the one for "Red";
    // the two must be opened in that order.
    Steps steps({[&](CDialog& dlg) {
                     CString caption;
                     dlg.GetWindowText(caption);
                     EXPECT_EQ(std::string(caption.GetString()), J8("ブックマーク：分類の追加"));
                     EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
                     // Setting the text counts as typing, so OK follows the field without another
                     // message.
                     dlg.GetDlgItem(IDC_BOOKMARK_CATEGORY_NAME)->SetWindowText("x");
                     EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
                     click(dlg, IDCANCEL);
                 },
                 [&](CDialog& dlg) {
                     CString caption, ok;
                     dlg.GetWindowText(caption);
                     dlg.GetDlgItem(IDOK)->GetWindowText(ok);
                     EXPECT_EQ(std::string(caption.GetString()), J8("ブックマーク：分類の変更"));
                     EXPECT_EQ(std::string(ok.GetString()), J8("変更(&M)"));
                     EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
                     click(dlg, IDCANCEL);
                 }});
    // A null name is what makes the dialog one for adding; a given name makes it one for changing.
    CbookmarkCategoryEditDlg fresh(nullptr, 0);
    EXPECT_TRUE(fresh.m_bNew);
    fresh.DoModal();
    CbookmarkCategoryEditDlg existing("Red", 0);
    EXPECT_FALSE(existing.m_bNew);
    existing.DoModal();
    EXPECT_EQ(steps.done(), 2u);
}

TEST_F(BookmarkDialogs, AddDialogClampsTheRangeAsItIsTyped)
{
    struct Case {
        const char* field;  // "first" or "last"
        const char* typed;
        long first, last;
    };
    // Opened with 2..3 of 3 sentences.
    const Case cases[] = {
        {"first", "9", 3, 3},    // above the count: the count, and the last follows
        {"first", "abc", 1, 3},  // not a number: 1
        {"first", "0", 1, 3},
        {"first", "3", 3, 3},
        {"last", "1", 2, 1},     // the last alone; OK is off while it is below the first
        {"last", "77", 2, 3},
        {"last", "-4", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        bool okEnabled = false;
        Steps steps({[&](CDialog& dlg) {
            const UINT id = std::string(c.field) == "first" ? IDC_BOOKMARK_FIRST : IDC_BOOKMARK_LAST;
            dlg.GetDlgItem(int(id))->SetWindowText(c.typed);
            // Read while the dialog is open, as its controls cannot be asked once it has closed.
            okEnabled = dlg.GetDlgItem(IDOK)->IsWindowEnabled();
            CString first, last;
            dlg.GetDlgItem(IDC_BOOKMARK_FIRST)->GetWindowText(first);
            dlg.GetDlgItem(IDC_BOOKMARK_LAST)->GetWindowText(last);
            // The field itself is rewritten: after "9" it reads 3, not what was typed.
            EXPECT_EQ(std::string(first.GetString()), std::to_string(c.first));
            EXPECT_EQ(std::string(last.GetString()), std::to_string(c.last));
            click(dlg, IDCANCEL);
        }});
        CbookmarkAddDialog dlg(2, 3, 3);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The members follow the typing and not the OK button, so they hold the corrected values
        // even after a cancel.
        EXPECT_EQ(dlg.m_nFirst, c.first);
        EXPECT_EQ(dlg.m_nLast, c.last);
        // The range 2..1 is empty, so OK is off for "1" and "-4" in the last field; a single
        // sentence such as 3..3 is enough.
        EXPECT_EQ(okEnabled, c.last >= c.first);
    }
}

TEST_F(BookmarkDialogs, AddDialogOffersANewCategoryOnlyWithItsName)
{
    Steps steps({[&](CDialog& dlg) {
        saveDialogShot(dlg, "bookmark-add");
        EXPECT_TRUE(DlgGetCheck(&dlg, IDC_BOOKMARK_EXISTING));
        EXPECT_FALSE(dlg.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
        // Sent to the button itself, so that its check mark changes along with the command, which
        // click() would not do.
        dlg.GetDlgItem(IDC_BOOKMARK_NEW)->SendMessage(BM_CLICK);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_BOOKMARK_ADD_COMBO)->IsWindowEnabled());
        // The name field is still empty, so there is nothing to create yet; typing a name below
        // turns OK on again.
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
        dlg.GetDlgItem(IDC_BOOKMARK_NEW_NAME)->SetWindowText(J8("重要").c_str());
        EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
        click(dlg, IDCANCEL);
    }});
    CbookmarkAddDialog dlg(1, 1, 3);
    dlg.DoModal();
    EXPECT_EQ(steps.done(), 1u);
}

}  // namespace
