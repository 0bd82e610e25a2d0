// The command-line record of the workbench.
#include "veltoCommandLineInfo.h"

#include "msgApi.h"

#include <stdexcept>

// Collects every argument that is not a flag, in call order, and still passes each argument on to
// the base class parser.
void CveltoCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    QUILLON_TRACE(4, "CveltoCommandLineInfo::ParseParam m_nShellCommand = %d, Param=%s, Flag=%d, Last=%d\n",
                  m_nShellCommand, pszParam ? pszParam : "", bFlag, bLast);
    if (!bFlag)
        m_strFiles.push_back(CString(pszParam));
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

CString CveltoCommandLineInfo::GetFileName(int index) const
{
    // Must precede the cast below, which would turn -1 into a huge index; with two files, 2
    // throws.
    if (index < 0 || index >= GetFileCount())
        throw std::out_of_range("CveltoCommandLineInfo::GetFileName");
    return m_strFiles[static_cast<size_t>(index)];
}
