// The translation run's states: the single-server table and the window map, run
// start, progress, end and stop, and the transitions between the states.
#include "cmdTrsState.h"

#include "cmdHost.h"
#include "cmdTrs.h"
#include "dataDocParam.h"
#include "cmdPane.h"
#include "dataNBase.h"
#include "engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/frame.h"
#include "platform/gdi.h"
#include "platform/literal.h"
#include "platform/stdids.h"

#include <array>
#include <cstring>

namespace {

// One single-server entry. The id and the direction are fixed when the table is built; pState
// changes with the window's state, and null means the entry is free.
struct DcmdTrsSlot {
    CcmdTrsState* pState = nullptr;
    int nCmdId = 0;
    int nKind = 0;
};

// The table holds twice this many entries, and SlotOf uses the distance from TRS_CMD_DONE_FIRST as
// its index. The completion id range must therefore not span more ids than the table has entries.
constexpr int kPerDirection = 5;

std::array<DcmdTrsSlot, 2 * kPerDirection> makeSlots()
{
    std::array<DcmdTrsSlot, 2 * kPerDirection> table{};
    // Integer division splits the table by direction: entries 0 to 4 belong to direction 0 and 5
    // to 9 to direction 1. Entry 7 gets the first id plus 7 and direction 1.
    for (int i = 0; i < 2 * kPerDirection; ++i)
        table[size_t(i)] = {nullptr, int(TRS_CMD_DONE_FIRST) + i, i / kPerDirection};
    return table;
}

// The single-server states: entry i is the state of the window with completion id 36023 + i.
std::array<DcmdTrsSlot, 2 * kPerDirection> s_trsStateSlots = makeSlots();

// One instance of each kind of state. A state holds nothing of a run (that
// is the window's run information), so a window's state is which of these
// its entry points to, and a state's step may change the window's state
// without destroying the object it runs on.
CcmdTrsState g_plainState;
CcmdTrsStateDone g_doneState;
CcmdTrsStateConduct g_conductState;
CcmdTrsStateSkip g_skipState;
CcmdTrsStateStop g_stopState;

// Turns a state's class name into its shared object, or null for an unknown name. The caller must
// not delete the result. The plain state cannot be had this way; only CreateState gives it out.
CcmdTrsState* newState(const char* className)
{
    if (std::strcmp(className, "CcmdTrsStateDone") == 0)
        return &g_doneState;
    if (std::strcmp(className, "CcmdTrsStateConduct") == 0)
        return &g_conductState;
    if (std::strcmp(className, "CcmdTrsStateSkip") == 0)
        return &g_skipState;
    if (std::strcmp(className, "CcmdTrsStateStop") == 0)
        return &g_stopState;
    return nullptr;
}

void trace(int level, const char* format, int a = 0) { QUILLON_TRACE(level, format, a); }

bool isActiveFrame(CcmdTrs* cmd) { return CcmdHost::Get()->GetActiveChildFrame() == cmd->GetTargetFrame(); }

BOOL isTmOnly(CcmdTrs* cmd)
{
    CdataDocParam* doc = CcmdBase::GetDocParam(cmd->GetTargetFrame());
    return doc && doc->IsTMOnly();
}

// The end message of a range or a one-sentence run; 0 when none is due.
int endMessage(CcmdTrs* cmd, const DcmdTrsRunInfo& ri, HWND owner)
{
    CmsgApi* msg = CcmdBase::GetMsgApi();
    if (!msg)
        return 0;
    // The order of the tests matters: the case with both kinds of skips comes before those with
    // one, which would otherwise match first and leave out the other count.
    if (ri.nFirst != ri.nLast) {
        if (isTmOnly(cmd))
            return msg->Display(owner, MSGSTYLE_STATUS_INFO, TRS_MSG_TM_RANGE, ri.nFirst, ri.nLast);
        if (ri.nLockedSkips > 0 && ri.nTmBusySkips > 0)
            return msg->Display(owner, MSGSTYLE_STATUS, TRS_MSG_LOCKED_AND_BUSY, ri.nFirst, ri.nLast,
                                ri.nLockedSkips, ri.nTmBusySkips);
        if (ri.nLockedSkips > 0)
            return msg->Display(owner, MSGSTYLE_STATUS, TRS_MSG_LOCKED_SKIPS, ri.nFirst, ri.nLast, ri.nLockedSkips);
        if (ri.nTmBusySkips > 0)
            return msg->Display(owner, MSGSTYLE_STATUS, TRS_MSG_BUSY_SKIPS, ri.nFirst, ri.nLast, ri.nTmBusySkips);
        return msg->Display(owner, MSGSTYLE_STATUS, TRS_MSG_DONE_RANGE, ri.nFirst, ri.nLast);
    }
    // The connection's engine type tells single and multi-server processes
    // apart here, so the direction comes from the window.
    int id = TRS_MSG_DONE_ONE;
    // In direction 0, modes 1 to 3 pick a message from the table at index mode minus 1. The other
    // direction uses groups of modes, and a mode outside them, such as 0 or 10, keeps the general
    // message.
    if (cmd->GetTranKind() == 0) {
        static constexpr int kByMode[] = {TRS_MSG_DONE_AS_TITLE, TRS_MSG_DONE_AS_ITEM, TRS_MSG_DONE_AS_CLAIM};
        if (ri.nMode >= 1 && ri.nMode <= 3)
            id = kByMode[ri.nMode - 1];
    } else if (ri.nMode >= 1 && ri.nMode <= 9) {
        id = TRS_MSG_DONE_SUBJECT_ADDED;
    } else if (ri.nMode == 11) {
        id = TRS_MSG_DONE_AS_PASSIVE;
    } else if (ri.nMode >= 12 && ri.nMode <= 15) {
        id = TRS_MSG_DONE_SUBJECT_LEFT_OUT;
    }
    if (isTmOnly(cmd))
        return msg->Display(owner, MSGSTYLE_STATUS_INFO, TRS_MSG_TM_ONE, ri.nLast);
    // A notice value of 1 holds back this message and gives 0. The memory-only message above is
    // shown regardless of it.
    if (ri.nNotice != 1)
        return msg->Display(owner, MSGSTYLE_STATUS, id, ri.nLast);
    return 0;
}

// Marks the window as translating in its direction. DoConduct sets the mark once the engine is
// locked, and the Done and Stop states take it away when the run ends.
void engineSetAction(CcmdTrs* cmd, BOOL on)
{
    CengineAccessManage* manage = CcmdHost::Get()->GetEngineManage();
    CMDIChildWnd* frame = cmd->GetTargetFrame();
    if (manage && frame)
        manage->SetAction(cmd->GetTranKind(), frame->GetSafeHwnd(), on);
}

// The window was deactivated while it translated and is not the active one
// now. The engine's activation mark alone does not say so: a window that
// connected on activation and never lost it carries no mark.
bool wasDeactivated(CcmdTrs* cmd)
{
    CcmdHost* host = CcmdHost::Get();
    CengineAccessManage* manage = host->GetEngineManage();
    CMDIChildWnd* frame = cmd->GetTargetFrame();
    return manage && frame && frame != host->GetActiveChildFrame() &&
           !manage->IsActivate(cmd->GetTranKind(), frame->GetSafeHwnd());
}

// The window's connection goes, and the window forgets it: a later command
// must not reach the engine through it.
void disconnect(CcmdTrs* cmd)
{
    CengineAccessManage* manage = CcmdHost::Get()->GetEngineManage();
    if (CMDIChildWnd* frame = cmd->GetTargetFrame(); manage && frame) {
        manage->DisConnect(frame->GetSafeHwnd());
        if (CcmdTargetFrame* target = cmd->GetTarget())
            target->ForgetEngineAccess();
    }
}

// While the run goes through the sentences the pane paints once a frame.
void paceRepaints(CcmdTrs* cmd, BOOL on)
{
    if (CcmdPane* edit = cmd->GetActiveEdit())
        edit->PaceRepaints(on);
}

// Gives the engine back at the end of a run. A refusal is only traced, so the rest of the clean-up
// goes on; the format must take exactly one int, the result code.
void unlockEngine(CcmdTrs* cmd, const char* format)
{
    CengineAccessBase* engine = cmd->GetEngineAccess();
    if (engine && !engine->Request(eRequestTypeUnLock, nullptr))
        trace(1, format, engine->GetResultCode());
}

// The server keeps a stopped sentence's answer until it is fetched and refuses
// every other request of the window meanwhile (until its time-out), so the
// answer of a stopped run is fetched and dropped.
void discardAnswer(CcmdTrs* cmd)
{
    if (CengineAccessBase* engine = cmd->GetEngineAccess()) {
        CengineAccessParam answer;
        answer.SetTranslateBufferSize(2048);
        engine->Request(eRequestTypeTranslateResult, &answer);
    }
}

// The first and last sentence of the pane's selection and its type; 0 without one.
int selectedSentences(CcmdPane* edit, int* first, int* last)
{
    const int type = edit->GetSelectionType();
    int s1, p1, side1, s2, p2, side2;
    // Returns before writing first and last, so the caller's values stay untouched when there is
    // no selection.
    if (!type || !edit->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2))
        return 0;
    *first = s1 < s2 ? s1 : s2;
    *last = s1 < s2 ? s2 : s1;
    return type;
}

// Mode of the run commands that force one; -1 for the others.
int forcedMode(UINT id)
{
    switch (id) {
    case TRS_CMD_MODE_NORMAL: return 0;
    case TRS_CMD_MODE_TITLE: return 1;
    case TRS_CMD_MODE_BULLET: return 2;
    case TRS_CMD_MODE_CLAIM: return 3;
    default: break;
    }
    // The numbered commands form two neighbouring ranges whose modes do not join up: the first
    // starts at mode 1, while 36148 starts again at 11. endMessage relies on these numbers.
    if (id >= TRS_CMD_MODE_JE_FIRST && id <= 36147)
        return int(id - TRS_CMD_MODE_JE_FIRST) + 1;
    if (id >= 36148 && id <= TRS_CMD_MODE_JE_LAST)
        return int(id - 36148) + 11;
    return -1;
}

}  // namespace

void DcmdTrsRunInfo::Clear(int atStop)
{
    // Kind 0 is how the rest of the code sees that no run is under way, and current sentence 0
    // keeps a later end or stop from showing messages. The mode, the notice and the saved caret
    // are left alone, since DoConduct sets them anew.
    nKind = 0;
    nFlags = 0;
    nFirst = nCurrent = nLast = 0;
    bShift = 0;
    nLockedSkips = 0;
    // A stop keeps the count of sentences skipped because the memory was busy; a normal end clears
    // it too.
    if (!atStop)
        nTmBusySkips = 0;
}

// ------------------------------------------------------------ the table

CcmdTrsState** CcmdTrsState::SlotOf(UINT id)
{
    // An id outside the completion range, such as 0 or the multi-server id, has no entry. Callers
    // must test for null unless they have checked the range themselves.
    if (id < TRS_CMD_DONE_FIRST || id > TRS_CMD_DONE_LAST)
        return nullptr;
    return &s_trsStateSlots[id - TRS_CMD_DONE_FIRST].pState;
}

// Returns the lowest free id of the direction. When all five are taken it returns 0, which is no
// valid completion id.
UINT CcmdTrsState::FindFreeCommandId(int direction)
{
    for (const DcmdTrsSlot& slot : s_trsStateSlots)
        if (slot.nKind == direction && !slot.pState)
            return UINT(slot.nCmdId);
    return 0;
}

// Frees all entries and the window map together. The states are static objects, so only pointers
// are dropped and nothing is deleted.
void CcmdTrsState::DeleteAllStates()
{
    for (DcmdTrsSlot& slot : s_trsStateSlots)
        slot.pState = nullptr;
    CcmdTrs::forgetAllWindows();
}

// Finds the state object for a name. In single-server mode it also records it in the window's
// table entry, so the entry always follows the transition; in multi-server mode the table is not
// used.
CcmdTrsState* CcmdTrsState::CreateState(CcmdTrs* cmd, const char* className)
{
    if (CcmdHost::Get()->IsMultiServer())
        return newState(className);
    CcmdTargetFrame* target = cmd->GetTarget();
    const UINT id = target ? target->m_nCompletionCmdId : 0;
    if (id < TRS_CMD_DONE_FIRST || id > TRS_CMD_DONE_LAST)
        return nullptr;  // a window without an entry has no state
    // This is a reference to the entry itself, so the assignments below change the table and not
    // just a local pointer.
    CcmdTrsState*& entry = *SlotOf(id);
    if (entry && std::strcmp(entry->GetRuntimeClassName(), className) == 0)
        return entry;
    // An entry in use can change to any named state. An empty one takes only Done or the plain
    // state: if a transition to Skip comes after clearState has freed the entry, the window gets
    // the plain state, not a running one.
    if (entry)
        entry = newState(className);
    else
        entry = std::strcmp(className, "CcmdTrsStateDone") == 0 ? &g_doneState : &g_plainState;
    return entry;
}

// In single-server mode two places change together: CreateState updates the table entry and
// SetState the window map.
void CcmdTrsState::changeState(CcmdTrs* cmd, const char* className)
{
    cmd->SetState(CreateState(cmd, className));
}

// Asks for the window's next step through the message queue instead of calling it. The current
// step can thus finish, and change the state, before the completion is handled.
void CcmdTrsState::postCompletion(CcmdTrs* cmd)
{
    CcmdTargetFrame* target = cmd->GetTarget();
    if (!target)
        return;
    if (CcmdHost::Get()->IsMultiServer()) {
        if (CWnd* wnd = target->GetCompletionWnd())
            wnd->PostMessage(WM_COMMAND, TRS_CMD_DONE_MULTI, 0);
    } else {
        CcmdHost::Get()->PostCommand(target->m_nCompletionCmdId);
    }
}

void CcmdTrsState::postStop(CcmdTrs* cmd)
{
    CcmdTargetFrame* target = cmd->GetTarget();
    if (CcmdHost::Get()->IsMultiServer()) {
        // The message goes to the window of this run. Without a target there is nobody to stop,
        // and nothing is posted.
        if (CWnd* wnd = target ? target->GetCompletionWnd() : nullptr)
            wnd->PostMessage(WM_COMMAND, TRS_CMD_STOP, 0);
    } else {
        CcmdHost::Get()->PostCommand(TRS_CMD_STOP);
    }
}

void CcmdTrsState::pumpMessage(CcmdTrs*)
{
    MSG msg;
    // Handles one message at most and returns at once when the queue is empty, so a caller that
    // waits has to call this repeatedly.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Moves on by one sentence and leaves the translation to the Skip state, whose DoDone runs when
// the posted completion arrives. Posting before the state change works because the message is not
// handled until later.
void CcmdTrsState::skipToNext(CcmdTrs* cmd)
{
    ++cmd->GetRunInfo()->nCurrent;
    postCompletion(cmd);
    changeState(cmd, "CcmdTrsStateSkip");
}

int CcmdTrsState::nextSentence(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    // With nLast 5, a current sentence of 4 moves on to 5, while 5 itself ends the run.
    if (ri->nCurrent + 1 > ri->nLast)
        return finishRun(cmd);
    skipToNext(cmd);
    return 0;
}

// Only marks the end and posts a completion. The Done state's DoDone then unlocks the engine, puts
// the caret back and shows the end message.
int CcmdTrsState::finishRun(CcmdTrs* cmd)
{
    cmd->GetRunInfo()->nFlags |= TRSRUN_FLAG_FINISHED;
    postCompletion(cmd);
    changeState(cmd, "CcmdTrsStateDone");
    return 0;
}

// ------------------------------------------------------------ common steps

int CcmdTrsState::showProgress(CcmdTrs* cmd)
{
    CcmdTargetFrame* target = cmd->GetTarget();
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    if (!target || !ri)
        return 0;
    // For sentences 3 to 7 with 4 current, the bar shows step 2 of 5. The status line below gives
    // the sentences still to come, here 3.
    target->ShowProgress(ri->nCurrent - ri->nFirst + 1, ri->nLast - ri->nFirst + 1, J("翻訳中").c_str(), 1, 3000);
    CmsgApi* msg = CcmdBase::GetMsgApi();
    // Only the active window writes to the status line, so a run in the background does not
    // overwrite what the user is looking at.
    if (msg && isActiveFrame(cmd) && ri->nCurrent != 0) {
        if (ri->nFirst == ri->nLast)
            msg->Display(MSGSTYLE_STATUS, TRS_MSG_RUNNING_ONE, ri->nCurrent);
        else
            msg->Display(MSGSTYLE_STATUS, TRS_MSG_RUNNING_RANGE, ri->nCurrent, ri->nLast - ri->nCurrent);
    }
    return 1;
}

int CcmdTrsState::endRun(CcmdTrs* cmd)
{
    paceRepaints(cmd, FALSE);
    CcmdTargetFrame* target = cmd->GetTarget();
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    if (!target || !ri)
        return 0;
    // Current sentence 0 means the run was already cleared, so no end message is due.
    if (ri->nCurrent == 0) {
        ri->Clear(0);
        return 1;
    }
    // A stop that was requested before the end goes its own way through the state's DoStop, and
    // the normal end message is left out.
    if (ri->nFlags & TRSRUN_FLAG_STOP) {
        if (CcmdTrsState* state = cmd->GetState(0))
            state->DoStop(cmd);
        return 1;
    }
    target->AnimateIcon(FALSE);
    target->ShowProgress(1, 1, J("翻訳終了").c_str(), 1, 3000);
    // Must come before Clear, which sets the range and the skip counts in this message to 0.
    endMessage(cmd, *ri, nullptr);
    ri->Clear(0);
    if (CcmdPane* edit = cmd->GetActiveEdit())
        edit->UpdateTermDisplay();
    return 1;
}

int CcmdTrsState::stoppedRun(CcmdTrs* cmd)
{
    paceRepaints(cmd, FALSE);
    CcmdTargetFrame* target = cmd->GetTarget();
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    if (!target || !ri)
        return 0;
    // This step can run twice for one stop: the Skip state calls it at once, and the Stop state
    // again when the posted command arrives. Clear has set the current sentence to 0 by then, so
    // the message appears once.
    if (ri->nCurrent != 0) {
        target->AnimateIcon(FALSE);
        target->ShowProgress(1, 1, J("翻訳中止").c_str(), 1, 3000);
        if (CmsgApi* msg = CcmdBase::GetMsgApi())
            msg->Display(MSGSTYLE_STATUS, TRS_MSG_STOPPED, ri->nCurrent);
    }
    ri->Clear(1);
    if (CcmdPane* edit = cmd->GetActiveEdit())
        edit->UpdateTermDisplay();
    return 1;
}

// ------------------------------------------------------------ base operations

int CcmdTrsState::DoConduct(CcmdTrs* cmd) { return showProgress(cmd); }
int CcmdTrsState::DoSkip(CcmdTrs*) { return 0; }
int CcmdTrsState::DoDone(CcmdTrs* cmd) { return endRun(cmd); }
int CcmdTrsState::DoStop(CcmdTrs* cmd) { return stoppedRun(cmd); }

// ------------------------------------------------------------ Done

int CcmdTrsStateDone::DoConduct(CcmdTrs* cmd)
{
    // Starts a run: fixes the range and mode, takes the engine lock, and sends off the first
    // sentence. The sentences after it are driven by posted completions. Returning 0 means no run
    // was started or the first sentence did not go out.
    CcmdTargetFrame* target = cmd->GetTarget();
    CengineAccessBase* engine = cmd->GetEngineAccess();
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    CcmdPane* edit = cmd->GetActiveEdit();
    if (!target || !engine || !ri || !edit)
        return 0;
    const UINT id = UINT(edit->GetLastTrsCmd());

    int caretSentence, caretOffset;
    short caretLength, caretSide;
    edit->GetCaretPos(&caretSentence, &caretOffset, &caretLength, &caretSide);
    // The caret is kept for DoDone, which puts it back after a run of just this sentence.
    ri->nSavedSentence = caretSentence;
    ri->nSavedOffset = caretOffset + caretLength;
    ri->nSavedSide = caretSide;
    int selFirst = 0, selLast = 0;
    const int selType = selectedSentences(edit, &selFirst, &selLast);

    ri->nMode = 0;
    // From here on the window counts as running, so execEngineRequest leaves the lock alone. Each
    // early return for an empty document or a refused lock must call Clear to take this back.
    ri->nKind = 1;
    ri->nFlags = 0;
    int first, last;
    // Sentences are counted from 1. With the caret in 4 of 10 sentences, running from the caret
    // covers 4 to 10 and running all covers 1 to 10; both ignore a selection. Other commands take
    // the selected sentences, or just the caret's.
    if (id == TRS_CMD_RUN_FROM_CARET || id == TRS_CMD_RUN_ALL) {
        first = id == TRS_CMD_RUN_ALL ? 1 : caretSentence;
        last = edit->GetSentenceCount();
        if (last == 0) {
            ri->Clear(0);
            return 0;
        }
    } else if (selType) {
        first = selFirst;
        last = selLast;
    } else {
        first = last = caretSentence;
    }
    if (selType != DATAN_SEL_RANGE) {
        edit->SelectSentences(first, last, FALSE);
        edit->Redraw(0, 1, -1, 6);
    }
    // Kind 2 marks a run whose mode the command forces. The test is for 0 and above, because mode
    // 0 is a forced mode too and only -1 means none.
    if (const int mode = forcedMode(id); mode >= 0) {
        ri->nKind = 2;
        ri->nMode = WORD(mode);
    }
    ri->nNotice = 0;
    ri->nFirst = ri->nCurrent = first;
    ri->nLast = last;
    ri->bShift = (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0;
    ri->nLockedSkips = 0;
    ri->nTmBusySkips = 0;
    QUILLON_TRACE(8, "CcmdTrsStateDone::DoConduct() %s=%d,%s=%d,%s=%d", J("エンジンロック 開始文").c_str(), first,
                  J("終了文").c_str(), last, J("カレント文").c_str(), ri->nCurrent);

    // The lock comes before the icon, the engine's action mark and the paced repaints, so a
    // refusal only has to clear the marks and the run information.
    if (!engine->Request(eRequestTypeLock, nullptr)) {
        edit->ClearMarks(1);
        ri->Clear(0);
        if (CmsgApi* msg = CcmdBase::GetMsgApi())
            msg->Display(engine->GetResultCode(), "");
        return 0;
    }
    target->ShowProgress(0, 0, J("翻訳開始").c_str(), 1, 3000);
    target->AnimateIcon(TRUE);
    engineSetAction(cmd, TRUE);
    paceRepaints(cmd, TRUE);
    forgetMemoryAhead(cmd->GetTargetFrame());
    if (!doTranslateOne(cmd))
        return 0;
    changeState(cmd, "CcmdTrsStateConduct");
    return showProgress(cmd);
}

// Leaves out the current sentence. After the last one there is nothing to move to, so the run is
// ended directly.
int CcmdTrsStateDone::DoSkip(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    if (ri->nCurrent + 1 > ri->nLast)
        return DoDone(cmd);
    skipToNext(cmd);
    return 1;
}

int CcmdTrsStateDone::DoDone(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    CcmdPane* edit = cmd->GetActiveEdit();
    if (!ri)
        return 0;
    // A completion already posted can still arrive after a stop has cleared the run. It must not
    // move the caret or unlock the engine again, so it ends here.
    if (ri->nKind == 0 || (ri->nFlags & TRSRUN_FLAG_STOP) || ri->nCurrent == 0 || !edit) {
        if (ri->nKind == 0)
            discardAnswer(cmd);  // the engine's late answer after a stop
        paceRepaints(cmd, FALSE);
        ri->Clear(0);
        return 0;
    }
    edit->ClearMarks(0);
    if (edit->GetAddressMode() == 1 && ri->nCurrent == ri->nLast) {
        int position = 0;
        CdataNBase* model = edit->GetModel();
        // The old caret position only makes sense if the run covered the one sentence the caret
        // was in. Otherwise the caret goes to the start of the first sentence.
        if (ri->nFirst == ri->nLast && ri->nFirst == ri->nSavedSentence && model) {
            const int mode = edit->GetAddressMode();
            const int n = model->GetByteOffset(ri->nSavedSentence, ri->nSavedSide, ri->nSavedOffset, mode, 0);
            const char* text = model->GetText(ri->nSavedSentence, ri->nSavedSide, mode);
            int at = 0;
            // The text may have changed during the run, so the saved offset can fall inside a
            // double-byte character. The walk goes character by character and stops before passing
            // n. For bytes 41 82 A0 42 and n = 2 it stops at 1, in front of the two-byte
            // character; for n = 3 it stops at 3.
            for (int walked = 0; text && text[at] && walked < n; ++walked) {
                const auto b = static_cast<unsigned char>(text[at]);
                // These are the lead bytes of Shift-JIS. One at the very end of the text counts as
                // a single byte, so the walk cannot step over the terminator.
                const int width = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && text[at + 1] ? 2 : 1;
                if (at + width > n)
                    break;
                at += width;
            }
            position = model->GetCharIndex(ri->nSavedSentence, ri->nSavedSide, at, mode);
        }
        edit->MoveCaret(ri->nFirst, position, ri->nSavedSide);
        edit->EnsureCaretVisible();
    }
    edit->Redraw(0, 1, -1, 6);
    // The unlock needs the window's connection, so it has to come before the disconnect below.
    unlockEngine(cmd, "CcmdTrsStateDone::DoDone() eRequestTypeUnLock Error Result=%d");
    engineSetAction(cmd, FALSE);
    if (wasDeactivated(cmd)) {
        CMDIChildWnd* frame = cmd->GetTargetFrame();
        endMessage(cmd, *ri, frame ? frame->GetSafeHwnd() : nullptr);
        disconnect(cmd);
    }
    return endRun(cmd);
}

int CcmdTrsStateDone::DoStop(CcmdTrs* cmd)
{
    cmd->GetRunInfo()->nFlags |= TRSRUN_FLAG_STOP;
    postStop(cmd);
    changeState(cmd, "CcmdTrsStateStop");
    return stoppedRun(cmd);
}

// ------------------------------------------------------------ Conduct, Skip, Stop

int CcmdTrsStateConduct::DoSkip(CcmdTrs* cmd)
{
    // Unlike skipToNext this does not advance the current sentence; the Skip state goes on with
    // the sentence number as it stands.
    postCompletion(cmd);
    changeState(cmd, "CcmdTrsStateSkip");
    return 1;
}

int CcmdTrsStateConduct::DoStop(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    trace(4, "CcmdTrsStateConduct::DoStop() nCurrent=%d", ri->nCurrent);
    // Only marks the stop and posts it again. Breaking off the engine and unlocking it are left to
    // the Stop state, which is in place when that command arrives.
    ri->nFlags |= TRSRUN_FLAG_STOP;
    postStop(cmd);
    changeState(cmd, "CcmdTrsStateStop");
    return 1;
}

// Runs when the completion posted by skipToNext arrives, and translates the sentence it moved on
// to. Going back to Conduct closes the cycle that is repeated for each sentence of the range.
int CcmdTrsStateSkip::DoDone(CcmdTrs* cmd)
{
    showProgress(cmd);
    if (!doTranslateOne(cmd))
        return 0;
    changeState(cmd, "CcmdTrsStateConduct");
    return showProgress(cmd);
}

int CcmdTrsStateSkip::DoStop(CcmdTrs* cmd)
{
    // In multi-server mode the main frame would hand the stop to whichever
    // window is active; postStop sends it to the window that runs.
    postStop(cmd);
    changeState(cmd, "CcmdTrsStateStop");
    return stoppedRun(cmd);
}

// Does the real work of a stop: breaks off what is pending, unlocks the engine, cleans up the
// window and returns to Done so that a new run can start.
int CcmdTrsStateStop::DoStop(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    CcmdTargetFrame* target = cmd->GetTarget();
    CengineAccessBase* engine = cmd->GetEngineAccess();
    if (!ri || !target)
        return 0;
    CcmdTrsMemory* trm = CcmdHost::Get()->InitTrm();
    // While a memory search is pending, the engine has no translation of this window to break off,
    // so only the search is stopped.
    if ((ri->nFlags & TRSRUN_FLAG_TM_PENDING) && trm && trm->IsReady()) {
        QUILLON_TRACE(4, "CcmdTrsStateStop::DoStop() %s", J("翻訳メモリ検索中止").c_str());
        trm->TMStop();
    } else if (engine && !engine->Request(eRequestTypeBreakTranslate, nullptr)) {
        trace(1, "CcmdTrsStateStop::DoStop() eRequestTypeBreakTranslate Error Result=%d", engine->GetResultCode());
        if (CmsgApi* msg = CcmdBase::GetMsgApi())
            msg->Display(engine->GetResultCode(), "");
    } else {
        // This has to happen before the unlock, since the server refuses the window's other
        // requests until the stopped sentence's answer has been fetched.
        discardAnswer(cmd);
    }
    unlockEngine(cmd, "CcmdTrsStateStop::DoStop() eRequestTypeUnLock Error Result=%d");
    CMDIChildWnd* frame = cmd->GetTargetFrame();
    if (CmsgApi* msg = CcmdBase::GetMsgApi())
        msg->Display(frame ? frame->GetSafeHwnd() : nullptr, MSGSTYLE_STATUS_CLEAR, 0);
    target->KillResponseTimer(target->m_nCompletionCmdId);
    engineSetAction(cmd, FALSE);
    if (CcmdPane* edit = cmd->GetActiveEdit()) {
        edit->ClearMarks(0);
        edit->Redraw(0, 1, -1, 6);
    }
    // Comes after the unlock and the action mark, both of which are still tied to this window's
    // connection.
    if (wasDeactivated(cmd))
        disconnect(cmd);
    changeState(cmd, "CcmdTrsStateDone");
    return stoppedRun(cmd);
}
