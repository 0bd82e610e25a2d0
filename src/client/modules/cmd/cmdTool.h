// The view's tool commands that this build carries: the word-frequency list
// of the document (36098).
#pragma once

#include "cmdFactory.h"

enum : UINT {
    TOOL_CMD_FREQ_LIST = 36098,
};

class CcmdTool : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;

    void execFreqList();

    // The name the list is offered under: the document's path up to its last
    // "." (the whole path without one) followed by "_freq.txt".
    static CString FreqListName(const CString& documentPath);
};

class CcmdToolFactory : public CcmdFactory {
protected:
    CcmdBase* CreateCommand() override { return new CcmdTool; }
};
