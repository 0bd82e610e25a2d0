// The progress dialog of long operations: a count text and a cancel button.
#include "findCancelDlg.h"

#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

enum : UINT { kIdcCount = 6342, kIdcText = 6341 };

}  // namespace

void CfindCancelDlg::SetMessage(const char* caption, BOOL showCount)
{
    m_strCaption = caption ? caption : "";
    m_bShowCount = showCount;
}

BOOL CfindCancelDlg::Create() { return CDialog::Create(741, nullptr); }

void CfindCancelDlg::CreateControls()
{
    AddControl<CStatic>(kIdcText, WS_VISIBLE, J("現在処理中です。しばらくお待ち下さい。").c_str(), RECT{8, 8, 420, 28});
    AddControl<CStatic>(kIdcCount, WS_VISIBLE, "", RECT{8, 36, 420, 56});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{170, 68, 260, 94});
}

BOOL CfindCancelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption.IsEmpty() ? J("処理中...").c_str() : m_strCaption.GetString());
    if (CWnd* count = GetDlgItem(kIdcCount))
        count->ShowWindow(m_bShowCount ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CfindCancelDlg::OnCancel()
{
    // The owner takes the window away once it has seen the flag.
    ShowWindow(SW_HIDE);
    m_bCancelled = TRUE;
}

void CfindCancelDlg::SetRange(int low, int high)
{
    m_nLow = low;
    m_nHigh = high;
    refresh();
}

void CfindCancelDlg::SetPos(int pos)
{
    m_nPos = pos;
    refresh();
}

void CfindCancelDlg::SetProgressText(const char* text)
{
    m_strText = text ? text : "";
    refresh();
}

// No progress bar among the controls: the count text says how far it got.
void CfindCancelDlg::refresh()
{
    CWnd* count = GetSafeHwnd() ? GetDlgItem(kIdcCount) : nullptr;
    if (!count || !m_bShowCount)
        return;
    CString text;
    text.Format("%d/%d  %s", m_nPos, m_nHigh, m_strText.GetString());
    count->SetWindowText(text);
}
