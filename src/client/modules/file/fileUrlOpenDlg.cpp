/*
 * Asks for a web address and leaves it, with the page name of the last history entry picked, in
 * public members for the caller. OnInitDialog lists the history backwards and OnCommand turns a
 * combo position back into a history index with the same count, so the two must change together.
 * The address is read only on OK.
 */
#include "fileUrlOpenDlg.h"

#include "dataAppParam.h"
#include "platform/ime.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// Counts the URLs; a null param counts as an empty history, so neither caller then reaches through
// the pointer.
int historyCount(CdataAppParam* param)
{
    return param ? static_cast<int>(param->m_webSearch.m_webPageUrl.size()) : 0;
}

}  // namespace

CfileUrlOpenDlg::CfileUrlOpenDlg(CdataAppParam* pAppParam, CWnd* pParent)
    : CDialog(IDD_URL_OPEN, pParent), m_pAppParam(pAppParam)
{
}

void CfileUrlOpenDlg::CreateControls()
{
    AddControl<CComboBox>(IDC_URL_ADDRESS, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, nullptr, rect(10, 12, 460, 26));
    AddControl<CEdit>(IDC_URL_PAGE_NAME, WS_VISIBLE | ES_READONLY, nullptr, rect(10, 46, 460, 26));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("開く(&O)").c_str(), rect(294, 84, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(386, 84, 84, 28));
}

BOOL CfileUrlOpenDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("URLを開く").c_str());
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_URL_ADDRESS));
    const int count = historyCount(m_pAppParam);
    // With three entries the rows are 2, 1, 0. The combo has no CBS_SORT, which would break this
    // order.
    for (int i = count - 1; i >= 0; --i)
        combo->AddString(m_pAppParam->GetWebHistoryItem(1, i));
    combo->SetWindowText("http://");
    // An address is typed in ASCII: the input method starts closed.
    if (platform::imeState(GetSafeHwnd()).open)
        platform::setImeOpen(GetSafeHwnd(), false);
    if (platform::imeState(combo->GetSafeHwnd()).open)
        platform::setImeOpen(combo->GetSafeHwnd(), false);
    return TRUE;
}

BOOL CfileUrlOpenDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_URL_ADDRESS && HIWORD(wParam) == CBN_SELCHANGE) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_URL_ADDRESS));
        const int position = combo->GetCurSel();
        // With three entries, position 0 gives entry 2 and position 2 gives entry 0.
        const int entry = historyCount(m_pAppParam) - 1 - position;
        m_strPageName.Empty();
        // The names are a separate list from the URLs counted above, so their size is checked too.
        if (position >= 0 && entry >= 0 && entry < static_cast<int>(m_pAppParam->m_webSearch.m_webPageName.size()))
            m_strPageName = m_pAppParam->GetWebHistoryItem(0, entry);
        GetDlgItem(IDC_URL_PAGE_NAME)->SetWindowText(m_strPageName);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CfileUrlOpenDlg::OnOK()
{
    GetDlgItem(IDC_URL_ADDRESS)->GetWindowText(m_strUrl);
    CDialog::OnOK();
}
