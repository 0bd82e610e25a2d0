// The open-options dialog. The filters are the files of the direction's
// filter folder, the scripts the caller's offer; the extraction box shows
// when the caller says extraction can run.
#include "filePreOpenTypeDlg.h"

#include "dataAppParam.h"
#include "dataMLang.h"
#include "fileCustomDlg.h"

#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <algorithm>

namespace {

RECT rect(int left, int top, int width, int height)
{
    return RECT{left, top, left + width, top + height};
}

}  // namespace

// Takes only the starting values. What OnInitDialog reads besides, such as m_pAppParam and
// m_offer, has to be set before the dialog is shown.
CfilePreOpenTypeDlg::CfilePreOpenTypeDlg(BOOL bSelectDirection, int nDirection, int nCodePage, CWnd* pParent)
    : CDialog(IDD_PRE_OPEN_TYPE, pParent), m_nDirection(nDirection), m_nCodePage(nCodePage),
      m_bSelectDirection(bSelectDirection)
{
}

void CfilePreOpenTypeDlg::CreateControls()
{
    AddControl<CButton>(IDC_PRE_OPEN_DIR_GROUP, WS_VISIBLE | BS_GROUPBOX, J("翻訳種別").c_str(), rect(10, 10, 300, 50));
    // WS_GROUP starts the radio pair here; the JE button has no such style and so belongs to the
    // same group, where checking one clears the other.
    AddControl<CButton>(IDC_PRE_OPEN_DIR_EJ, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                        J("EJ[英→日](&E)").c_str(), rect(20, 30, 130, 20));
    AddControl<CButton>(IDC_PRE_OPEN_DIR_JE, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, J("JE[日→英](&J)").c_str(),
                        rect(160, 30, 130, 20));
    AddControl<CStatic>(IDC_PRE_OPEN_ENCODING_LABEL, WS_VISIBLE, J("エンコード(&C):").c_str(), rect(10, 72, 100, 20));
    AddControl<CComboBox>(IDC_PRE_OPEN_ENCODING, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(110, 70, 200, 24));
    AddControl<CStatic>(IDC_PRE_OPEN_FILTER_LABEL, WS_VISIBLE, J("フィルタ(&F):").c_str(), rect(10, 102, 100, 20));
    AddControl<CComboBox>(IDC_PRE_OPEN_FILTER, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(110, 100, 200, 24));
    AddControl<CStatic>(IDC_PRE_OPEN_SCRIPT_LABEL, WS_VISIBLE, J("スクリプト(&S):").c_str(), rect(10, 132, 100, 20));
    AddControl<CComboBox>(IDC_PRE_OPEN_SCRIPT, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(110, 130, 200, 24));
    // Created without WS_VISIBLE, because OnInitDialog decides whether the box is shown.
    AddControl<CButton>(IDC_PRE_OPEN_EXTRACT, WS_TABSTOP | BS_AUTOCHECKBOX, J("定義語を抽出する(&D)").c_str(),
                        rect(10, 160, 300, 20));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(140, 190, 80, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(230, 190, 80, 26));
}

// Fills the controls from the caller's values and the remembered indices. Every control is looked
// up and tested before use, so a missing one is passed over.
BOOL CfilePreOpenTypeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("前処理操作").c_str());
    // When the caller has fixed the direction, the pair is greyed but still shows it, and OnOK
    // still reads it from there.
    for (UINT id : {IDC_PRE_OPEN_DIR_GROUP, IDC_PRE_OPEN_DIR_EJ, IDC_PRE_OPEN_DIR_JE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bSelectDirection);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_ENCODING))) {
        for (const CString& label : CfileCustomOpenDlg::EncodingLabels())
            combo->AddString(label);
        const int index = GetCodePageIndex(m_nCodePage);
        // A code page that is not in the list selects the first encoding.
        combo->SetCurSel(index >= 0 ? index : 0);
    }
    if (m_pAppParam) {
        // 57601 is FILEDLG_OPEN, so this dialog shares its remembered filter and script with the
        // open dialog: a choice made in one is offered in the other.
        m_pAppParam->GetDialogInt(CfileCustomDlg::SubKeyOf(57601), "FIdx", &m_nFilterIndex, 0);
        m_pAppParam->GetDialogInt(CfileCustomDlg::SubKeyOf(57601), "SIdx", &m_nScriptIndex, 0);
    }
    // The lists below test only the upper bound, so negative stored values are raised to 0 here.
    m_nFilterIndex = m_nFilterIndex < 0 ? 0 : m_nFilterIndex;
    m_nScriptIndex = m_nScriptIndex < 0 ? 0 : m_nScriptIndex;
    fillFilters();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_SCRIPT))) {
        for (const CString& item : m_offer.ComboItems())
            combo->AddString(item);
        // The remembered position may lie beyond the present offer: 5 in a list of three entries
        // falls back to 0, the first entry.
        combo->SetCurSel(m_nScriptIndex < combo->GetCount() ? m_nScriptIndex : 0);
    }
    // Without filtering the labels are greyed along with their lists; OnOK tests the same flag
    // before it takes a filter or script.
    for (UINT id : {IDC_PRE_OPEN_FILTER_LABEL, IDC_PRE_OPEN_FILTER, IDC_PRE_OPEN_SCRIPT_LABEL, IDC_PRE_OPEN_SCRIPT})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(m_bFilterEnable);
    if (auto* radio = static_cast<CButton*>(GetDlgItem(m_nDirection == 1 ? IDC_PRE_OPEN_DIR_JE : IDC_PRE_OPEN_DIR_EJ)))
        radio->SetCheck(BST_CHECKED);
    if (auto* extract = static_cast<CButton*>(GetDlgItem(IDC_PRE_OPEN_EXTRACT))) {
        extract->ShowWindow(m_bExtractAvailable ? SW_SHOW : SW_HIDE);
        // A tick wanted by the caller is dropped when extraction cannot run, so the hidden box is
        // never left checked here.
        extract->SetCheck(m_bExtractAvailable && m_bExtractDefword ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

// Turns the state of the controls into the results the caller reads. All of it is read before the
// base class's OnOK ends the dialog.
void CfilePreOpenTypeDlg::OnOK()
{
    // One button is enough to tell the direction: anything but a checked JE counts as EJ. If the
    // button is missing, the caller's direction stays.
    if (auto* je = static_cast<CButton*>(GetDlgItem(IDC_PRE_OPEN_DIR_JE)))
        m_nDirection = je->GetCheck() == BST_CHECKED ? 1 : 0;
    int index = 0;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_ENCODING)))
        index = combo->GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the first encoding is taken then.
    if (index < 0)
        index = 0;
    m_nCodePage = GetCodePageAt(index);
    // Set only for direction 0 with code page 20127, the combination for which the open dialog
    // clears m_bNeedConv. Both values must be settled above.
    m_bEightBitConv = m_nDirection == 0 && m_nCodePage == 20127;
    // Cleared before the test, so that with filtering disabled the caller finds empty paths and
    // none from an earlier run.
    m_strFilterPath.Empty();
    m_strFilterLabel.Empty();
    m_strScriptPath.Empty();
    if (m_bFilterEnable) {
        const auto* filters = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_FILTER));
        const auto* scripts = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_SCRIPT));
        // The lower bound turns the -1 of an empty selection into 0, which applies nothing.
        m_nFilterIndex = filters ? std::max(0, filters->GetCurSel()) : 0;
        m_nScriptIndex = scripts ? std::max(0, scripts->GetCurSel()) : 0;
        // Position 0 is the entry for no filter, so only a position of 1 or more names a file in
        // the folder.
        if (m_nFilterIndex > 0 && filters) {
            CString name;
            filters->GetLBText(m_nFilterIndex, name);
            m_strFilterPath = filterFolder() + name;
        }
        // Taken from the offer whichever filter was selected.
        m_strFilterLabel = m_offer.filterScript;
        m_strScriptPath = m_offer.PathAt(m_nScriptIndex);
        // Stored only when filtering is enabled; otherwise the indices remembered for the open
        // dialog stay untouched.
        if (m_pAppParam) {
            m_pAppParam->WriteDialogInt(CfileCustomDlg::SubKeyOf(57601), "FIdx", m_nFilterIndex);
            m_pAppParam->WriteDialogInt(CfileCustomDlg::SubKeyOf(57601), "SIdx", m_nScriptIndex);
        }
    }
    const auto* extract = static_cast<CButton*>(GetDlgItem(IDC_PRE_OPEN_EXTRACT));
    // Needs both the caller's permission and the tick.
    m_bExtractDefword = m_bExtractAvailable && extract && extract->GetCheck() == BST_CHECKED;
    CDialog::OnOK();
}

// Goes by the JE button as it stands, because m_nDirection changes only in OnOK and would lag
// behind a click. The member counts only if the button is missing.
CString CfilePreOpenTypeDlg::filterFolder() const
{
    const auto* je = static_cast<const CButton*>(GetDlgItem(IDC_PRE_OPEN_DIR_JE));
    const int direction = je ? (je->GetCheck() == BST_CHECKED ? 1 : 0) : m_nDirection;
    // Without settings the folder is empty, and FilterItems then returns just its first entry.
    return m_pAppParam && direction >= 0 ? m_pAppParam->GetUserSubPath(direction) + "prefilter\\" : CString();
}

// Rebuilds the list for the direction the buttons show. The old entries are removed first, since
// AddString only adds.
void CfilePreOpenTypeDlg::fillFilters()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_FILTER));
    if (!combo)
        return;
    combo->ResetContent();
    for (const CString& item : CfileCustomOpenDlg::FilterItems(filterFolder()))
        combo->AddString(item);
    // The same position is tried in each direction's list; if that list is shorter, the first
    // entry is selected. With m_nFilterIndex 4 and three entries, 0 is taken.
    combo->SetCurSel(m_nFilterIndex < combo->GetCount() ? m_nFilterIndex : 0);
}

// Another direction has its own filter folder.
BOOL CfilePreOpenTypeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if ((id == IDC_PRE_OPEN_DIR_EJ || id == IDC_PRE_OPEN_DIR_JE) && HIWORD(wParam) == BN_CLICKED) {
        // An automatic radio button has moved its check mark before it reports the click, so
        // fillFilters already sees the new direction. The base class still gets the message, and
        // its answer is the one returned.
        const BOOL handled = CDialog::OnCommand(wParam, lParam);
        fillFilters();
        return handled;
    }
    return CDialog::OnCommand(wParam, lParam);
}
