// The translation-memory wrapper: loads the library, resolves its entry
// points, starts it, runs its searches on worker threads and forwards the
// workbench's calls.
#pragma once

#include "trmSymbols.h"

#include "platform/cstring.h"
#include "platform/wintypes.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class CWnd;
class CmsgApi;
struct DtrmThreadState;
struct DfileOperationResult;

// Entry points of the library in the order they are resolved.
enum TrmEntry : int {
    TRM_TransMemInit, TRM_TMInitOK, TRM_TMCreate, TRM_TMExit, TRM_TMShowWindow, TRM_TMResizeWindow,
    TRM_TMProcessDllIdle, TRM_TMSetMessageAPI, TRM_TMEnableUpdateCmdUI, TRM_TMExecCommand, TRM_TMSrch,
    TRM_TMSrch2, TRM_TMSearchExact, TRM_TMSearchKeyword, TRM_TMSearchFuzzy, TRM_TMGetSrcText, TRM_TMGetTrnText,
    TRM_TMGetSentencePair, TRM_TMSetSentencePair, TRM_TMSetNames, TRM_TMSetDocName, TRM_TMSetTranKind,
    TRM_TMSetFont, TRM_TMGetTranType, TRM_TMGetBuildDate, TRM_TMSetVersion, TRM_TMSetVersion2, TRM_TMCmdSetDBs,
    TRM_TMStop, TRM_TMPatternTag, TRM_TMPatternDetag, TRM_TMAddSentencePair, TRM_TMAddSentencePairDirect,
    TRM_TMDeleteSentencePair, TRM_TMImportDialog, TRM_TMImportPairFile, TRM_TMExportDialog,
    TRM_TMPreferenceDialog, TRM_TMSetNetShareAvailable, TRM_TMReopenAllDB, TRM_TMCloseAllDB, TRM_TMReopenRegDB,
    TRM_TMCloseRegDB, TRM_TMReopenAllUserDB, TRM_TMCloseAllUserDB, TRM_TMReopenDBAtPath, TRM_TMCloseDBAtPath,
    TRM_TMReloadDBNameAtPath, TRM_TMSetDBNameAtPath, TRM_TMGetWritableUserDBPath, TRM_TMGetOtherDBNameAtPath,
    TRM_FirstCallbackSetter,
    TRM_EntryCount = TRM_FirstCallbackSetter + 23
};

// The names, indexed by TrmEntry.
extern const char* const g_trmEntryNames[TRM_EntryCount];

class CtrmAccessManage {
public:
    explicit CtrmAccessManage(std::unique_ptr<CtrmSymbolTable> symbols = std::make_unique<CtrmDlSymbolTable>());
    virtual ~CtrmAccessManage();
    CtrmAccessManage(const CtrmAccessManage&) = delete;
    CtrmAccessManage& operator=(const CtrmAccessManage&) = delete;

    int Load(const char* company, const char* product, const char* commonFolder, const char* userFolder,
             const char* libraryPath);
    int Create(CWnd* pane, const char* name);
    // 0 background, 1 at start-up, 2 at the first use (the application's TMIniSw).
    void SetStartMode(int mode) { m_nStartMode = mode; }
    int Init();
    BOOL IsReady();
    int SearchExact() { return startSearch(0); }
    int SearchKeyword() { return startSearch(1); }
    int SearchFuzzy() { return startSearch(2); }

    int TMResizeWindow(int x, int y, int cx, int cy);
    int TMSetTranKind(int kind);
    int TMSetFont(int index, LOGFONTA font);
    int TMSetMessageAPI(CmsgApi* msgApi);
    int TMEnableUpdateCmdUI(int code);
    int TMExecCommand(int code);
    int TMSrch2(void* engine, const char* source, char* translation, int size, int options, void* sourcePhrases,
                void* translationPhrases);
    void TMStop();
    int TMSetSentencePair(const char* source, const char* translation, int flag);
    // The buffer is always cleared and terminated; the result is the length of
    // the text copied (0 also when the library lacks the entry).
    int TMGetSrcText(char* buffer, int size);
    int TMGetTrnText(char* buffer, int size, int flag);
    int TMGetTranType();
    void TMPatternTag();
    void TMPatternDetag();
    void TMAddSentencePair();
    void TMDeleteSentencePair();
    int TMAddSentencePairDirect(const char* source, const char* translation, int flag);
    int TMSetDocName(const char* name);
    int TMReopenAllDB();
    int TMCloseAllDB();
    int TMReopenRegDB();
    int TMCloseRegDB();
    int TMReopenAllUserDB();
    int TMCloseAllUserDB();
    int TMReopenDBAtPath(const char* path);
    int TMCloseDBAtPath(const char* path);
    int TMSetDBNameAtPath(const char* path, const char* name, const char* comment);
    // The name stored in the database at path, opened for that alone.
    int TMGetOtherDBNameAtPath(const char* path, CString& name);
    int TMGetWritableUserDBPath(CString& path);

    // The shared memories of the library's list (section TRANSMEM): (path, name).
    static void GetSharedDBList(std::vector<std::pair<CString, CString>>& list);
    // Registers the listed shared memories the shared-file manager does not know yet.
    static void RegisterSharedDB();
    // After a download: the names the library reads from the memories, into
    // the register and the list.
    void ReloadSharedDBNames();

    // The program-wide open lock on a shared database, around a bulk registration.
    BOOL BeginOpenLock(const CString& strNetPath);
    void EndOpenLock();

    int ImportDialog();
    int ExportDialog();
    int PreferenceDialog();

    // How long the destructor waits for a start still running before it
    // abandons the library (left loaded, its start left to finish alone).
    void SetExitWait(int milliseconds) { m_nExitWaitMs = milliseconds; }
    // The title handed to the library before each dialog; empty: no document.
    void SetActiveDocTitle(const CString& title) { m_strActiveDocTitle = title; }
    BOOL IsSearching() const { return m_bSearching; }
    // Moves on after every call of this process that may change what a search
    // answers (a write, a database opened or closed, a setting, a stop): while
    // it stands still, an answer kept from a search is the one a new search of
    // the same text would give, but for other processes' writes.
    static unsigned GetChangeCount() { return s_nChanges.load(); }

private:
    int loadProcAddress();
    void* proc(TrmEntry e) const { return m_proc[e]; }
    template <typename R, typename... A>
    R call(TrmEntry e, R missing, A... args) const
    {
        auto f = reinterpret_cast<R (*)(A...)>(m_proc[e]);
        R r = f ? f(args...) : missing;
        noteCall(e);
        return r;
    }
    template <typename... A>
    void callVoid(TrmEntry e, A... args) const
    {
        if (auto f = reinterpret_cast<void (*)(A...)>(m_proc[e]))
            f(args...);
        noteCall(e);
    }
    // After the call, so that a change made meanwhile on another thread is
    // counted once it is complete.
    static void noteCall(TrmEntry e)
    {
        if (!leavesSearchesAsTheyAre(e))
            ++s_nChanges;
    }
    static bool leavesSearchesAsTheyAre(TrmEntry e);
    int startSearch(int type);
    int runDialog(TrmEntry e);
    void setDocNameFromActiveDoc();
    // Copies a text the library writes into the caller's buffer, cleared first.
    int getText(TrmEntry e, char* buffer, int size, int flag, bool withFlag);
    void registerCallbacks();

    std::unique_ptr<CtrmSymbolTable> m_pSymbols;
    bool m_bLoaded = false;
    CWnd* m_pParent = nullptr;
    void* m_proc[TRM_EntryCount] = {};
    std::shared_ptr<DtrmThreadState> m_pInitThread;
    // Shared with the search threads so that the destructor can wait for them.
    std::shared_ptr<std::atomic<int>> m_pRunningSearches;
    BOOL m_bReady = FALSE;
    int m_nStartMode = 1;
    int m_nExitWaitMs = 10000;
    BOOL m_bSearching = FALSE;
    CString m_strActiveDocTitle;
    CmsgApi* m_pMsgApi = nullptr;
    DfileOperationResult* m_pOperationResult = nullptr;
    bool m_bOpenLocked = false;
    // One count for the process: a wrapper made anew starts from where the
    // last one left it.
    static std::atomic<unsigned> s_nChanges;
};
