// CWinApp: the application object on the Qt event loop. One per process.
#pragma once

#include "platform/collections.h"
#include "platform/window.h"

#include <string>

class CCommandLineInfo;
class CDocTemplate;
class CDocument;
class CRecentFileList;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName = nullptr;

    virtual BOOL InitInstance();
    // Its result is the process's exit code; by default the code of WM_QUIT.
    virtual int ExitInstance();
    // The message loop: runs until WM_QUIT (PostQuitMessage), then ExitInstance.
    virtual int Run();

    CWnd* GetMainWnd() { return m_pMainWnd; }

    // The profile: HKEY_CURRENT_USER\Software\<registry key>\<profile name>.
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;  // owned; null until LoadStdProfileSettings

    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetProfileName(LPCSTR lpszProfileName);
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    // A null value deletes the entry.
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    // Reads the recent-file list of nMaxMRU entries; ExitInstance writes it back.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCSTR lpszPathName);

    // The process's arguments, each handed to rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // FileNew sends ID_FILE_NEW through OnCmdMsg; FileOpen opens the file;
    // the registration commands return FALSE.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // Every AfxMessageBox passes here while an application object exists.
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // The document templates, owned by the application from here on.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // The documents of every template.
    int GetOpenDocumentCount();
    void CloseAllDocuments(BOOL bEndSession);
    // SaveModified of every document; FALSE when one refuses.
    virtual BOOL SaveAllModified();

protected:
    int m_nQuitCode = 0;

private:
    CPtrList m_templateList;
    std::string m_strRegistryKey;
    std::string m_strProfileName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// InitInstance, then Run; ExitInstance at once when InitInstance fails. A
// QApplication must exist.
int AfxWinMain();

namespace platform {
// Qt's own dialog and button texts (file, print, colour and font dialogs) in
// the language of the locale ("ja_JP"; null: the user's), from Qt's installed
// translations. False when Qt has none for that language (Qt's English then).
bool installQtTranslations(const char* localeName = nullptr);
}  // namespace platform
