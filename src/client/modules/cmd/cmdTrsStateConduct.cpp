// One sentence of a translation run: skip rules, the translation-memory look-up,
// the engine request with its response timer, the answer stored in the model,
// and the cut of a sentence too long for the engine.
#include "cmdTrsState.h"

#include "cmdHost.h"
#include "cmdTrs.h"
#include "dataAppParam.h"
#include "dataDocParam.h"
#include "cmdPane.h"
#include "dataNBase.h"
#include "engineAccess.h"
#include "libs/mrmsg/msgApi.h"
#include "platform/frame.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTextBytes = 4096;
constexpr int kTextFill = 2049;
constexpr int kInfoBytes = 64000;
constexpr int kPhraseBytes = 200;
constexpr int kPhraseShorts = kPhraseBytes / 2;
constexpr int kMaxPhrases = (kPhraseShorts - 1) / 3;
constexpr int kMaxLength = 1024;

// The memory's answer for the next sentence, looked up while this one's
// request is on its way to the engine, with every input of the look-up it
// stands for. The sentence's turn takes it only when all of them are the same
// again; the change count stands for whatever this process wrote to the memory
// since. Another process's write is not ordered against our run either way: a
// look-up made a moment early is as good as one made at the sentence's turn.
struct DcmdTrsMemoryAhead {
    bool kept = false;
    std::string source;
    int searchBits = 0;
    CengineAccessBase* engine = nullptr;
    CcmdTrsMemory* memory = nullptr;
    unsigned changes = 0;
    int result = -1;
    int tranType = 0;
    char translation[kTextBytes] = {};
    short translationPhrases[kPhraseShorts] = {};

    bool answers(const char* text, int bits, CengineAccessBase* e, CcmdTrsMemory* m) const
    {
        return source == text && searchBits == bits && engine == e && memory == m &&
               changes == m->GetChangeCount();
    }
};

// One window's buffers: an EJ and a JE window may translate at the same time.
struct DcmdTrsBuffers {
    char source[kTextBytes] = {};
    char translation[kTextBytes] = {};
    BYTE info[kInfoBytes] = {};
    int infoLength = 0;
    short sourcePhrases[kPhraseShorts] = {};
    short translationPhrases[kPhraseShorts] = {};
    DcmdTrsMemoryAhead ahead;
};

std::map<CMDIChildWnd*, std::unique_ptr<DcmdTrsBuffers>> s_buffers;

DcmdTrsBuffers& buffersOf(CcmdTrs* cmd)
{
    auto& slot = s_buffers[cmd->GetTargetFrame()];
    if (!slot)
        slot = std::make_unique<DcmdTrsBuffers>();
    return *slot;
}

bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
unsigned word2(const unsigned char* t, int k) { return unsigned(t[k]) << 8 | t[k + 1]; }

void clearStatusLine(CcmdTrs* cmd)
{
    CMDIChildWnd* frame = cmd->GetTargetFrame();
    if (CmsgApi* msg = CcmdBase::GetMsgApi())
        msg->Display(frame ? frame->GetSafeHwnd() : nullptr, MSGSTYLE_STATUS_CLEAR, 0);
}

HWND frameHwnd(CcmdTrs* cmd)
{
    CMDIChildWnd* frame = cmd->GetTargetFrame();
    return frame ? frame->GetSafeHwnd() : nullptr;
}

CdataDocParam* currentDocParam() { return CcmdBase::GetDocParam(nullptr); }

// The answer looked up ahead serves the one turn that follows it, if any.
bool takeAhead(CcmdTrs* cmd)
{
    auto it = s_buffers.find(cmd->GetTargetFrame());
    return it != s_buffers.end() && std::exchange(it->second->ahead.kept, false);
}

// The source as the memory and the blank test see it: past at most 1,025 blanks.
const char* pastBlanks(const char* text)
{
    for (int blanks = 0; (*text == ' ' || *text == '\t') && blanks < 1025; ++blanks)
        ++text;
    return text;
}

// The sentence's mode in the run: its own, unless the run forces one.
WORD sentenceMode(const DcmdTrsRunInfo* ri, CdataNBase* model, int m, int mode)
{
    if (ri->nKind == 2)
        return ri->nMode;
    const int kind = model->GetKind(m, mode);
    return WORD(kind > 0 ? kind : 0);
}

// Whether the sentence's turn asks the memory before the engine.
bool asksMemory(const DcmdTrsRunInfo* ri, CdataNBase* model, int m, int mode, WORD sentMode, CdataDocParam* doc)
{
    const bool forcedNormal = ri->nKind == 2 && sentMode == 0;
    const bool plainRun = ri->nKind == 1 && sentMode == 0;
    const bool useTM = doc && doc->GetUseTM();
    return !ri->bShift && model->GetPhraseKind(m, 0, mode) == 0 && (forcedNormal || plainRun || useTM);
}

// Locked (0x12) or unnumbered (0x08): the turn skips the sentence.
bool isSkipped(WORD status) { return status & 0x1A; }

bool isRunStopped(const DcmdTrsRunInfo* ri) { return !ri || ri->nKind == 0 || (ri->nFlags & TRSRUN_FLAG_STOP); }

// A skipped locked or unnumbered sentence.
int skipWithNotice(CcmdTrs* cmd, DcmdTrsRunInfo* ri, int message)
{
    if (CcmdHost::Get()->GetActiveChildFrame() == cmd->GetTargetFrame())
        if (CmsgApi* msg = CcmdBase::GetMsgApi())
            msg->Display(MSGSTYLE_STATUS, message);
    if (ri->nFirst == ri->nLast) {
        ri->nNotice = 1;
        clearStatusLine(cmd);
    }
    return CcmdTrsState::nextSentence(cmd);
}

int emptyTranslation(CcmdTrs* cmd, CdataNBase* model, int m, int mode, CcmdPane* edit)
{
    model->SetText(m, 1, "", mode, 1);
    edit->FlushDirtySentence(1);
    return CcmdTrsState::nextSentence(cmd);
}

// The end of a part for the model: the byte after the character holding `last`,
// found by walking from the part's start so that a trail byte with a lead
// byte's value is not taken for one.
int partEnd(const char* text, int start, int last)
{
    int p = start;
    while (p <= last && text[p])
        p += isLead(static_cast<unsigned char>(text[p])) && text[p + 1] ? 2 : 1;
    return p;
}

// Answers from the translation memory; 1 when its hit was posted as completion,
// 0 no hit, -1 the stop came during the search. `asked` is the memory when it
// was searched; `ahead` whether the answer kept for this turn may serve. The
// caret is placed (placeCaret) before the memory is started, before a search
// and before a hit is written.
int answerFromMemory(CcmdTrs* cmd, DcmdTrsRunInfo* ri, DcmdTrsBuffers& buf, const char* source, int m, int mode,
                     CcmdPane* edit, int searchBits, bool ahead, CcmdTrsMemory** asked,
                     const std::function<void()>& placeCaret)
{
    CcmdHost* host = CcmdHost::Get();
    if (searchBits == 0)
        return 0;
    if (host->IsTmSearching()) {
        ++ri->nTmBusySkips;
        return 0;
    }
    // A memory that starts on its first use shows its messages from here:
    // the caret is on the sentence by then. An answer looked up ahead found
    // the memory ready already, and it never becomes unready again.
    if (!ahead)
        placeCaret();
    CcmdTrsMemory* trm = host->InitTrm();
    if (!trm || !trm->IsReady() || (ri->nFlags & TRSRUN_FLAG_STOP))
        return 0;
    ri->nFlags |= TRSRUN_FLAG_TM_PENDING;
    *asked = trm;
    const DcmdTrsMemoryAhead& kept = buf.ahead;
    const bool fromAhead = ahead && kept.answers(source, searchBits, cmd->GetEngineAccess(), trm);
    if (fromAhead) {
        std::memcpy(buf.translation, kept.translation, sizeof buf.translation);
        std::memcpy(buf.translationPhrases, kept.translationPhrases, sizeof buf.translationPhrases);
    } else {
        // A search of its own may show the memory's messages: the caret is on
        // the sentence by then.
        placeCaret();
        buf.translation[0] = '\0';
        std::memset(buf.translationPhrases, 0, sizeof buf.translationPhrases);
    }
    if ((fromAhead ? kept.result
                   : trm->TMSrch2(cmd->GetEngineAccess(), source, buf.translation, kTextBytes, searchBits,
                                  buf.sourcePhrases, buf.translationPhrases)) != 0)
        return 0;
    placeCaret();
    buf.translation[kTextBytes - 1] = '\0';
    if (ri->nFlags & TRSRUN_FLAG_STOP)
        return 1;
    CdataNBase* model = edit->GetModel();
    const int k = (fromAhead ? kept.tranType : trm->TMGetTranType()) & 7;
    const WORD status = k == 1 ? 0x0201 : k == 2 ? 0x0401 : k == 4 ? 0x0301 : 0x0001;
    model->SetText(m, 1, buf.translation, mode, 1);
    model->SetFlags(m, status, mode, 1);
    model->SetKind(m, ri->nMode, mode, 1);
    CengineAccessParam info;
    int length = 0;
    const BYTE* bytes = nullptr;
    if (k == 4 && cmd->GetEngineAccess()->Request(eRequestTypeTranslateInfo, &info))
        bytes = info.GetTranslateInfo(&length);
    if (bytes && length > 0 && length <= kInfoBytes) {
        model->ApplyTranslateColors(m, mode, bytes, length, buf.translationPhrases);
        model->SetTranslateInfo(m, mode, length, bytes, buf.sourcePhrases, buf.translationPhrases, 0);
    } else {
        model->ApplyTranslateColors(m, mode, nullptr, 0, nullptr);
    }
    model->SetInfoOffset(m, -1, mode, 0);
    model->SetTranslateInfo(m, mode, 0, nullptr, nullptr, nullptr, 0);
    edit->FlushDirtySentence(1);
    CcmdTrsState::postCompletion(cmd);
    return 1;
}

// Sentence m's request is on its way: the memory is asked now for m+1, as
// m+1's turn would ask it, so that the turn need not wait for it after m's
// completion. Only a memory this turn searched already is asked, so nothing
// is started early, and a sentence its turn would skip, cut or leave to the
// engine is not looked up. Our memory library ignores the engine it is
// handed, so the look-up never calls the connection whose request is out.
void lookUpAhead(CcmdTrs* cmd, DcmdTrsRunInfo* ri, DcmdTrsBuffers& buf, CdataNBase* model, int mode,
                 CcmdTrsMemory* trm, int searchBits)
{
    const int n = ri->nCurrent + 1;
    if (n > ri->nLast || (ri->nFlags & TRSRUN_FLAG_STOP))
        return;
    const int flags = model->GetFlags(n, mode);
    if (isSkipped(WORD(flags > 0 ? flags & 0xFF : 0)))
        return;
    if (!asksMemory(ri, model, n, mode, sentenceMode(ri, model, n, mode), currentDocParam()))
        return;
    const int len = model->GetLength(n, 0, mode == 1 ? 1 : 3, 0);
    if (len <= 0 || len > kMaxLength || CcmdHost::Get()->IsTmSearching() || !trm->IsReady())
        return;
    char plain[kTextFill + 1];
    model->GetPlainText(n, 0, plain, sizeof plain, mode);
    const char* text = pastBlanks(plain);
    if (!*text)
        return;
    DcmdTrsMemoryAhead& a = buf.ahead;
    CengineAccessBase* engine = cmd->GetEngineAccess();
    // Taken before the look-up: a change made while it runs spoils the answer.
    a.changes = trm->GetChangeCount();
    a.translation[0] = '\0';
    std::memset(a.translationPhrases, 0, sizeof a.translationPhrases);
    // The turn hands over its phrase array with a count of 0, as this one.
    const short noPhrases[kPhraseShorts] = {};
    a.result = trm->TMSrch2(engine, text, a.translation, kTextBytes, searchBits, noPhrases, a.translationPhrases);
    a.tranType = a.result == 0 ? trm->TMGetTranType() : 0;
    a.source = text;
    a.searchBits = searchBits;
    a.engine = engine;
    a.memory = trm;
    a.kept = true;
}

}  // namespace

void CcmdTrsState::forgetMemoryAhead(CMDIChildWnd* frame)
{
    if (auto it = s_buffers.find(frame); it != s_buffers.end())
        it->second->ahead.kept = false;
}

void CcmdTrsState::releaseBuffers(CMDIChildWnd* frame) { s_buffers.erase(frame); }

int CcmdTrsState::doTranslateOne(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    const bool ahead = takeAhead(cmd);
    if (isRunStopped(ri))
        return 0;
    pumpMessage(cmd);
    if (isRunStopped(ri))
        return 0;
    CcmdTargetFrame* target = cmd->GetTarget();
    CcmdPane* edit = cmd->GetActiveEdit();
    CdataNBase* model = edit ? edit->GetModel() : nullptr;
    CengineAccessBase* engine = cmd->GetEngineAccess();
    if (!target || !model || !engine)
        return 0;
    const int m = ri->nCurrent;
    const int mode = edit->GetAddressMode();
    edit->FlushDirtySentence(1);
    edit->SetTranslatingMark(m);
    // The caret goes to the sentence and the pane scrolls to it once a turn,
    // ahead of whatever else of the turn shows or writes the sentence. Nothing
    // before that reads the caret or the scroll position (the tag marks do
    // not repaint), so a sentence that goes to the engine gets its caret while
    // its request is on its way; every other turn gets it where it leaves.
    bool caretPlaced = false;
    const std::function<void()> placeCaret = [&] {
        if (std::exchange(caretPlaced, true))
            return;
        edit->SetCaretPos(m, 0, 0, 0, mode, 0);
        edit->EnsureCaretVisible();
    };

    ri->nMode = sentenceMode(ri, model, m, mode);
    const int hint = cmd->GetTranKind() == 1 ? ri->nMode << 4 : ri->nMode;
    const int flags = model->GetFlags(m, mode);
    const WORD status = WORD(flags > 0 ? flags & 0xFF : 0);
    if (status & 0x12) {
        placeCaret();
        ++ri->nLockedSkips;
        return skipWithNotice(cmd, ri, TRS_MSG_LOCKED);
    }
    if (status & 0x08) {
        placeCaret();
        return skipWithNotice(cmd, ri, TRS_MSG_UNNUMBERED);
    }
    ri->nNotice = 0;

    const bool forcedNormal = ri->nKind == 2 && ri->nMode == 0;
    if (!forcedNormal && model->MarkTags(m, mode) < 0) {
        placeCaret();
        return nextSentence(cmd);
    }
    const int lengthType = mode == 1 ? 1 : 3;
    int len = model->GetLength(m, 0, lengthType, 0);
    if (len > kMaxLength) {
        placeCaret();
        if (model->SplitAt(m, kMaxLength, mode) < 0) {
            clearStatusLine(cmd);
            return nextSentence(cmd);
        }
        ++ri->nLast;
        edit->RedrawSentence(m, 0, 0, 0);
        len = model->GetLength(m, 0, lengthType, 0);
    }
    DcmdTrsBuffers& buf = buffersOf(cmd);
    model->GetPlainText(m, 0, buf.source, kTextFill + 1, mode);
    const char* text = pastBlanks(buf.source);
    if (len <= 0 || !*text) {
        placeCaret();
        model->SetText(m, 1, "", mode, 1);
        model->SetFlags(m, 0, mode, 1);
        return nextSentence(cmd);
    }

    CdataDocParam* doc = currentDocParam();
    const BOOL tmOnly = doc && doc->IsTMOnly();
    const int searchBits = doc ? doc->GetTMSearchMode() : 0;
    CcmdTrsMemory* asked = nullptr;
    if (asksMemory(ri, model, m, mode, ri->nMode, doc)) {
        buf.sourcePhrases[0] = 0;
        const int answered =
            answerFromMemory(cmd, ri, buf, text, m, mode, edit, searchBits, ahead, &asked, placeCaret);
        if (answered)
            return 1;
        ri->nFlags &= BYTE(~TRSRUN_FLAG_TM_PENDING);
        if (tmOnly) {
            placeCaret();
            return emptyTranslation(cmd, model, m, mode, edit);
        }
    } else if (tmOnly && !ri->bShift) {
        placeCaret();
        return emptyTranslation(cmd, model, m, mode, edit);
    }

    // The visible text again, bounded by the source buffer.
    const char* whole = model->GetText(m, 0, mode);
    std::vector<char> visible(std::strlen(whole ? whole : "") + 2);
    const int visibleLength = model->GetVisibleText(m, visible.data(), mode);
    if (visibleLength <= 0) {
        placeCaret();
        model->SetText(m, 1, "", mode, 1);
        return nextSentence(cmd);
    }
    std::strncpy(buf.source, visible.data(), kTextFill);
    buf.source[kTextFill] = '\0';

    // The engine's phrase array holds at most 32 phrases in its 200 bytes; more
    // would overrun it, so such a sentence is refused like an unreadable one.
    std::memset(buf.sourcePhrases, 0, sizeof buf.sourcePhrases);
    const short* phrases = model->GetPhrases(m, 0, mode);
    const int phraseCount = phrases ? phrases[0] : 0;
    if (phraseCount < 0 || phraseCount > kMaxPhrases ||
        (phrases && model->GetPhraseTable(m, 0, mode, buf.sourcePhrases) < 0)) {
        placeCaret();
        if (CmsgApi* msg = CcmdBase::GetMsgApi())
            msg->Display(frameHwnd(cmd), MSGSTYLE_BOX_WARN, TRS_MSG_PHRASES, ri->nLast - ri->nFirst);
        return nextSentence(cmd);
    }
    // The status is written after the caret, as it may repaint the pane.
    auto markSent = [&] {
        placeCaret();
        model->SetFlags(m, status, mode, 1);
    };
    if (isRunStopped(ri)) {
        markSent();
        return 0;
    }

    const UINT completion = CcmdHost::Get()->IsMultiServer() ? UINT(TRS_CMD_DONE_MULTI) : target->m_nCompletionCmdId;
    CengineAccessParam request;
    request.SetTranslateOriginalText(hint, buf.source);
    request.SetTranslatePhraseOrg(buf.sourcePhrases, (1 + 3 * phraseCount) * 2);
    request.SetTranslateCmdID(completion);
    // While the request travels to the server the caret and the status go to
    // the sentence, the held trace lines are written and the next sentence's
    // memory answer is looked up: work that would otherwise wait for this
    // sentence's completion. A request that was not sent runs it all after.
    request.SetWhileSent([&] {
        markSent();
        CtraceApi::WriteHeldLines();
        if (asked)
            lookUpAhead(cmd, ri, buf, model, mode, asked, searchBits);
    });
    const BOOL sent = engine->Request(eRequestTypeTranslate, &request);
    request.RunWhileSent();
    if (sent) {
        CdataAppParam* app = CcmdHost::Get()->GetAppParam();
        const int timeOut = app ? app->m_nTimeOut : 60000;
        target->SetResponseTimer(target->m_nCompletionCmdId, UINT(timeOut + timeOut / 2));
        return 1;
    }
    model->SetText(m, 1, "", mode, 1);
    edit->RedrawSentence(m, 0, 0, 0);
    clearStatusLine(cmd);
    const int rc = engine->GetResultCode();
    int level = 0;
    CmsgApi* msg = CcmdBase::GetMsgApi();
    const int id = msg ? msg->GetId(rc, &level) : 0;
    if (msg && id == MSGID_UNKNOWN) {
        msg->Display(frameHwnd(cmd), MSGSTYLE_BOX_WARN, TRS_MSG_REFUSED, m, rc);
        level = 3;
    } else if (msg) {
        msg->Display(rc, "");
    }
    if ((level & 0xFF) == 3) {
        postCompletion(cmd);
        changeState(cmd, "CcmdTrsStateDone");
        return 0;
    }
    return nextSentence(cmd);
}

int CcmdTrsStateConduct::DoDone(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    CcmdTargetFrame* target = cmd->GetTarget();
    if (!ri || !target)
        return 0;
    // The completion's trace lines are written while the next request is on
    // its way (doTranslateOne), or when this returns.
    struct TraceHold {
        TraceHold() { CtraceApi::HoldLines(true); }
        ~TraceHold() { CtraceApi::HoldLines(false); }
    } hold;
    QUILLON_TRACE(4, "CcmdTrsStateConduct::DoDone() nCurrent=%d,nFlags=%x,kind=%d,frame=%p", ri->nCurrent, ri->nFlags,
                  cmd->GetTranKind(), static_cast<void*>(cmd->GetTargetFrame()));
    if (ri->nFlags & TRSRUN_FLAG_FINISHED) {
        changeState(cmd, "CcmdTrsStateDone");
        return endRun(cmd);
    }
    if (ri->nKind == 0) {
        clearStatusLine(cmd);
        return 1;
    }
    if (ri->nFlags & TRSRUN_FLAG_TM_PENDING) {
        ri->nFlags &= BYTE(~TRSRUN_FLAG_TM_PENDING);
    } else if (ri->nCurrent < 1) {
        clearStatusLine(cmd);
        changeState(cmd, "CcmdTrsStateDone");
        return endRun(cmd);
    } else {
        CcmdPane* edit = cmd->GetActiveEdit();
        CdataNBase* model = edit ? edit->GetModel() : nullptr;
        CengineAccessBase* engine = cmd->GetEngineAccess();
        if (!model || !engine)
            return 0;
        const int m = ri->nCurrent;
        const int mode = edit->GetAddressMode();
        DcmdTrsBuffers& buf = buffersOf(cmd);
        const int flags = model->GetFlags(m, mode);
        WORD status = WORD(flags > 0 ? flags : 0);
        buf.translationPhrases[0] = buf.sourcePhrases[0];
        CengineAccessParam result;
        result.SetTranslateBufferSize(2048);
        BOOL ok = engine->Request(eRequestTypeTranslateResult, &result);
        target->KillResponseTimer(target->m_nCompletionCmdId);
        int infoLength = 0, phraseLength = 0;
        const BYTE* info = ok ? result.GetTranslateInfo(&infoLength) : nullptr;
        const BYTE* phrases = ok ? result.GetTranslatePhraseTrs(&phraseLength) : nullptr;
        // An answer larger than the buffers is refused, never copied past them.
        const bool oversize = ok && (infoLength < 0 || infoLength > kInfoBytes || phraseLength < 0 ||
                                     phraseLength > kPhraseBytes || std::strlen(result.GetTranslateText()) >= kTextBytes);
        if (oversize)
            ok = FALSE;
        if (ok) {
            std::strcpy(buf.translation, result.GetTranslateText());
            if (ri->nFlags & TRSRUN_FLAG_STOP) {
                edit->FlushDirtySentence(1);
                changeState(cmd, "CcmdTrsStateDone");
                return endRun(cmd);
            }
            ri->nSplitRetry = 0;
            model->SetText(m, 1, buf.translation, mode, 1);
            status = WORD((status & 0x00FE) | 0x0101);
            std::memcpy(buf.info, info, size_t(infoLength));
            buf.infoLength = infoLength;
            std::memset(buf.translationPhrases, 0, sizeof buf.translationPhrases);
            if (phrases && phraseLength > 0)
                std::memcpy(buf.translationPhrases, phrases, size_t(phraseLength));
            model->SetTranslateInfo(m, mode, buf.infoLength, buf.info, buf.sourcePhrases, buf.translationPhrases, 1);
            model->SetFlags(m, status, mode, 1);
            model->SetKind(m, ri->nMode, mode, 1);
            model->CommitCurrent();
            edit->SetDirtySentence(m);
            model->ClearUndo();
            if (mode != 1)
                edit->MoveCaret(m, model->GetLength(m, 1, 3, 0), 1);
        } else {
            const int rc = oversize ? ENGINE_RC_OUT_OF_MEMORY : engine->GetResultCode();
            int level = 0;
            CmsgApi* msg = CcmdBase::GetMsgApi();
            const int id = msg ? msg->GetId(rc, &level) : 0;
            QUILLON_TRACE(1,
                          "CcmdTrsStateConduct::DoDone() eRequestTypeTranslateResult nId = %d,nRetCode = %d,"
                          "nLevel = %x(%d),count = %d",
                          id, rc, level, level, m);
            const bool tooLong = !oversize && (rc == ENGINE_RC_CANNOT_TRANSLATE || rc == ENGINE_RC_TOO_COMPLEX ||
                                               rc == ENGINE_RC_TOO_LONG || rc == ENGINE_RC_OUT_OF_MEMORY);
            if (tooLong && m == ri->nSplitRetry) {
                model->ClearPhrases(m, 0, mode, 1);
            } else if (tooLong && splitLongSentence(cmd)) {
                // The resend decides the run's next step itself: a refused
                // one has already moved on to the next sentence or ended the
                // run, so nothing more is sent from here.
                ri->nSplitRetry = m;
                if (doTranslateOne(cmd))
                    return showProgress(cmd);
                ri->nSplitRetry = 0;
                return 0;
            }
            ri->nSplitRetry = 0;
            clearStatusLine(cmd);
            edit->FlushDirtySentence(1);
            if (ri->nFirst == ri->nLast || (level & 0xFF) == 3) {
                CcmdHost::Get()->ActivateFrame(cmd->GetTargetFrame());
                if (msg)
                    msg->Display(rc, "");
                postCompletion(cmd);
                changeState(cmd, "CcmdTrsStateDone");
                return 0;
            }
        }
    }
    if (ri->nCurrent + 1 > ri->nLast) {
        postCompletion(cmd);
        changeState(cmd, "CcmdTrsStateDone");
        return 1;
    }
    ++ri->nCurrent;
    if (doTranslateOne(cmd))
        return showProgress(cmd);
    return 0;
}

BOOL CcmdTrsStateConduct::splitLongSentence(CcmdTrs* cmd)
{
    DcmdTrsRunInfo* ri = cmd->GetRunInfo();
    CcmdPane* edit = cmd->GetActiveEdit();
    CdataNBase* model = edit ? edit->GetModel() : nullptr;
    if (!ri || !model)
        return FALSE;
    DcmdTrsBuffers& buf = buffersOf(cmd);
    if (buf.sourcePhrases[0] > 0)
        return FALSE;
    DcmdTrsSplit split;
    if (!findSplitPoint(buf.source, edit->IsEJ(), &split))
        return FALSE;
    const int mode = edit->GetAddressMode();
    const int end1 = partEnd(buf.source, split.firstStart, split.firstLast);
    const int end2 = partEnd(buf.source, split.secondStart, split.secondLast);
    if (model->AddPhrase(ri->nCurrent, split.firstStart, end1, 0, mode, 5, 1, 0, 0) < 0 ||
        model->AddPhrase(ri->nCurrent, split.secondStart, end2, 0, mode, 5, 1, 0, 0) < 0) {
        model->ClearPhrases(ri->nCurrent, 0, mode, 1);
        return FALSE;
    }
    return TRUE;
}

namespace {

bool oneOf(char c, const char* set) { return c && std::strchr(set, c); }

bool splitEnglish(const unsigned char* t, int L, int* cutOut, int* eOut, int* jOut, int* lOut)
{
    const char* s = reinterpret_cast<const char*>(t);
    int j = 0;
    while (j < L && t[j] <= 0x20)
        ++j;
    while (L > 0 && (oneOf(s[L - 1], ".?!;:") || t[L - 1] <= 0x20))
        --L;
    if (L == 0)
        return false;
    const int n = L - j, from = j + n / 4, limit = j + 3 * n / 4;
    int cut = 0, e = 0, lastComma = 0;
    for (int k = from; k < L; ++k) {
        if (s[k] != ',')
            continue;
        if (L - k <= cut || k > limit)
            break;
        lastComma = k;
        int m = k + 1;
        while (m < L && oneOf(s[m], " ,.?!;:"))
            ++m;
        if (m >= L)
            break;
        if (m > k + 1) {
            cut = k;
            e = m;
        }
        k = m - 1;
    }
    if (!cut && lastComma > 0) {
        cut = lastComma;
        e = lastComma + 1;
    }
    const bool byComma = cut > 0;
    for (int k = from; !byComma && k < L; ++k) {
        if (s[k] != ' ')
            continue;
        if (L - k <= cut || k > limit)
            break;
        cut = k;
        e = k + 1;
        while (e < L && s[e] == ' ')
            ++e;
    }
    *cutOut = cut, *eOut = e, *jOut = j, *lOut = L;
    return cut > 0;
}

bool isCutMark(unsigned w)
{
    switch (w) {
    case 0x8142: case 0x8141: case 0x8143: case 0x8148: case 0x8149: case 0x8147: case 0x8146: return true;
    default: return false;
    }
}

bool isPassedOver(unsigned w) { return w == 0x8176 || w == 0x8144 || isCutMark(w); }
bool isTrimmed(unsigned w) { return w == 0x8140 || w == 0x8144 || isCutMark(w); }

bool splitJapanese(const unsigned char* t, int L, int* cutOut, int* eOut, int* jOut, int* lOut)
{
    const char* s = reinterpret_cast<const char*>(t);
    int j = 0;
    while (j < L && (t[j] <= 0x20 || (j + 1 < L && word2(t, j) == 0x8140)))
        j += t[j] <= 0x20 ? 1 : 2;
    for (;;) {
        if (L > 0 && (oneOf(s[L - 1], ".?!;:") || t[L - 1] <= 0x20))
            --L;
        else if (L > 1 && isTrimmed(word2(t, L - 2)))
            L -= 2;
        else
            break;
    }
    if (L <= 0)
        return false;
    const int n = L - j, limit = j + 3 * n / 4;
    int q = j;
    while (q < j + n / 4 - 1)
        q += t[q] > 0x80 ? 2 : 1;
    int cut = 0, e = 0;
    for (int k = q; k <= limit && L - k > cut;) {
        if (t[k] > 0x80) {
            if (k + 1 < L && isCutMark(word2(t, k))) {
                int m = k + 2;
                while (m < L && (t[m] == ' ' || (m + 1 < L && isPassedOver(word2(t, m)))))
                    m += t[m] == ' ' ? 1 : 2;
                if (m >= L)
                    break;
                cut = k, e = m, k = m;
            } else {
                k += 2;
            }
        } else if (k + 1 < L && oneOf(s[k], ",.?!;:") && s[k + 1] == ' ') {
            int m = k + 2;
            while (m < L && oneOf(s[m], " ,.?!;:"))
                ++m;
            if (m >= L)
                break;
            cut = k, e = m, k = m;
        } else {
            k += 1;
        }
    }
    // Otherwise the last hiragana before a kanji inside the window.
    const bool byPunctuation = cut > 0;
    for (int k = q; !byPunctuation && k <= limit && L - k > cut; k += t[k] > 0x80 ? 2 : 1)
        if (k + 2 < L && t[k] == 0x82 && t[k + 1] >= 0x92 && t[k + 1] <= 0xFC && t[k + 2] >= 0x88)
            cut = e = k + 2;
    *cutOut = cut, *eOut = e, *jOut = j, *lOut = L;
    return cut > 0;
}

}  // namespace

bool CcmdTrsStateConduct::findSplitPoint(const char* text, bool bEnglishSource, DcmdTrsSplit* split)
{
    if (!text || !*text || !split)
        return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const int length = int(std::strlen(text));
    int cut = 0, e = 0, j = 0, L = 0;
    const bool found = bEnglishSource ? splitEnglish(t, length, &cut, &e, &j, &L)
                                      : splitJapanese(t, length, &cut, &e, &j, &L);
    if (!found)
        return false;
    split->firstStart = WORD(j);
    split->firstLast = WORD(cut - 1);
    split->secondStart = WORD(e);
    split->secondLast = WORD(L - 1);
    return true;
}
