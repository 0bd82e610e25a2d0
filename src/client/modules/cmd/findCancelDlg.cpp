// The progress dialog of long operations: a bar, a count text and a cancel button.
#include "findCancelDlg.h"

#include "platform/commonctrls.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <algorithm>

namespace {

enum : UINT { kIdcCount = 6342, kIdcText = 6341, kIdcProgress = 6343 };
// The bar's own range is short-sized: positions are shown in thousandths.
constexpr int kBarSteps = 1000;

}  // namespace

// Call it before Create: the caption and the count's visibility reach the window only in
// OnInitDialog.
void CfindCancelDlg::SetMessage(const char* caption, BOOL showCount)
{
    m_strCaption = caption ? caption : "";
    m_bShowCount = showCount;
}

BOOL CfindCancelDlg::Create() { return CDialog::Create(741, nullptr); }

void CfindCancelDlg::CreateControls()
{
    AddControl<CStatic>(kIdcText, WS_VISIBLE, J("現在処理中です。しばらくお待ち下さい。").c_str(), RECT{8, 8, 420, 28});
    AddControl<CProgressCtrl>(kIdcProgress, WS_VISIBLE, nullptr, RECT{8, 36, 420, 54});
    AddControl<CStatic>(kIdcCount, WS_VISIBLE, "", RECT{8, 60, 420, 80});
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), RECT{170, 90, 260, 116});
}

BOOL CfindCancelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption.IsEmpty() ? J("処理中...").c_str() : m_strCaption.GetString());
    if (CWnd* count = GetDlgItem(kIdcCount))
        count->ShowWindow(m_bShowCount ? SW_SHOW : SW_HIDE);
    // The bar needs this range before the first refresh, since BarPosition answers in thousandths
    // whatever the caller's own range is.
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kIdcProgress)))
        bar->SetRange(0, kBarSteps);
    refresh();
    return TRUE;
}

// The base handler is not called, so the controls stay and later SetPos calls still work on the
// hidden window.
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

int CfindCancelDlg::BarPosition(int low, int high, int pos)
{
    if (high <= low)
        return 0;
    // A position outside the range is held at its ends. With low 1 and high 5, pos 2 gives 1 *
    // 1000 / 4 = 250 and pos 9 gives 1000. The 64-bit type keeps the differences and the product
    // with 1000 from overflowing an int.
    const long long done = std::clamp<long long>(static_cast<long long>(pos) - low, 0, static_cast<long long>(high) - low);
    return static_cast<int>(done * kBarSteps / (static_cast<long long>(high) - low));
}

void CfindCancelDlg::refresh()
{
    // The setters may run before the window exists; they only store their values then, and
    // OnInitDialog shows them through its own refresh.
    if (!GetSafeHwnd())
        return;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kIdcProgress)))
        bar->SetPos(BarPosition(m_nLow, m_nHigh, m_nPos));
    CWnd* count = GetDlgItem(kIdcCount);
    if (!count || !m_bShowCount)
        return;
    CString text;
    // The count text takes the position as given, not clamped: pos 7 with high 5 reads "7/5" while
    // the bar stands full.
    text.Format("%d/%d  %s", m_nPos, m_nHigh, m_strText.GetString());
    count->SetWindowText(text);
}
