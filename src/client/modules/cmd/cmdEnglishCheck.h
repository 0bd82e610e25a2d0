// The English check of a pair window (36095) and the checker's two requests
// to the window during it: select a range of the sentence under check
// (36102) and replace it with the checker's text (36103).
#pragma once

#include "cmdFactory.h"

enum : UINT {
    TOOL_CMD_ENGLISH_CHECK = 36095,
    TOOL_CMD_CHECK_SELECT = 36102,
    TOOL_CMD_CHECK_REPLACE = 36103,
};

class CcmdEnglishCheck : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;

    void execEnglishCheck();
    void execCheckSelect();
    void execCheckReplace();

    // Whether id is one of the three.
    static bool Handles(UINT id)
    {
        return id == TOOL_CMD_ENGLISH_CHECK || id == TOOL_CMD_CHECK_SELECT || id == TOOL_CMD_CHECK_REPLACE;
    }

private:
    // The side the check reads and changes: EJ windows' source, JE windows' translation.
    int englishSide(CcmdPane* pane);
};

class CcmdEnglishCheckFactory : public CcmdFactory {
protected:
    CcmdBase* CreateCommand() override { return new CcmdEnglishCheck; }
};
