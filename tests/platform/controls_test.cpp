// Dialog controls driven through their Win32 messages, and the dialog's life.
#include "platform/dialog.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QLabel>

#include <string>
#include <vector>

namespace {

// Builds dialogs in code and drives their controls through window handles and Win32 messages, then
// compares the answers with the state of the Qt widgets beneath. Most tests share one modeless
// SampleDialog, created hidden for each test, whose handlers write the notifications they get into
// a log. Text crosses the message interface as CP932 bytes, so lengths, limits and selections
// count bytes and not characters. The later tests cover the life of a dialog: how a modal one
// starts and ends with or without a user, how labels lead to controls, and its size at
// initialisation.
const UINT kEdit = 1001;
const UINT kCombo = 1002;
const UINT kSorted = 1003;
const UINT kRadio1 = 1010;  // 1010..1012 one group, 1013..1014 the next
const UINT kCheck = 1020;
const UINT kCheck3 = 1021;
const UINT kPlainCheck = 1022;
const UINT kSpin = 1030;
const UINT kMulti = 1040;
const UINT kLabel = 1050;

// Built in code as the workbench's dialogs are; records the notifications.
class SampleDialog : public CDialog {
public:
    // Holds the notifications in the order they came, starting with "init" from creation. A test
    // that compares the whole log clears it first or counts that entry in.
    std::vector<std::string> log;
    // Must be set before the dialog is created, as OnInitDialog reads it.
    bool endAtInit = false;

protected:
    void CreateControls() override
    {
        // The order of creation matters. The first enabled tab stop gets the focus, and a radio
        // group runs from one WS_GROUP control to the next, so the style on the check box is what
        // closes the second group.
        AddControl<CEdit>(kEdit);
        AddControl<CComboBox>(kCombo, WS_VISIBLE | CBS_DROPDOWNLIST);
        AddControl<CComboBox>(kSorted, WS_VISIBLE | CBS_DROPDOWN | CBS_SORT);
        AddControl<CButton>(kRadio1, WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, "A");
        AddControl<CButton>(kRadio1 + 1, WS_VISIBLE | BS_AUTORADIOBUTTON, "B");
        AddControl<CButton>(kRadio1 + 2, WS_VISIBLE | BS_AUTORADIOBUTTON, "C");
        AddControl<CButton>(kRadio1 + 3, WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, "D");
        AddControl<CButton>(kRadio1 + 4, WS_VISIBLE | BS_AUTORADIOBUTTON, "E");
        AddControl<CButton>(kCheck, WS_VISIBLE | WS_GROUP | BS_AUTOCHECKBOX, "check");
        AddControl<CButton>(kCheck3, WS_VISIBLE | BS_AUTO3STATE, "three");
        AddControl<CButton>(kPlainCheck, WS_VISIBLE | BS_CHECKBOX, "plain");
        AddControl<CSpinButtonCtrl>(kSpin);
        AddControl<CEdit>(kMulti, WS_VISIBLE | ES_MULTILINE);
        AddControl<CStatic>(kLabel, WS_VISIBLE, "\x83\x65\x83\x58\x83\x67");  // CP932 "テスト"
        AddControl<CButton>(IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, "OK");
    }
    BOOL OnInitDialog() override
    {
        log.push_back("init");
        // Posted, not sent: the command waits in the queue until the modal loop runs, when
        // initialisation is over.
        if (endAtInit)
            PostMessage(WM_COMMAND, IDOK);
        return CDialog::OnInitDialog();
    }
    void OnOK() override
    {
        // Logged before the base class ends the dialog.
        log.push_back("ok");
        CDialog::OnOK();
    }
    afx_msg void OnCheckClicked() { log.push_back("clicked"); }
    afx_msg void OnEditChange() { log.push_back("edit-change"); }
    afx_msg void OnComboChange() { log.push_back("combo-change"); }
    DECLARE_MESSAGE_MAP()
};

// Only these three controls report to the log; changes in the sorted combo box or the multi-line
// edit leave it alone. OnOK needs no entry because it is a virtual function.
BEGIN_MESSAGE_MAP(SampleDialog, CDialog)
    ON_BN_CLICKED(kCheck, &SampleDialog::OnCheckClicked)
    ON_EN_CHANGE(kEdit, &SampleDialog::OnEditChange)
    ON_CBN_SELCHANGE(kCombo, &SampleDialog::OnComboChange)
END_MESSAGE_MAP()

class Controls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dlg.Create(0)); }
    HWND item(UINT id) { return GetDlgItem(dlg.m_hWnd, static_cast<int>(id)); }
    LRESULT send(UINT id, UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(item(id), message, w, l); }
    // The pointer travels as lParam in both directions: CB_GETLBTEXT writes through it, so for
    // that message the caller must pass a writable buffer that is large enough.
    LRESULT sendText(UINT id, UINT message, WPARAM w, const char* text)
    {
        return send(id, message, w, reinterpret_cast<LPARAM>(text));
    }
    std::string text(UINT id)
    {
        char buf[256] = {};
        GetWindowTextA(item(id), buf, sizeof buf);
        return buf;
    }
    // Asks for the length first and adds one byte for the terminating zero, which is cut off again
    // at the end. A bad index yields "<err>" before any buffer is sized from CB_ERR.
    std::string item(UINT id, int index)
    {
        const auto length = send(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
        if (length == CB_ERR)
            return "<err>";
        std::string buf(static_cast<size_t>(length) + 1, '\0');
        sendText(id, CB_GETLBTEXT, static_cast<WPARAM>(index), buf.data());
        buf.resize(static_cast<size_t>(length));
        return buf;
    }
    SampleDialog dlg;
};

TEST_F(Controls, ModelessDialogIsBuiltHiddenWithItsControls)
{
    EXPECT_EQ(std::vector<std::string>{"init"}, dlg.log);
    EXPECT_FALSE(dlg.IsWindowVisible());
    for (UINT id : {kEdit, kCombo, kSorted, kRadio1, kCheck, kSpin, kMulti, kLabel, UINT(IDOK)}) {
        ASSERT_NE(nullptr, item(id)) << id;
        EXPECT_EQ(dlg.m_hWnd, GetParent(item(id)));
        EXPECT_EQ(static_cast<int>(id), GetDlgCtrlID(item(id)));
    }
    // The first enabled tab stop has the focus.
    EXPECT_EQ(item(kEdit), GetFocus());
    EXPECT_EQ("\x83\x65\x83\x58\x83\x67", text(kLabel));
}

TEST_F(Controls, EditTextSelectionAndNotification)
{
    // "日本語ab" in CP932: three double-byte characters, then two bytes.
    const char* jp = "\x93\xfa\x96\x7b\x8c\xea" "ab";
    dlg.log.clear();
    ASSERT_TRUE(SetWindowTextA(item(kEdit), jp));
    EXPECT_EQ(jp, text(kEdit));
    // Bytes, not characters: three of two bytes and two of one make 8.
    EXPECT_EQ(8, GetWindowTextLengthA(item(kEdit)));
    // Setting the text from the program notifies too, and just once for the whole text.
    EXPECT_EQ(std::vector<std::string>{"edit-change"}, dlg.log);

    auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(kEdit));
    auto* line = qobject_cast<QLineEdit*>(edit->widget());
    ASSERT_NE(nullptr, line);
    struct Case {
        int start, end;
        QString selected;
        // The selection as the control reports it, after its ends were moved to character
        // boundaries.
        std::pair<int, int> bytes;
    };
    // The characters start at bytes 0, 2, 4, 6 and 7. Offset 3 lies inside the second one and
    // falls back to 2, while 7 is a boundary and stays; 100 is cut to the length, 8.
    const Case cases[] = {
        {0, -1, QString::fromUtf8("日本語ab"), {0, 8}},  // select all
        {2, 6, QString::fromUtf8("本語"), {2, 6}},      // byte offsets on characters
        {3, 7, QString::fromUtf8("本語a"), {2, 7}},     // inside a character: from its start
        {6, 100, QStringLiteral("ab"), {6, 8}},           // past the end: the end
    };
    for (const auto& c : cases) {
        send(kEdit, EM_SETSEL, static_cast<WPARAM>(c.start), static_cast<LPARAM>(c.end));
        EXPECT_EQ(c.selected, line->selectedText()) << c.start << "," << c.end;
        EXPECT_EQ(c.bytes, edit->selection()) << c.start;
    }
    // A start of -1 removes the selection, whatever the end is.
    send(kEdit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_TRUE(send(kEdit, EM_SCROLLCARET));
}

TEST_F(Controls, EditLimitRefusesTypingBeyondItInBytes)
{
    send(kEdit, EM_LIMITTEXT, 4);
    auto* line = qobject_cast<QLineEdit*>(platformWidgetOf(item(kEdit)));
    SetFocus(item(kEdit));
    for (QChar ch : QString::fromUtf8("ab日本")) {
        // The key code is 0 because the line edit inserts the text of the event. The characters go
        // in one at a time, so the limit is applied to each as in real typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(line, &press);
    }
    // "ab" and "日" make 4 bytes; "本" would make 6.
    EXPECT_EQ("ab\x93\xfa", text(kEdit));
    // A program's text is not limited.
    SetWindowTextA(item(kEdit), "abcdefgh");
    EXPECT_EQ("abcdefgh", text(kEdit));
}

TEST_F(Controls, MultiLineEditLimitUndoesTheEditThatBreaksIt)
{
    send(kMulti, EM_LIMITTEXT, 5);
    auto* multi = qobject_cast<QPlainTextEdit*>(platformWidgetOf(item(kMulti)));
    multi->insertPlainText(QStringLiteral("abc"));
    multi->insertPlainText(QString::fromUtf8("日本"));  // 7 bytes
    // The whole insertion is taken back, not just the part past the limit: the first of the two
    // characters alone would have fitted, as the next insertion shows with 3 + 2 = 5 bytes.
    EXPECT_EQ("abc", text(kMulti));
    multi->insertPlainText(QString::fromUtf8("日"));
    EXPECT_EQ("abc\x93\xfa", text(kMulti));
}

TEST_F(Controls, MultiLineEditUsesCrLf)
{
    ASSERT_TRUE(SetWindowTextA(item(kMulti), "one\r\ntwo"));
    auto* multi = qobject_cast<QPlainTextEdit*>(platformWidgetOf(item(kMulti)));
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(QStringLiteral("one\ntwo"), multi->toPlainText());
    multi->appendPlainText(QStringLiteral("three"));
    // The widget separates lines with LF alone; each becomes CR LF when the text is read through
    // the window, including the one the widget added itself.
    EXPECT_EQ("one\r\ntwo\r\nthree", text(kMulti));
    // Offset 5 is after the CR LF: the start of "two".
    send(kMulti, EM_SETSEL, 5, 8);
    // Byte offsets 5 to 8 correspond to 4 to 7 in the widget's text, where the line end is one
    // character. Passing them on unchanged would select "wo".
    EXPECT_EQ(QStringLiteral("two"), multi->textCursor().selectedText());
}

TEST_F(Controls, ComboBoxListMessages)
{
    EXPECT_EQ(0, send(kCombo, CB_GETCOUNT));
    EXPECT_EQ(CB_ERR, send(kCombo, CB_GETCURSEL));
    EXPECT_EQ(0, sendText(kCombo, CB_ADDSTRING, 0, "zeta"));
    EXPECT_EQ(1, sendText(kCombo, CB_ADDSTRING, 0, "alpha"));  // unsorted: at the end
    EXPECT_EQ(CB_ERR, send(kCombo, CB_GETCURSEL));       // adding selects nothing
    // Goes in before "alpha", which moves to index 2.
    EXPECT_EQ(1, sendText(kCombo, CB_INSERTSTRING, 1, "\x93\xfa\x96\x7b"));
    // An index of -1 appends, even in a list that sorts nothing; the answer is the new index, 3.
    EXPECT_EQ(3, sendText(kCombo, CB_INSERTSTRING, static_cast<WPARAM>(-1), "end"));
    // An index past the end is refused and adds nothing, so the count below is 4.
    EXPECT_EQ(CB_ERR, sendText(kCombo, CB_INSERTSTRING, 9, "far"));
    EXPECT_EQ(4, send(kCombo, CB_GETCOUNT));
    const std::vector<std::string> expected = {"zeta", "\x93\xfa\x96\x7b", "alpha", "end"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[static_cast<size_t>(i)], item(kCombo, i));
    // The length is in bytes: two characters of two bytes each.
    EXPECT_EQ(4, send(kCombo, CB_GETLBTEXTLEN, 1));
    EXPECT_EQ(CB_ERR, send(kCombo, CB_GETLBTEXTLEN, 4));
    EXPECT_EQ("<err>", item(kCombo, -1));

    struct Sel {
        int index;
        LRESULT answer;
        LRESULT current;
    };
    // Index 4 is the first one past the end. It comes after a valid selection to show that a
    // refused index also clears what was selected. With -1 the clearing is intended, yet the
    // answer is CB_ERR all the same.
    const Sel sels[] = {{2, 2, 2}, {0, 0, 0}, {4, CB_ERR, CB_ERR}, {3, 3, 3}, {-1, CB_ERR, CB_ERR}};
    for (const auto& s : sels) {
        EXPECT_EQ(s.answer, send(kCombo, CB_SETCURSEL, static_cast<WPARAM>(s.index))) << s.index;
        EXPECT_EQ(s.current, send(kCombo, CB_GETCURSEL)) << s.index;
    }
    send(kCombo, CB_SETCURSEL, 1);
    EXPECT_EQ("\x93\xfa\x96\x7b", text(kCombo));
    send(kCombo, CB_RESETCONTENT);
    EXPECT_EQ(0, send(kCombo, CB_GETCOUNT));
    EXPECT_EQ(CB_ERR, send(kCombo, CB_GETCURSEL));
}

TEST_F(Controls, SortedComboBoxAddsInOrderIgnoringCase)
{
    for (const char* s : {"delta", "Bravo", "alpha", "charlie", "bravo"})
        sendText(kSorted, CB_ADDSTRING, 0, s);
    // "Bravo" and "bravo" are equal when case is ignored, so they keep the order in which they
    // were added.
    const std::vector<std::string> expected = {"alpha", "Bravo", "bravo", "charlie", "delta"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[static_cast<size_t>(i)], item(kSorted, i));
    // CB_INSERTSTRING does not sort.
    EXPECT_EQ(0, sendText(kSorted, CB_INSERTSTRING, 0, "zulu"));
    // The edit field of a drop-down combo box keeps its own text.
    SetWindowTextA(item(kSorted), "typed");
    sendText(kSorted, CB_ADDSTRING, 0, "echo");
    EXPECT_EQ("typed", text(kSorted));
}

TEST_F(Controls, UserChoiceInComboBoxNotifies)
{
    sendText(kCombo, CB_ADDSTRING, 0, "one");
    sendText(kCombo, CB_ADDSTRING, 0, "two");
    dlg.log.clear();
    send(kCombo, CB_SETCURSEL, 0);  // a program's selection does not notify
    EXPECT_TRUE(dlg.log.empty());
    auto* combo = qobject_cast<QComboBox*>(platformWidgetOf(item(kCombo)));
    // QComboBox emits activated only for a choice by the user, so emitting it stands for one.
    // Setting the index from code would not.
    emit combo->activated(1);
    EXPECT_EQ(std::vector<std::string>{"combo-change"}, dlg.log);
}

TEST_F(Controls, CheckBoxStates)
{
    struct Case {
        UINT id;
        WPARAM set;
        LRESULT afterSet;
        LRESULT afterClick;
    };
    // An automatic three-state box goes from unchecked to checked to indeterminate and back to
    // unchecked; a two-state box just flips. The click in the IDOK row also runs OnOK, so that row
    // belongs at the end.
    const Case cases[] = {
        {kCheck, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED},
        {kCheck, BST_CHECKED, BST_CHECKED, BST_UNCHECKED},
        {kCheck3, BST_CHECKED, BST_CHECKED, BST_INDETERMINATE},
        {kCheck3, BST_INDETERMINATE, BST_INDETERMINATE, BST_UNCHECKED},
        {kPlainCheck, BST_CHECKED, BST_CHECKED, BST_CHECKED},  // only BM_SETCHECK changes it
        {UINT(IDOK), BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED},  // push buttons have no check
    };
    for (const auto& c : cases) {
        send(c.id, BM_SETCHECK, c.set);
        EXPECT_EQ(c.afterSet, send(c.id, BM_GETCHECK)) << c.id << " set " << c.set;
        send(c.id, BM_CLICK);
        EXPECT_EQ(c.afterClick, send(c.id, BM_GETCHECK)) << c.id << " click";
    }
}

TEST_F(Controls, ClickNotifiesTheDialog)
{
    dlg.log.clear();
    send(kCheck, BM_CLICK);
    EnableWindow(item(kCheck), FALSE);
    // Ignored means no notification either: the log holds one entry for two clicks.
    send(kCheck, BM_CLICK);  // a disabled button ignores clicks
    EXPECT_EQ(std::vector<std::string>{"clicked"}, dlg.log);
}

TEST_F(Controls, AutoRadioButtonsClearTheirGroupOnly)
{
    // One digit for each button from 1010 to 1014, the first three being one group and the last
    // two the other.
    auto checks = [&] {
        std::string s;
        for (UINT id = kRadio1; id < kRadio1 + 5; ++id)
            s += send(id, BM_GETCHECK) ? '1' : '0';
        return s;
    };
    send(kRadio1 + 3, BM_SETCHECK, BST_CHECKED);
    send(kRadio1, BM_SETCHECK, BST_CHECKED);
    send(kRadio1 + 2, BM_SETCHECK, BST_CHECKED);  // BM_SETCHECK touches only its button
    // A, C and D are checked now, two of them in the same group, a state that clicking could not
    // produce.
    EXPECT_EQ("10110", checks());
    // Clicking B clears A and C but leaves D, which is in the other group.
    send(kRadio1 + 1, BM_CLICK);
    EXPECT_EQ("01010", checks());
    // E clears D, and B keeps its check.
    send(kRadio1 + 4, BM_CLICK);
    EXPECT_EQ("01001", checks());
}

TEST_F(Controls, SpinRangeWordsAreUpperLow)
{
    int lower = 0, upper = 0;
    auto* spin = static_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(kSpin));
    spin->GetRange(lower, upper);
    // Lower is above upper here, so code that uses the range must not take the two as ordered.
    EXPECT_EQ(100, lower);  // an up-down control starts at 100..0
    EXPECT_EQ(0, upper);
    // The low word is the upper end and the high word the lower, so 999 comes first.
    send(kSpin, UDM_SETRANGE, 0, MAKELPARAM(999, -5));
    const auto r = static_cast<DWORD>(send(kSpin, UDM_GETRANGE));
    EXPECT_EQ(999, static_cast<short>(LOWORD(r)));
    // HIWORD gives an unsigned 65531 for -5; the cast to short brings the sign back.
    EXPECT_EQ(-5, static_cast<short>(HIWORD(r)));
    spin->GetRange(lower, upper);
    EXPECT_EQ(-5, lower);
    EXPECT_EQ(999, upper);
}

TEST_F(Controls, DestroyingTheDialogRemovesItsControls)
{
    // The handles are fetched beforehand, because they cannot be looked up through the dialog once
    // it is destroyed.
    const HWND edit = item(kEdit);
    const HWND combo = item(kCombo);
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_FALSE(IsWindow(combo));
    // A message to a handle that is no longer a window is answered with 0.
    EXPECT_EQ(0, SendMessageA(combo, CB_GETCOUNT, 0, 0));
}

TEST(Dialog, DoModalEndsThroughOnOK)
{
    platform::setInteractive(true);  // the posted command is answered inside the modal loop
    SampleDialog dlg;
    dlg.endAtInit = true;
    const INT_PTR result = dlg.DoModal();
    // The setting holds for the whole process, so it is put back before the checks and later tests
    // do not wait for a user.
    platform::setInteractive(false);
    EXPECT_EQ(IDOK, result);
    const std::vector<std::string> expected = {"init", "ok"};
    EXPECT_EQ(expected, dlg.log);
    EXPECT_EQ(nullptr, dlg.m_hWnd);  // DoModal destroys the window
}

TEST(Dialog, ModalHandlerDrivesTheDialogLikeAUser)
{
    std::string typed;
    // DoModal hands the dialog to this handler, which fills in the edit and clicks OK. The click
    // is sent, so OnOK has run by the time the handler returns.
    platform::setModalHandler([&](CDialog& d) {
        SetWindowTextA(GetDlgItem(d.m_hWnd, kEdit), "abc");
        SendMessageA(GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    class ReadsOnOK : public SampleDialog {
    public:
        std::string* out = nullptr;

    protected:
        // The text has to be read here: DoModal destroys the window before it returns, and the
        // edit with it.
        void OnOK() override
        {
            char buf[16];
            GetDlgItem(kEdit)->GetWindowText(buf, sizeof buf);
            *out = buf;
            SampleDialog::OnOK();
        }
    } dlg;
    dlg.out = &typed;
    const INT_PTR result = dlg.DoModal();
    // The handler is also process-wide and would otherwise answer the modal dialogs of later
    // tests.
    platform::setModalHandler(nullptr);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("abc", typed);
}

// Closes itself with a message posted during initialisation, which is still waiting when the modal
// loop starts.
class CancelAtInit : public CDialog {
protected:
    BOOL OnInitDialog() override
    {
        // Escape, as the user would press it.
        PostMessage(WM_CLOSE);
        return TRUE;
    }
};

TEST(Dialog, CloseBoxIsCancel)
{
    platform::setInteractive(true);
    CancelAtInit dlg;
    const INT_PTR result = dlg.DoModal();
    platform::setInteractive(false);
    EXPECT_EQ(IDCANCEL, result);
}

TEST(Dialog, NobodyToAnswerEndsAsCancelledWithoutWaiting)
{
    // Set explicitly, so the test does not depend on what ran before it. If DoModal entered its
    // loop here, nothing would end it.
    platform::setInteractive(false);
    CDialog dlg;
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

class EndInInit : public CDialog {
protected:
    BOOL OnInitDialog() override
    {
        // Runs before the modal loop would start, so DoModal must keep this result and return it
        // instead of waiting.
        EndDialog(42);
        return TRUE;
    }
};

TEST(Dialog, EndDialogDuringInitReturnsAtOnce)
{
    EndInInit dlg;
    EXPECT_EQ(42, dlg.DoModal());
}

}  // namespace

// A static text's "&" marks the key that takes the focus to the control made
// after it; the text shows without the "&". A text with no control after it
// that takes the focus keeps its "&" as it stands.
TEST(Dialog, StaticTextMnemonicLeadsToTheNextControl)
{
    class LabelledCombo : public CDialog {
    protected:
        void CreateControls() override
        {
            AddControl<CEdit>(kEdit, WS_VISIBLE | WS_TABSTOP);
            // CP932 "抽出項目(&I)："
            AddControl<CStatic>(kLabel, WS_VISIBLE, "\x92\x8a\x8f\x6f\x8d\x80\x96\xda(&I)\x81\x46");
            // Stands between the label and the combo box. It cannot take the focus, so the search
            // for the label's control has to pass over it.
            AddControl<CStatic>(kLabel + 1, WS_VISIBLE, "note");
            AddControl<CComboBox>(kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST);
            // Nothing is created after this one, so its "&" is plain text and it gets no buddy.
            AddControl<CStatic>(kLabel + 2, WS_VISIBLE, "A & B");
        }
    } dlg;
    ASSERT_TRUE(dlg.Create(0));
    dlg.ShowWindow(SW_SHOW);
    auto* label = qobject_cast<QLabel*>(dlg.GetDlgItem(kLabel)->widget());
    auto* last = qobject_cast<QLabel*>(dlg.GetDlgItem(kLabel + 2)->widget());
    ASSERT_NE(nullptr, label);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(dlg.GetDlgItem(kCombo)->widget(), label->buddy());
    // The same text without the "&", in the same font. Equal widths show that the marker takes no
    // room on the screen; a label that drew it would be wider.
    QLabel bare(QString::fromUtf8("抽出項目(I)："));
    bare.setFont(label->font());
    EXPECT_EQ(bare.sizeHint().width(), label->sizeHint().width());
    EXPECT_EQ(nullptr, last->buddy());
    // The bytes read back are those set.
    char buf[32] = {};
    GetWindowTextA(GetDlgItem(dlg.m_hWnd, static_cast<int>(kLabel)), buf, sizeof buf);
    EXPECT_STREQ("\x92\x8a\x8f\x6f\x8d\x80\x96\xda(&I)\x81\x46", buf);
    dlg.DestroyWindow();
}

// The dialog has its size when it is initialised: the extent of its controls
// with the same margin on the far sides as on the near ones, so that
// OnInitDialog can place it by its size.
TEST(Dialog, ItHasTheSizeOfItsControlsWhenInitialised)
{
    class Placed : public CDialog {
    public:
        // Taken inside OnInitDialog, because the size at that moment is what counts, not the one
        // after showing.
        RECT atInit{};

    protected:
        void CreateControls() override
        {
            AddControl<CEdit>(kEdit, WS_VISIBLE | WS_TABSTOP, "", RECT{8, 8, 300, 26});
            // The button reaches furthest right and down, to 420 and 54. With the near margin of 8
            // added, the dialog is 428 by 62.
            AddControl<CButton>(IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, "OK", RECT{312, 28, 420, 54});
        }
        BOOL OnInitDialog() override
        {
            GetWindowRect(&atInit);
            return CDialog::OnInitDialog();
        }
    } dlg;
    ASSERT_TRUE(dlg.Create(0));
    EXPECT_EQ(dlg.atInit.right - dlg.atInit.left, 420 + 8);
    EXPECT_EQ(dlg.atInit.bottom - dlg.atInit.top, 54 + 8);
    dlg.ShowWindow(SW_SHOW);
    RECT shown{};
    dlg.GetWindowRect(&shown);
    // Showing the dialog must not lay it out again: a position worked out from the size in
    // OnInitDialog would then be off.
    EXPECT_EQ(shown.right - shown.left, 428);
    dlg.DestroyWindow();
}
