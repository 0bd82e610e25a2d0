/*
 * Shows the text in m_strText in a read-only, scrollable box with a set and a cancel button.
 * Neither button is handled here: both go to the base dialog, and acting on the answer is the
 * caller's part.
 */
#include "editSetOriginalDlg.h"

#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

CeditSetOriginalDlg::CeditSetOriginalDlg(CWnd* pParent) : CDialog(EDIT_IDD_SET_ORIGINAL, pParent) {}

void CeditSetOriginalDlg::CreateControls()
{
    AddControl<CEdit>(EDIT_IDC_ORIGINAL_TEXT,
                      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, "",
                      RECT{12, 12, 384, 264});
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("原文にセット(&S)").c_str(),
                        RECT{396, 12, 492, 40});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{396, 48, 492, 76});
}

BOOL CeditSetOriginalDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("オリジナル文").c_str());
    // ES_READONLY stops typing, not SetWindowText, so the box can still be filled here.
    if (CWnd* text = GetDlgItem(EDIT_IDC_ORIGINAL_TEXT))
        text->SetWindowText(m_strText.GetString());
    return TRUE;
}
