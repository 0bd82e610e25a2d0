// The translation commands: dispatch, the window's run state, locks and the
// engine request made for the translation memory.
#include "cmdTrs.h"

#include "cmdHost.h"
#include "cmdTrsState.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "cmdPane.h"
#include "cmdEquiv.h"
#include "dataNBase.h"
#include "engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/frame.h"
#include "platform/docview.h"
#include "platform/literal.h"
#include "platform/msgbox.h"
#include "platform/files.h"
#include "toolTrsFileRunDlg.h"
#include "toolTrsFileRunState.h"
#include "toolTrsStyleDlg.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Single-server mode: each window's current state (owned by the state table).
std::map<CMDIChildWnd*, CcmdTrsState*> s_trsStateMap;

// Decides where a window's run state is kept: on the target frame itself in multi-server mode, in
// s_trsStateMap otherwise. Code that touches a state must branch on this, as SetState and GetState
// do.
bool isMulti() { return CcmdHost::Get()->IsMultiServer() != FALSE; }

void traceError(const char* format, const void* self, int id = 0) { QUILLON_TRACE(1, format, self, id); }

}  // namespace

// The map only points at the shared state objects of the state table, so emptying it destroys
// nothing. DeleteAllStates calls this after it has cleared the table's entries, which keeps the
// two in step.
void CcmdTrs::forgetAllWindows() { s_trsStateMap.clear(); }

// Routes a command id to its step. Commands that need data read it from word 2 of the block behind
// pArg and do nothing when pArg is null. An id that matches neither a case nor one of the two
// ranges is ignored.
void CcmdTrs::Execute(UINT nID, void* pArg)
{
    switch (nID) {
    // The id is not passed on here. The Done state's DoConduct asks the pane for its last
    // translation command and works out the sentence range and the mode from that.
    case TRS_CMD_RUN:
    case TRS_CMD_RUN_FROM_CARET:
    case TRS_CMD_RUN_ALL:
    case TRS_CMD_MODE_TITLE:
    case TRS_CMD_MODE_BULLET:
    case TRS_CMD_MODE_NORMAL:
    case TRS_CMD_MODE_CLAIM:
        execTrsRun();
        break;
    case TRS_CMD_STOP: execTrsStop(); break;
    case TRS_CMD_ASSIGN: execAssignTran(); break;
    case TRS_CMD_ASSIGN_DONE: execAssignTranDone(); break;
    // Id 0 is enough here because in multi-server mode the state hangs on the target frame and
    // need not be searched for.
    case TRS_CMD_DONE_MULTI: execTrsDone(0); break;
    case TRS_CMD_INIT_STATE: initState(); break;
    case TRS_CMD_CLEAR_STATE: clearState(); break;
    // The lock argument is an action number, not a flag: 0 unlocks, 1 sets the translation lock, 2
    // sets the user lock.
    case TRS_CMD_LOCK: execTrsLock(1); break;
    case TRS_CMD_USER_LOCK: execTrsLock(2); break;
    case TRS_CMD_UNLOCK: execTrsLock(0); break;
    case TRS_CMD_ENGINE_REQUEST:
        if (pArg)
            execEngineRequest(reinterpret_cast<CengineAccessParam*>(static_cast<DcmdTrsEngineArgs*>(pArg)->word[2]));
        break;
    case TRS_CMD_DEFWORD_SETUP: execDefwordSetup(); break;
    case TRS_CMD_DEFWORD_REGISTER: execDefwordRegister(); break;
    case TRS_CMD_SETTING:
        if (pArg)
            execTrsSetting(int(static_cast<DeditNCmdArgs*>(pArg)->word[2]));
        break;
    case TRS_CMD_STYLE:
        if (pArg)
            execTrsStyle(int(static_cast<DeditNCmdArgs*>(pArg)->word[2]));
        break;
    case TRS_CMD_FILE_RUN:
        if (pArg)
            execTrsFileRun(int(static_cast<DeditNCmdArgs*>(pArg)->word[2]));
        break;
    default:
        // The ids of these two ranges have no case of their own. A completion id is handed on,
        // because in single-server mode it tells which window the completed step belongs to.
        if (nID >= TRS_CMD_MODE_JE_FIRST && nID <= TRS_CMD_MODE_JE_LAST)
            execTrsRun();
        else if (nID >= TRS_CMD_DONE_FIRST && nID <= TRS_CMD_DONE_LAST)
            execTrsDone(nID);
        break;
    }
}

// Must list the same ids and ranges as the switch in Execute: a command added there alone would
// still be reported here as unknown.
BOOL CcmdTrs::HasCommand(UINT nID)
{
    switch (nID) {
    case TRS_CMD_RUN: case TRS_CMD_RUN_FROM_CARET: case TRS_CMD_RUN_ALL: case TRS_CMD_MODE_TITLE:
    case TRS_CMD_MODE_BULLET: case TRS_CMD_MODE_NORMAL: case TRS_CMD_MODE_CLAIM: case TRS_CMD_STOP:
    case TRS_CMD_DONE_MULTI: case TRS_CMD_INIT_STATE: case TRS_CMD_CLEAR_STATE: case TRS_CMD_LOCK:
    case TRS_CMD_USER_LOCK: case TRS_CMD_UNLOCK: case TRS_CMD_ENGINE_REQUEST: case TRS_CMD_SETTING:
    case TRS_CMD_ASSIGN: case TRS_CMD_ASSIGN_DONE: case TRS_CMD_DEFWORD_SETUP: case TRS_CMD_DEFWORD_REGISTER:
    case TRS_CMD_FILE_RUN: case TRS_CMD_STYLE:
        return TRUE;
    default:
        return (nID >= TRS_CMD_MODE_JE_FIRST && nID <= TRS_CMD_MODE_JE_LAST) ||
               (nID >= TRS_CMD_DONE_FIRST && nID <= TRS_CMD_DONE_LAST);
    }
}

BOOL CcmdTrs::isAssignRunning()
{
    CMDIChildWnd* frame = CcmdHost::Get()->GetAssignTranFrame();
    return frame && (!isMulti() || frame == GetTargetFrame());
}

void CcmdTrs::execAssignTran()
{
    CcmdHost::Get()->StartAssignTran();
}

void CcmdTrs::execAssignTranDone()
{
    CcmdHost::Get()->AssignTranDone();
}

// Returns 1 during an assignment that concerns this window, or while its state is anything but
// Done. A stop still being carried out therefore counts as running; a window without a state does
// not.
int CcmdTrs::IsRunning()
{
    if (isAssignRunning())
        return 1;
    CcmdTrsState* state = GetState(0);
    return state && std::strcmp(state->GetRuntimeClassName(), "CcmdTrsStateDone") != 0 ? 1 : 0;
}

// Gives the window its first state, Done, and the command id under which its completions arrive.
// In single-server mode each direction has five ids, so a window that finds none free stays
// without a state and its run commands have no effect.
void CcmdTrs::initState()
{
    CcmdTargetFrame* target = GetTarget();
    CMDIChildWnd* frame = GetTargetFrame();
    if (!target)
        return;
    if (isMulti()) {
        // A state already on the frame is kept, so calling this again cannot reset a run in
        // progress.
        if (!target->GetTrsState())
            target->SetTrsState(CcmdTrsState::CreateState(this, "CcmdTrsStateDone"));
        target->m_nCompletionCmdId = TRS_CMD_DONE_MULTI;
        return;
    }
    // A window already in the map keeps its id. Going on would take a second table entry and leave
    // the first one occupied.
    if (s_trsStateMap.count(frame))
        return;
    const UINT id = CcmdTrsState::FindFreeCommandId(GetTranKind());
    if (id == 0)
        return;
    // The id has to be on the frame before CreateState runs, which reads it from there to find the
    // table entry. With no valid id it would return null.
    target->m_nCompletionCmdId = id;
    s_trsStateMap[frame] = CcmdTrsState::CreateState(this, "CcmdTrsStateDone");
    QUILLON_TRACE(8, "CcmdTrs::initState() frame=%p,count=%d,state=%p,id=%u", static_cast<void*>(frame),
                  int(s_trsStateMap.size()), static_cast<void*>(s_trsStateMap[frame]), id);
}

// Takes the state away from the window and releases its buffers. In single-server mode it also
// frees the table entry, so that another window can use the completion id.
void CcmdTrs::clearState()
{
    CcmdTargetFrame* target = GetTarget();
    if (!target)
        return;
    if (isMulti()) {
        target->ClearTrsState();
        CcmdTrsState::releaseBuffers(GetTargetFrame());
        return;
    }
    auto it = s_trsStateMap.find(GetTargetFrame());
    if (it == s_trsStateMap.end())
        return;
    s_trsStateMap.erase(it);
    CcmdTrsState::releaseBuffers(GetTargetFrame());
    // FindFreeCommandId treats an entry with a null state as free; without this reset the id would
    // stay taken after its window is done with it. SlotOf gives null for an id outside the
    // completion range.
    if (CcmdTrsState** slot = CcmdTrsState::SlotOf(target->m_nCompletionCmdId))
        *slot = nullptr;
}

// Replaces the pointer to the window's state and frees nothing in the map, since the states are
// shared objects. CcmdTrsState::changeState comes through here at each transition.
void CcmdTrs::SetState(CcmdTrsState* state)
{
    if (isMulti()) {
        if (CcmdTargetFrame* target = GetTarget(); target && target->GetTrsState() != state)
            target->SetTrsState(state);
        return;
    }
    if (CMDIChildWnd* frame = GetTargetFrame())
        s_trsStateMap[frame] = state;
}

CcmdTrsState* CcmdTrs::GetState(UINT id)
{
    if (isMulti()) {
        CcmdTargetFrame* target = GetTarget();
        return target ? target->GetTrsState() : nullptr;
    }
    if (id == 0) {
        auto it = s_trsStateMap.find(GetTargetFrame());
        return it == s_trsStateMap.end() ? nullptr : it->second;
    }
    // A completion command carries only its id, so the window is found by comparing that id with
    // the one initState stored on each frame. Ids are unique among the windows in the map because
    // each belongs to one table entry.
    for (auto& [frame, state] : s_trsStateMap) {
        auto* target = dynamic_cast<CcmdTargetFrame*>(frame);
        if (target && target->m_nCompletionCmdId == id) {
            // The steps that follow ask this command for its frame, pane and run information, so
            // it must first be pointed at the window that owns the completion, which need not be
            // the active one.
            m_pFrame = frame;
            return state;
        }
    }
    return nullptr;
}

// Asks the window's state to conduct. What that means depends on the state: the Done state starts
// a run, while the base version only shows the progress again.
void CcmdTrs::execTrsRun()
{
    if (CcmdPane* edit = GetActiveEdit())
        edit->ClearTermSearch();
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    // In multi-server mode MultiTranMax bounds the windows of a direction that
    // translate at once; below 0 it is no bound.
    if (host->IsMultiServer() && app && app->m_nMultiTranMax >= 0 &&
        host->CountBusyDocuments(GetTranKind()) >= app->m_nMultiTranMax) {
        // With a limit of 2, a third window of the same direction gets this message and does not
        // start. A limit of 0 refuses every run, since no count lies below it.
        if (CmsgApi* msg = GetMsgApi())
            msg->Display(MSGSTYLE_BOX_INFO, TRS_MSG_TRANSLATION_LIMIT, app->m_nMultiTranMax);
        return;
    }
    CcmdTrsState* state = GetState(0);
    if (state && !state->DoConduct(this))
        traceError("CcmdTrs::execTrsRun DoConduct Error this=%p", this);
}

void CcmdTrs::execTrsStop()
{
    // A stop during a batch run ends the batch once this file's run ends.
    if (CtoolTrsFileRunState* run = CcmdHost::Get()->GetFileRunState(GetTargetFrame()); run && run->m_bRunning)
        run->m_bStop = 1;
    // An assignment takes precedence: it is stopped through the host, and the window's own run
    // state is left as it is.
    if (isAssignRunning()) {
        CcmdHost::Get()->StopAssignTran();
        return;
    }
    // The state decides how to stop. A running one only marks the stop and posts the command
    // again; the Stop state then breaks off the engine's work when that second command arrives.
    CcmdTrsState* state = GetState(0);
    if (state && !state->DoStop(this))
        traceError("CcmdTrs::execTrsStop DoStop Error this=%p", this);
}

// Passes a completion to the state of the window it belongs to. With id 0 this is the current
// target's state; a completion id in single-server mode first switches the target to its window.
void CcmdTrs::execTrsDone(UINT id)
{
    CcmdTrsState* state = GetState(id);
    if (state && !state->DoDone(this))
        traceError("CcmdTrs::execTrsDone DoDone Error this=%p,ID=%d", this, int(id));
}

// Sets or clears locks on the selected sentences, or on the caret's sentence when there is no
// usable selection. A selection whose type has bit 0x20 set is treated like none.
void CcmdTrs::execTrsLock(int action)
{
    CcmdPane* edit = GetActiveEdit();
    CdataNBase* model = edit ? edit->GetModel() : nullptr;
    if (!model)
        return;
    const int mode = edit->GetAddressMode();
    int first = 0, last = 0;
    const WORD type = edit->GetSelectionType();
    int s1, p1, side1, s2, p2, side2;
    if (type && !(type & 0x20) && edit->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2)) {
        // The two ends come in the order the selection was made. A selection drawn from sentence 7
        // up to 3 gives first 3 and last 7.
        first = s1 < s2 ? s1 : s2;
        last = s1 < s2 ? s2 : s1;
    } else {
        first = last = edit->GetCaretSentence();
    }
    // A negative result is not a set of flags. Going on with it would turn nearly all bits on in
    // the status written back.
    const int s = model->GetFlags(first, mode);
    if (s < 0)
        return;
    WORD status;
    std::string text;
    // The translation lock is bit 0x0002 and the user lock bit 0x0010. Unlocking clears both,
    // since 0xFFED leaves out 0x0012; the user lock replaces the translation lock. With flags
    // 0x0102, action 2 gives 0x0110 and action 0 gives 0x0100. The other bits stay as they were.
    switch (action) {
    case 0: status = WORD(s & 0xFFED); text = J("翻訳ロックを解除"); break;
    case 1: status = WORD(s | 0x0002); text = J("翻訳ロック"); break;
    default: status = WORD((s & 0xFFFD) | 0x0010); text = J("ユーザーロック"); break;
    }
    CmsgApi* msg = GetMsgApi();
    if (first == last) {
        model->SetFlags(first, status, mode, 1);
        if (msg)
            msg->Display(MSGSTYLE_STATUS, 40270, first, text.c_str());
    } else {
        // The status above was made from the flags of the first sentence alone, so a range is
        // given the action instead of that value.
        model->SetLocks(first, last, action, mode);
        if (msg)
            msg->Display(MSGSTYLE_STATUS, 40271, first, last, text.c_str());
    }
}

void CcmdTrs::execEngineRequest(CengineAccessParam* param)
{
    CengineAccessBase* engine = GetEngineAccess();
    if (!engine || !param)
        return;
    // Only a lock taken here is released here. The server grants a lock again
    // to its holder, so a window whose run holds the lock neither locks nor
    // unlocks: releasing it would hand the engine away in the middle of the run.
    const DcmdTrsRunInfo* ri = GetRunInfo();
    // nKind is set when a run starts and goes back to 0 in Clear, so a value other than 0 means a
    // run of this window is under way.
    const bool heldByRun = ri && ri->nKind != 0;
    const BOOL locked = !heldByRun && engine->Request(eRequestTypeLock, nullptr);
    engine->Request(eRequestTypeTranslate, param);
    // The code is copied before the unlock, because that is a request too and would leave its own
    // result in the engine object.
    param->SetResultCode(engine->GetResultCode());
    if (locked)
        engine->Request(eRequestTypeUnLock, nullptr);
}

// Shows the settings sheet for the document's style, renames the style if the user changed its
// name, and saves the settings. Saving and the last selection happen after a cancel too; applying
// the style to the document and refilling the list need OK.
void CcmdTrs::execTrsSetting(int direction)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    CdataDocParam* doc = GetDocParam(nullptr);
    if (!app || !doc)
        return;
    CdataStyleInfoList& styles = app->GetStyleList();
    CString style = doc->GetStyleName();
    // A style the user did not make keeps its name: the sheet offers no rename.
    const BOOL userStyle = styles.Find(style, direction, STYLEKIND_USER);
    std::unique_ptr<CdataSettingsSheet> sheet =
        CdataDocParam::Services()->CreateSettingsSheet(doc, 0, 0, !userStyle, style);
    if (!sheet || !sheet->SetupPages())
        return;
    const BOOL ok = sheet->DoModal() == IDOK;
    // A rename that fails (a name no file may have, a copy that fails) has
    // shown its message and leaves the settings under the old name.
    if (ok && styles.RenameStyle(style, sheet->GetStyleName(), direction))
        style = sheet->GetStyleName();
    // The path is built from the style name, so this must come after the rename; otherwise the
    // settings would go to the old name.
    sheet->Save(styles.GetStylePath(style, direction, STYLEKIND_NONE | STYLEKIND_SYSTEM | STYLEKIND_USER));
    if (ok) {
        doc->SelectStyle(style, 1);
        host->FillStyleCombo(style, direction);
    }
    host->SelectStyle(style, 0);
}

// Lets the user pick a style in the dialog and then applies whichever one the document parameters
// name afterwards. The dialog's result is not looked at, so this is done after a cancel as well.
void CcmdTrs::execTrsStyle(int direction)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    CdataDocParam* doc = GetDocParam(nullptr);
    CMDIChildWnd* frame = GetTargetFrame();
    if (!app || !doc || (direction != 0 && direction != 1))
        return;
    CtoolTrsStyleDlg dlg(app, doc, direction, FALSE, frame ? CWnd::FromHandle(frame->GetSafeHwnd()) : nullptr);
    dlg.DoModal();
    // The dialog only loaded the styles it showed; the one left in the
    // parameters is now applied and shown.
    const CString style = doc->GetStyleName();
    doc->SelectStyle(style, 1);
    host->FillStyleCombo(style, direction);
    host->SelectStyle(style, 0);
}

// Translates a list of files one after another in this window. Each turn opens a file, waits for
// its translation and saves the output. The call lasts for the whole batch, and a stop reaches it
// through m_bStop in the window's file-run state.
void CcmdTrs::execTrsFileRun(int direction)
{
    CcmdHost* host = CcmdHost::Get();
    CdataAppParam* app = host->GetAppParam();
    CMDIChildWnd* frame = GetTargetFrame();
    CtoolTrsFileRunState* state = host->GetFileRunState(frame);
    CcmdPane* edit = GetActiveEdit();
    CdataNBase* model = edit ? edit->GetModel() : nullptr;
    CmsgApi* msg = GetMsgApi();
    // Messages are still handled while a batch is under way, so the same command can arrive again;
    // m_bRunning keeps a second batch from starting over the first.
    if (!app || !frame || !state || !model || (direction != 0 && direction != 1) || state->m_bRunning)
        return;
    CtoolTrsFileRunDlg dlg(direction, app, CWnd::FromHandle(frame->GetSafeHwnd()));
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<CString> files;
    const int count = dlg.GetFileList(files);
    if (count == 0)
        return;
    // The order matters because the strings are later taken by index: 0 to 2 go with opening a
    // file, 3 to 5 with saving its output.
    const std::vector<CString> filters = {dlg.GetFilterFile(0), dlg.GetFilterScript(0), dlg.GetScript(0),
                                          dlg.GetFilterFile(1), dlg.GetFilterScript(1), dlg.GetScript(1)};
    // The run uses this window; what it showed comes back at the end. A
    // window that holds text keeps it: the originals are never touched.
    CDocument* doc = frame->GetActiveDocument();
    // Read before the window is emptied. The run state keeps the path, and the document is loaded
    // from it again at the end.
    const CString previous = doc ? doc->GetPathName() : CString();
    // Only text with unsaved changes refuses the run. Unmodified text may be cleared, because it
    // can be read again from its path.
    if (!model->IsEmptyDocument() && doc && doc->IsModified()) {
        if (msg)
            msg->Display(MSGSTYLE_BOX_ERROR, "%s", J("ファイル翻訳は空のウィンドウで実行してください。").c_str());
        return;
    }
    host->EmptyDocument(frame, "");
    state->Start(files, dlg.GetCodePage(), count, dlg.GetOutputType(), dlg.GetOutputFolder(), previous,
                 !dlg.IsConfirm(), filters);
    QUILLON_TRACE(4, "**CcmdTrs::execTrsFileRun() frame=%p\n", static_cast<void*>(frame));
    // Without the confirmation box the run asks nothing: each question is
    // answered yes and logged in the work folder with the file it came from.
    if (msg)
        msg->ControlConfirm(!dlg.IsConfirm(), frame->GetSafeHwnd(), app->GetWorkPath().GetString());
    CcmdFileFactory fileFactory;
    for (;;) {
        const CString file = state->GetCurrentFile();
        if (msg)
            msg->SetControlConfirmFileName(file.GetString());
        int fileDirection = -1, sub = 0;
        int kind = app->GetFileKind(file.GetString(), &fileDirection, &sub);
        // CSV and OUT files are opened as plain text. The change comes before the kind is stored
        // and used, so detection, opening and the output type all see the same value.
        if (kind == FILEKIND_CSV || kind == FILEKIND_OUT)
            kind = FILEKIND_TEXT;
        app->m_nCurFileKind = kind;
        int codePage = state->m_nCodePage;
        // Code page 0 asks for detection for each file. If that fails, 0 is passed on to the open
        // command.
        if (codePage == 0) {
            int detected = 0, guessed = -1;
            if (app->PrepareImportFile(file.GetString(), kind, &detected, &guessed))
                codePage = detected;
        }
        DcmdParam open;
        // The open command's values go by position: the words are direction, kind and code page,
        // the strings are the path and then the three import settings.
        open.m_wordArray = {WORD(direction), WORD(kind), WORD(codePage)};
        open.m_strArray = {file, state->m_arrFilters[0], state->m_arrFilters[1], state->m_arrFilters[2], CString()};
        open.m_pPtr = frame;
        DcmdFileParam openArg;
        openArg.m_pParam = &open;
        fileFactory.Execute(ID_CMD_FILE_OPEN_PARAM, &openArg);
        // A file that does not open does not end the batch. It still counts as started, but its
        // translation and saving are skipped and the loop goes on to the next file.
        const BOOL opened = openArg.m_nResult != 0;
        ++state->m_nStarted;
        state->m_bOpenFailed = !opened;
        // Worked out anew for each file, so the user's choice in m_nOutputType stays intact. With
        // type 4 chosen, an HTML file gets 6 and a text file after it gets 4 again.
        state->m_nCurOutputType =
            kind == FILEKIND_HTML && state->m_nOutputType == 4 ? 6 : state->m_nOutputType;
        if (opened && !host->TranslateAllAndWait(frame))
            state->m_bStop = 1;
        // m_bStop may have been set by a stop command during the wait, or just above when the
        // translation did not finish. In both cases nothing is saved for this file.
        if (opened && !state->m_bStop) {
            BOOL renamed = FALSE;
            const CString output = state->TakeOutputPath(&renamed);
            DcmdParam save;
            save.m_wordArray = {WORD(direction)};
            save.m_strArray = {output, state->m_arrFilters[3], state->m_arrFilters[4], state->m_arrFilters[5],
                               app->GetOutputTag(state->m_nCurOutputType)};
            save.m_pPtr = frame;
            DcmdFileParam saveArg;
            saveArg.m_pParam = &save;
            fileFactory.Execute(ID_CMD_FILE_SAVE_PARAM, &saveArg);
            // An earlier input of the same name has its output there already.
            if (renamed && msg)
                msg->Display(
                    MSGSTYLE_BOX_INFO, J("同じ名前の出力があるため、次の名前で保存しました。\r\n%s\r\n→ %s").c_str(),
                    platform::userPath(file.GetString()).c_str(), platform::userPath(output.GetString()).c_str());
        }
        // The stop is tested first, so a stopped batch does not move on in the list. NextFile
        // returning false ends the loop after the last file.
        if (state->m_bStop || !state->NextFile())
            break;
        state->m_bOpenFailed = 0;
        host->EmptyDocument(frame, "");
        host->DispatchPendingMessages();
    }
    // Both values are copied out before Reset, since the restore and the closing message need them
    // after the run state has been cleared.
    const BOOL stopped = state->m_bStop;
    const CString original = state->GetOriginalDocument();
    state->Reset();
    host->EmptyDocument(frame, original.GetString());
    app->m_nCurFileKind = 0;
    if (msg) {
        // Undoes the call made before the loop. Without it, later questions in this window would
        // go on being answered without asking the user.
        msg->ControlConfirm(0, frame->GetSafeHwnd(), nullptr);
        if (stopped)
            msg->Display(MSGSTYLE_BOX_ERROR, MSG_TRS_FILE_STOPPED);
        else
            msg->Display(MSGSTYLE_STATUS, MSG_TRS_FILE_END);
    }
}

void CcmdTrs::execDefwordSetup()
{
    if (CcmdTargetFrame* target = GetTarget())
        target->ShowDefwordSetup();
}

// The translation of a defined word the user registers from a sentence: the
// part of the translation the engine gives for the selected word, when the
// engine translated the sentence itself, sees one word for one word there,
// and takes it for a noun. Anything else leaves the translation to the user.
CString CcmdTrs::defwordTranslation(CcmdPane* pane, int sentence, int side, int from, int length,
                                    CString* headword)
{
    CengineAccessBase* engine = GetEngineAccess();
    CdataNBase* model = pane->GetModel();
    const int mode = pane->GetAddressMode();
    if (!engine || !model)
        return CString();
    // Only these four bits tell where the translation came from. Flags 0x0112 give 0x0100 and
    // pass; 0x0302 give 0x0300 and end here with an empty result.
    const int origin = model->GetFlags(sentence, mode) & 0x0F00;
    if (origin != 0 && origin != 0x0100)
        return CString();
    DcmdEquivSentence d;
    if (!CcmdEquiv::ReadSentence(model, sentence, mode, &d) || d.source.empty() || d.translation.empty())
        return CString();
    const int phrases = d.sourcePhrases[0];
    // The lengths and counts are checked before SendSentence, which stands last so that nothing
    // goes to the engine for a sentence that fails them. The engine needs the sentence before it
    // can answer the equivalence request below.
    if (d.infoLength < 1 || d.infoLength > 64000 || phrases < 0 || phrases > 32 ||
        phrases != d.translationPhrases[0] || !CcmdEquiv::SendSentence(engine, d))
        return CString();
    CengineAccessParam equiv;
    equiv.SetEquivWhichStart(side, from);
    // The block is filled by GetEquiv, so its layout must not change: two counts, then ten ranges
    // of start and length. The source ranges come first and the translation ranges follow
    // directly.
    struct {
        short nSrc, nTrs;
        struct {
            short start, length;
        } range[10];
    } block{};
    int word = -1;
    if (!engine->Request(eRequestTypeGetEquiv, &equiv) || !equiv.GetEquiv(&block, &word) || block.nSrc != 1 ||
        block.nTrs != 1)
        return CString();
    // With exactly one range on each side, range 0 is the source word and range 1 its translation.
    // With more source ranges, index 1 would no longer be the translation.
    const auto& src = block.range[0];
    const auto& trs = block.range[1];
    const auto& mine = block.range[side == 0 ? 0 : 1];
    // A selection must match the engine's word exactly. Selecting 5 bytes from offset 4 fails if
    // the engine's word starts at 4 but is 8 long. Length 0 means no selection, and the engine's
    // word is taken as it is.
    if (length > 0 && (mine.start != from || mine.length != length))
        return CString();
    // Cuts a range out of the text and gives an empty string if it does not fit. In a text of 10
    // bytes, start 6 with count 4 fits, but count 5 does not.
    auto part = [](const std::string& text, short start, short count) {
        return start >= 0 && count > 0 && size_t(start) + size_t(count) <= text.size()
                   ? CString(text.substr(size_t(start), size_t(count)).c_str())
                   : CString();
    };
    // Filled in before the noun test, so the user still gets the headword when the translation is
    // refused below. A headword taken from the selection is kept.
    if (headword->IsEmpty())
        *headword = part(d.source, src.start, src.length);
    CdataDocParam* doc = GetDocParam(GetTargetFrame());
    if (doc)
        doc->ApplyDictToEngine(engine, 0, 0, 0);
    CengineAccessParam list;
    list.SetWord(word, CcmdEquiv::State().nWordListMode);
    const BOOL listed = engine->Request(eRequestTypeGetHinshiList, &list);
    // Called before the result is looked at, so the pair of calls around the request is completed
    // even when the request fails.
    if (doc)
        doc->ApplyDictToEngine(engine, 1, 0, 0);
    if (!listed || list.GetWordList().GetCount() == 0 ||
        list.GetWordList().GetAt(0)->GetWord().CompareNoCase(J("名詞").c_str()) != 0)
        return CString();
    return part(d.translation, trs.start, trs.length);
}

// Collects what can be found at the caret and always hands it to the window, with empty strings
// where nothing was found. The user can then fill in the rest.
void CcmdTrs::execDefwordRegister()
{
    CcmdTargetFrame* target = GetTarget();
    if (!target)
        return;
    CString headword, translation;
    CcmdPane* pane = target->GetActiveEdit();
    CdataNBase* model = pane ? pane->GetModel() : nullptr;
    int sentence = 0, offset = 0;
    short length = 0, side = -1;
    if (model)
        pane->GetCaretPos(&sentence, &offset, &length, &side);
    // The side stays -1 when there is no pane or document, so this test also skips everything that
    // needs the model.
    if (side == 0 || side == 1) {
        // The selection, when it lies in the caret's side of its sentence, is
        // the headword; without one the engine's word at the caret is.
        int from = offset + length, selected = 0;
        int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
        if (pane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2) && s1 == s2 && s1 == sentence &&
            side1 == side2 && side1 == side) {
            const char* text = model->GetText(s1, side1, 1);
            // The ends may come in either order: 9 and 4 give a = 4, b = 9 and a headword of 5
            // bytes. The check against the text length keeps the copy inside the buffer.
            const int a = std::min(p1, p2), b = std::max(p1, p2);
            if (text && a >= 0 && b <= int(std::strlen(text))) {
                headword = CString(text + a, b - a);
                from = a;
                selected = b - a;
            }
        }
        translation = defwordTranslation(pane, sentence, side, from, selected, &headword);
    }
    target->RegisterDefword(headword, translation);
}
