// Text analysis (36096): the analysis dialog of the sentence at the caret,
// one per document window; opening it again replaces the window's previous
// one where that one stood.
#pragma once

#include "cmdFactory.h"

class CtoolAnalyzeDlg;

enum : UINT { TOOL_CMD_ANALYZE = 36096 };

class CcmdAnalyze : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;

    static bool Handles(UINT id) { return id == TOOL_CMD_ANALYZE; }
    // The analysis dialog open for frame, if any.
    static CtoolAnalyzeDlg* OpenFor(CWnd* frame);
};

class CcmdAnalyzeFactory : public CcmdFactory {
protected:
    CcmdBase* CreateCommand() override { return new CcmdAnalyze; }
};
