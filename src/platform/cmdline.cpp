// The class library's command-line switches.
#include "platform/cmdline.h"

#include <strings.h>

// Sorts command-line arguments into the record, one per call. They must come in order, since the
// place of a plain argument depends on the switches and names before it. The last one must carry
// bLast, which settles the final command and the splash screen.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        parseFlag(pszParam);
    else
        parseFileName(pszParam);
    parseLast(bLast);
}

void CCommandLineInfo::parseFlag(const char* p)
{
    if (!strcasecmp(p, "pt"))
        m_nShellCommand = FilePrintTo;
    else if (!strcasecmp(p, "p"))
        m_nShellCommand = FilePrint;
    else if (!strcasecmp(p, "Register") || !strcasecmp(p, "Regserver"))
        m_nShellCommand = AppRegister;
    else if (!strcasecmp(p, "Unregister") || !strcasecmp(p, "Unregserver"))
        m_nShellCommand = AppUnregister;
    else if (!strcasecmp(p, "dde"))
        m_nShellCommand = FileDDE;
    else if (!strcasecmp(p, "Embedding")) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (!strcasecmp(p, "Automation")) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::parseFileName(const char* p)
{
    // After /pt the next three arguments name the printer, driver and port.
    if (m_nShellCommand == FilePrintTo && !m_strFileName.IsEmpty()) {
        // "/pt a.txt P D R" fills the file name, printer, driver and port in turn; further
        // arguments are dropped.
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = p;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = p;
        else if (m_strPortName.IsEmpty())
            m_strPortName = p;
        return;
    }
    m_strFileName = p;
}

void CCommandLineInfo::parseLast(BOOL bLast)
{
    if (!bLast)
        return;
    // A lone "a.txt" turns FileNew into FileOpen, while "/p a.txt" stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}
