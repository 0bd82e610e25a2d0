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
    ID_CMD_EDIT_THESAURUS = 36049,
    ID_CMD_EDIT_SHOW_TERMS = 36225,
    ID_CMD_EDIT_TERM_REPLACE = 36226,
    ID_CMD_EDIT_TERM_HIGHLIGHT = 36228,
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
    // The term lists: the terms of the caret's sentence marked and listed
    // (show: also bring up the equivalents bar), the chosen term written
    // over the translation's words for it, and the chosen term highlighted.
    void execShowTerms(CcmdPane* pane, int show);
    // The thesaurus on the selected word (or the highlighted phrase's
    // rendering): the chosen word replaces it and locks the translation.
    void execThesaurus(CcmdPane* pane);
    void execTermReplace(CcmdPane* pane);
    void execTermHighlight(CcmdPane* pane);
    // Whether a term command may change the pane now: no run in the window,
    // no selection across lines.
    BOOL termPaneReady(CcmdPane* pane);
    void report(BOOL failed, int failure, int success);
};

class CcmdEditFactory : public CcmdFactory {
public:
    BOOL Runs(UINT nID) override { return CcmdEdit::HasCommand(nID); }

protected:
    CcmdBase* CreateCommand() override { return new CcmdEdit; }
};
