/*
 * Asks the user for what the program cannot settle itself: a file's translation direction, or a
 * folder. The direction dialog shows the bare file name in its caption and closes with OK only
 * once a direction is chosen, which the caller then reads from m_nDirection. The folder chooser
 * runs the platform's browser, reduces a chosen file to its folder, checks that the folder exists
 * and keeps it with a separator at the end.
 */
#include "fileOpenTypeDlg.h"

#include "libs/mrmsg/msgApi.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

namespace {

RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

bool isFolder(const CString& path)
{
    const DWORD a = GetFileAttributesA(path.GetString());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
    // missing path would pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CfileOpenTypeDlg::CfileOpenTypeDlg(LPCSTR lpszFileName, CWnd* pParent)
    : CDialog(IDD_OPEN_TYPE, pParent), m_strFileName(lpszFileName ? lpszFileName : "")
{
}

void CfileOpenTypeDlg::CreateControls()
{
    AddControl<CStatic>(0xffff, WS_VISIBLE, J("翻訳種別を選択して下さい").c_str(), rect(14, 12, 300, 24));
    AddControl<CButton>(IDC_OPEN_TYPE_EJ, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                        J("ＥＪ (英→日)(&E)").c_str(), rect(24, 42, 200, 22));
    AddControl<CButton>(IDC_OPEN_TYPE_JE, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, J("ＪＥ (日→英)(&J)").c_str(),
                        rect(24, 68, 200, 22));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(142, 102, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(232, 102, 84, 28));
}

BOOL CfileOpenTypeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::string name = m_strFileName.GetString();
    if (const size_t cut = name.find_last_of("\\/"); cut != std::string::npos)
        name.erase(0, cut + 1);
    SetWindowText((J("翻訳種別が判定できません") + "(" + name + ")").c_str());
    return TRUE;
}

void CfileOpenTypeDlg::OnOK()
{
    const auto checked = [this](UINT id) {
        auto* b = static_cast<CButton*>(GetDlgItem(id));
        return b && b->GetCheck() == BST_CHECKED;
    };
    m_nDirection = checked(IDC_OPEN_TYPE_EJ) ? 0 : checked(IDC_OPEN_TYPE_JE) ? 1 : -1;
    // Returning without the base class's OnOK keeps the dialog open for another try.
    if (m_nDirection < 0) {
        CmsgApi msg(GetSafeHwnd(), "");
        msg.Display(MSGSTYLE_BOX_ERROR, "%s", J("翻訳種別が選択されていません。").c_str());
        return;
    }
    CDialog::OnOK();
}

CfileSelectFolderDlg::CfileSelectFolderDlg(LPCSTR lpszTitle, LPCSTR lpszStartFolder, CWnd* pOwner)
    : m_strTitle(lpszTitle ? lpszTitle : ""), m_strStart(lpszStartFolder ? lpszStartFolder : ""), m_pOwner(pOwner)
{
}

int CfileSelectFolderDlg::DoModal()
{
    // Emptied first, so that a cancelled or failed run does not leave the path of an earlier one.
    m_strPath.Empty();
    CString chosen;
    if (!platform::browseForFolder(m_pOwner, m_strTitle, m_strStart, chosen))
        return 2;
    // A file was chosen: its folder.
    if (!isFolder(chosen)) {
        std::string path = chosen.GetString();
        const size_t cut = path.find_last_of("\\/");
        // A name without a separator has no folder part and ends in the error below.
        chosen = cut == std::string::npos ? CString() : CString(path.substr(0, cut).c_str());
    }
    if (chosen.IsEmpty() || !isFolder(chosen)) {
        CmsgApi msg(nullptr, m_strTitle);
        msg.Display(MSGSTYLE_BOX_ERROR, J("フォルダ %s が見つかりません。").c_str(), chosen.GetString());
        return 2;
    }
    const char last = chosen.GetString()[chosen.GetLength() - 1];
    m_strPath = chosen;
    // Callers can append a file name directly: "C:\work" becomes "C:\work\", while "C:\" stays as
    // it is.
    if (last != '\\' && last != '/')
        m_strPath += "\\";
    return 1;
}
