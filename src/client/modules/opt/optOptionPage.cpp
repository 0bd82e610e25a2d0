// The option pages' shared protocol state and their control helpers.
#include "optOptionPage.h"

#include "platform/literal.h"

#include <QLabel>

CoptOptionPage::CoptOptionPage(UINT nIDTemplate, const char* captionUtf8)
    : CPropertyPage(nIDTemplate, J(captionUtf8).c_str())
{
}

// ShowData runs while m_bCreated is still FALSE, so code testing that flag can tell the first
// filling of the controls from later changes.
BOOL CoptOptionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowData();
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CoptOptionPage::OnSetActive()
{
    AskSheet(OPTREQ_ENABLE_RESET, 1);
    return TRUE;
}

void CoptOptionPage::OnOK()
{
    // Storing comes first, so a modified mark set during it is cleared too.
    StoreData();
    m_bModified = FALSE;
}

// The answer comes back synchronously; -1 means that the page has no sheet to ask.
LRESULT CoptOptionPage::AskSheet(WPARAM request, LPARAM argument)
{
    CPropertySheet* sheet = GetSheet();
    return sheet ? sheet->SendMessage(WM_OPT_SHEET_REQUEST, request, argument) : -1;
}

// An absent control, one that is not a button, and a third-state check all read as 0.
int CoptOptionPage::GetCheck(int id) const
{
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    return button && button->GetCheck() == BST_CHECKED ? 1 : 0;
}

void CoptOptionPage::SetCheck(int id, int checked)
{
    if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id)))
        button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

// Needs consecutive ids: with first 100 and count 3, a checked 102 gives 2. No checked button also
// gives 0, the same as the first one.
int CoptOptionPage::GetRadio(int first, int count) const
{
    for (int i = 0; i < count; ++i)
        if (GetCheck(first + i))
            return i;
    return 0;
}

// Sets each button itself, clearing the others. An index outside 0 to count - 1 clears them all,
// and GetRadio then reads 0.
void CoptOptionPage::SetRadio(int first, int count, int index)
{
    for (int i = 0; i < count; ++i)
        SetCheck(first + i, i == index);
}

// An absent control and an empty one both give an empty string.
CString CoptOptionPage::GetItemText(int id) const
{
    CString text;
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text;
}

void CoptOptionPage::SetItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text ? text : "");
}

// An id without a control is passed over, so callers need not check first.
void CoptOptionPage::EnableItem(int id, BOOL enable)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}

void CoptOptionPage::ShowItem(int id, BOOL show)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Null when the id is absent or belongs to another kind of control, so test the result before use.
CComboBox* CoptOptionPage::Combo(int id) const
{
    return dynamic_cast<CComboBox*>(GetDlgItem(id));
}

CButton* CoptOptionPage::AddCheck(int id, const char* utf8, int x, int y, int width)
{
    return AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, J(utf8).c_str(),
                               RECT{x, y, x + width, y + 22});
}

// WS_GROUP on the first button opens a new group, and the buttons created after it belong to that
// group until the next WS_GROUP. Create a set in order, with first set only once, or separate
// choices would switch each other off.
CButton* CoptOptionPage::AddRadio(int id, const char* utf8, int x, int y, int width, BOOL first)
{
    return AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0),
                               J(utf8).c_str(), RECT{x, y, x + width, y + 22});
}

// Only a frame: it takes no tab stop, and the controls inside it are placed in page coordinates,
// not relative to it.
CButton* CoptOptionPage::AddGroup(const char* utf8, int x, int y, int width, int height, int id)
{
    return AddControl<CButton>(id, WS_VISIBLE | BS_GROUPBOX, J(utf8).c_str(), RECT{x, y, x + width, y + height});
}

CStatic* CoptOptionPage::AddLabel(const char* utf8, int x, int y, int width, int height, int id)
{
    // A height of 24 or less leaves the label on one line, while 25 or more turns wrapping on,
    // provided that the widget is a QLabel.
    CStatic* label = AddControl<CStatic>(id, WS_VISIBLE, J(utf8).c_str(), RECT{x, y, x + width, y + height});
    // A text given room for more than one line wraps within it.
    if (auto* widget = label ? qobject_cast<QLabel*>(label->widget()) : nullptr; widget && height > 24)
        widget->setWordWrap(true);
    return label;
}

// The style is added to the visible and tab-stop bits, so callers pass only what is special to the
// box.
CEdit* CoptOptionPage::AddEdit(int id, int x, int y, int width, DWORD style)
{
    return AddControl<CEdit>(id, WS_VISIBLE | WS_TABSTOP | style, nullptr, RECT{x, y, x + width, y + 24});
}

// No combo box kind is set here, so it has to come in through style.
CComboBox* CoptOptionPage::AddCombo(int id, int x, int y, int width, DWORD style)
{
    return AddControl<CComboBox>(id, WS_VISIBLE | WS_TABSTOP | style, nullptr, RECT{x, y, x + width, y + 26});
}

CButton* CoptOptionPage::AddButton(int id, const char* utf8, int x, int y, int width)
{
    return AddControl<CButton>(id, WS_VISIBLE | WS_TABSTOP, J(utf8).c_str(), RECT{x, y, x + width, y + 26});
}
