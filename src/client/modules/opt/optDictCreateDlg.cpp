/*
 * Runs the dialog that creates a new user dictionary from a typed name and file. OnOK trims both
 * fields, turns the file into a full path, checks it against the dictionary list and the disk,
 * fills the caller's parameter and sends it to the notify window as a creation request. The dialog
 * closes only when that request returns zero; a refusal leaves it open with the offending field
 * selected. The parameter, notify window and dictionary data must be set before OK can do
 * anything.
 */
#include "optDictCreateDlg.h"

#include "optDictRenameDlg.h"
#include "optOptionPage.h"
#include "platform/collections.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <cstdio>

namespace {

RECT rect(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// An empty tail counts as no match, so with an empty extension OnOK appends nothing and later cuts
// nothing off.
bool endsWithNoCase(const CString& text, const CString& tail)
{
    return !tail.IsEmpty() && text.GetLength() >= tail.GetLength()
           && text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

// A leading slash of either kind or a drive letter is enough, so "C:my" also counts as absolute
// and never gets the starting folder put in front.
bool isAbsolute(const CString& path)
{
    return (path.GetLength() > 0 && (path[0] == '/' || path[0] == '\\'))
           || (path.GetLength() > 1 && path[1] == ':');
}

// Paths are compared as the file system sees them, so "\" and "/" agree.
bool samePath(const CString& a, const CString& b)
{
    return OptDictSameName(CString(platform::toOsPath(a.GetString()).c_str()),
                           CString(platform::toOsPath(b.GetString()).c_str()));
}

}  // namespace

CoptDictCreateDlg::CoptDictCreateDlg(CWnd* pParent) : CDialog(IDD_OPT_DICT_CREATE, pParent) {}

void CoptDictCreateDlg::CreateControls()
{
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("辞書名(&D):").c_str(), rect(10, 16, 100, 22));
    AddControl<CEdit>(IDC_OPT_DICT_CREATE_NAME, WS_VISIBLE | WS_TABSTOP, nullptr, rect(110, 12, 330, 26));
    AddControl<CStatic>(0xFFFF, WS_VISIBLE, J("ファイル名(&P):").c_str(), rect(10, 52, 100, 22));
    AddControl<CEdit>(IDC_OPT_DICT_CREATE_FILE, WS_VISIBLE | WS_TABSTOP, nullptr, rect(110, 48, 330, 26));
    AddControl<CButton>(IDC_OPT_DICT_CREATE_BROWSE, WS_VISIBLE | WS_TABSTOP, J("参照(&B)...").c_str(),
                        rect(340, 80, 100, 28));
    AddControl<CButton>(IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", rect(264, 124, 84, 28));
    AddControl<CButton>(IDCANCEL, WS_VISIBLE | WS_TABSTOP, J("キャンセル").c_str(), rect(356, 124, 84, 28));
}

BOOL CoptDictCreateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(J("辞書の新規作成").c_str());
    return TRUE;
}

// The message arrives as a plain literal and is converted here, so callers must not pass it
// through J themselves. Selecting the whole field lets the user type over the rejected entry.
void CoptDictCreateDlg::refuse(int id, const char* message)
{
    MessageBoxA(GetSafeHwnd(), J(message).c_str(), J("辞書の新規作成").c_str(), MB_OK | MB_ICONWARNING);
    auto* edit = static_cast<CEdit*>(GetDlgItem(id));
    edit->SetFocus();
    edit->SetSel(0, -1);
}

// The folder and the text are joined with no separator between them, so m_strFolder has to end in
// one. An empty result means that the path could not be resolved or is too long.
CString CoptDictCreateDlg::fullPath(const CString& text) const
{
    // The starting folder stands in for the current folder without changing
    // the process's own.
    const CString joined = isAbsolute(text) || m_strFolder.IsEmpty() ? text : m_strFolder + text;
    char full[MAX_PATH + 1] = {};
    // When the buffer is too small the call returns the size it needs, which exceeds MAX_PATH, so
    // one test covers both failure and excess length.
    const DWORD n = GetFullPathNameA(joined.GetString(), sizeof full, full, nullptr);
    if (n == 0 || n > MAX_PATH)
        return CString();
    return CString(full);
}

void CoptDictCreateDlg::OnOK()
{
    if (!m_pParam || !m_pNotify || !m_pDictData)
        return;
    CString text;
    GetDlgItem(IDC_OPT_DICT_CREATE_NAME)->GetWindowText(text);
    const CString name = OptDictTrimmed(text);
    if (name.IsEmpty())
        return refuse(IDC_OPT_DICT_CREATE_NAME, "辞書名を入力してください。");
    // Only the name check depends on this flag; the path check further down always runs.
    if (m_bCheckUnique)
        for (const auto& p : m_pDictData->m_params)
            if (p && OptDictSameName(p->m_strName, name))
                return refuse(IDC_OPT_DICT_CREATE_NAME, "すでに同じ名称の辞書があります。別の名称を入力してください。");
    GetDlgItem(IDC_OPT_DICT_CREATE_NAME)->SetWindowText(name);

    GetDlgItem(IDC_OPT_DICT_CREATE_FILE)->GetWindowText(text);
    const CString typed = OptDictTrimmed(text);
    if (typed.IsEmpty())
        return refuse(IDC_OPT_DICT_CREATE_FILE, "ファイル名を入力してください。");
    CString file = fullPath(typed);
    if (file.IsEmpty())
        return refuse(IDC_OPT_DICT_CREATE_FILE, "ファイル名が無効です。");
    // With ".udc" as the extension, "C:\d\my" and "C:\d\my.UDC" both give the dictionary path
    // "C:\d\my", with the folder "C:\d\" and the title "my". A bare ".udc" leaves an empty title
    // and is refused.
    if (!endsWithNoCase(file, m_strExt))
        file += m_strExt;
    // The engine names a dictionary by its path without the extension.
    const CString dictPath = file.Left(file.GetLength() - m_strExt.GetLength());
    const CString folder(platform::folderPart(dictPath.GetString()).c_str());
    const CString title = dictPath.Mid(folder.GetLength());
    const DWORD attributes = folder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(folder.GetString());
    if (title.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return refuse(IDC_OPT_DICT_CREATE_FILE, "ファイル名が無効です。");
    // Registered paths carry no extension, so the comparison uses dictPath, while the disk test
    // after it needs the full file name.
    for (const auto& p : m_pDictData->m_params)
        if (p && samePath(p->m_strPath, dictPath))
            return refuse(IDC_OPT_DICT_CREATE_FILE,
                          "すでに同じファイル名の辞書が登録されています。別のファイル名を入力してください。");
    if (GetFileAttributesA(file.GetString()) != INVALID_FILE_ATTRIBUTES)
        return refuse(IDC_OPT_DICT_CREATE_FILE, "すでにファイルが存在しています。別のファイル名を入力してください。");

    GetDlgItem(IDC_OPT_DICT_CREATE_FILE)->SetWindowText(file);
    // The caller's parameter is touched only after every check has passed, but it stays filled if
    // the request then fails.
    m_pParam->Clear();
    m_pParam->m_strName = name;
    m_pParam->m_strPath = dictPath;
    m_pParam->m_nKind = OPTDICT_USER_READ;
    // The array can live on the stack because SendMessage returns only after the request has been
    // handled.
    CPtrArray request;
    request.Add(m_pParam);
    // The sheet or the manager has said why when the creation fails.
    if (m_pNotify->SendMessage(WM_OPT_SHEET_REQUEST, OPTREQ_CREATE_SHARED_DICT, reinterpret_cast<LPARAM>(&request))) {
        auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_OPT_DICT_CREATE_FILE));
        edit->SetFocus();
        edit->SetSel(0, -1);
        return;
    }
    CDialog::OnOK();
}

// Builds the file dialog's initial name. With the extension ".udc", an empty entry gives the
// starting folder plus "*.udc", "my" gives the starting folder plus "my", and "C:\d\" gives
// "C:\d\*.udc". An entry with both a folder and a name is kept as typed.
CString CoptDictCreateDlg::ProposedFile(const CString& typed) const
{
    const CString any = "*" + m_strExt;
    if (typed.IsEmpty())
        return m_strFolder + any;
    const CString folder(platform::folderPart(typed.GetString()).c_str());
    const CString name = typed.Mid(folder.GetLength());
    if (folder.IsEmpty())
        return m_strFolder + name;
    if (name.IsEmpty())
        return folder + any;
    return typed;
}

void CoptDictCreateDlg::browse()
{
    CString text;
    GetDlgItem(IDC_OPT_DICT_CREATE_FILE)->GetWindowText(text);
    const CString proposed = ProposedFile(OptDictTrimmed(text));
    char filter[200];
    std::snprintf(filter, sizeof filter, "%s (*%s)|*%s|%s|*||", J("辞書ファイル").c_str(), m_strExt.GetString(),
                  m_strExt.GetString(), J("すべてのファイル").c_str());
    // The file dialog expects its default extension without the dot, so ".udc" becomes "udc".
    const CString ext = m_strExt.GetLength() > 1 ? m_strExt.Mid(1) : CString();
    CFileDialog dlg(FALSE, ext.GetString(), proposed.GetString(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, filter, this);
    dlg.m_ofn.strTitle = J("辞書の新規作成").c_str();
    if (dlg.DoModal() == IDOK)
        GetDlgItem(IDC_OPT_DICT_CREATE_FILE)->SetWindowText(dlg.GetPathName());
}

BOOL CoptDictCreateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_OPT_DICT_CREATE_BROWSE) {
        browse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
