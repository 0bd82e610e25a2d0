// The find commands: find, find next and previous, replace, the unknown-word
// search, the sentence jump and the web search; and the pair view as they
// and the find dialogs use it.
#pragma once

#include "cmdFactory.h"

#include <vector>

// Command ids of the find family.
enum : UINT {
    FIND_CMD_FIND = 36004,
    FIND_CMD_NEXT = 36005,
    FIND_CMD_PREV = 36006,
    FIND_CMD_REPLACE = 36007,
    FIND_CMD_UNKNOWN_WORD = 36052,
    FIND_CMD_JUMP_DIALOG = 36129,
    FIND_CMD_JUMP = 36155,
    FIND_CMD_WEB_SEARCH = 36211,
};

// The pair view as the find commands and dialogs see it: its direction's
// program-wide options word and search strings, and its modeless dialogs.
class CcmdFindView {
public:
    virtual ~CcmdFindView() = default;
    virtual WORD GetFindOptions() = 0;
    // The direction's options word and the active pane's copy.
    virtual void SetFindFlags(WORD options) = 0;
    virtual std::vector<CString> GetFindHistory() = 0;
    // The direction's search strings and the active pane's copy.
    virtual void SetFindHistory(const std::vector<CString>& strings) = 0;
    virtual void ShowFindDialog() = 0;
    virtual void ShowJumpDialog() = 0;
    // The dialogs are gone: the view forgets them.
    virtual void FindDialogClosed() = 0;
    virtual void JumpDialogClosed() = 0;
};

// The browser view's side of the find dialog: its own search strings, the
// options word it searches with (forward, case, whole words), its search step
// and the end of its dialog.
class CfindPageView {
public:
    virtual ~CfindPageView() = default;
    virtual std::vector<CString> GetPageFindStrings() = 0;
    virtual void SetPageFind(const std::vector<CString>& strings, WORD options) = 0;
    virtual BOOL FindInPageStep() = 0;
    virtual void PageFindDialogClosed() = 0;
};

class CcmdFind : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;

    void execFindText();
    void execFindNext();
    void execFindPrev();
    void execReplace();
    void execUnknownWord();
    void execJumpDialog();
    void execJump();
    void execWebSearch();

private:
    CcmdFindView* findView();
};

class CcmdFindFactory : public CcmdFactory {
protected:
    CcmdBase* CreateCommand() override { return new CcmdFind; }
};
