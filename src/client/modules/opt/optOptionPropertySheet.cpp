// The translation-settings sheet's style-name page: the name a style is
// registered or kept under, read-only for a style the list lacks.
#include "optOptionPropertySheet.h"

#include "dataStyleInfo.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

RECT rect(int left, int top, int width, int height)
{
    return RECT{left, top, left + width, top + height};
}

}  // namespace

CoptOptionPropertySheet::CoptOptionPropertySheet(LPCSTR caption, int kind, CWnd* parent, int startPage)
    : CDialog(IDD_OPT_OPTION_SHEET, parent), m_nStartPage(startPage), m_strCaption(caption ? caption : ""),
      m_nKind(kind)
{
}

CoptOptionPropertySheet::~CoptOptionPropertySheet() = default;

BOOL CoptOptionPropertySheet::SetupPages()
{
    return m_nKind == 0 || m_nKind == 1;
}

void CoptOptionPropertySheet::GetStyleName(CString* name) const
{
    if (name)
        *name = m_strStyleName;
}

void CoptOptionPropertySheet::CreateControls()
{
    AddControl<CStatic>(IDC_OPT_STYLE_LABEL, WS_VISIBLE, J("スタイル名(&N):").c_str(), rect(10, 14, 100, 20));
    AddControl<CEdit>(IDC_OPT_STYLE_NAME, WS_VISIBLE | WS_TABSTOP | (m_bStyleMissing ? ES_READONLY : 0), nullptr,
                      rect(110, 10, 220, 24));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(160, 50, 80, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(250, 50, 80, 26));
}

BOOL CoptOptionPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    if (CWnd* edit = GetDlgItem(IDC_OPT_STYLE_NAME))
        edit->SetWindowText(m_strStyleName);
    return TRUE;
}

void CoptOptionPropertySheet::OnOK()
{
    CString name;
    if (CWnd* edit = GetDlgItem(IDC_OPT_STYLE_NAME))
        edit->GetWindowText(name);
    name.Trim();
    // The name becomes a file in the style folder.
    if (!CdataStyleInfoList::IsValidName(name)) {
        AfxMessageBox(J("スタイル名に誤りがあります。").c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_strStyleName = name;
    CDialog::OnOK();
}
