// The open-options dialog. Filters and input scripts have no list of their own
// yet and defined-word extraction no pattern files, so those controls offer
// "適用しない" only and the extraction box stays hidden.
#include "filePreOpenTypeDlg.h"

#include "dataMLang.h"
#include "fileCustomDlg.h"

#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

RECT rect(int left, int top, int width, int height)
{
    return RECT{left, top, left + width, top + height};
}

}  // namespace

CfilePreOpenTypeDlg::CfilePreOpenTypeDlg(BOOL bSelectDirection, int nDirection, int nCodePage, CWnd* pParent)
    : CDialog(IDD_PRE_OPEN_TYPE, pParent), m_nDirection(nDirection), m_nCodePage(nCodePage),
      m_bSelectDirection(bSelectDirection)
{
}

void CfilePreOpenTypeDlg::CreateControls()
{
    AddControl<CButton>(IDC_PRE_OPEN_DIR_GROUP, WS_VISIBLE | BS_GROUPBOX, J("翻訳種別").c_str(), rect(10, 10, 300, 50));
    AddControl<CButton>(IDC_PRE_OPEN_DIR_EJ, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                        J("EJ[英→日](&E)").c_str(), rect(20, 30, 130, 20));
    AddControl<CButton>(IDC_PRE_OPEN_DIR_JE, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, J("JE[日→英](&J)").c_str(),
                        rect(160, 30, 130, 20));
    AddControl<CComboBox>(IDC_PRE_OPEN_ENCODING, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(10, 70, 300, 24));
    AddControl<CComboBox>(IDC_PRE_OPEN_FILTER, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(10, 100, 300, 24));
    AddControl<CComboBox>(IDC_PRE_OPEN_SCRIPT, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, nullptr,
                          rect(10, 130, 300, 24));
    AddControl<CButton>(IDC_PRE_OPEN_EXTRACT, WS_TABSTOP | BS_AUTOCHECKBOX, J("定義語を抽出する(&D)").c_str(),
                        rect(10, 160, 300, 20));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(140, 190, 80, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(230, 190, 80, 26));
}

BOOL CfilePreOpenTypeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("前処理操作").c_str());
    for (UINT id : {IDC_PRE_OPEN_DIR_GROUP, IDC_PRE_OPEN_DIR_EJ, IDC_PRE_OPEN_DIR_JE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bSelectDirection);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_ENCODING))) {
        for (const CString& label : CfileCustomOpenDlg::EncodingLabels())
            combo->AddString(label);
        const int index = GetCodePageIndex(m_nCodePage);
        combo->SetCurSel(index >= 0 ? index : 0);
    }
    for (UINT id : {IDC_PRE_OPEN_FILTER, IDC_PRE_OPEN_SCRIPT})
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(id))) {
            combo->AddString(J("適用しない").c_str());
            combo->SetCurSel(0);
            combo->EnableWindow(m_bFilterEnable);
        }
    if (auto* radio = static_cast<CButton*>(GetDlgItem(m_nDirection == 1 ? IDC_PRE_OPEN_DIR_JE : IDC_PRE_OPEN_DIR_EJ)))
        radio->SetCheck(BST_CHECKED);
    if (auto* extract = static_cast<CButton*>(GetDlgItem(IDC_PRE_OPEN_EXTRACT))) {
        extract->ShowWindow(m_bExtractAvailable ? SW_SHOW : SW_HIDE);
        extract->SetCheck(m_bExtractAvailable && m_bExtractDefword ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void CfilePreOpenTypeDlg::OnOK()
{
    if (auto* je = static_cast<CButton*>(GetDlgItem(IDC_PRE_OPEN_DIR_JE)))
        m_nDirection = je->GetCheck() == BST_CHECKED ? 1 : 0;
    int index = 0;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PRE_OPEN_ENCODING)))
        index = combo->GetCurSel();
    if (index < 0)
        index = 0;
    m_nCodePage = GetCodePageAt(index);
    m_bEightBitConv = m_nDirection == 0 && m_nCodePage == 20127;
    m_strFilterPath.Empty();
    m_strFilterLabel.Empty();
    m_strScriptPath.Empty();
    const auto* extract = static_cast<CButton*>(GetDlgItem(IDC_PRE_OPEN_EXTRACT));
    m_bExtractDefword = m_bExtractAvailable && extract && extract->GetCheck() == BST_CHECKED;
    CDialog::OnOK();
}
