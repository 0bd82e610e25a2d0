// The progress of one window's batch file translation: the files, the output
// folder and form, the filters and scripts, and where the run stands.
#pragma once

#include "platform/cstring.h"

#include <vector>

enum : int {
    TRS_FILE_DONE_EJ = 36153,
    TRS_FILE_DONE_JE = 36154,
    MSG_TRS_FILE_END = 40441,
    MSG_TRS_FILE_STOPPED = 40442,
};

class CtoolTrsFileRunState {
public:
    explicit CtoolTrsFileRunState(int direction);
    virtual ~CtoolTrsFileRunState() = default;

    void Start(const std::vector<CString>& files, int codePage, int count, int outputType, const CString& outputFolder,
               const CString& previous, int confirmOff, const std::vector<CString>& filters);
    // Throws std::invalid_argument for an index outside the list.
    CString GetCurrentFile() const;
    BOOL NextFile();
    CString GetOutputPath() const;
    CString GetOriginalDocument() const { return m_strPrevious; }
    void Reset();
    // The output path of the current file made unique among the outputs of
    // this run: a later input of the same name gets "(2)", "(3)"... before
    // its extension instead of overwriting the earlier one's output.
    CString TakeOutputPath(BOOL* renamed);

    int m_nDirection;
    std::vector<CString> m_arrFiles;
    int m_nCount = 0;
    int m_nCodePage = 0;
    CString m_strOutFolder;
    int m_nOutputType = -1;
    int m_nCurOutputType = -1;
    int m_nIndex = 0;
    int m_bRunning = 0;
    int m_nEndCommand;
    CString m_strPrevious;
    int m_bStop = 0;
    int m_bOpenFailed = 0;
    int m_nStarted = 0;
    int m_bConfirmOff = 0;
    std::vector<CString> m_arrFilters;  // six: input filter, filter script, script, output the same

private:
    std::vector<CString> m_arrOutputs;  // the outputs written in this run
};
