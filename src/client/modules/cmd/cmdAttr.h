// The phrase commands of the "フレーズ/語" menu: each marks, retypes or
// removes a user phrase on the source side of the active pane, with the
// engine's phrase type of the window's direction.
#pragma once

#include "cmdFactory.h"

class CcmdAttr : public CcmdBase {
public:
    // pArg is not read. An id of no phrase command runs nothing.
    void Execute(UINT nID, void* pArg) override;
    // Whether Execute runs a command for the id.
    static BOOL HasCommand(UINT nID);
    // The engine's phrase type an add or change command sets in a window of
    // the kind (0 EJ, any other value JE or no window); -1 for the delete
    // command and ids of no phrase type.
    static int PhraseType(UINT nID, int kind);
};

class CcmdAttrFactory : public CcmdFactory {
public:
    BOOL Runs(UINT nID) override { return CcmdAttr::HasCommand(nID); }

protected:
    CcmdBase* CreateCommand() override { return new CcmdAttr; }
};
