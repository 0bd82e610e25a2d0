// CCommandLineInfo: the class library's command-line record and its switches.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

class CCommandLineInfo {
public:
    enum {
        FileNew = 0,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One argument: bFlag when it began with '/' or '-' (given without it),
    // bLast for the last argument. Switches are matched without case.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    void parseFlag(const char* pszParam);
    void parseFileName(const char* pszParam);
    void parseLast(BOOL bLast);
};
