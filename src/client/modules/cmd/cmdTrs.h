// CcmdTrs: the translation commands (run, stop, completion, locks, the engine
// request of the translation memory) and the plumbing of the window's run state.
#pragma once

#include "cmdFactory.h"

class CcmdTrsState;
class CengineAccessParam;

// The argument block of 36158: twelve words wide enough for the pointer that
// word 2 carries (a 32-bit word cannot hold one here).
struct DcmdTrsEngineArgs {
    UINT_PTR word[12] = {};
};

class CcmdTrs : public CcmdBase {
public:
    void Execute(UINT nID, void* pArg) override;
    // Whether Execute runs a command for the id.
    static BOOL HasCommand(UINT nID);
    int Query(int) override { return IsRunning(); }
    int IsRunning();

    void initState();
    void clearState();
    void SetState(CcmdTrsState* state);
    // The window's state; in single-server mode an id above 0 finds the window
    // holding it and makes it the target. Null: no state.
    CcmdTrsState* GetState(UINT id);

    void execTrsRun();
    void execTrsStop();
    // 36189 and 36190: the main frame's bilingual assignment.
    void execAssignTran();
    void execAssignTranDone();
    // An assignment runs that concerns this command's window (any in single-server mode).
    BOOL isAssignRunning();
    void execTrsDone(UINT id);
    void execTrsLock(int action);
    void execEngineRequest(CengineAccessParam* param);
    // The translation-settings sheet of the current document's style.
    void execTrsSetting(int direction);
    void execTrsStyle(int direction);
    // The batch file translation of the window: the set-up dialog, then each
    // file opened, translated and saved in turn.
    void execTrsFileRun(int direction);
    // The window's defined words (36179) and the registration of the
    // selection as one (36180).
    void execDefwordSetup();
    void execDefwordRegister();
    CString defwordTranslation(CcmdPane* pane, int sentence, int side, int from, int length, CString* headword);

    // Application exit: the window map of the single-server states empties.
    static void forgetAllWindows();
};
