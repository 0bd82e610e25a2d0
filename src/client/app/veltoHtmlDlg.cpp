// The HTML pages of the panes: page file, writing, waiting and the folder.
#include "veltoHtmlDlg.h"

#include "platform/cmdtarget.h"
#include "platform/files.h"
#include "platform/resstring.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Shows a pane's HTML by writing it to a page file in a temporary folder of this process and
// navigating the browser to that file. Dialog initialisation makes the folder levels and a
// placeholder page, and the page's path is kept once that write has worked; with no path kept,
// writing a page does nothing. A navigation clears the completion flag, starts loading and, if
// asked, waits until the completion callback sets the flag or the time is up.
CString resourceText(UINT id, const char* fallback)
{
    const char* text = FindResourceString(id);
    return CString(text && *text ? text : fallback);
}

bool writeBytes(const CString& path, const std::string& bytes)
{
    FILE* f = platform::openFile(path.GetString(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write. Closing flushes buffered bytes, so an error
    // there also counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

CveltoHtmlDlg::CveltoHtmlDlg(LPCSTR pageName) : m_strPageName(pageName ? pageName : "") {}

CString CveltoHtmlDlg::GetTempFolder()
{
    char temp[261] = {};
    GetTempPathA(260, temp);
    CString folder = temp;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\' && folder[folder.GetLength() - 1] != '/')
        folder += "\\";
    folder += resourceText(IDS_TEMP_FOLDER_MAKER, "Maravel");
    folder += "\\";
    return folder;
}

CString CveltoHtmlDlg::GetPageFolder()
{
    // One folder per process: two workbenches (two users, or tests side by
    // side) would otherwise write the same page file and delete each other's.
    CString folder = GetTempFolder();
    folder += resourceText(IDS_TEMP_FOLDER_PRODUCT, "Quillon");
    folder.AppendFormat(".%ld", static_cast<long>(getpid()));
    folder += "\\";
    return folder;
}

BOOL CveltoHtmlDlg::OnInitDialog()
{
    CDHtmlDialog::OnInitDialog();
    SetRegisterAsDropTarget(FALSE);
    PreparePageFile();
    return TRUE;
}

BOOL CveltoHtmlDlg::PreparePageFile()
{
    if (m_strPageName.IsEmpty())
        return FALSE;
    char temp[261] = {};
    GetTempPathA(260, temp);
    // The levels run from the outermost inwards because CreateDirectoryA makes one level at a time
    // and fails when the parent is missing.
    for (const CString& level : {CString(temp), GetTempFolder(), GetPageFolder()})
        if (GetFileAttributesA(level.GetString()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryA(level.GetString(), nullptr);
    const CString path = GetPageFolder() + m_strPageName;
    if (!writeBytes(path, "TMP"))
        return FALSE;
    m_strPagePath = path;
    return TRUE;
}

void CveltoHtmlDlg::NavigateAndWait(LPCSTR url, BOOL wait)
{
    // Cleared before Navigate, so a completion reported during that call is kept. Clearing it
    // afterwards could lose the report and make the wait run its full 120 seconds.
    m_bDocumentComplete = FALSE;
    Navigate(url);
    if (wait)
        platform::waitUntil([this] { return m_bDocumentComplete != FALSE; }, 120000);
}

void CveltoHtmlDlg::WritePage(const CString& html)
{
    if (m_strPagePath.IsEmpty())
        return;
    if (writeBytes(m_strPagePath, std::string(html.GetString(), size_t(html.GetLength()))))
        NavigateAndWait(m_strPagePath.GetString(), TRUE);
}

BOOL CveltoHtmlDlg::HasDocument()
{
    return HasBrowserDocument();
}

void CveltoHtmlDlg::ClearDocument()
{
    NavigateAndWait("about:blank", TRUE);
}

void CveltoHtmlDlg::OnDocumentComplete(LPCSTR url)
{
    CDHtmlDialog::OnDocumentComplete(url);
    m_bDocumentComplete = TRUE;
}

void CveltoHtmlDlg::DeleteTempFolder()
{
    // This process's folder with its pages, then the common level when no
    // other process keeps a folder in it.
    std::error_code ec;
    const std::string own = platform::toOsPath(GetPageFolder().GetString());
    if (std::filesystem::exists(own, ec))
        std::filesystem::remove_all(own, ec);
    // This remove is not recursive: it fails on a folder that still has entries, and ec takes the
    // error without an exception.
    std::filesystem::remove(platform::toOsPath(GetTempFolder().GetString()), ec);
}

BOOL CassignTranHtmlDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_ASSIGN_TRAN_PAGE, parent);
}

BOOL CassignTranHtmlDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The page takes its two commands and does nothing with them.
    if (nID == ID_ASSIGN_PAGE_CMD_ENABLED || nID == ID_ASSIGN_PAGE_CMD_DISABLED) {
        // The first id enables its item and the second disables it. TRUE is returned in either
        // case, so the search for a handler ends here.
        if (nCode == CN_UPDATE_COMMAND_UI && pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(nID == ID_ASSIGN_PAGE_CMD_ENABLED);
        return TRUE;
    }
    return CveltoHtmlDlg::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
