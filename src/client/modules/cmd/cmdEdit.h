// The edit commands of a pair pane: undo, the clipboard and select all, run
// on the active pane of the command's window and its model.
#pragma once

#include "cmdFactory.h"

enum : UINT {
    ID_CMD_EDIT_UNDO = 57643,
    ID_CMD_EDIT_COPY = 57634,
    ID_CMD_EDIT_CUT = 57635,
    ID_CMD_EDIT_PASTE = 57637,
    ID_CMD_EDIT_PASTE_LINES = 36050,
    ID_CMD_EDIT_SELECT_ALL = 57642,
    ID_CMD_EDIT_RESTORE_SOURCE = 36051,
    ID_CMD_EDIT_PASTE_FILE = 36166,
    ID_CMD_EDIT_OTHER_UNDERSTAND = 36041,
};

class CcmdEdit : public CcmdBase {
public:
    // An id this object has no command for runs nothing; the views keep such
    // ids disabled.
    void Execute(UINT nID, void* pArg) override;
    // Whether Execute runs a command for the id.
    static BOOL HasCommand(UINT nID);
    // The read text as the restore dialog shows it: white-space runs made one
    // blank, leading white space and single bytes of 0x80 and above dropped.
    static CString MakeReadTextCopy(const char* text);

private:
    void execCopy(CcmdPane* pane);
    void execCut(CcmdPane* pane);
    void execPaste(CcmdPane* pane, int sideFlag);
    void execSelectAll(CcmdPane* pane);
    void execRestoreSource(CcmdPane* pane);
    void execPasteThroughFile();
    void execOtherUnderstand(CcmdPane* pane);
    void report(BOOL failed, int failure, int success);
};

class CcmdEditFactory : public CcmdFactory {
public:
    BOOL Runs(UINT nID) override { return CcmdEdit::HasCommand(nID); }

protected:
    CcmdBase* CreateCommand() override { return new CcmdEdit; }
};
