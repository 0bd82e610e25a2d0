// The workbench's command-line record: every file name of the command line.
#pragma once

#include "platform/cmdline.h"

#include <string>
#include <vector>

class CveltoCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;
    int GetFileCount() const { return static_cast<int>(m_strFiles.size()); }
    // Throws std::out_of_range (the class library's invalid-argument exception)
    // for an index outside the list.
    CString GetFileName(int index) const;

    std::vector<CString> m_strFiles;
};
