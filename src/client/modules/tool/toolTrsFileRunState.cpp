// The batch file translation's run state.
#include "toolTrsFileRunState.h"

#include "dataFileKind.h"

#include <algorithm>
#include <stdexcept>

// Holds the progress of one batch run, which a caller drives one file at a time. Start loads the
// inputs and rewinds to the first file; for the current file TakeOutputPath then builds and
// reserves an output name, NextFile steps on, and Reset clears the run. NextFile stops at the
// count given to Start while GetCurrentFile checks the list itself, so the count must not exceed
// the number of files. Direction 1 selects the JE end command, other values the EJ one.
CtoolTrsFileRunState::CtoolTrsFileRunState(int direction)
    : m_nDirection(direction), m_nEndCommand(direction == 1 ? TRS_FILE_DONE_JE : TRS_FILE_DONE_EJ)
{
    m_arrFilters.resize(6);
}

void CtoolTrsFileRunState::Start(const std::vector<CString>& files, int codePage, int count, int outputType,
                                 const CString& outputFolder, const CString& previous, int confirmOff,
                                 const std::vector<CString>& filters)
{
    m_arrFiles = files;
    m_nCodePage = codePage;
    m_nCount = count;
    m_nOutputType = outputType;
    m_strOutFolder = outputFolder;
    m_strPrevious = previous;
    m_bConfirmOff = confirmOff;
    m_arrFilters = filters;
    // Forces six slots whatever the caller passed: a shorter list gains empty strings and a longer
    // one is cut.
    m_arrFilters.resize(6);
    m_arrOutputs.clear();
    m_nIndex = 0;
    m_bStop = m_bOpenFailed = m_nStarted = 0;
    m_bRunning = 1;
}

CString CtoolTrsFileRunState::GetCurrentFile() const
{
    if (m_nIndex < 0 || m_nIndex >= int(m_arrFiles.size()))
        throw std::invalid_argument("batch file index outside the list");
    return m_arrFiles[size_t(m_nIndex)];
}

BOOL CtoolTrsFileRunState::NextFile()
{
    ++m_nIndex;
    return m_nIndex < m_nCount;
}

CString CtoolTrsFileRunState::GetOutputPath() const
{
    CString path = GetCurrentFile();
    if (!m_strOutFolder.IsEmpty()) {
        const std::string p = path.str();
        const size_t slash = p.find_last_of("\\/");
        // The name keeps its leading separator, so the folder is joined without one: "C:\in\a.txt"
        // with folder "D:\out" becomes "D:\out\a.txt". A bare "a.txt" is given the backslash
        // first.
        CString name(slash == std::string::npos ? ("\\" + p).c_str() : p.substr(slash).c_str());
        path = m_strOutFolder + name;
    }
    // A positive type for the current file overrides the type of the run; 0 and -1 fall back to
    // it.
    const int type = m_nCurOutputType > 0 ? m_nCurOutputType : m_nOutputType;
    return CdataFileKind::MakeOutputFileName(path.GetString(), type, m_nDirection);
}

CString CtoolTrsFileRunState::TakeOutputPath(BOOL* renamed)
{
    const CString wanted = GetOutputPath();
    auto taken = [this](const CString& p) {
        return std::find(m_arrOutputs.begin(), m_arrOutputs.end(), p) != m_arrOutputs.end();
    };
    CString path = wanted;
    if (taken(path)) {
        const std::string w = wanted.str();
        const size_t slash = w.find_last_of("\\/");
        size_t dot = w.rfind('.');
        // A dot before the last separator belongs to a folder, so "C:\v1.2\readme" becomes
        // "C:\v1.2\readme(2)".
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            dot = w.size();
        for (int n = 2; taken(path); ++n)
            path = (w.substr(0, dot) + "(" + std::to_string(n) + ")" + w.substr(dot)).c_str();
    }
    if (renamed)
        *renamed = path != wanted;
    // Reserving the path makes a second call for the same file return the next number; call this
    // once per file and use GetOutputPath to look.
    m_arrOutputs.push_back(path);
    return path;
}

void CtoolTrsFileRunState::Reset()
{
    m_arrFiles.clear();
    m_nCount = 0;
    m_nCodePage = 0;
    m_nIndex = 0;
    m_strOutFolder.Empty();
    m_bRunning = 0;
    m_strPrevious.Empty();
    m_bStop = m_bOpenFailed = m_nStarted = 0;
    m_arrFilters.assign(6, CString());
    m_arrOutputs.clear();
    m_nOutputType = m_nCurOutputType = -1;
    m_nEndCommand = m_nDirection == 1 ? TRS_FILE_DONE_JE : TRS_FILE_DONE_EJ;
}
