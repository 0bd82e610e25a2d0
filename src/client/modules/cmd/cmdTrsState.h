// The translation run: its run record, the four run states of a window and the
// program-wide table of single-server states with their completion ids.
#pragma once

#include "platform/wintypes.h"

class CcmdBase;
class CcmdTrs;
class CMDIChildWnd;

// Run record of a pair view; all zero while no run is active.
struct DcmdTrsRunInfo {
    BYTE nKind = 0;     // 0 none, 1 the mode of each sentence, 2 a forced mode
    BYTE nFlags = 0;    // TRSRUN_FLAG_*
    WORD nMode = 0;
    WORD nNotice = 0;   // 1: a one-sentence run skipped with its own message
    int nFirst = 0;
    int nCurrent = 0;   // 0 when no run is active
    int nLast = 0;      // grows when a long sentence is cut in two
    WORD bShift = 0;    // Shift at the start: the memory is bypassed
    int nLockedSkips = 0;
    int nSplitRetry = 0;   // the sentence already cut once after a length error
    int nTmBusySkips = 0;
    // The caret at the start of the run. Kept with the run: program-wide values
    // let a second window's run overwrite the caret the first one restores.
    int nSavedSentence = 0;
    int nSavedOffset = 0;
    int nSavedSide = 0;

    // End of run, refused lock (atStop 0) or stop (1: the busy skips stay).
    void Clear(int atStop);
};

enum : BYTE {
    TRSRUN_FLAG_TM_PENDING = 0x01,
    TRSRUN_FLAG_FINISHED = 0x02,
    TRSRUN_FLAG_STOP = 0x10,
};

// Command ids of the run.
enum : UINT {
    TRS_CMD_RUN = 36021,
    TRS_CMD_STOP = 36022,
    TRS_CMD_ASSIGN = 36189,
    TRS_CMD_ASSIGN_DONE = 36190,
    TRS_CMD_DONE_FIRST = 36023,
    TRS_CMD_DONE_LAST = 36032,
    TRS_CMD_DONE_MULTI = 36042,
    TRS_CMD_RUN_FROM_CARET = 36055,
    TRS_CMD_RUN_ALL = 36056,
    TRS_CMD_MODE_TITLE = 36057,
    TRS_CMD_MODE_BULLET = 36058,
    TRS_CMD_MODE_NORMAL = 36059,
    TRS_CMD_INIT_STATE = 36109,
    TRS_CMD_CLEAR_STATE = 36110,
    TRS_CMD_LOCK = 36111,
    TRS_CMD_USER_LOCK = 36112,
    TRS_CMD_UNLOCK = 36113,
    TRS_CMD_MODE_JE_FIRST = 36140,
    TRS_CMD_MODE_JE_LAST = 36152,
    TRS_CMD_FILE_RUN = 36139,
    TRS_CMD_FILE_DONE_EJ = 36153,
    TRS_CMD_FILE_DONE_JE = 36154,
    TRS_CMD_ENGINE_REQUEST = 36158,
    TRS_CMD_MODE_CLAIM = 36167,
    TRS_CMD_SETTING = 36170,
    TRS_CMD_DEFWORD_SETUP = 36179,
    TRS_CMD_DEFWORD_REGISTER = 36180,
};

// Messages of the run.
enum : int {
    TRS_MSG_DONE_ONE = 40201,
    TRS_MSG_DONE_RANGE = 40202,
    // One sentence done in a sentence mode of the English-to-Japanese side.
    TRS_MSG_DONE_AS_TITLE = 40252,
    TRS_MSG_DONE_AS_ITEM = 40253,
    TRS_MSG_DONE_AS_CLAIM = 40254,
    // The same on the Japanese-to-English side.
    TRS_MSG_DONE_SUBJECT_ADDED = 40256,
    TRS_MSG_DONE_AS_PASSIVE = 40257,
    TRS_MSG_DONE_SUBJECT_LEFT_OUT = 40258,
    TRS_MSG_RUNNING_ONE = 40206,
    TRS_MSG_RUNNING_RANGE = 40207,
    TRS_MSG_STOPPED = 40208,
    TRS_MSG_LOCKED = 40209,
    TRS_MSG_REFUSED = 40215,
    TRS_MSG_LOCKED_SKIPS = 40272,
    TRS_MSG_LOCKED_AND_BUSY = 40273,
    TRS_MSG_BUSY_SKIPS = 40274,
    TRS_MSG_PHRASES = 40294,
    TRS_MSG_TM_ONE = 40307,
    TRS_MSG_TM_RANGE = 40308,
    TRS_MSG_UNNUMBERED = 40326,
    TRS_MSG_TRANSLATION_LIMIT = 42004,
};

// Split of a long sentence: byte positions of the two parts.
struct DcmdTrsSplit {
    WORD firstStart = 0, firstLast = 0, secondStart = 0, secondLast = 0;
};

class CcmdTrsState {
public:
    virtual ~CcmdTrsState() = default;
    // The run-time class name: "CcmdTrsState" for every class but Done.
    virtual const char* GetRuntimeClassName() const { return "CcmdTrsState"; }

    virtual int DoConduct(CcmdTrs* cmd);
    virtual int DoSkip(CcmdTrs* cmd);
    virtual int DoDone(CcmdTrs* cmd);
    virtual int DoStop(CcmdTrs* cmd);

    // The state of the command's window by class name (see the table of
    // transitions: a Done asked for as Done is kept, every other is replaced).
    static CcmdTrsState* CreateState(CcmdTrs* cmd, const char* className);
    // The first free completion id of the direction (36023-36027 EJ,
    // 36028-36032 JE); 0 when all five are taken or the direction is neither.
    static UINT FindFreeCommandId(int direction);
    // Application exit: no window has a run state any more.
    static void DeleteAllStates();
    // Single-server table: the state entry of a completion id; null for an
    // id outside the table.
    static CcmdTrsState** SlotOf(UINT id);

    static void pumpMessage(CcmdTrs* cmd);
    static int doTranslateOne(CcmdTrs* cmd);
    static int nextSentence(CcmdTrs* cmd);
    // The next sentence through the Skip state: its completion is posted.
    static void skipToNext(CcmdTrs* cmd);
    static int finishRun(CcmdTrs* cmd);
    // The window's completion or its stop command, posted where it belongs.
    static void postCompletion(CcmdTrs* cmd);
    static void postStop(CcmdTrs* cmd);

    // The common steps after a change of state; they never touch a state object.
    static int showProgress(CcmdTrs* cmd);
    static int endRun(CcmdTrs* cmd);
    static int stoppedRun(CcmdTrs* cmd);
    // The window's sentence buffers go with its run state.
    static void releaseBuffers(CMDIChildWnd* frame);
    // A new run looks the memory up afresh: nothing kept from an earlier one serves.
    static void forgetMemoryAhead(CMDIChildWnd* frame);
    // Switches the window to the named state.
    static void changeState(CcmdTrs* cmd, const char* className);
};

class CcmdTrsStateDone : public CcmdTrsState {
public:
    const char* GetRuntimeClassName() const override { return "CcmdTrsStateDone"; }
    int DoConduct(CcmdTrs* cmd) override;
    int DoSkip(CcmdTrs* cmd) override;
    int DoDone(CcmdTrs* cmd) override;
    int DoStop(CcmdTrs* cmd) override;
};

class CcmdTrsStateConduct : public CcmdTrsState {
public:
    int DoSkip(CcmdTrs* cmd) override;
    int DoDone(CcmdTrs* cmd) override;
    int DoStop(CcmdTrs* cmd) override;

    static BOOL splitLongSentence(CcmdTrs* cmd);
    // Where a sentence too long for the engine is cut; false: nowhere.
    static bool findSplitPoint(const char* text, bool bEnglishSource, DcmdTrsSplit* split);
};

class CcmdTrsStateSkip : public CcmdTrsState {
public:
    int DoDone(CcmdTrs* cmd) override;
    int DoStop(CcmdTrs* cmd) override;
};

class CcmdTrsStateStop : public CcmdTrsState {
public:
    int DoStop(CcmdTrs* cmd) override;
};
