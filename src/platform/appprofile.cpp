// The application's profile in the registry, its recent-file list, and the
// command line with the shell commands it asks for.
#include "platform/app.h"

#include "platform/cmdline.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/recentfiles.h"
#include "platform/registry.h"
#include "platform/stdids.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

namespace {
// Stores the application's settings under one registry key per section and turns the command line
// into a document action. Profile calls build their key path with profileKey and open and close
// the key within the call, so no handle outlives it. SetRegistryKey should come before the profile
// is used, since a missing name leaves an empty part in the path. The recent-file list exists from
// LoadStdProfileSettings on, and saving or adding does nothing before that.
std::string profileKey(const CWinApp& app, LPCSTR section)
{
    std::string key = "Software\\";
    key += app.m_pszRegistryKey ? app.m_pszRegistryKey : "";
    key += "\\";
    key += app.m_pszProfileName ? app.m_pszProfileName : "";
    if (section && *section) {
        // With registry key K, profile P and section S the path is Software\K\P\S; a null or empty
        // section gives Software\K\P without a trailing backslash.
        key += "\\";
        key += section;
    }
    return key;
}

// A Windows switch starts with '/' or '-'; on Linux an absolute path starts
// with '/' too, so only a word without separators that names no file counts.
bool isSwitch(const std::string& arg)
{
    // "/p" counts as a switch unless a file /p exists, "/home/a.txt" has a second separator and is
    // a path, and a lone "-" is too short.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    if (arg.find_first_of("/\\", 1) != std::string::npos)
        return false;
    return !QFileInfo::exists(QString::fromStdString(platform::cp932ToUtf8(arg)));
}
}  // namespace

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    // The text is copied, so the caller's buffer may go. The public pointer aims into the member
    // string and must be taken again after each assignment.
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey.c_str();
    // The application name becomes the profile name only when none was set, so an earlier
    // SetProfileName keeps its effect.
    if (!m_pszProfileName)
        SetProfileName(m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetProfileName(LPCSTR lpszProfileName)
{
    m_strProfileName = lpszProfileName ? lpszProfileName : "";
    m_pszProfileName = m_strProfileName.c_str();
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, profileKey(*this, lpszSection).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return static_cast<UINT>(nDefault);
    // A stored value larger than four bytes makes the query fail, and another type is rejected
    // below; both give the default.
    DWORD type = 0, value = 0, size = sizeof(value);
    const LSTATUS rc = RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    const CString fallback(lpszDefault ? lpszDefault : "");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, profileKey(*this, lpszSection).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0, size = 0;
    CString result = fallback;
    // The first query fetches just type and size, so the buffer can be made to fit before the text
    // is read.
    if (RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // The extra zero byte ends the text even when the stored value has no terminator; a stored
        // 3-byte "abc" gets a 4-byte buffer.
        std::string buffer(size + 1, '\0');
        if (RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) ==
            ERROR_SUCCESS)
            result = CString(buffer.c_str());
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, profileKey(*this, lpszSection).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const DWORD value = static_cast<DWORD>(nValue);
    const LSTATUS rc =
        RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, profileKey(*this, lpszSection).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LSTATUS rc;
    if (!lpszValue)
        rc = RegDeleteValueA(key, lpszEntry);
    else
        rc = RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                            static_cast<DWORD>(std::strlen(lpszValue) + 1));
    RegCloseKey(key);
    // Deleting an entry that does not exist counts as success, since the wanted state is reached.
    return rc == ERROR_SUCCESS || (!lpszValue && rc == ERROR_FILE_NOT_FOUND);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // An earlier list is dropped without being written. A maximum of 0 leaves the pointer null,
    // which turns the recent-file functions off.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program itself.
    if (!args.isEmpty())
        args.removeFirst();
    for (int i = 0; i < args.size(); ++i) {
        std::string arg = platform::toCp932(args[i]);
        const bool flag = isSwitch(arg);
        if (flag)
            arg.erase(0, 1);
        // The third value marks the last argument: for "/p a.txt", a.txt has i = 1 of size 2 and
        // gets true.
        rCmdInfo.ParseParam(arg.c_str(), flag, i + 1 == args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
        return TRUE;
    // The three commands share one path; success means that OpenDocumentFile returned a document,
    // which the base version below does not do.
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        // The registration was done by the caller; the process ends here.
        return FALSE;
    default:
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR)
{
    return nullptr;
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    return MessageBoxA(nullptr, lpszPrompt, platform::appTitle().c_str(), nType);
}
