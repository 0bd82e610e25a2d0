// CWinApp: the application object on the Qt event loop. One per process.
#pragma once

#include "platform/window.h"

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

protected:
    int m_nQuitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// InitInstance, then Run; ExitInstance at once when InitInstance fails. A
// QApplication must exist.
int AfxWinMain();
