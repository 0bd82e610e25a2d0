// The translation-memory commands of the pair pane and the bulk registration.
#include "cmdTrm.h"

#include "cmdHost.h"
#include "dataNBase.h"
#include "dataNPane.h"
#include "findCancelDlg.h"
#include "msgApi.h"
#include "trmCollectEntryDlg.h"
#include "cmdPane.h"
#include "trmAccessManage.h"
#include "trmSharedFiles.h"

#include "platform/docview.h"
#include "platform/files.h"
#include "platform/frame.h"
#include "platform/literal.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The commands' text buffers; reads take at most 2049 bytes of a side.
constexpr int kBufferSize = 4096;
constexpr int kReadLimit = 2049;
// All the commands here share these two buffers, and readPair overwrites both. A text needed after
// the next read must be copied first, as execConfirmPair does with the source.
char g_source[kBufferSize];
char g_translation[kBufferSize];

// Bits of a sentence's flag word. The two locks lie in the low byte and kOriginMachine in the high
// byte, which execConfirmPair relies on when it masks with 0x00FF.
constexpr WORD kTransLock = 0x0002;
constexpr WORD kUserLock = 0x0010;
constexpr WORD kOriginMachine = 0x0100;

constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

// These three tests decide which scopes the registration dialog offers; a scope whose counters are
// all 0 is left out.
bool anyCaret(const DtrmCollectStat& t)
{
    return t.nCaretUnlocked || t.nCaretTransLocked || t.nCaretUserLocked || t.nCaretBookmarked;
}
bool anySelection(const DtrmCollectStat& t)
{
    return t.nSelUnlocked || t.nSelTransLocked || t.nSelUserLocked || t.nSelBookmarked;
}
bool anyAll(const DtrmCollectStat& t)
{
    return t.nAllUnlocked || t.nAllTransLocked || t.nAllUserLocked || t.nAllBookmarked;
}

void log(int entry, long code, const char* text)
{
    CsharedFileMgr::GetInstance()->WriteErrorLog("cmdTrm", entry, code, text, -1);
}

}  // namespace

void CcmdTrm::Execute(UINT nID, void*)
{
    switch (nID) {
    // Only this command may bring up the memory's bar; execRegisterCurrent passes FALSE and leaves
    // the bar as it is.
    case ID_CMD_TRM_SELECT_CURRENT: execSelectCurrent(TRUE); break;
    case ID_CMD_TRM_CONFIRM_PAIR: execConfirmPair(); break;
    case ID_CMD_TRM_REGISTER_CURRENT: execRegisterCurrent(); break;
    case ID_CMD_TRM_REGISTER_BATCH: execRegisterBatch(); break;
    default: break;
    }
}

// The manager is fetched once and kept. While it is missing, each call initialises and asks again,
// so a failed start does not block later commands.
BOOL CcmdTrm::ensureManager()
{
    if (!m_pTrmAccess) {
        m_pHost->InitTrm();
        m_pTrmAccess = m_pHost->GetTrmAccessManage(FALSE);
    }
    return m_pTrmAccess != nullptr;
}

// The conditional applies to the whole && expression: 0 needs both a translation and the
// kOriginMachine bit. An empty translation gives 1 whatever the flags say.
int CcmdTrm::pairFlag(int sentence, const char* translation)
{
    int status = m_pHost->GetModel()->GetFlags(sentence, m_pHost->GetAddressMode());
    return *translation && (status & kOriginMachine) ? 0 : 1;
}

void CcmdTrm::readPair(int sentence)
{
    CdataNBase* model = m_pHost->GetModel();
    int mode = m_pHost->GetAddressMode();
    // Both buffers are emptied first, so a read that writes nothing yields an empty side and not
    // the text of the sentence read before.
    g_source[0] = g_translation[0] = '\0';
    model->GetPlainText(sentence, 0, g_source, kReadLimit, mode);
    model->GetPlainText(sentence, 1, g_translation, kReadLimit, mode);
}

void CcmdTrm::box(int style, const CString& text)
{
    if (CmsgApi* msg = m_pHost->GetMsgApi())
        msg->Display(style, "%s", text.GetString());  // names and paths are no format
}

BOOL CcmdTrm::execSelectCurrent(BOOL bShowBar)
{
    int s = m_pHost->GetCaretSentence();
    readPair(s);
    // One filled side is enough to hand the pair over; only a sentence empty on both sides is
    // refused.
    if (!g_source[0] && !g_translation[0])
        return FALSE;
    int flag = pairFlag(s, g_translation);
    if (!m_pHost->HasMainFrame())
        return FALSE;
    if (bShowBar && !m_pHost->IsTmBarVisible())
        m_pHost->ShowTmBar();
    if (!ensureManager())
        return FALSE;
    m_pTrmAccess->TMSetSentencePair(g_source, g_translation, flag);
    return TRUE;
}

// Takes the pair from the memory's window into the caret's sentence. The translation is replaced
// outright, the source only where the document had none.
void CcmdTrm::execConfirmPair()
{
    CdataNBase* model = m_pHost->GetModel();
    int mode = m_pHost->GetAddressMode();
    int s = m_pHost->GetCaretSentence();
    g_source[0] = '\0';
    model->GetPlainText(s, 0, g_source, kReadLimit, mode);
    // The copy is needed because TMGetSrcText writes into the same buffer a few lines further on.
    CString kept = g_source;
    if (!ensureManager())
        return;
    m_pTrmAccess->TMGetSrcText(g_source, kBufferSize);
    m_pTrmAccess->TMGetTrnText(g_translation, kBufferSize, 1);
    if (kept.IsEmpty())
        model->SetText(s, 0, g_source, mode, 0);
    model->SetText(s, 1, g_translation, mode, 0);
    int status = model->GetFlags(s, mode);
    // Keeps the low byte, drops the old high byte and sets the two new bits. Flags of 0x0410
    // become 0x0112: the user lock 0x0010 stays, 0x0400 goes, 0x0100 and 0x0002 are added.
    model->SetFlags(s, static_cast<WORD>((status & 0x00FF) | kOriginMachine | kTransLock), mode, 0);
    model->CommitCurrent();
    CdataNPane* pane = m_pHost->GetPane();
    pane->ClearMarks(0);
    m_pHost->SetDirtySentence(s);
    // The caret goes behind the last character of the translation, whose length is taken after the
    // new text was set.
    pane->SetCaretPos(s, m_pHost->GetCharCount(s, 1), 0, 1, mode, 0);
    pane->Redraw(1, 1, -1, 6);
}

// Registers what the memory's window shows, but only once the caret's pair
// was handed to it: a sentence empty on both sides would register whatever
// pair the window still showed from before.
void CcmdTrm::execRegisterCurrent()
{
    if (!execSelectCurrent(FALSE))
        return;
    if (!m_pHost->HasMainFrame() || !ensureManager())
        return;
    m_pTrmAccess->TMAddSentencePair();
}

// Counts the full pairs, lets the user choose among them, registers, then reports. m_stat serves
// both halves: the counts feed the dialog, and registerSentences adds the results to the same
// record.
void CcmdTrm::execRegisterBatch()
{
    if (m_pHost->HasMainFrame())
        ensureManager();
    m_stat.Reset();
    if (!countSentences()) {
        box(MSGSTYLE_BOX_WARN, J("登録できる文がないため処理を中断します。").c_str());
        return;
    }
    const DtrmCollectStat& t = m_stat;
    // With the caret on a half-empty sentence, no selection and full pairs elsewhere, only
    // TRM_SCOPE_ALL is offered.
    int scopes = (anyCaret(t) ? TRM_SCOPE_CARET : 0) | (anySelection(t) ? TRM_SCOPE_SELECTION : 0) |
                 (anyAll(t) ? TRM_SCOPE_ALL : 0);
    DtrmCollectChoice choice;
    if (m_pHost->RunCollectDialog(m_stat, scopes, choice) != kIdOk)
        return;
    // False means that nothing was registered, so no result is shown. A cancelled run returns TRUE
    // and still reports its counts.
    if (!registerSentences(choice))
        return;
    CString text;
    text.Format(J("%ld 文が翻訳メモリに登録されました。").c_str(), static_cast<long>(t.nRegistered));
    box(MSGSTYLE_STATUS, text);
    text.Format(J("<処理結果>\r\n----------------------------------------\r\n　指定された内容にマッチした文数 ： %ld 文\r\n"
                  "----------------------------------------\r\n　登録に成功した ： %ld 文\r\n　登録に失敗した ： %ld 文\r\n"
                  "　登録済みのためスキップした ： %ld 文\r\n　原文もしくは訳文が空だった ： %ld 文\r\n"
                  "　キャンセルした ： %ld 文\r\n")
                    .c_str(),
                static_cast<long>(t.nMatched), static_cast<long>(t.nRegistered), static_cast<long>(t.nFailed),
                static_cast<long>(t.nSkipped), static_cast<long>(t.nEmpty), static_cast<long>(t.nCancelled));
    box(MSGSTYLE_BOX_INFO, text);
}

// Besides the counters this fills the caret, selection and last-sentence members, from which
// registerSentences later takes its range; it therefore has to run before the dialog.
BOOL CcmdTrm::countSentences()
{
    CdataNBase* model = m_pHost->GetModel();
    int mode = m_pHost->GetAddressMode();
    m_nCaretSentence = m_pHost->GetCaretSentence();
    // Bit 0x10 of the selection type tells whether the first and last sentence are to be used at
    // all.
    bool selection = (m_pHost->GetSelectedSentences(&m_nSelFirst, &m_nSelLast) & 0x10) != 0;
    m_nLastSentence = m_pHost->GetLastSentence();
    DtrmCollectStat& t = m_stat;
    for (int s = 1; s <= m_nLastSentence; ++s) {
        readPair(s);
        if (!g_source[0] || !g_translation[0])
            continue;
        int status = model->GetFlags(s, mode);
        uint64_t mask = model->GetBookmarkMask(s, mode);
        bool caret = s == m_nCaretSentence;
        bool inSel = selection && m_nSelFirst <= s && s <= m_nSelLast;
        // Bookmarks are counted in addition to the lock class, so one sentence can raise two
        // counters of a scope. The masks gather every bookmark bit met in that scope.
        if (mask) {
            ++t.nAllBookmarked;
            t.qwAllMask |= mask;
            if (caret) {
                ++t.nCaretBookmarked;
                t.qwCaretMask |= mask;
            }
            if (inSel) {
                ++t.nSelBookmarked;
                t.qwSelMask |= mask;
            }
        }
        // A sentence with both locks counts as translation-locked.
        int cls = (status & kTransLock) ? 1 : (status & kUserLock) ? 2 : 0;
        // The arrays are indexed by cls: 0 unlocked, 1 translation-locked, 2 user-locked. For
        // flags of 0x0010 cls is 2; if that sentence is also the caret's and inside the selection,
        // nAllUserLocked, nCaretUserLocked and nSelUserLocked each go up by one.
        int32_t* all[] = {&t.nAllUnlocked, &t.nAllTransLocked, &t.nAllUserLocked};
        int32_t* atCaret[] = {&t.nCaretUnlocked, &t.nCaretTransLocked, &t.nCaretUserLocked};
        int32_t* inSelection[] = {&t.nSelUnlocked, &t.nSelTransLocked, &t.nSelUserLocked};
        ++*all[cls];
        if (caret)
            ++*atCaret[cls];
        if (inSel)
            ++*inSelection[cls];
    }
    return anyCaret(t) || anySelection(t) || anyAll(t);
}

// A reopen that fails leaves the memory without its registration database:
// the user is told, besides the log entry.
BOOL CcmdTrm::reopenRegDb(int logEntry, long code, const char* text)
{
    if (m_pTrmAccess->TMReopenRegDB() == 0)
        return TRUE;
    // A logEntry of 0 leaves the log alone, for a caller that writes its own entry.
    if (logEntry)
        log(logEntry, code, text);
    box(MSGSTYLE_BOX_ERROR, J("翻訳メモリを開き直せませんでした。").c_str());
    return FALSE;
}

// Makes the user's writable memory ready for registration. TRUE with m_pElement set means a shared
// memory whose open lock is now held; TRUE with it null means there is nothing to synchronise
// afterwards. On FALSE no lock is held.
BOOL CcmdTrm::prepareWritableDb()
{
    CString path;
    m_pTrmAccess->TMGetWritableUserDBPath(path);
    if (path.IsEmpty())
        return TRUE;
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    mgr->BroadcastCloseAllUserTMDB();
    // The own registration database is closed as well before the wait for access to the file
    // begins.
    m_pTrmAccess->TMCloseRegDB();
    BOOL waited = mgr->WaitForAccess(SHARED_ITEM_TMDB, path, 1, 6000);
    if (!waited)
        mgr->ShowErrorMessageForAnotherClientUsing(SHARED_ITEM_TMDB, "", "");
    // The reopen comes before the wait's result is acted on, so a refused access does not leave
    // the memory without its registration database.
    if (!reopenRegDb(314, -1, ""))
        return FALSE;
    if (!waited)
        return FALSE;
    if (!mgr->IsEnabled())
        return TRUE;
    // The unique_ptr frees the element on every early return below; only the release() at the end
    // passes it on.
    std::unique_ptr<CsharedFileElement> element(mgr->CreateElmObjFromDownloadPath(SHARED_ITEM_TMDB, path));
    if (element && !element->IsExistNetFile()) {
        CString text;
        text.Format(J("以下の共有翻訳メモリが見つからないため処理が中断されました。\n\n【名称】 %s\n【場所】 %s\n\n共有情報を破棄しますか？")
                        .c_str(),
                    element->GetName().GetString(), platform::userPath(element->GetNetPath().GetString()).c_str());
        CmsgApi* msg = m_pHost->GetMsgApi();
        // Only a clear yes removes the shared entry. Any other answer, or no message object,
        // clears its modification time instead, and the command stops either way.
        if (msg && msg->Display(MSGSTYLE_QUESTION, "%s", text.GetString()) == kIdYes)
            element->RemoveFromDB();
        else
            element->ClearModTime();
        log(341, -1, element->GetNetPath());
        return FALSE;
    }
    if (!element && !mgr->IsExist(SHARED_ITEM_TMDB, path)) {
        CString text;
        text.Format(J("以下の翻訳メモリが見つからないため処理が中断されました。\n%s").c_str(),
                    platform::userPath(path.GetString()).c_str());
        box(MSGSTYLE_BOX_ERROR, text);
        log(355, -1, path);
        return FALSE;
    }
    long permission = element ? element->CheckWritePermission() : mgr->CheckWritePermission(SHARED_ITEM_TMDB, path);
    // SHARED_NOT_WRITABLE goes on like 0; every other code stops the command with its message and
    // a log entry.
    if (permission != 0 && permission != SHARED_NOT_WRITABLE) {
        box(MSGSTYLE_BOX_ERROR, mgr->GetWritePermissionErrorMessage(permission, SHARED_ITEM_TMDB, "", ""));
        log(364, permission, "");
        return FALSE;
    }
    if (element && element->IsChangedModTimeWithDB()) {
        // The registration database is closed while the shared copy is fetched over the local one.
        m_pTrmAccess->TMCloseRegDB();
        long code = element->DownSync(0);
        if (code != 0) {
            box(MSGSTYLE_BOX_ERROR, mgr->GetErrorMessage(code, -1));
            log(381, code, "");
        }
        // The order of the two tests matters: with code tested first, a failed DownSync would skip
        // the reopen and leave the database closed.
        if (!reopenRegDb(381, code, "") || code != 0)
            return FALSE;
    }
    // The lock is the last step that can fail, so no return after it has to give it back.
    // registerSentences ends it once the pairs are written.
    if (element && !m_pTrmAccess->BeginOpenLock(element->GetNetPath()))
        return FALSE;
    m_pElement = element.release();
    return TRUE;
}

// Returns FALSE only before the first pair is tried. A cancel or a failed upload still gives TRUE,
// so that the caller shows the counts.
BOOL CcmdTrm::registerSentences(const DtrmCollectChoice& choice)
{
    if (!m_pTrmAccess)
        return FALSE;
    if (!prepareWritableDb())
        return FALSE;
    // Takes over the element that prepareWritableDb released and clears the member, so it has one
    // owner and is freed on return.
    std::unique_ptr<CsharedFileElement> element(m_pElement);
    m_pElement = nullptr;

    CdataNBase* model = m_pHost->GetModel();
    int mode = m_pHost->GetAddressMode();
    m_pTrmAccess->TMSetDocName(m_pHost->GetDocTitle());
    // Any scope other than caret or selection means the whole document, from sentence 1 to the
    // last one counted.
    int first = choice.nScope == TRM_SCOPE_CARET ? m_nCaretSentence
                : choice.nScope == TRM_SCOPE_SELECTION ? m_nSelFirst : 1;
    int last = choice.nScope == TRM_SCOPE_CARET ? m_nCaretSentence
               : choice.nScope == TRM_SCOPE_SELECTION ? m_nSelLast : m_nLastSentence;
    m_pHost->BeginModalState();
    m_pHost->BeginProgress(J("登録処理中...").c_str(), last - first + 1);
    DtrmCollectStat& t = m_stat;
    // s is the sentence number and n the progress position. A selection of 4 to 6 gives a range of
    // 3 and the positions 1, 2, 3.
    for (int s = first, n = 1; s <= last; ++s, ++n) {
        m_pHost->DispatchPendingMessages();
        // A cancel does not leave the loop: the remaining sentences are passed over and counted.
        // Cancelled at sentence 4 of 10, nCancelled ends at 7. They are not tested against the
        // choice and do not enter nMatched.
        if (m_pHost->IsProgressCancelled()) {
            ++t.nCancelled;
            continue;
        }
        readPair(s);
        int status = model->GetFlags(s, mode);
        uint64_t mask = model->GetBookmarkMask(s, mode);
        // Each test stands alone and one hit is enough. A sentence with both locks matches either
        // lock choice here, although countSentences files it under translation-locked only. A
        // qwMask of 0 matches no bookmark.
        bool unlocked = !(status & (kTransLock | kUserLock)) && choice.bUnlocked;
        bool transLocked = (status & kTransLock) && choice.bTransLocked;
        bool userLocked = (status & kUserLock) && choice.bUserLocked;
        bool bookmark = (mask & choice.qwMask) != 0;
        bool matches = unlocked || transLocked || userLocked || bookmark;
        CString progress;
        if (!g_source[0] || !g_translation[0]) {
            if (matches) {
                progress.Format(J("原文と訳文どちらかが空の文 = %d").c_str(), s);
                ++t.nEmpty;
            } else {
                progress.Format(J("対象でない文 = %d").c_str(), s);
            }
        } else if (matches) {
            progress.Format(J("文番号=%d,原文=%d,訳文=%d,ロックなし=%d,ロック=%d,ユーザー=%d,ブックマーク=%d\n").c_str(), s,
                            static_cast<int>(std::strlen(g_source)), static_cast<int>(std::strlen(g_translation)),
                            unlocked, transLocked, userLocked, bookmark);
            QUILLON_TRACE(8, "%s", progress.GetString());
            int r = m_pTrmAccess->TMAddSentencePairDirect(g_source, g_translation, pairFlag(s, g_translation));
            // 0 counts as registered, a negative result as failed and a positive one as skipped.
            ++(r == 0 ? t.nRegistered : r < 0 ? t.nFailed : t.nSkipped);
            m_pHost->DispatchPendingMessages();
        } else {
            progress.Format(J("対象でない文 = %d").c_str(), s);
        }
        // Empty pairs that match are included, so nMatched is the sum of nEmpty, nRegistered,
        // nFailed and nSkipped.
        if (matches)
            ++t.nMatched;
        m_pHost->SetProgress(progress, n);
    }
    m_pHost->EndProgress();
    m_pHost->EndModalState();
    if (element) {
        // Ends the lock that prepareWritableDb began, before the local copy is sent to the shared
        // place.
        m_pTrmAccess->EndOpenLock();
        long code = element->UpSync();
        if (code == 0) {
            element->UpdateModTime();
        } else {
            // The rescue runs with the registration database closed, as DownSync does. The reopen
            // gets entry 0 because the log line below already records this failure.
            m_pTrmAccess->TMCloseRegDB();
            element->RescueUpSync(code);
            reopenRegDb(0, code, "");
            log(537, code, element->GetNetPath());
            // The pairs stand in the local copy only: the user is told the
            // shared memory did not get them, before the counts are shown.
            CString text;
            text.Format(J("登録した対訳を共有翻訳メモリへ反映できませんでした。\n\n【名称】 %s\n【場所】 %s\n\n%s").c_str(),
                        element->GetName().GetString(), platform::userPath(element->GetNetPath().GetString()).c_str(),
                        CsharedFileMgr::GetInstance()->GetErrorMessage(code, -1).GetString());
            box(MSGSTYLE_BOX_ERROR, text);
        }
    }
    return TRUE;
}

// ------------------------------------------------------------ the pane's host

CdataNBase* CcmdTrmPaneHost::GetModel() { return m_pPane->GetModel(); }
CdataNPane* CcmdTrmPaneHost::GetPane() { return m_pPane->GetModelPane(); }
int CcmdTrmPaneHost::GetAddressMode() { return m_pPane->GetAddressMode(); }
int CcmdTrmPaneHost::GetCaretSentence() { return m_pPane->GetCaretSentence(); }

int CcmdTrmPaneHost::GetSelectedSentences(int* first, int* last)
{
    int s1 = 0, p1 = 0, side1 = 0, s2 = 0, p2 = 0, side2 = 0;
    const WORD type = m_pPane->GetSelectionType();
    m_pPane->GetSelection(&s1, &p1, &side1, &s2, &p2, &side2);
    *first = std::min(s1, s2);
    *last = std::max(s1, s2);
    return type;
}

int CcmdTrmPaneHost::GetLastSentence() { return m_pPane->GetSentenceCount(); }

// As the pane counts a side for its caret.
int CcmdTrmPaneHost::GetCharCount(int sentence, int side)
{
    CdataNBase* model = m_pPane->GetModel();
    // Without a model the length is 0, which puts the caret at the start of the side.
    return model ? model->GetLength(sentence, side, m_pPane->GetAddressMode(), 0) : 0;
}

void CcmdTrmPaneHost::SetDirtySentence(int sentence) { m_pPane->SetDirtySentence(sentence); }

CString CcmdTrmPaneHost::GetDocTitle()
{
    CDocument* doc = m_pPane->GetDocument();
    return doc ? doc->GetTitle() : CString();
}

BOOL CcmdTrmPaneHost::HasMainFrame() { return CcmdHost::Get()->HasMainFrame(); }
BOOL CcmdTrmPaneHost::IsTmBarVisible() { return CcmdHost::Get()->IsTmBarVisible(); }
void CcmdTrmPaneHost::ShowTmBar() { CcmdHost::Get()->ShowTmBar(); }
void CcmdTrmPaneHost::InitTrm() { CcmdHost::Get()->InitTrmAccess(); }
CtrmAccessManage* CcmdTrmPaneHost::GetTrmAccessManage(BOOL bNoCheck)
{
    return CcmdHost::Get()->GetTrmAccessManage(bNoCheck);
}
CmsgApi* CcmdTrmPaneHost::GetMsgApi() { return CcmdHost::Get()->GetMsgApi(); }

// m_nScope goes in as the mask of offered scopes and is read back as the chosen one. The choice is
// written only on IDOK, so after any other result the caller's record is unchanged.
int CcmdTrmPaneHost::RunCollectDialog(const DtrmCollectStat& stat, int scopes, DtrmCollectChoice& choice)
{
    CtrmCollectEntryDlg dlg(&stat, m_pPane->GetModel(), GetMsgApi());
    dlg.m_nScope = scopes;
    const int result = static_cast<int>(dlg.DoModal());
    if (result == IDOK)
        choice = {dlg.m_nScope, dlg.m_bUnlocked, dlg.m_bTransLocked, dlg.m_bUserLocked, dlg.m_qwMask};
    return result;
}

void CcmdTrmPaneHost::BeginModalState() { CcmdHost::Get()->BeginModalState(); }
void CcmdTrmPaneHost::EndModalState() { CcmdHost::Get()->EndModalState(); }

// Until this has run, and again after EndProgress, the other progress calls find no dialog and do
// nothing.
void CcmdTrmPaneHost::BeginProgress(const char* message, int range)
{
    m_pProgressDlg = std::make_unique<CfindCancelDlg>();
    m_pProgressDlg->SetMessage(message, TRUE);
    m_pProgressDlg->Create();
    m_pProgressDlg->SetRange(1, range);
    m_pProgressDlg->ShowWindow(SW_SHOW);
}

void CcmdTrmPaneHost::SetProgress(const char* text, int pos)
{
    if (m_pProgressDlg) {
        m_pProgressDlg->SetProgressText(text);
        m_pProgressDlg->SetPos(pos);
    }
}

// The flag can change only while messages are dispatched, which is why registerSentences
// dispatches them before each test.
BOOL CcmdTrmPaneHost::IsProgressCancelled() { return m_pProgressDlg && m_pProgressDlg->m_bCancelled; }

void CcmdTrmPaneHost::EndProgress()
{
    if (m_pProgressDlg)
        m_pProgressDlg->DestroyWindow();
    m_pProgressDlg.reset();
}

void CcmdTrmPaneHost::DispatchPendingMessages() { CcmdHost::Get()->DispatchPendingMessages(); }

// The pane is borrowed: the host never deletes it, so the pane has to outlive the host.
CcmdTrmPaneHost::CcmdTrmPaneHost(CcmdPane* pane) : m_pPane(pane) {}
// Defined here because the header only declares CfindCancelDlg, and the unique_ptr member needs
// the full type to delete it.
CcmdTrmPaneHost::~CcmdTrmPaneHost() = default;
