/*
 * Asks for a dictionary name and, when an owner window is set, has it carry out the rename before
 * closing. OnOK trims the text, refuses an empty or taken name, and stores the result for
 * GetDictName only once the owner has accepted. Each refusal keeps the box open with the text
 * selected. The name list, owner and parameter are borrowed pointers and must stay valid while the
 * box is open.
 */
#include "optDictRenameDlg.h"

#include "optOptionPage.h"
#include "platform/collections.h"

#include "platform/literal.h"
#include "platform/msgbox.h"

#include <cctype>

namespace {

// Takes a size where RECT wants edges: rect(10, 16, 90, 22) gives right 100 and bottom 38.
RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

}  // namespace

// White space at both ends off; CP932 text keeps its double-byte characters whole.
CString OptDictTrimmed(const CString& text)
{
    CString s(text);
    s.Trim(" \t\r\n");
    return s;
}

bool OptDictSameName(const CString& a, const CString& b)
{
    const std::string x = a.GetString(), y = b.GetString();
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        // tolower is undefined for negative values, which bytes from 0x80 up would be where char
        // is signed.
        const unsigned char c = static_cast<unsigned char>(x[i]), d = static_cast<unsigned char>(y[i]);
        if (std::tolower(c) != std::tolower(d))
            return false;
        // The trail byte of a double-byte character is compared as it stands.
        if (c >= 0x80 && IsCp932LeadByte(c) && i + 1 < x.size()) {
            // Bytes 83 41 and 83 61 are two different katakana, yet 41 and 61 alone would match as
            // "A" and "a". Stepping here also keeps the loop from taking the trail byte for a new
            // character.
            ++i;
            if (x[i] != y[i])
                return false;
        }
    }
    return true;
}


CoptDictRenameDlg::CoptDictRenameDlg(CWnd* pParent) : CDialog(IDD_OPT_DICT_RENAME, pParent) {}

void CoptDictRenameDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("辞書名(&D):").c_str(), rect(10, 16, 90, 22));
    AddControl<CEdit>(IDC_OPT_DICT_RENAME_NAME, WS_VISIBLE | WS_TABSTOP, nullptr,
                      rect(100, 12, 280, 26));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(204, 52, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(296, 52, 84, 28));
}

BOOL CoptDictRenameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("辞書名称の変更").c_str());
    auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_OPT_DICT_RENAME_NAME));
    edit->SetWindowText(m_strName);
    edit->SetFocus();
    // With everything selected, typing replaces the old name at once.
    edit->SetSel(0, -1);
    return FALSE;  // the focus is set
}

void CoptDictRenameDlg::refuse(const char* message)
{
    MessageBoxA(GetSafeHwnd(), J(message).c_str(), J("辞書名称の変更").c_str(), MB_OK | MB_ICONWARNING);
    auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_OPT_DICT_RENAME_NAME));
    edit->SetFocus();
    edit->SetSel(0, -1);
}

void CoptDictRenameDlg::OnOK()
{
    CString text;
    GetDlgItem(IDC_OPT_DICT_RENAME_NAME)->GetWindowText(text);
    const CString name = OptDictTrimmed(text);
    if (name.IsEmpty()) {
        refuse("辞書名を入力してください。");
        return;
    }
    // The check needs both the flag and a list; with either absent, a duplicate name goes through
    // to the owner.
    if (m_bCheckUnique && m_pNames)
        for (const CString& other : *m_pNames)
            if (OptDictSameName(other, name)) {
                refuse("すでに同じ名称の辞書があります。別の名称を入力してください。");
                return;
            }
    // Shows the trimmed name, so the box holds exactly what was asked if the owner refuses.
    GetDlgItem(IDC_OPT_DICT_RENAME_NAME)->SetWindowText(name);
    if (m_pOwner) {
        CString asked = name;
        // The request carries the parameter first and the name second, and a nonzero answer means
        // refusal. Both the array and the name copy are locals, so the owner must not keep their
        // addresses after the call.
        CPtrArray request;
        request.Add(m_pParam);
        request.Add(&asked);
        // The owner has said why when it refuses; the box stays for another name.
        if (m_pOwner->SendMessage(WM_OPT_SHEET_REQUEST, OPTREQ_RENAME_DICT, reinterpret_cast<LPARAM>(&request))) {
            auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_OPT_DICT_RENAME_NAME));
            edit->SetFocus();
            edit->SetSel(0, -1);
            return;
        }
    }
    // Reached only on success; after a refusal or Cancel the member still holds the name given
    // before.
    m_strName = name;
    CDialog::OnOK();
}
