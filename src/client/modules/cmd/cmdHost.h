// What the commands reach outside their module: the application's services
// (CcmdHost), the document window a command works on (CcmdTargetFrame) and the
// translation-memory look-up of the translation run (CcmdTrsMemory).
#pragma once

#include "toolScript.h"
#include "toolTrsFileRunState.h"
#include "platform/cstring.h"
#include "platform/msgbox.h"
#include "platform/wintypes.h"

#include <memory>
#include <vector>

class CDocument;
class CcmdTrsState;
class CdataAppParam;
class CdataDocParam;
class CengineAccessBase;
class CengineAccessManage;
class CmsgApi;
class CoptAccelDataMgr;
class CMDIChildWnd;
class CtrmAccessManage;
class CcmdPane;
class CWnd;
struct DcmdTrsRunInfo;

// The translation-memory manager as the run uses it. The answers without a
// memory are those of a search that finds nothing.
class CcmdTrsMemory {
public:
    virtual ~CcmdTrsMemory() = default;
    virtual BOOL IsReady() { return FALSE; }
    // 0 on a hit, with the translation and its phrase array filled in.
    virtual int TMSrch2(CengineAccessBase* engine, const char* source, char* translation, int size, int searchBits,
                        const void* sourcePhrases, void* translationPhrases)
    {
        (void)engine, (void)source, (void)size, (void)searchBits, (void)sourcePhrases, (void)translationPhrases;
        if (translation && size > 0)
            translation[0] = '\0';
        return -1;
    }
    // The low three bits give the kind of the last hit.
    virtual int TMGetTranType() { return 0; }
    virtual void TMStop() {}
    // Moves on whenever this process may have changed what a search answers.
    virtual unsigned GetChangeCount() { return 0; }
};

// The run's look-up through the application's translation-memory wrapper.
class CcmdTrsMemoryOfTrm : public CcmdTrsMemory {
public:
    explicit CcmdTrsMemoryOfTrm(CtrmAccessManage* trm) : m_pTrm(trm) {}
    BOOL IsReady() override;
    int TMSrch2(CengineAccessBase* engine, const char* source, char* translation, int size, int searchBits,
                const void* sourcePhrases, void* translationPhrases) override;
    int TMGetTranType() override;
    void TMStop() override;
    unsigned GetChangeCount() override;

private:
    CtrmAccessManage* m_pTrm;
};

// The main frame's bookmark manager as the panes, commands and dialogs ask it.
class CcmdBookmarkMgr {
public:
    virtual ~CcmdBookmarkMgr() = default;
    virtual int RefreshPane() = 0;
    virtual int RefreshSentence(int nSentence) = 0;
    virtual int RefreshCategories() = 0;
    virtual int GetCount() = 0;
    virtual int GetFirstBookmark() = 0;
    virtual int GetLastBookmark() = 0;
    virtual int GetNextBookmark(int nSentence, BOOL bForward) = 0;
    virtual BOOL IsOverLimit(int nFirst, int nLast) = 0;
};

// The application as the commands see it; the workbench installs its own at
// start, tests install theirs. Without one every service answers "nothing".
class CcmdHost {
public:
    virtual ~CcmdHost() = default;
    static CcmdHost* Get();
    // The host in use until the next call; null restores the empty one.
    static void Set(CcmdHost* host);

    virtual BOOL IsMultiServer() { return FALSE; }
    virtual CMDIChildWnd* GetActiveChildFrame() { return nullptr; }
    // WM_COMMAND with the id to the main frame.
    virtual void PostCommand(UINT nID) { (void)nID; }
    virtual void DispatchPendingMessages() {}
    virtual CmsgApi* GetMsgApi() { return nullptr; }
    virtual CdataAppParam* GetAppParam() { return nullptr; }
    // The options sheet (mode 0) or the translation-settings sheet (1).
    virtual INT_PTR DoOptionSheet(int mode, int startPage, int pageValue)
    {
        (void)mode, (void)startPage, (void)pageValue;
        return IDCANCEL;
    }
    virtual CengineAccessManage* GetEngineManage() { return nullptr; }
    virtual CoptAccelDataMgr* GetAccelDataMgr() { return nullptr; }
    // The memory after its lazy start; null when there is none.
    virtual CcmdTrsMemory* InitTrm() { return nullptr; }
    // The translation-memory window runs a search of its own.
    virtual BOOL IsTmSearching() { return FALSE; }
    // Whether the engine of the active window's direction can take commands.
    virtual BOOL IsEngineUsable() { return TRUE; }
    // The main frame's bilingual assignment: start it, advance it when its
    // sentence is translated, stop it; the window it runs on (null when none).
    virtual void StartAssignTran() {}
    virtual void AssignTranDone() {}
    virtual void StopAssignTran() {}
    virtual CMDIChildWnd* GetAssignTranFrame() { return nullptr; }
    // The browser window of a web command, chosen by the single-window option
    // and the active view (WEBWND_TEXT: a keyword is to be searched;
    // WEBWND_RECENT: the most recent browser window, else a new one); FALSE
    // when none stands afterwards. The active browser view then navigates,
    // the keyword appended percent-encoded in the code page.
    enum { WEBWND_NO_TEXT = 0, WEBWND_TEXT = 1, WEBWND_RECENT = 2 };
    virtual BOOL ShowWebWindow(int mode) { (void)mode; return FALSE; }
    virtual void NavigateWeb(const char* url, const char* keyword, UINT codePage)
    {
        (void)url, (void)keyword, (void)codePage;
    }
    // The main frame as the memory commands use it: its memory pane, the
    // memory's start and wrapper (with bNoCheck FALSE only once ready) and
    // its modal state.
    virtual BOOL HasMainFrame() { return FALSE; }
    virtual BOOL IsTmBarVisible() { return FALSE; }
    virtual void ShowTmBar() {}
    virtual void InitTrmAccess() {}
    virtual CtrmAccessManage* GetTrmAccessManage(BOOL bNoCheck) { (void)bNoCheck; return nullptr; }
    virtual void BeginModalState() {}
    virtual void EndModalState() {}
    // Makes the frame the active document window.
    virtual void ActivateFrame(CMDIChildWnd* frame) { (void)frame; }
    // The main frame's style box: filled with the direction's styles, the
    // named one current; selecting it with `apply` hands it to the engine.
    virtual void FillStyleCombo(const char* name, int direction) { (void)name, (void)direction; }
    virtual void SelectStyle(const char* name, BOOL apply) { (void)name, (void)apply; }

    // What the file commands need of the documents and their windows.
    // The open document of the direction read from that path as that kind.
    virtual CDocument* FindDocument(int direction, const char* path, int fileKind)
    {
        (void)direction, (void)path, (void)fileKind;
        return nullptr;
    }
    virtual int CountDocuments(int direction) { (void)direction; return 0; }
    // Documents of the direction whose pane runs a translation.
    virtual int CountBusyDocuments(int direction) { (void)direction; return 0; }
    // The direction's template opens the file in a new window, outside the
    // recent-file list; null when it cannot.
    virtual CDocument* OpenInNewWindow(int direction, const char* path)
    {
        (void)direction, (void)path;
        return nullptr;
    }
    // The direction's template makes an untitled document in a new visible
    // window; null when it cannot.
    virtual CDocument* NewDocument(int direction) { (void)direction; return nullptr; }
    // The workbook's tabs take their titles' widths again.
    virtual void RecalcTabWidth() {}
    // The window's batch file translation has files still to do.
    virtual BOOL IsFileRunInProgress(CMDIChildWnd* frame) { (void)frame; return FALSE; }
    // The window's batch run state; null for a window that has none.
    virtual CtoolTrsFileRunState* GetFileRunState(CMDIChildWnd* frame) { (void)frame; return nullptr; }
    // Translates every sentence of the window as its translate-all command
    // does and returns when the run has ended, the workbench's messages
    // served meanwhile; FALSE when the run could not start.
    virtual BOOL TranslateAllAndWait(CMDIChildWnd* frame) { (void)frame; return FALSE; }
    // Empties the window's document and names it path (empty: untitled),
    // outside the recent-file list.
    virtual void EmptyDocument(CMDIChildWnd* frame, const char* path) { (void)frame, (void)path; }
    // Runs the script, with `wait` until it ends; TRUE when it ran and succeeded.
    virtual BOOL RunScript(int direction, const CtoolScriptData& data, BOOL wait)
    {
        (void)direction, (void)data, (void)wait;
        return FALSE;
    }
    // The pair document's own operations.
    virtual BOOL InsertDocument(CDocument* doc, const char* path) { (void)doc, (void)path; return FALSE; }
    virtual void SetDocTitle(CDocument* doc, const char* path) { (void)doc, (void)path; }
    // The charset the document's next export declares; empty: its own.
    virtual void SetOutputCharset(CDocument* doc, const char* charset) { (void)doc, (void)charset; }
    // Brings the document's window to the front.
    virtual void ActivateDocument(CDocument* doc) { (void)doc; }
    virtual BOOL ShellOpen(const char* path) { (void)path; return FALSE; }
    // The main frame's web-keyword box.
    virtual CString GetWebKeyword() { return CString(); }
    virtual void SetWebKeyword(const char* keyword) { (void)keyword; }
    // The user's text editor on the file.
    virtual void OpenEditor(const char* path) { (void)path; }
    // The main frame's bookmark manager; null without a main frame.
    virtual CcmdBookmarkMgr* GetBookmarkMgr() { return nullptr; }
    // The bookmarks of the term extraction on the given sentences, modal;
    // -1 without the dialog (a host with no bookmark module).
    virtual INT_PTR DoYougoBookmarkDialog(CWnd* parent, const std::vector<int>& sentences)
    {
        (void)parent, (void)sentences;
        return -1;
    }
    virtual BOOL HasYougoBookmarkDialog() { return FALSE; }
    // Defined-word extraction: whether its pattern files are there; the
    // flag that keeps other defined-word work out while a file is read and
    // its terms extracted; the extraction into the window showing doc.
    virtual BOOL IsDefwordExtractAvailable() { return FALSE; }
    virtual void SetDefwordProcess(BOOL on) { (void)on; }
    virtual BOOL ExtractDefwords(CDocument* doc) { (void)doc; return FALSE; }
};

// A document window as the commands use it; the child frame implements it.
class CcmdTargetFrame {
public:
    virtual ~CcmdTargetFrame();

    virtual CengineAccessBase* GetEngineAccess() = 0;
    // The connection was given back: GetEngineAccess answers null until the
    // window connects again.
    virtual void ForgetEngineAccess() {}
    // 0 EJ, 1 JE, 2 browser.
    virtual int GetTranKind() = 0;
    // The active pane; null in print preview.
    virtual CcmdPane* GetActiveEdit() = 0;
    // The run record of the window's pair view.
    virtual DcmdTrsRunInfo* GetRunInfo() = 0;
    // Where the multi-server completion (36042) is posted: the active view.
    virtual CWnd* GetCompletionWnd() = 0;
    virtual void ShowProgress(int pos, int max, const char* text, int show, int delay) = 0;
    virtual void AnimateIcon(BOOL on) = 0;
    // The response timer: its expiry counts as the completion `id`.
    virtual void SetResponseTimer(UINT id, UINT elapse) = 0;
    virtual void KillResponseTimer(UINT id) = 0;
    // The window's defined words: the list dialog, and the registration of
    // one word; FALSE when the window has no defined-word manager.
    virtual BOOL ShowDefwordSetup() { return FALSE; }
    // Writes the clipboard's text to a file for a paste through the file
    // path (kind 0 EJ, 1 JE); FALSE when there is no text or it cannot be written.
    virtual BOOL CopyClipToFile(int kind, const char* path)
    {
        (void)kind, (void)path;
        return FALSE;
    }
    virtual BOOL RegisterDefword(const char* headword, const char* translation)
    {
        (void)headword, (void)translation;
        return FALSE;
    }

    // Multi-server mode: the window keeps its own run state. The window does
    // not own it (the run states are one instance of each kind, see
    // CcmdTrsState::CreateState); clearing it ends the window's run.
    CcmdTrsState* GetTrsState() const { return m_pTrsState; }
    void SetTrsState(CcmdTrsState* state) { m_pTrsState = state; }
    void ClearTrsState() { m_pTrsState = nullptr; }

    UINT m_nCompletionCmdId = 0;

private:
    CcmdTrsState* m_pTrsState = nullptr;
};
