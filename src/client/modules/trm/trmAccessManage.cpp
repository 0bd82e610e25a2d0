// The translation-memory wrapper: loading, start modes, search threads and
// the thin forwarding of every entry point.
#include "trmAccessManage.h"

#include "trmCallbacks.h"
#include "trmOperationDlg.h"
#include "trmSharedFiles.h"

#include "msgApi.h"
#include "platform/app.h"
#include "platform/literal.h"
#include "platform/waitcursor.h"
#include "platform/window.h"

#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The exit code of a thread that has not ended yet.
constexpr int kStillActive = 259;
// Status-line style of the start in mode 2.
constexpr int kStyleStatus = 257;

// Whole seconds are cut, not rounded, so a start that took 1.9 seconds is traced as 1. The steady
// clock keeps the figure right when the system time is changed meanwhile.
long secondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

std::atomic<unsigned> CtrmAccessManage::s_nChanges{0};

// Reads, the shown pair and the window: none of them changes a search's answer.
// Every entry not named here counts as a change.
bool CtrmAccessManage::leavesSearchesAsTheyAre(TrmEntry e)
{
    // Entries that open, close, rename or edit databases fall to the default, as do TransMemInit,
    // TMStop and the callback setters. Add an entry to the list only when it cannot alter what a
    // search finds.
    switch (e) {
    case TRM_TMInitOK: case TRM_TMShowWindow: case TRM_TMResizeWindow: case TRM_TMProcessDllIdle:
    case TRM_TMSetMessageAPI: case TRM_TMEnableUpdateCmdUI: case TRM_TMSrch: case TRM_TMSrch2:
    case TRM_TMSearchExact: case TRM_TMSearchKeyword: case TRM_TMSearchFuzzy: case TRM_TMGetSrcText:
    case TRM_TMGetTrnText: case TRM_TMGetSentencePair: case TRM_TMSetSentencePair: case TRM_TMSetDocName:
    case TRM_TMSetTranKind: case TRM_TMSetFont: case TRM_TMGetTranType: case TRM_TMGetBuildDate:
    case TRM_TMPatternTag: case TRM_TMPatternDetag: case TRM_TMExportDialog: case TRM_TMSetNetShareAvailable:
    case TRM_TMReloadDBNameAtPath: case TRM_TMGetWritableUserDBPath: case TRM_TMGetOtherDBNameAtPath:
        return true;
    default:
        return false;
    }
}

// The background start: its exit code is polled by the UI thread and waited
// for by the destructor. Shared with the thread, so an abandoned start may
// finish after the wrapper is gone.
struct DtrmThreadState {
    // Guards m_nExitCode, which the start's thread writes and the UI thread reads. The thread body
    // leaves m_thread alone, so that member needs no lock.
    std::mutex m_mutex;
    std::condition_variable m_ended;
    // The marker cannot be mistaken for a result, because gInitProc returns only 0 or -1.
    int m_nExitCode = kStillActive;
    std::thread m_thread;

    int ExitCode()
    {
        std::lock_guard lock(m_mutex);
        return m_nExitCode;
    }
    // True once the exit code is stored, at once if that has already happened, and false when the
    // time runs out. The predicate also keeps a spurious wakeup from passing for an end.
    bool WaitFor(int milliseconds)
    {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return m_nExitCode != kStillActive; });
    }
};

// Indexed by TrmEntry, so names and enum must keep the same order: loadProcAddress stores what it
// resolves for name i in slot i, and a swapped pair would call the wrong function with the wrong
// arguments. The callback setters stand together at the end because registerCallbacks walks them
// as one run.
const char* const g_trmEntryNames[TRM_EntryCount] = {
    "TransMemInit", "TMInitOK", "TMCreate", "TMExit", "TMShowWindow", "TMResizeWindow", "TMProcessDllIdle",
    "TMSetMessageAPI", "TMEnableUpdateCmdUI", "TMExecCommand", "TMSrch", "TMSrch2", "TMSearchExact",
    "TMSearchKeyword", "TMSearchFuzzy", "TMGetSrcText", "TMGetTrnText", "TMGetSentencePair", "TMSetSentencePair",
    "TMSetNames", "TMSetDocName", "TMSetTranKind", "TMSetFont", "TMGetTranType", "TMGetBuildDate", "TMSetVersion",
    "TMSetVersion2", "TMCmdSetDBs", "TMStop", "TMPatternTag", "TMPatternDetag", "TMAddSentencePair",
    "TMAddSentencePairDirect", "TMDeleteSentencePair", "TMImportDialog", "TMImportPairFile", "TMExportDialog",
    "TMPreferenceDialog", "TMSetNetShareAvailable", "TMReopenAllDB", "TMCloseAllDB", "TMReopenRegDB",
    "TMCloseRegDB", "TMReopenAllUserDB", "TMCloseAllUserDB", "TMReopenDBAtPath", "TMCloseDBAtPath",
    "TMReloadDBNameAtPath", "TMSetDBNameAtPath", "TMGetWritableUserDBPath", "TMGetOtherDBNameAtPath",
    "TMSetCallBackForOperationDlg", "TMSetCallBackForGetLastOperationResult", "TMSetCallBackForGetNetPath",
    "TMSetCallBackForGetDownloadPath", "TMSetCallBackForCanWriteFiles", "TMSetCallBackForCanReadFiles",
    "TMSetCallBackForDownload", "TMSetCallBackForRegisterToSharedDB", "TMSetCallBackForUnregisterFromSharedDB",
    "TMSetCallBackForSlimSharedDB", "TMSetCallBackForIsModifiedNetDB", "TMSetCallBackForPreRegDB",
    "TMSetCallBackForPostRegDB", "TMSetCallBackForDownSync", "TMSetCallBackForUpSync",
    "TMSetCallBackForCheckWritePermission", "TMSetCallBackForCheckExistSharedDB",
    "TMSetCallBackForCheckExistIniFile", "TMSetCallBackForWaitForWritable", "TMSetCallBackForBeginOpenLock",
    "TMSetCallBackForEndOpenLock", "TMSetCallBackForModifySharedDBName", "TMSetCallBackForLocal2UNCPath",
};

namespace {

using PFN_Int = int (*)();

// Turns the library's answer round: nonzero from transMemInit means success and becomes 0, while
// zero or a missing entry becomes -1. The param pointer is only traced, never followed, so it may
// outlive its object.
int gInitProc(PFN_Int transMemInit, void* param)
{
    auto start = std::chrono::steady_clock::now();
    QUILLON_TRACE(4, J("gInitProc()-TMSrvInit() 開始 Param=%p\n").c_str(), param);
    int code = transMemInit && transMemInit() ? 0 : -1;
    QUILLON_TRACE(4, J("gInitProc()-TMSrvInit() 終了 Code=%d 処理に要した時間は %ld 秒\n").c_str(), code,
                  secondsSince(start));
    return code;
}

// The type travels with the thread: a search started while another runs
// never changes what the running one searches for.
int gSearchProc(PFN_Int search, int type)
{
    // The search's answer goes no further than the trace; startSearch's thread drops the returned
    // code. A missing entry counts as 0.
    auto start = std::chrono::steady_clock::now();
    QUILLON_TRACE(4, J("gSearchProc() Type = %d 開始 --->\n").c_str(), type);
    int code = search ? search() : 0;
    QUILLON_TRACE(4, J("gSearchProc() Type = %d 終了 Code=%d 処理に要した時間は %ld 秒\n").c_str(), type, code,
                  secondsSince(start));
    return code;
}

}  // namespace

// The running count lives in a shared_ptr because each detached search thread holds its own
// reference and may decrement it after the wrapper is gone.
CtrmAccessManage::CtrmAccessManage(std::unique_ptr<CtrmSymbolTable> symbols)
    : m_pSymbols(std::move(symbols)), m_pRunningSearches(std::make_shared<std::atomic<int>>(0))
{
}

// Ends the background start first, then the searches, then the library. Each of the two waits has
// its own limit of m_nExitWaitMs, so closing can take about twice that time.
CtrmAccessManage::~CtrmAccessManage()
{
    // Clears the dialog's manager only if it is still this wrapper, so that another one registered
    // later stays in place.
    if (CtrmOperationDlg::Manager() == this)
        CtrmOperationDlg::SetManager(nullptr);
    bool abandoned = false;
    if (m_pInitThread) {
        if (m_pInitThread->WaitFor(m_nExitWaitMs)) {
            m_pInitThread->m_thread.join();
        } else {
            // A start that does not end keeps running inside the library: the
            // library stays loaded and its exit is not called under it.
            QUILLON_TRACE(1, "CtrmAccessManage::~CtrmAccessManage() start abandoned\n");
            // Destroying a std::thread that is still joinable ends the program, so it must be
            // detached before the state is let go. The thread's own reference keeps the state
            // alive until it finishes.
            m_pInitThread->m_thread.detach();
            abandoned = true;
        }
        m_pInitThread.reset();
    }
    // Search threads are detached and cannot be joined, so they are asked to stop and the count is
    // polled every 10 ms. With a limit of 1000 that makes at most 100 sleeps. Searches still
    // running afterwards make the library abandoned too.
    if (*m_pRunningSearches > 0) {
        callVoid(TRM_TMStop);
        for (int waited = 0; *m_pRunningSearches > 0 && waited < m_nExitWaitMs; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        abandoned = abandoned || *m_pRunningSearches > 0;
    }
    if (abandoned) {
        // Gives up ownership without closing, a deliberate leak: a thread is still executing code
        // in the library, and unloading it would pull that code away.
        m_pSymbols.release();
    } else {
        // The exit entry is itself part of the library, so it has to be called before the table is
        // closed.
        callVoid(TRM_TMExit);
        m_pSymbols->Close();
    }
    // Takes back the pointer handed out in Create before the record behind it is deleted.
    trmSetOperationResult(nullptr);
    delete m_pOperationResult;
}

// Returns 0 when loaded, -1 when the library cannot be opened and -2 when a needed entry is
// missing. Names and version are handed over only after all needed entries were found.
int CtrmAccessManage::Load(const char* company, const char* product, const char* commonFolder,
                           const char* userFolder, const char* libraryPath)
{
    if (m_bLoaded)
        return 0;
    if (!m_pSymbols->Open(libraryPath))
        return -1;
    m_bLoaded = true;
    if (loadProcAddress() < 0)
        return -2;
    call(TRM_TMSetNames, 0, company, product, J("無題").c_str(), commonFolder, userFolder);
    // A library may offer either version entry; TMSetVersion2 is preferred when both exist.
    if (proc(TRM_TMSetVersion2))
        call(TRM_TMSetVersion2, 0, 0, 0, 0, "", 0);
    else
        call(TRM_TMSetVersion, 0, 0, 0, "");
    return 0;
}

// Goes through all names even after a miss, leaving null in the slots not found. The two version
// entries are judged as a pair: one absent is accepted, both absent count as one miss. Any miss
// gives -2.
int CtrmAccessManage::loadProcAddress()
{
    int missing = 0;
    for (int i = 0; i < TRM_EntryCount; ++i) {
        m_proc[i] = m_pSymbols->Resolve(g_trmEntryNames[i]);
        if (!m_proc[i] && i != TRM_TMSetVersion && i != TRM_TMSetVersion2)
            ++missing;
    }
    if (!m_proc[TRM_TMSetVersion] && !m_proc[TRM_TMSetVersion2])
        ++missing;
    return missing ? -2 : 0;
}

// Needs a loaded library. The window is created first, and a zero answer stops with -1 before
// anything is registered. The share setting and the callbacks are in place before the window is
// shown.
int CtrmAccessManage::Create(CWnd* pane, const char* name)
{
    m_pParent = pane;
    QWidget* w = pane ? pane->widget() : nullptr;
    if (!call(TRM_TMCreate, 0, static_cast<void*>(w), static_cast<void*>(w ? w->window() : nullptr)))
        return -1;
    // Made once and kept when Create is called again, so the registered pointer stays valid until
    // the destructor deletes it.
    if (!m_pOperationResult) {
        m_pOperationResult = new DfileOperationResult;
        trmSetOperationResult(m_pOperationResult);
    }
    CtrmOperationDlg::SetManager(this);
    if (auto* shared = CsharedFileMgr::GetInstance())
        call(TRM_TMSetNetShareAvailable, 0, shared->IsEnabled() ? 1 : 0);
    registerCallbacks();
    call(TRM_TMShowWindow, 0, 1);
    if (w)
        w->raise();
    return 0;
}

void CtrmAccessManage::registerCallbacks()
{
    // Setter i receives g_trmCallbacks[i], so the setters' order in TrmEntry must match that
    // table. A new callback needs its enum value, its name, its table slot and a higher count
    // here.
    for (int i = 0; i < 23; ++i)
        callVoid(static_cast<TrmEntry>(TRM_FirstCallbackSetter + i), g_trmCallbacks[i]);
}

// In start mode 0 a return of 0 means only that the start is running or done; IsReady tells when
// the library can be used. In the other modes the call blocks and 0 means ready. -1 means not
// loaded, -2 that the start failed or no thread could be made.
int CtrmAccessManage::Init()
{
    if (!m_bLoaded)
        return -1;
    if (m_bReady)
        return 0;
    // The library may already be initialized, in which case no start is needed in any mode.
    if (call(TRM_TMInitOK, 0)) {
        m_bReady = TRUE;
        return 0;
    }
    if (m_nStartMode == 0) {
        if (m_pInitThread && m_pInitThread->ExitCode() == kStillActive)
            return 0;
        // An earlier start has ended but the library is still not initialized. Its thread is
        // joined before the state is dropped, and a new attempt follows.
        if (m_pInitThread) {
            m_pInitThread->m_thread.join();
            m_pInitThread.reset();
        }
        auto state = std::make_shared<DtrmThreadState>();
        auto init = reinterpret_cast<PFN_Int>(proc(TRM_TransMemInit));
        try {
            // The thread captures the state by shared_ptr and this wrapper only as a plain pointer
            // for the trace, so nothing in it touches the wrapper, even after a detach.
            state->m_thread = std::thread([state, init, self = static_cast<void*>(this)] {
                int code = gInitProc(init, self);
                std::lock_guard lock(state->m_mutex);
                state->m_nExitCode = code;
                state->m_ended.notify_all();
            });
        } catch (const std::system_error&) {
            // m_pInitThread is still empty here, so a later Init can try again.
            return -2;
        }
        m_pInitThread = state;
        QUILLON_TRACE(8, "CtrmAccessManage::Init() %p\n", static_cast<void*>(state.get()));
        return 0;
    }
    // The other modes start on the calling thread, hence the wait cursor. Only mode 2 also reports
    // on the status line.
    CWaitCursor wait;
    if (m_nStartMode == 2 && m_pMsgApi)
        m_pMsgApi->Display(kStyleStatus, J("翻訳メモリを使用するために準備中です。しばらくお待ちください...").c_str());
    if (!call(TRM_TransMemInit, 0))
        return -2;
    if (m_nStartMode == 2 && m_pMsgApi)
        m_pMsgApi->Display(kStyleStatus, J("翻訳メモリの使用が可能になりました。").c_str());
    m_bReady = TRUE;
    return 0;
}

// Does more than read a flag: in mode 0 it collects the ended start, so it has to be polled for
// m_bReady to become TRUE.
BOOL CtrmAccessManage::IsReady()
{
    if (m_nStartMode != 0 || !m_bLoaded || !m_pInitThread)
        return m_bReady;
    int code = m_pInitThread->ExitCode();
    if (code == kStillActive)
        return m_bReady;
    // The exit code is stored in the thread's last steps, so this join hardly waits.
    m_pInitThread->m_thread.join();
    m_pInitThread.reset();
    noteCall(TRM_TransMemInit);  // made on the start's own thread
    // After a failed start m_bReady stays as it was and the state is gone, so the next Init begins
    // a new one.
    if (code == 0)
        m_bReady = TRUE;
    return m_bReady;
}

// The type must be 0 for exact, 1 for keyword or 2 for fuzzy, as it indexes both tables. The
// return tells only whether the thread was started, not what the search found.
int CtrmAccessManage::startSearch(int type)
{
    static const TrmEntry kEntry[] = {TRM_TMSearchExact, TRM_TMSearchKeyword, TRM_TMSearchFuzzy};
    static const char* const kName[] = {"SearchExact", "SearchKeyword", "SearchFuzzy"};
    auto search = reinterpret_cast<PFN_Int>(proc(kEntry[type]));
    auto running = m_pRunningSearches;
    // Counted before the thread exists, so the destructor cannot read 0 while a search is about to
    // enter the library. The catch below takes the count back when no thread came up.
    ++*running;
    try {
        std::thread t([search, type, running] {
            gSearchProc(search, type);
            --*running;
        });
        // The traced number is a hash of the thread id cut to 31 bits to keep it from being
        // negative. It tells threads apart in the log but is not the system's thread id.
        QUILLON_TRACE(8, "CtrmAccessManage::%s() ThreadID = %d\n", kName[type],
                      static_cast<int>(std::hash<std::thread::id>()(t.get_id()) & 0x7FFFFFFF));
        t.detach();
    } catch (const std::system_error&) {
        --*running;
        return -1;
    }
    return 0;
}

int CtrmAccessManage::TMResizeWindow(int x, int y, int cx, int cy) { return call(TRM_TMResizeWindow, 0, x, y, cx, cy); }
int CtrmAccessManage::TMSetTranKind(int kind) { return call(TRM_TMSetTranKind, 0, kind); }
int CtrmAccessManage::TMSetFont(int index, LOGFONTA font) { return call(TRM_TMSetFont, 0, index, font); }

// The pointer is also kept here, for the messages of Init and BeginOpenLock. It is not owned, so
// the object must outlive its use by this wrapper.
int CtrmAccessManage::TMSetMessageAPI(CmsgApi* msgApi)
{
    m_pMsgApi = msgApi;
    return call(TRM_TMSetMessageAPI, 0, static_cast<void*>(msgApi));
}

int CtrmAccessManage::TMEnableUpdateCmdUI(int code) { return call(TRM_TMEnableUpdateCmdUI, 0, code); }
int CtrmAccessManage::TMExecCommand(int code) { return call(TRM_TMExecCommand, 0, code); }

int CtrmAccessManage::TMSrch2(void* engine, const char* source, char* translation, int size, int options,
                              void* sourcePhrases, void* translationPhrases)
{
    QUILLON_TRACE(4, "CtrmAccessManage::TMSrch2()\n");
    // Set only around this blocking search; the threads of startSearch do not touch it and are
    // counted in m_pRunningSearches instead.
    m_bSearching = TRUE;
    int r = call(TRM_TMSrch2, -1, engine, source, translation, size, options, sourcePhrases, translationPhrases);
    m_bSearching = FALSE;
    return r;
}

void CtrmAccessManage::TMStop() { callVoid(TRM_TMStop); }
int CtrmAccessManage::TMSetSentencePair(const char* source, const char* translation, int flag)
{
    return call(TRM_TMSetSentencePair, 0, source, translation, flag);
}

// Returns the text's length in bytes, or 0 for a null buffer or a size below 1. The buffer is
// zeroed first, so an entry that writes nothing yields an empty text. If the library fills all 8
// bytes of an 8-byte buffer, the last is overwritten and 7 is returned. withFlag picks the
// argument list, since the source entry takes no flag.
int CtrmAccessManage::getText(TrmEntry e, char* buffer, int size, int flag, bool withFlag)
{
    if (!buffer || size <= 0)
        return 0;
    std::memset(buffer, 0, size);
    if (withFlag)
        call(e, 0, buffer, size, flag);
    else
        call(e, 0, buffer, size);
    // Whatever the library wrote, the buffer ends inside its size.
    buffer[size - 1] = '\0';
    return static_cast<int>(std::strlen(buffer));
}

int CtrmAccessManage::TMGetSrcText(char* buffer, int size) { return getText(TRM_TMGetSrcText, buffer, size, 0, false); }
int CtrmAccessManage::TMGetTrnText(char* buffer, int size, int flag)
{
    return getText(TRM_TMGetTrnText, buffer, size, flag, true);
}

int CtrmAccessManage::TMGetTranType() { return call(TRM_TMGetTranType, -1); }
void CtrmAccessManage::TMPatternTag() { callVoid(TRM_TMPatternTag); }
void CtrmAccessManage::TMPatternDetag() { callVoid(TRM_TMPatternDetag); }
void CtrmAccessManage::TMAddSentencePair() { callVoid(TRM_TMAddSentencePair); }
void CtrmAccessManage::TMDeleteSentencePair() { callVoid(TRM_TMDeleteSentencePair); }
int CtrmAccessManage::TMAddSentencePairDirect(const char* source, const char* translation, int flag)
{
    return call(TRM_TMAddSentencePairDirect, -1, source, translation, flag);
}
int CtrmAccessManage::TMSetDocName(const char* name) { return call(TRM_TMSetDocName, -1, name); }
int CtrmAccessManage::TMReopenAllDB() { return call(TRM_TMReopenAllDB, -1); }
int CtrmAccessManage::TMCloseAllDB() { return call(TRM_TMCloseAllDB, -1); }
int CtrmAccessManage::TMReopenRegDB() { return call(TRM_TMReopenRegDB, -1); }
int CtrmAccessManage::TMCloseRegDB() { return call(TRM_TMCloseRegDB, -1); }
int CtrmAccessManage::TMReopenAllUserDB() { return call(TRM_TMReopenAllUserDB, -1); }
int CtrmAccessManage::TMCloseAllUserDB() { return call(TRM_TMCloseAllUserDB, -1); }
int CtrmAccessManage::TMReopenDBAtPath(const char* path) { return call(TRM_TMReopenDBAtPath, -1, path); }
int CtrmAccessManage::TMCloseDBAtPath(const char* path) { return call(TRM_TMCloseDBAtPath, -1, path); }
int CtrmAccessManage::TMSetDBNameAtPath(const char* path, const char* name, const char* comment)
{
    return call(TRM_TMSetDBNameAtPath, -1, path, name, comment);
}

// The library hands back a pointer to its own text, which is copied into name. A nonzero code or a
// null pointer leaves name empty rather than with its former value.
int CtrmAccessManage::TMGetOtherDBNameAtPath(const char* path, CString& name)
{
    const char* found = nullptr;
    const int rc = call(TRM_TMGetOtherDBNameAtPath, -1, path, &found);
    name = rc == 0 && found ? found : "";
    return rc;
}

// The path is emptied first, so a missing entry gives -1 and no stale path. Negative codes pass
// through and the rest become 0: -5 stays -5, 3 becomes 0.
int CtrmAccessManage::TMGetWritableUserDBPath(CString& path)
{
    path.Empty();
    if (!proc(TRM_TMGetWritableUserDBPath))
        return -1;
    char buffer[MAX_PATH * 2] = {};
    int r = call(TRM_TMGetWritableUserDBPath, -1, buffer, static_cast<int>(sizeof buffer));
    buffer[sizeof buffer - 1] = '\0';
    path = buffer;
    return r < 0 ? r : 0;
}

// Without an active title the library keeps the document name it was last given.
void CtrmAccessManage::setDocNameFromActiveDoc()
{
    if (!m_strActiveDocTitle.IsEmpty())
        TMSetDocName(m_strActiveDocTitle.GetString());
}

// The document name is passed on just before the dialog opens, so the dialog works with the
// current one. A missing entry returns 0 and leaves that name alone.
int CtrmAccessManage::runDialog(TrmEntry e)
{
    if (!proc(e))
        return 0;
    setDocNameFromActiveDoc();
    return call(e, 0);
}

namespace {

// One bit among others in a DBATTR value, tested by mask: 0x11 marks a shared database, 0x01 does
// not.
constexpr int kSharedDbAttr = 0x10;

// Numbers are padded to two digits, so stem DBFILE with 3 gives DBFILE03. Reader and writer of the
// profile must both build their keys here.
CString listKey(const char* stem, int n)
{
    CString key;
    key.Format("%s%02d", stem, n);
    return key;
}

}  // namespace

void CtrmAccessManage::GetSharedDBList(std::vector<std::pair<CString, CString>>& list)
{
    list.clear();
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // An empty slot is skipped and does not end the list, because the numbered entries may have
    // gaps.
    for (int n = 1; n <= 32; ++n) {
        CString path = app->GetProfileString("TRANSMEM", listKey("DBFILE", n), "");
        if (path.IsEmpty())
            continue;
        CString name = app->GetProfileString("TRANSMEM", listKey("DBNAME", n), "");
        if (app->GetProfileInt("TRANSMEM", listKey("DBATTR", n), 0) & kSharedDbAttr)
            list.emplace_back(path, name);
    }
}

// Registers shared databases from the profile that have their ini file but no entry in the manager
// yet, so a second call adds none twice. The listed path serves as both network path and download
// path.
void CtrmAccessManage::RegisterSharedDB()
{
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    std::vector<std::pair<CString, CString>> list;
    GetSharedDBList(list);
    for (const auto& [path, name] : list)
        if (mgr->IsExistIniFile(SHARED_ITEM_TMDB, path) && !mgr->IsRegisteredFromDownloadPath(SHARED_ITEM_TMDB, path))
            mgr->AddInfo(SHARED_ITEM_TMDB, path, path, name);
}

// Asks the library for the current name of each registered download copy and carries it into the
// manager and the profile. An item whose name cannot be read keeps its old entry.
void CtrmAccessManage::ReloadSharedDBNames()
{
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    CWinApp* app = AfxGetApp();
    for (const DsharedFileInfo& info : mgr->ExtractInfoByType(SHARED_ITEM_TMDB)) {
        const char* name = nullptr;
        if (call(TRM_TMReloadDBNameAtPath, -1, info.strDownloadPath.GetString(), &name) != 0 || !name)
            continue;
        // Copied at once, since the pointer belongs to the library and must not be relied on
        // during the calls that follow.
        const CString newName(name);
        // The entry is replaced rather than edited: the old one goes first, then the same two
        // paths return with the new name.
        mgr->RemoveInfoFromNetPath(SHARED_ITEM_TMDB, info.strNetPath);
        mgr->AddInfo(SHARED_ITEM_TMDB, info.strNetPath, info.strDownloadPath, newName);
        // Paths are compared without regard to case, and the loop runs on after a match, so every
        // slot naming this file gets the new name.
        for (int n = 1; app && n <= 32; ++n)
            if (app->GetProfileString("TRANSMEM", listKey("DBFILE", n), "").CompareNoCase(info.strDownloadPath) == 0)
                app->WriteProfileString("TRANSMEM", listKey("DBNAME", n), newName);
    }
}

BOOL CtrmAccessManage::BeginOpenLock(const CString& strNetPath)
{
    CsharedFileMgr* mgr = CsharedFileMgr::GetInstance();
    // One wrapper holds at most one lock: an earlier one is released first, even if taking the new
    // one then fails. After a failure m_bOpenLocked is therefore false.
    EndOpenLock();
    long code = mgr->CreateOpenLocker(SHARED_ITEM_TMDB, strNetPath, 16);
    if (code != 0) {
        if (m_pMsgApi)
            m_pMsgApi->Display(MSGSTYLE_BOX_ERROR,
                               J("共有翻訳メモリの書き込みをブロックする際にエラーが発生しました。").c_str());
        mgr->WriteErrorLog("trmAccessManage", 2011, code, strNetPath, -1);
        return FALSE;
    }
    m_bOpenLocked = true;
    return TRUE;
}

void CtrmAccessManage::EndOpenLock()
{
    // Only a lock taken by this wrapper is deleted, so calling this without one does nothing.
    if (m_bOpenLocked)
        CsharedFileMgr::GetInstance()->DeleteOpenLocker();
    m_bOpenLocked = false;
}

int CtrmAccessManage::ImportDialog() { return runDialog(TRM_TMImportDialog); }
int CtrmAccessManage::ExportDialog() { return runDialog(TRM_TMExportDialog); }
int CtrmAccessManage::PreferenceDialog() { return runDialog(TRM_TMPreferenceDialog); }
