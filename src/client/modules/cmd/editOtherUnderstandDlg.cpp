/*
 * Offers strings packed back to back in one buffer and hands back the zero-based index of the one
 * chosen. The caller fills the public members before DoModal; OnInitDialog walks the buffer into
 * the list, OnCommand keeps the title in step with the selection, and OnOK stores the choice.
 * m_nReadings turns from count to index on OK, so the titles use the count saved in m_nCount.
 */
#include "editOtherUnderstandDlg.h"

#include "cmdHost.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/codepage.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <cstdio>
#include <cstring>

CeditOtherUnderstandDlg::CeditOtherUnderstandDlg(CWnd* pParent) : CDialog(EDIT_IDD_OTHER_UNDERSTAND, pParent) {}

CString CeditOtherUnderstandDlg::FormatTitle(int index, int count)
{
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, " (%d / %d)", index, count);
    return CString((J("別解釈") + numbers).c_str());
}

void CeditOtherUnderstandDlg::CreateControls()
{
    m_pList = AddControl<CListBox>(EDIT_IDC_READINGS,
                                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE, "",
                                   RECT{12, 12, 432, 256});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("選択(&S)").c_str(),
                        RECT{444, 12, 540, 40});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{444, 48, 540, 76});
    AddControl<CStatic>(EDIT_IDC_READINGS_INFO, 0, "Static", RECT{444, 228, 540, 256});
}

BOOL CeditOtherUnderstandDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a buffer, font or list, or with a count below 1, the list stays empty and the title
    // unset.
    if (!m_pszReadings || !m_pFont || m_nReadings <= 0 || !m_pList)
        return FALSE;
    m_nCount = m_nReadings;
    SetWindowText(FormatTitle(1, m_nCount).GetString());
    m_pList->ResetContent();
    m_pList->SetFont(m_pFont);
    const char* reading = m_pszReadings;
    // Stepping by strlen + 1 skips the 0 byte: "ab" at offset 0 puts the next reading at 3. Only
    // the count ends the walk, so the buffer must hold that many strings.
    for (int i = 0; i < m_nCount; ++i) {
        m_pList->AddString(reading);
        reading += std::strlen(reading) + 1;
    }
    m_pList->SetCurSel(0);
    return TRUE;
}

void CeditOtherUnderstandDlg::OnOK()
{
    const int chosen = m_pList ? m_pList->GetCurSel() : LB_ERR;
    // LB_ERR is negative, so a missing list and a missing selection both end here; the dialog
    // stays open and m_nReadings keeps the count.
    if (chosen < 0) {
        if (CmsgApi* msg = CcmdHost::Get()->GetMsgApi())
            msg->Display(MSGSTYLE_STATUS_CLEAR, 0);
        if (m_pList)
            m_pList->SetFocus();
        return;
    }
    m_nReadings = chosen;
    EndDialog(IDOK);
}

BOOL CeditOtherUnderstandDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == EDIT_IDC_READINGS) {
        const UINT code = HIWORD(wParam);
        if (code == LBN_DBLCLK) {
            OnOK();
            return TRUE;
        }
        if (code == LBN_SELCHANGE && m_pList && m_pList->GetCurSel() >= 0) {
            // The list counts from 0 and the title from 1: row 0 of 3 shows "(1 / 3)".
            SetWindowText(FormatTitle(m_pList->GetCurSel() + 1, m_nCount).GetString());
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
