// What the commands reach outside their module: the application's services
// (CcmdHost), the document window a command works on (CcmdTargetFrame) and the
// translation-memory look-up of the translation run (CcmdTrsMemory).
#pragma once

#include "platform/wintypes.h"

#include <memory>

class CcmdTrsState;
class CdataAppParam;
class CdataDocParam;
class CengineAccessBase;
class CengineAccessManage;
class CmsgApi;
class CMDIChildWnd;
class CtrmAccessManage;
class CveltoEdit;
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

private:
    CtrmAccessManage* m_pTrm;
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
    virtual CengineAccessManage* GetEngineManage() { return nullptr; }
    // The memory after its lazy start; null when there is none.
    virtual CcmdTrsMemory* InitTrm() { return nullptr; }
    // The translation-memory window runs a search of its own.
    virtual BOOL IsTmSearching() { return FALSE; }
    // Makes the frame the active document window.
    virtual void ActivateFrame(CMDIChildWnd* frame) { (void)frame; }
};

// A document window as the commands use it; the child frame implements it.
class CcmdTargetFrame {
public:
    virtual ~CcmdTargetFrame();

    virtual CengineAccessBase* GetEngineAccess() = 0;
    // 0 EJ, 1 JE, 2 browser.
    virtual int GetTranKind() = 0;
    // The active pane; null in print preview.
    virtual CveltoEdit* GetActiveEdit() = 0;
    // The run record of the window's pair view.
    virtual DcmdTrsRunInfo* GetRunInfo() = 0;
    // Where the multi-server completion (36042) is posted: the active view.
    virtual CWnd* GetCompletionWnd() = 0;
    virtual void ShowProgress(int pos, int max, const char* text, int show, int delay) = 0;
    virtual void AnimateIcon(BOOL on) = 0;
    // The response timer: its expiry counts as the completion `id`.
    virtual void SetResponseTimer(UINT id, UINT elapse) = 0;
    virtual void KillResponseTimer(UINT id) = 0;

    // Multi-server mode: the window keeps its own run state.
    CcmdTrsState* GetTrsState() const { return m_pTrsState.get(); }
    void SetTrsState(CcmdTrsState* state);
    void DeleteTrsState();

    UINT m_nCompletionCmdId = 0;

private:
    std::unique_ptr<CcmdTrsState> m_pTrsState;
};
