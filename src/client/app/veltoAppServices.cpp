// Services of the application object that reach the desktop: opening a file
// with its associated program, the text editor, help, and the percent-encoding
// of a web-search keyword. Japanese texts are UTF-8 literals converted to
// CP932 with J() where they are used.
#include "veltoApp.h"

#include "dataAppParam.h"
#include "dataMLang.h"
#include "msgApi.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "veltoMainFrm.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* shellErrorCause(int code)
{
    switch (code) {
    case SE_ERR_FNF: return "file not found";
    case SE_ERR_PNF: return "path not found";
    case SE_ERR_ACCESSDENIED: return "access denied";
    case 11: return "Invalid EXE file or error in EXE image";
    case SE_ERR_SHARE: return "A sharing violation occurred";
    case SE_ERR_ASSOCINCOMPLETE: return "Incomplete or invalid file association";
    case SE_ERR_DDETIMEOUT: return "DDE Time out";
    case SE_ERR_DDEFAIL: return "DDE transaction failed";
    case SE_ERR_DDEBUSY: return "DDE busy";
    case SE_ERR_NOASSOC: return "No association for file extension";
    case SE_ERR_DLLNOTFOUND: return "DLL not found";
    default: return "Unknown error";
    }
}

}  // namespace

BOOL CveltoApp::ShellOpen(LPCSTR path)
{
    HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    const auto result =
        reinterpret_cast<intptr_t>(ShellExecuteA(owner, "open", path, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return TRUE;
    const int code = static_cast<int>(result);
    QUILLON_TRACE(1, "CveltoApp::ShellOpen() ShellExecute error(%d) %s : %s\n", code, shellErrorCause(code),
                  platform::userPath(path ? path : "").c_str());

    // The main frame's message object once it stands; before, one of our own.
    CveltoMainFrame* frame = GetMainFrame();
    CmsgApi local(owner, platform::appTitle().c_str(), platform::appTitle().c_str());
    CmsgApi& msg = frame && frame->m_pMsgApi ? *frame->m_pMsgApi : local;
    if (code == SE_ERR_NOASSOC)
        msg.Display(MSGSTYLE_BOX_ERROR, J("関連付けされたアプリケーションが登録されていないため開くことが出来ません").c_str());
    else
        msg.Display(MSGSTYLE_BOX_ERROR, J("エラーのため関連付けされたアプリケーションで開くことが出来ません(%d)").c_str(),
                    code);
    return FALSE;
}

void CveltoApp::OpenEditor(LPCSTR path)
{
    std::vector<std::string> args;
    if (path)
        args.emplace_back(path);
    int64_t pid = 0;
    if (platform::startDetached("notepad", args, &pid)) {
        QUILLON_TRACE(4, "CveltoApp::OpenEditor() OK PID = %d\n", static_cast<int>(pid));
    } else {
        const int err = errno;
        QUILLON_TRACE(1, "CveltoApp::OpenEditor() errno = %d\n", err);
    }
}

CString EncodeUrlKeyword(LPCSTR keyword, UINT targetCodePage)
{
    if (!keyword)
        return CString();
    CdataMLang mlang;
    if (!mlang.Create(nullptr, 4096))
        return CString();

    const int size = static_cast<int>(std::strlen(keyword));
    int codePage = 0, secondCodePage = 0;
    mlang.DetectCodePage(&codePage, &secondCodePage, keyword, size);
    if (codePage != 932 && secondCodePage != 932)
        return CString(keyword);

    // A Shift_JIS keyword is converted to the target code page, and every byte
    // of it is written as %XX.
    const char* bytes = keyword;
    int length = size;
    if (targetCodePage != 932) {
        if (!mlang.ConvertString(codePage, static_cast<int>(targetCodePage), keyword, size))
            return CString();
        bytes = mlang.GetString();
        length = mlang.GetStringLength();
    }
    CString encoded;
    for (int i = 0; i < length; ++i)
        encoded.AppendFormat("%%%02X", static_cast<unsigned char>(bytes[i]));
    return encoded;
}

CString CveltoApp::GetHelpFilePath()
{
    if (!m_pAppParam)
        return CString();
    return m_pAppParam->GetSystemPath() + m_pAppParam->GetHelpPath();
}

// The help opens in the desktop's browser and HtmlHelpA gives no window back,
// so there is no help window whose system menu would lose its close command
// (61439) after each call.

namespace {
// A help file that is not there is said so, instead of nothing happening.
bool helpFileThere(const CString& path)
{
    if (!path.IsEmpty() && GetFileAttributesA(path.GetString()) != INVALID_FILE_ATTRIBUTES)
        return true;
    AfxMessageBox((J("ヘルプ ファイルが見つかりません。\n") + path.GetString()).c_str(), MB_ICONWARNING | MB_OK);
    return false;
}
}  // namespace

void CveltoApp::OnHelpContents()
{
    const CString path = GetHelpFilePath();
    if (helpFileThere(path))
        HtmlHelpA(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, path, HH_DISPLAY_TOC, 0);
}

void CveltoApp::OnHelpKeyword()
{
    const CString path = GetHelpFilePath();
    if (helpFileThere(path))
        HtmlHelpA(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, path, HH_DISPLAY_INDEX, 0);
}

void CveltoApp::OnHelpSearch()
{
    HH_FTS_QUERY query;
    query.cbStruct = sizeof(HH_FTS_QUERY);
    query.fUniCodeStrings = FALSE;
    query.pszSearchQuery = "";
    query.iProximity = HH_MAX_PROXIMITY;
    query.fStemmedSearch = FALSE;
    query.fTitleOnly = FALSE;
    query.fExecute = TRUE;
    query.pszWindow = nullptr;
    const CString path = GetHelpFilePath();
    if (helpFileThere(path))
        HtmlHelpA(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, path, HH_DISPLAY_SEARCH,
                  reinterpret_cast<DWORD_PTR>(&query));
}
