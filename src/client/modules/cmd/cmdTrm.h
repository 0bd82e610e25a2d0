// The translation-memory commands: hand the caret's pair to the memory's
// window, take the window's pair back, register one pair or many.
#pragma once

#include "cmdFactory.h"
#include "trmCollectStat.h"

#include "platform/cstring.h"

#include <cstdint>
#include <memory>

class CdataNBase;
class CdataNPane;
class CmsgApi;
class CtrmAccessManage;
class CcmdPane;

enum : UINT {
    ID_CMD_TRM_SELECT_CURRENT = 36033,
    ID_CMD_TRM_CONFIRM_PAIR = 36090,
    ID_CMD_TRM_REGISTER_CURRENT = 36130,
    ID_CMD_TRM_REGISTER_BATCH = 36172,
};

// What the registration dialog returned.
struct DtrmCollectChoice {
    int nScope = 0;
    BOOL bUnlocked = FALSE, bTransLocked = FALSE, bUserLocked = FALSE;
    uint64_t qwMask = 0;
};

// The active pane, its main frame and the dialogs, as the commands use them.
class CcmdTrmHost {
public:
    virtual ~CcmdTrmHost() = default;
    virtual CdataNBase* GetModel() = 0;
    virtual CdataNPane* GetPane() = 0;
    virtual int GetAddressMode() = 0;
    virtual int GetCaretSentence() = 0;
    // The selection type; first and last sentence of the selection.
    virtual int GetSelectedSentences(int* first, int* last) = 0;
    virtual int GetLastSentence() = 0;
    virtual int GetCharCount(int sentence, int side) = 0;
    virtual void SetDirtySentence(int sentence) = 0;
    virtual CString GetDocTitle() = 0;

    virtual BOOL HasMainFrame() = 0;
    virtual BOOL IsTmBarVisible() = 0;
    virtual void ShowTmBar() = 0;
    virtual void InitTrm() = 0;
    virtual CtrmAccessManage* GetTrmAccessManage(BOOL bNoCheck) = 0;
    virtual CmsgApi* GetMsgApi() = 0;
    // The registration dialog on the counts with the offered scopes: IDOK and the choice, or another result.
    virtual int RunCollectDialog(const DtrmCollectStat& stat, int scopes, DtrmCollectChoice& choice) = 0;
    virtual void BeginModalState() = 0;
    virtual void EndModalState() = 0;
    // The progress dialog of a bulk registration with its cancel button.
    virtual void BeginProgress(const char* message, int range) = 0;
    virtual void SetProgress(const char* text, int pos) = 0;
    virtual BOOL IsProgressCancelled() = 0;
    virtual void EndProgress() = 0;
    virtual void DispatchPendingMessages() = 0;
};

class CcmdTrm : public CcmdBase {
public:
    explicit CcmdTrm(CcmdTrmHost* host) : m_pHost(host) {}
    void Execute(UINT nID, void* pArg) override;

    DtrmCollectStat m_stat = {};

private:
    // False when nothing was handed to the memory's window.
    BOOL execSelectCurrent(BOOL bShowBar);
    void execConfirmPair();
    void execRegisterCurrent();
    void execRegisterBatch();
    BOOL countSentences();
    BOOL registerSentences(const DtrmCollectChoice& choice);
    BOOL prepareWritableDb();
    BOOL ensureManager();
    int pairFlag(int sentence, const char* translation);
    void readPair(int sentence);
    void box(int style, const CString& text);
    BOOL reopenRegDb(int logEntry, long code, const char* text);

    CcmdTrmHost* m_pHost;
    CtrmAccessManage* m_pTrmAccess = nullptr;
    int m_nCaretSentence = 0;
    int m_nSelFirst = 0;
    int m_nSelLast = 0;
    int m_nLastSentence = 0;
    class CsharedFileElement* m_pElement = nullptr;
};

// The commands' host in the workbench: a pair pane with its model, caret and
// selection, and the main frame through the application's CcmdHost.
class CcmdTrmPaneHost : public CcmdTrmHost {
public:
    explicit CcmdTrmPaneHost(CcmdPane* pane);
    ~CcmdTrmPaneHost() override;
    CdataNBase* GetModel() override;
    CdataNPane* GetPane() override;
    int GetAddressMode() override;
    int GetCaretSentence() override;
    int GetSelectedSentences(int* first, int* last) override;
    int GetLastSentence() override;
    int GetCharCount(int sentence, int side) override;
    void SetDirtySentence(int sentence) override;
    CString GetDocTitle() override;
    BOOL HasMainFrame() override;
    BOOL IsTmBarVisible() override;
    void ShowTmBar() override;
    void InitTrm() override;
    CtrmAccessManage* GetTrmAccessManage(BOOL bNoCheck) override;
    CmsgApi* GetMsgApi() override;
    int RunCollectDialog(const DtrmCollectStat& stat, int scopes, DtrmCollectChoice& choice) override;
    void BeginModalState() override;
    void EndModalState() override;
    void BeginProgress(const char* message, int range) override;
    void SetProgress(const char* text, int pos) override;
    BOOL IsProgressCancelled() override;
    void EndProgress() override;
    void DispatchPendingMessages() override;

private:
    CcmdPane* m_pPane;
    std::unique_ptr<class CfindCancelDlg> m_pProgressDlg;
};

class CcmdTrmFactory : public CcmdFactory {
public:
    explicit CcmdTrmFactory(CcmdTrmHost* host) : m_pHost(host) {}
    // The factory of a pane, which keeps its host.
    explicit CcmdTrmFactory(std::unique_ptr<CcmdTrmHost> host) : m_pOwnHost(std::move(host)), m_pHost(m_pOwnHost.get()) {}

protected:
    CcmdBase* CreateCommand() override { return new CcmdTrm(m_pHost); }

private:
    std::unique_ptr<CcmdTrmHost> m_pOwnHost;
    CcmdTrmHost* m_pHost;
};
