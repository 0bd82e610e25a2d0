// The administrator-key dialog of the tools menu.
#include "toolAdminKeyDlg.h"

#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "sharedFileLib.h"

#include <cstring>

namespace {

// Shows the key that sharedfile::ownAdminKey returns in a read-only field and lets the user copy
// it. CreateControls makes the controls, OnInitDialog then puts the key in as CP932, and the copy
// button reaches CopyKey through OnCommand. CopyKey reads the field back instead of asking for the
// key again, so the text copied is the text shown.
RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

}  // namespace

CtoolAdminKeyDlg::CtoolAdminKeyDlg() : CDialog(IDD_TOOL_ADMIN_KEY) {}

void CtoolAdminKeyDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("管理者キー(&K)：").c_str(), rect(10, 14, 90, 20));
    AddControl<CEdit>(IDC_ADMIN_KEY_EDIT, WS_VISIBLE | WS_TABSTOP | ES_READONLY, "",
                      rect(100, 10, 230, 24));
    AddControl<CButton>(IDC_ADMIN_KEY_COPY, WS_VISIBLE | WS_TABSTOP, J("コピー(&C)").c_str(), rect(340, 10, 80, 26));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, J("閉じる").c_str(),
                        rect(340, 46, 80, 26));
}

BOOL CtoolAdminKeyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("管理者キーの確認").c_str());
    if (CWnd* edit = GetDlgItem(IDC_ADMIN_KEY_EDIT))
        edit->SetWindowText(platform::utf8ToCp932(sharedfile::ownAdminKey()).c_str());
    return TRUE;
}

BOOL CtoolAdminKeyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_ADMIN_KEY_COPY) {
        CopyKey();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CtoolAdminKeyDlg::CopyKey()
{
    CString key;
    if (CWnd* edit = GetDlgItem(IDC_ADMIN_KEY_EDIT))
        edit->GetWindowText(key);
    // CF_TEXT needs a terminating NUL inside a movable block, so a key of 12 bytes takes 13.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(key.GetLength()) + 1);
    if (!block)
        return FALSE;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, key.GetString(), static_cast<size_t>(key.GetLength()) + 1);
        GlobalUnlock(block);
    }
    // The block passes to the clipboard only with SetClipboardData, so the returns before that
    // free it, and once the clipboard is open they close it too.
    if (!OpenClipboard(GetSafeHwnd())) {
        GlobalFree(block);
        return FALSE;
    }
    if (!EmptyClipboard()) {
        GlobalFree(block);
        CloseClipboard();
        return FALSE;
    }
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    return TRUE;
}
