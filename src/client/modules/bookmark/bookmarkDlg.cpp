// The bookmark dialogs. Their layout is drawn here in pixels, in place of the
// dialog templates.
#include "bookmarkDlg.h"

#include "bookmarkList.h"

#include "client/modules/cmd/cmdHost.h"
#include "client/modules/cmd/cmdPane.h"
#include "client/modules/data/dataNBase.h"
#include "client/modules/util/utilDlg.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// A message box through the application's message object, else a plain one.
void bookmarkBox(CWnd* owner, int style, const std::string& text)
{
    // The text is passed as an argument of "%s", so a percent sign in it is not taken for a
    // format.
    if (CmsgApi* msg = CcmdHost::Get()->GetMsgApi()) {
        msg->Display(owner ? owner->GetSafeHwnd() : nullptr, style, "%s", text.c_str());
        return;
    }
    // A style other than error or warning gets the information icon.
    const UINT icon = style == MSGSTYLE_BOX_ERROR ? MB_ICONERROR
                      : style == MSGSTYLE_BOX_WARN ? MB_ICONWARNING
                                                   : MB_ICONINFORMATION;
    AfxMessageBox(text.c_str(), MB_OK | icon);
}

// first or last as the range fields read them: digits only and above 0, else 1.
long readPositive(const CString& text)
{
    if (text.IsEmpty())
        return 1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return 1;
    // Only digits arrive here, since a sign or a space has already led to 1. A number too long for
    // strtoll() comes back as its largest value, so the cap below still catches it; "0" becomes 1.
    const long long value = std::strtoll(text.GetString(), nullptr, 10);
    if (value <= 0)
        return 1;
    return value > 0x7FFFFFFF ? 0x7FFFFFFF : long(value);
}

void setNumber(CEdit* edit, long value)
{
    CString text;
    text.Format("%ld", value);
    edit->SetWindowText(text.GetString());
}

}  // namespace

// The model's category list refilled into a combo box with the current one selected.
void BookmarkFillCategoryCombo(CbookmarkCategoryComboBox* combo, CdataNBase* model)
{
    // Cleared before the model is tested, so without a model the box ends up empty instead of
    // showing old categories.
    combo->ResetContent();
    if (!model)
        return;
    std::vector<DdataBookmarkCategory> list;
    model->GetBookmarkCategories(list);
    for (const auto& c : list)
        combo->AddCategory(c.m_strName.GetString(), c.m_crColor);
    // The items are added in the model's order, so an index in the box is also the category's
    // index in the model. BookmarkTakeCategory() relies on this when it reads the selection back.
    combo->SetCurSel(static_cast<int>(model->GetBookmarkCategory()));
}

// Sets the group by its radio buttons: the combo box for an existing category, the name and colour
// fields for a new one. The name typed so far is handed back through text, and OK follows from it.
void BookmarkEnableCategoryControls(CDialog* dlg, CComboBox* combo, CEdit* name, CString& text, BOOL allowed)
{
    const BOOL fresh = DlgGetCheck(dlg, IDC_BOOKMARK_NEW);
    combo->EnableWindow(!fresh);
    // The ids with 100 added are the labels that BookmarkAddCategoryGroup() creates, so each label
    // is greyed together with its field.
    for (UINT id : {UINT(IDC_BOOKMARK_NEW_NAME), UINT(IDC_BOOKMARK_NEW_NAME + 100), UINT(IDC_BOOKMARK_NEW_COLOR),
                    UINT(IDC_BOOKMARK_NEW_COLOR + 100)})
        DlgEnableItem(dlg, int(id), fresh);
    name->GetWindowText(text);
    // The caller's condition must hold in both cases; a new category also needs a name, so OK
    // stays off until the first character is typed.
    DlgEnableItem(dlg, IDOK, allowed && (!fresh || !text.IsEmpty()));
}

// Places the group at fixed heights from 44 to 164, so a dialog has to keep its other controls
// clear of that band; right is the right edge of the combo box and the name field. The ids are
// fixed too, which allows one group in a dialog.
BookmarkCategoryGroup BookmarkAddCategoryGroup(CDialog* dlg, const char* existingLabel, int right)
{
    BookmarkCategoryGroup g;
    // WS_GROUP stands on the first radio button and not on the second, which makes the two exclude
    // each other.
    dlg->AddControl<CButton>(IDC_BOOKMARK_EXISTING, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                             J(existingLabel).c_str(), RECT{10, 46, 140, 68});
    g.combo = dlg->AddControl<CbookmarkCategoryComboBox>(IDC_BOOKMARK_ADD_COMBO, WS_VISIBLE | WS_TABSTOP, nullptr,
                                                          RECT{144, 44, right, 70});
    dlg->AddControl<CButton>(IDC_BOOKMARK_NEW, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON,
                             J("新規作成(&M)：").c_str(), RECT{10, 80, 140, 102});
    dlg->AddControl<CStatic>(IDC_BOOKMARK_NEW_NAME + 100, WS_VISIBLE, J("名称(&N)：").c_str(), RECT{30, 110, 100, 130});
    g.name = dlg->AddControl<CEdit>(IDC_BOOKMARK_NEW_NAME, WS_VISIBLE | WS_TABSTOP, nullptr,
                                    RECT{104, 108, right, 130});
    dlg->AddControl<CStatic>(IDC_BOOKMARK_NEW_COLOR + 100, WS_VISIBLE, J("色(&C)：").c_str(), RECT{30, 142, 100, 162});
    g.color = dlg->AddControl<CbookmarkColorButton>(IDC_BOOKMARK_NEW_COLOR, WS_VISIBLE | WS_TABSTOP, nullptr,
                                                     RECT{104, 138, 190, 164});
    return g;
}

// Starts with the existing category chosen. The controls must already have been made by
// BookmarkAddCategoryGroup(), and the enabling is left to a later
// BookmarkEnableCategoryControls(), which reads the radio buttons set here.
void BookmarkInitCategoryGroup(CDialog* dlg, const BookmarkCategoryGroup& group)
{
    DlgSetCheck(dlg, IDC_BOOKMARK_EXISTING, TRUE);
    DlgSetCheck(dlg, IDC_BOOKMARK_NEW, FALSE);
    group.name->LimitText(BOOKMARK_NAME_MAX);
    CcmdPane* pane = BookmarkActivePane();
    BookmarkFillCategoryCombo(group.combo, pane ? pane->GetModel() : nullptr);
}

// Null when there is no active child frame, when it is not a CcmdTargetFrame, or when the frame
// has no active pane. Callers test the pane and then its model as well.
CcmdPane* BookmarkActivePane()
{
    auto* target = dynamic_cast<CcmdTargetFrame*>(CcmdHost::Get()->GetActiveChildFrame());
    return target ? target->GetActiveEdit() : nullptr;
}

// ------------------------------------------------------------ category editor

CbookmarkCategoryEditDlg::CbookmarkCategoryEditDlg(const char* pszName, COLORREF crColor, CWnd* pParent)
    : CDialog(IDD_BOOKMARK_CATEGORY_EDIT, pParent), m_strName(pszName ? pszName : ""), m_crColor(crColor),
      m_bNew(pszName == nullptr)
{
}

void CbookmarkCategoryEditDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("名称(&N)：").c_str(), RECT{10, 12, 70, 32});
    m_pName = AddControl<CEdit>(IDC_BOOKMARK_CATEGORY_NAME, WS_VISIBLE | WS_TABSTOP, nullptr,
                                RECT{74, 10, 290, 32});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("色(&C)：").c_str(), RECT{10, 44, 70, 64});
    m_pColor = AddControl<CbookmarkColorButton>(IDC_BOOKMARK_CATEGORY_COLOR, WS_VISIBLE | WS_TABSTOP, nullptr,
                                                RECT{74, 40, 160, 66});
    // Kept in a member because the button is switched on and off as the name changes.
    m_pOK = AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("OK").c_str(),
                                RECT{120, 80, 200, 106});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{210, 80, 290, 106});
}

BOOL CbookmarkCategoryEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    widget()->resize(300, 116);
    // The mode comes from the constructor, where a null name means a new category. It changes only
    // the title and the caption of OK.
    if (m_bNew) {
        SetWindowText(J("ブックマーク：分類の追加").c_str());
    } else {
        SetWindowText(J("ブックマーク：分類の変更").c_str());
        m_pOK->SetWindowText(J("変更(&M)").c_str());
    }
    m_pName->LimitText(BOOKMARK_NAME_MAX);
    m_pName->SetWindowText(m_strName.GetString());
    m_pColor->SetColor(m_crColor, TRUE);
    m_pName->SetFocus();
    // An empty selection at the end of the text, so that typing adds to the name instead of
    // replacing it.
    m_pName->SetSel(m_strName.GetLength(), m_strName.GetLength());
    m_pOK->EnableWindow(!m_strName.IsEmpty());
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
}

BOOL CbookmarkCategoryEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Each change of the name is copied to m_strName at once, and OK is available only while it is
    // not empty.
    if (LOWORD(wParam) == IDC_BOOKMARK_CATEGORY_NAME && HIWORD(wParam) == EN_CHANGE) {
        m_pName->GetWindowText(m_strName);
        m_pOK->EnableWindow(!m_strName.IsEmpty());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CbookmarkCategoryEditDlg::OnOK()
{
    m_pName->GetWindowText(m_strName);
    // Returning without the base call keeps the dialog open, here and after the message about a
    // name that exists.
    if (m_strName.IsEmpty())
        return;
    // The names are compared exactly. When a category is changed its own name is left out of the
    // list by the caller, so it can keep the name and change only its colour.
    for (INT_PTR i = 0; i < m_astrNames.GetSize(); ++i)
        if (m_astrNames[i] == m_strName) {
            bookmarkBox(this, MSGSTYLE_BOX_ERROR, J("同じ名称の分類が存在します。\n別の名称を指定して下さい。"));
            return;
        }
    // The colour is taken over only once the name is accepted; until then m_crColor still holds
    // the value given to the constructor.
    m_crColor = m_pColor->GetColor();
    CDialog::OnOK();
}

// ----------------------------------------------------------- category manager

CbookmarkCategoryDlg::CbookmarkCategoryDlg(CdataNBase* pModel, CWnd* pParent)
    : CDialog(IDD_BOOKMARK_CATEGORY, pParent), m_pModel(pModel)
{
}

void CbookmarkCategoryDlg::CreateControls()
{
    // Single selection, because selectedRow() and the row functions work on one row.
    m_list = AddControl<CbookmarkCategoryList>(IDC_BOOKMARK_CATEGORY_LIST,
                                               WS_VISIBLE | WS_TABSTOP | LVS_SINGLESEL, nullptr,
                                               RECT{10, 10, 290, 250});
    AddControl<CButton>(IDC_BOOKMARK_CATEGORY_ADD, WS_VISIBLE | WS_TABSTOP, J("追加(&N)").c_str(),
                        RECT{300, 10, 390, 36});
    AddControl<CButton>(IDC_BOOKMARK_CATEGORY_CHANGE, WS_VISIBLE | WS_TABSTOP, J("変更(&E)").c_str(),
                        RECT{300, 42, 390, 68});
    AddControl<CButton>(IDC_BOOKMARK_CATEGORY_DELETE, WS_VISIBLE | WS_TABSTOP, J("削除(&D)").c_str(),
                        RECT{300, 74, 390, 100});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("OK").c_str(),
                        RECT{300, 192, 390, 218});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{300, 224, 390, 250});
}

BOOL CbookmarkCategoryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("ブックマーク：分類の編集").c_str());
    widget()->resize(400, 260);
    m_list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    RECT client;
    m_list->GetClientRect(&client);
    // Uses 276 when the control reports no width, which gives columns of 207 and 69 pixels, three
    // quarters and one quarter.
    const int width = client.right > 0 ? client.right : 276;
    m_list->InsertColumn(0, J("名称").c_str(), LVCFMT_LEFT, width * 3 / 4);
    m_list->InsertColumn(1, J("カラー").c_str(), LVCFMT_LEFT, width / 4);
    if (m_pModel) {
        std::vector<DdataBookmarkCategory> list;
        m_pModel->GetBookmarkCategories(list);
        for (size_t i = 0; i < list.size(); ++i) {
            const int row = m_list->InsertItem(int(i), list[i].m_strName.GetString());
            m_list->SetItemText(row, 1, FormatRgb(list[i].m_crColor).GetString());
            // Each row remembers the index its category had in the model when the dialog opened.
            // OnOK() finds out from these numbers which categories are still there, whatever their
            // names have become.
            m_list->SetItemData(row, DWORD_PTR(i));
        }
    }
    m_list->m_nColorColumn = 1;
    // The font again, so that the rows are measured with it.
    m_list->Remeasure();
    updateButtons();
    return TRUE;
}

// The index of the selected row, or -1 when none is selected.
int CbookmarkCategoryDlg::selectedRow() const
{
    return m_list->GetNextItem(-1, LVNI_SELECTED);
}

CStringArray CbookmarkCategoryDlg::rowNames(int except) const
{
    return BookmarkCategoryRowNames(m_list, except);
}

// Has to run after every change of the rows or the selection, as both decide which buttons work.
// Deleting stays possible with a single row; BookmarkCategoryDeleteRow() then refuses with a
// message.
void CbookmarkCategoryDlg::updateButtons()
{
    DlgEnableItem(this, IDC_BOOKMARK_CATEGORY_ADD, m_list->GetItemCount() < BOOKMARK_CATEGORY_MAX);
    const BOOL selected = selectedRow() >= 0;
    DlgEnableItem(this, IDC_BOOKMARK_CATEGORY_CHANGE, selected);
    DlgEnableItem(this, IDC_BOOKMARK_CATEGORY_DELETE, selected);
}

BOOL CbookmarkCategoryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_BOOKMARK_CATEGORY_LIST) {
        // A double click on the empty part of the list selects no row and so opens nothing.
        if (code == NM_DBLCLK && selectedRow() >= 0)
            onChange();
        // Runs for every notification of the list, since any of them may come with a new
        // selection.
        updateButtons();
        return TRUE;
    }
    switch (id) {
    case IDC_BOOKMARK_CATEGORY_ADD: onAdd(); return TRUE;
    case IDC_BOOKMARK_CATEGORY_CHANGE: onChange(); return TRUE;
    case IDC_BOOKMARK_CATEGORY_DELETE: onDelete(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CbookmarkCategoryDlg::onAdd()
{
    // The new row is the last one. Its data of -1 marks a category the model does not have yet,
    // which OnOK() must not match with an old one.
    if (BookmarkCategoryAddRow(m_list, this) >= 0)
        m_list->SetItemData(m_list->GetItemCount() - 1, DWORD_PTR(-1));
    updateButtons();
}

// The row's data is left alone, so a renamed category still counts as the old one in OnOK() and is
// not deleted there.
void CbookmarkCategoryDlg::onChange()
{
    BookmarkCategoryChangeRow(m_list, this);
    updateButtons();
}

// Removes only the row. The model is not touched before OnOK(), so the dialog can still be
// cancelled.
void CbookmarkCategoryDlg::onDelete()
{
    BookmarkCategoryDeleteRow(m_list, this);
    updateButtons();
}

// ---------------------------------------------------- rows of a category list

CStringArray BookmarkCategoryRowNames(const CListCtrl* list, int except)
{
    CStringArray names;
    // No row has the index -1, so that value returns every name. With rows A, B and C and except 1
    // the result is A and C.
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (i != except)
            names.Add(list->GetItemText(i, 0));
    return names;
}

// Returns the index of the new row, or -1 when the list is full or the editor was cancelled. It
// does not set the row's data, which is the caller's to do.
int BookmarkCategoryAddRow(CListCtrl* list, CWnd* owner)
{
    if (list->GetItemCount() >= BOOKMARK_CATEGORY_MAX)
        return -1;
    // The null name puts the editor into its mode for a new category; the colour starts as 0,
    // black.
    CbookmarkCategoryEditDlg dlg(nullptr, 0, owner);
    const CStringArray names = BookmarkCategoryRowNames(list, -1);
    dlg.SetExistingNames(names);
    if (dlg.DoModal() != IDOK)
        return -1;
    const int row = list->InsertItem(list->GetItemCount(), dlg.m_strName.GetString());
    // Column 1 keeps the colour as text, and the drawing, the editor and OnOK() all read it back
    // with ParseRgb().
    list->SetItemText(row, 1, FormatRgb(dlg.m_crColor).GetString());
    return row;
}

// FALSE when no row is selected or the editor was cancelled; the row is then unchanged.
BOOL BookmarkCategoryChangeRow(CListCtrl* list, CWnd* owner)
{
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return FALSE;
    const CString name = list->GetItemText(row, 0);
    CbookmarkCategoryEditDlg dlg(name.GetString(), ParseRgb(list->GetItemText(row, 1).GetString()), owner);
    // The row being edited is left out, otherwise its unchanged name would be refused as a
    // duplicate.
    const CStringArray names = BookmarkCategoryRowNames(list, row);
    dlg.SetExistingNames(names);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    list->SetItemText(row, 0, dlg.m_strName.GetString());
    list->SetItemText(row, 1, FormatRgb(dlg.m_crColor).GetString());
    return TRUE;
}

BOOL BookmarkCategoryDeleteRow(CListCtrl* list, CWnd* owner)
{
    // Tested before the selection, so the message also appears when the only row is not selected.
    if (list->GetItemCount() <= 1) {
        bookmarkBox(owner, MSGSTYLE_BOX_INFO,
                    J("これ以上分類の削除はできません。\n分類は少なくとも１つは必要です。"));
        return FALSE;
    }
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return FALSE;
    list->DeleteItem(row);
    return TRUE;
}

// Brings the model in line with the rows in three steps: the categories whose rows are gone are
// deleted, the list of names and colours is replaced, and the current category is set.
void CbookmarkCategoryDlg::OnOK()
{
    if (!m_pModel) {
        CDialog::OnOK();
        return;
    }
    std::vector<DdataBookmarkCategory> fresh;
    std::vector<bool> kept;
    std::vector<DdataBookmarkCategory> old;
    m_pModel->GetBookmarkCategories(old);
    kept.assign(old.size(), false);
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        fresh.push_back({m_list->GetItemText(i, 0), ParseRgb(m_list->GetItemText(i, 1).GetString())});
        // Read as a signed number so that the -1 of an added row is negative and marks nothing as
        // kept.
        const auto data = static_cast<INT_PTR>(m_list->GetItemData(i));
        if (data >= 0 && size_t(data) < kept.size())
            kept[size_t(data)] = true;
    }
    unsigned current = m_pModel->GetBookmarkCategory();
    int remaining = static_cast<int>(old.size());
    // Goes from the last index down, because a deletion moves the later categories and not the
    // earlier ones. With indices 0 and 2 of three to go, 2 is deleted first and 0 still means the
    // same category.
    for (int i = remaining - 1; i >= 0; --i) {
        if (kept[size_t(i)])
            continue;
        // remaining counts what the model still holds. If all of three categories are gone, 2 and
        // 1 are deleted, remaining is then 1, and index 0 takes the other branch.
        if (remaining > 1) {
            m_pModel->DeleteBookmarkCategory(unsigned(i));
            --remaining;
        } else {
            // The model keeps one category at least: when every category the
            // dialog opened with goes, so do all their bookmarks, and the
            // rows' list takes the place of the last one.
            m_pModel->ClearAllBookmarks();
        }
        if (unsigned(i) == current)
            current = 0;
    }
    const int selected = selectedRow();
    // A selected row becomes the current category, and its row number is its index in the new
    // list. Without a selection an index beyond the new list falls back to the first category.
    if (selected >= 0)
        current = unsigned(selected);
    else if (current >= fresh.size())
        current = 0;
    // Rows keep the model's order and added ones stand at the end, so after the deletions a
    // surviving category has the same position in both lists. The current index refers to the new
    // list and is therefore set after it.
    m_pModel->SetBookmarkCategoryList(fresh);
    m_pModel->SetBookmarkCategory(current);
    CDialog::OnOK();
}

// ----------------------------------------------------------------- add dialog

CbookmarkAddDialog::CbookmarkAddDialog(int nFirst, int nLast, int nCount, CWnd* pParent)
    : CDialog(IDD_BOOKMARK_ADD, pParent), m_nFirst(nFirst), m_nLast(nLast), m_nCount(nCount)
{
}

void CbookmarkAddDialog::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("先頭(&S)：").c_str(), RECT{10, 12, 80, 32});
    m_pFirst = AddControl<CEdit>(IDC_BOOKMARK_FIRST, WS_VISIBLE | WS_TABSTOP, nullptr,
                                 RECT{84, 10, 170, 32});
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("末尾(&E)：").c_str(), RECT{180, 12, 250, 32});
    m_pLast = AddControl<CEdit>(IDC_BOOKMARK_LAST, WS_VISIBLE | WS_TABSTOP, nullptr,
                                RECT{254, 10, 340, 32});
    // The group fills the space between the range fields, which end at 32, and the buttons, which
    // start at 178.
    m_group = BookmarkAddCategoryGroup(this, "既存の項目(&K)：", 340);
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("追加(&A)").c_str(),
                        RECT{170, 178, 250, 204});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{260, 178, 340, 204});
}

// Writing a field raises EN_CHANGE, which would lead back through onRangeChange() to this method.
// The flag makes OnCommand() ignore the changes made here.
void CbookmarkAddDialog::writeFields()
{
    m_bWriting = true;
    setNumber(m_pFirst, m_nFirst);
    setNumber(m_pLast, m_nLast);
    m_bWriting = false;
}

void CbookmarkAddDialog::fillCombo()
{
    CcmdPane* pane = BookmarkActivePane();
    BookmarkFillCategoryCombo(m_group.combo, pane ? pane->GetModel() : nullptr);
}

BOOL CbookmarkAddDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("ブックマークを追加").c_str());
    widget()->resize(350, 214);
    writeFields();
    // Sets the radio buttons and must precede updateControls(), which reads them to decide what is
    // enabled.
    BookmarkInitCategoryGroup(this, m_group);
    updateControls();
    return TRUE;
}

void CbookmarkAddDialog::updateControls()
{
    // The condition for OK is a range that does not run backwards.
    BookmarkEnableCategoryControls(this, m_group.combo, m_group.name, m_strName, m_nLast >= m_nFirst);
}

// Reads the field that changed into the range and corrects it. With 50 sentences and a range of 3
// to 10, a first of 12 moves the last to 12 and a first of 99 becomes 50. A last of 2 is left
// below the first, and OK is switched off instead.
void CbookmarkAddDialog::onRangeChange(BOOL bFirst)
{
    CString text;
    (bFirst ? m_pFirst : m_pLast)->GetWindowText(text);
    // An emptied field is left empty, so that a new number can be typed; the old value stays in
    // its member while OK is off.
    if (text.IsEmpty()) {
        DlgEnableItem(this, IDOK, FALSE);
        return;
    }
    if (bFirst) {
        m_nFirst = std::min(readPositive(text), m_nCount);
        if (m_nLast < m_nFirst)
            m_nLast = m_nFirst;
    } else {
        m_nLast = std::min(readPositive(text), m_nCount);
    }
    updateControls();
    // Shows the numbers as they were taken, so "12a" turns into 1 in the field.
    writeFields();
}

BOOL CbookmarkAddDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == IDC_BOOKMARK_FIRST || id == IDC_BOOKMARK_LAST) && code == EN_CHANGE) {
        // Changes written by writeFields() end here without being read back.
        if (!m_bWriting)
            onRangeChange(id == IDC_BOOKMARK_FIRST);
        return TRUE;
    }
    if ((id == IDC_BOOKMARK_EXISTING || id == IDC_BOOKMARK_NEW) && code == BN_CLICKED) {
        // The base handles the click first; updateControls() then reads the radio buttons.
        CDialog::OnCommand(wParam, lParam);
        updateControls();
        return TRUE;
    }
    if (id == IDC_BOOKMARK_NEW_NAME && code == EN_CHANGE) {
        updateControls();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Makes the chosen or the new category the current one of the pane's model. TRUE also when nothing
// had to change; FALSE without a model, with the list full, or when the model does not add the
// category, and the caller then keeps its dialog open.
BOOL BookmarkTakeCategory(CWnd* owner, CcmdPane* pane, BOOL fresh, const CbookmarkCategoryComboBox* combo,
                          const CString& name, COLORREF color, bool always)
{
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    if (!model)
        return FALSE;
    bool switched = false;
    if (fresh) {
        std::vector<DdataBookmarkCategory> list;
        model->GetBookmarkCategories(list);
        if (list.size() >= size_t(BOOKMARK_CATEGORY_MAX)) {
            CString text;
            text.Format(J("これ以上ブックマークの分類を作成することはできません。\n作成可能な分類は%d個までです。").c_str(),
                        BOOKMARK_CATEGORY_MAX);
            bookmarkBox(owner, MSGSTYLE_BOX_WARN, text.GetString());
            return FALSE;
        }
        if (!model->AddBookmarkCategory(name.GetString(), color))
            return FALSE;
        // The list was read before the addition, so its size is the index of the new last
        // category: with three categories before, the new one is 3.
        model->SetBookmarkCategory(unsigned(list.size()));
        switched = true;
    } else {
        const int chosen = combo->GetCurSel();
        // No selection leaves the current category as it is, and choosing the one already current
        // does not count as a switch.
        if (chosen >= 0 && unsigned(chosen) != model->GetBookmarkCategory()) {
            model->SetBookmarkCategory(unsigned(chosen));
            switched = true;
        }
    }
    // With always set this function refreshes nothing, even after a switch.
    if (switched && !always)
        BookmarkCategoryShown(pane);
    return TRUE;
}

// Redraws after a switch of category. The pane and the bookmark manager are each tested, so one is
// refreshed without the other.
void BookmarkCategoryShown(CcmdPane* pane)
{
    if (pane)
        pane->Redraw(0, 1, -1, 6);
    if (CcmdBookmarkMgr* mgr = CcmdHost::Get()->GetBookmarkMgr()) {
        mgr->RefreshPane();
        mgr->RefreshCategories();
    }
}

void CbookmarkAddDialog::OnOK()
{
    CcmdPane* pane = BookmarkActivePane();
    CcmdBookmarkMgr* mgr = CcmdHost::Get()->GetBookmarkMgr();
    // Without a pane or a model no category is taken, and only the limit below can still hold the
    // dialog open.
    if (pane && pane->GetModel()) {
        const BOOL fresh = DlgGetCheck(this, IDC_BOOKMARK_NEW);
        m_group.name->GetWindowText(m_strName);
        if (!BookmarkTakeCategory(this, pane, fresh, m_group.combo, m_strName, m_group.color->GetColor(), false))
            return;
    }
    // The limit reads the published list as it stands: a category switched
    // just now is not in it yet.
    if (mgr && mgr->IsOverLimit(int(m_nFirst), int(m_nLast))) {
        CString text;
        // With no bookmarks yet the range alone is too large, and the text says so; otherwise it
        // tells that no more can be added.
        if (mgr->GetCount() == 0)
            text.Format(J("%d件を超えるブックマークは登録できません。").c_str(), BOOKMARK_LIMIT);
        else
            text.Format(J("これ以上ブックマークを追加できません。\n登録できるブックマークは%d件までです。").c_str(),
                        BOOKMARK_LIMIT);
        bookmarkBox(this, MSGSTYLE_BOX_WARN, text.GetString());
        // The category may have been created or switched above and stays so; the refilled box
        // shows it as the current one while the dialog remains open.
        fillCombo();
        return;
    }
    // No bookmark is added here: the dialog ends with IDOK and the range stands in m_nFirst and
    // m_nLast.
    CDialog::OnOK();
}
