// The tool commands of a pair window that this build carries: the
// unknown-word list (every distinct word the engine does not know, collected
// under a progress dialog and written to a list file in the window
// direction's form) and the word-frequency list of the document.
#pragma once

#include "cmdFactory.h"

#include <map>
#include <string>
#include <vector>

enum : UINT { TOOL_CMD_UNKNOWN_LIST = 36097, TOOL_CMD_FREQ_LIST = 36098, TOOL_CMD_YOUGO_EXTRACT = 36227 };

class CcmdTool : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;

    void execUnknownWordList();
    // 1 done, 0 failed or cancelled.
    int getUnknownWordList();
    // 1 written, 0 failed (and said so).
    int writeUnknownWordList(int direction, const char* path);

    void execFreqList();
    // The term extraction dialog, modal and without owner.
    void execYougoExtract();
    // The name the list is offered under: the document's path up to its last
    // "." (the whole path without one) followed by "_freq.txt".
    static CString FreqListName(const CString& documentPath);

    // Word -> occurrences, and the words in the order they were first found.
    std::map<std::string, int> m_mapWordCount;
    std::vector<std::string> m_mapWordOrder;
};

class CcmdToolFactory : public CcmdFactory {
public:
    BOOL Runs(UINT nID) override
    {
        return nID == TOOL_CMD_UNKNOWN_LIST || nID == TOOL_CMD_FREQ_LIST || nID == TOOL_CMD_YOUGO_EXTRACT;
    }

protected:
    CcmdBase* CreateCommand() override { return new CcmdTool; }
};
