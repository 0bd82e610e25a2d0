// CveltoChildFrame: the document window of one direction (0 EJ, 1 JE, 2 the
// web browser). It holds the window's engine connection, made and dropped on
// activation, the progress of a run in its own status bar, the busy icon of
// its tab and the engine response timer.
#pragma once

#include "toolTrsFileRunState.h"

#include "expWorkbook.h"
#include "client/modules/cmd/cmdHost.h"
#include "platform/frame.h"
#include "client/modules/cmd/cmdTrsState.h"
#include "client/modules/edit/veltoEdit.h"
#include "dataDocParam.h"
#include "platform/statusprogress.h"
#include "defwordMgr.h"

#include <memory>

class CengineAccessBase;
class CengineAccessManageDictID;
class CveltoView;

constexpr UINT CHILD_STATUS_BAR_ID = 59393;
constexpr UINT CHILD_ICON_BUSY = 705;
constexpr UINT CHILD_MSG_ENGINE_BUSY_STYLE = 257;

// The engine-access manager's calls that a document window makes; the
// application's manager answers them.
class CveltoEngineCalls {
public:
    virtual ~CveltoEngineCalls() = default;
    virtual BOOL IsUse(int kind, int* count);
    virtual BOOL IsAction(int kind, CWnd* frame);
    virtual CengineAccessBase* Connect(int kind, CWnd* frame, int timeOut, BOOL flag);
    virtual void SetActivate(int kind, CWnd* frame, BOOL active);
    virtual void DisConnect(CWnd* frame);
    virtual void Release(CWnd* frame);
};

// The run's progress under a name of its own: the window's ShowProgress answers
// the elapsed time, and one name for both would make every call of the window's
// with a literal delay pick the run's.
class CveltoRunTarget : public CcmdTargetFrame {
public:
    void ShowProgress(int pos, int max, const char* text, int show, int delay) final
    {
        showRunProgress(pos, max, text, show, delay);
    }

protected:
    virtual void showRunProgress(int pos, int max, const char* text, int show, int delay) = 0;
};

class CveltoChildFrame : public CexpWorksheet, public CveltoRunTarget, public CdataDocFrame {
public:
    explicit CveltoChildFrame(int direction);
    ~CveltoChildFrame() override;
    int GetDirection() const { return m_nKind; }
    // The window's batch file translation; made with the window.
    std::unique_ptr<CtoolTrsFileRunState> m_pFileRunState;

    // Progress of a run in the status bar; returns the elapsed milliseconds.
    virtual DWORD ShowProgress(int pos, int max, LPCSTR text, BOOL showTime, UINT clearDelay);
    virtual LRESULT OnIconTimerNotify(WPARAM wParam, LPARAM lParam);
    void AnimateIcon(BOOL on) override;
    void SetStatusText(LPCSTR text);
    void ShowStatusBar(BOOL show);
    BOOL IsTranslating();
    // The pair view of the window, null for a browser window or a preview.
    CveltoView* GetPairView();

    // The window as the translation run and its document parameters see it.
    CengineAccessBase* GetEngineAccess() override { return m_pEngine; }
    CWnd* GetFrameWnd() override { return this; }
    CengineAccessManageDictID* GetDictIDManager() override { return &m_dictIds; }
    // The window's defined words; the browser window has none.
    BOOL HasDefwordMgr() override { return m_pDefwordMgr != nullptr; }
    BOOL IsDefwordEnabled() override { return m_pDefwordMgr && m_pDefwordMgr->m_nUse; }
    BOOL SetDefwordsToEngine() override { return m_pDefwordMgr && m_pDefwordMgr->SetToEngine(); }
    BOOL SaveDefwordBlock(std::vector<BYTE>* block) override;
    BOOL LoadDefwordBlock(const BYTE* block, int length) override;
    BOOL ShowDefwordSetup() override;
    BOOL RegisterDefword(const char* headword, const char* translation) override;
    std::unique_ptr<CdefwordMgr> m_pDefwordMgr;
    void ForgetEngineAccess() override { m_pEngine = nullptr; }
    int GetTranKind() override { return m_nKind; }
    CveltoEdit* GetActiveEdit() override;
    DcmdTrsRunInfo* GetRunInfo() override;
    // A multi-server completion comes to the window, whose command routing
    // hands it to the active view.
    CWnd* GetCompletionWnd() override { return this; }
    void SetResponseTimer(UINT id, UINT elapse) override { SetTimer(id, elapse); }
    void KillResponseTimer(UINT id) override { KillTimer(id); }

    // Timer ids: the busy icon and the clearing of the status text run on ids
    // made from the window's handle, the engine response timer on the
    // completion id. Handles count up from a small number, so the handle value
    // itself could one day equal a completion id (36023-36042); the window's
    // ids are therefore placed above every command id (0x10000 and up).
    static UINT_PTR IconTimerIdOf(HWND hWnd) { return 0x10000 + 4 * reinterpret_cast<UINT_PTR>(hWnd); }
    UINT_PTR IconTimerId() const { return IconTimerIdOf(m_hWnd); }
    UINT_PTR ClearTimerId() const { return IconTimerIdOf(m_hWnd) + 1; }
    UINT_PTR IconRestoreTimerId() const { return IconTimerIdOf(m_hWnd) + 2; }

    CProgressStatusBar m_wndStatusBar;
    RECT m_rcAnalyzeDlg{-1, -1, -1, -1};
    CengineAccessBase* m_pEngine = nullptr;
    CengineAccessManageDictID m_dictIds;
    int m_nProgressPercent = 0;
    DWORD m_dwProgressStart = 0;
    UINT_PTR m_nIconTimer = 0;
    int m_bIconPhase = 1;
    int m_nSheetIcon = 0, m_nSavedIcon = 0;  // icon resource shown on the tab
    // The icon that the busy icon's last step gives way to, while that step
    // is still up; -1 when none waits.
    int m_nRestoreIcon = -1;
    void restoreIcon();

    using CexpWorksheet::LoadFrame;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) override;
    // Keys through the user's table of the window's menu while it is in force.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The activation steps of a pair window (kind 0 or 1).
    void onMDIActivate(int kind, BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    // The activation every window shares.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    virtual CveltoEngineCalls& EngineCalls();
    BOOL OtherWindowRuns(int kind, CWnd* pActivateWnd);
    // The tab icon of this window on the workbook.
    void SetSheetIcon(int icon);

    void showRunProgress(int pos, int max, const char* text, int show, int delay) override
    {
        ShowProgress(pos, max, text, show, static_cast<UINT>(delay));
    }

    CveltoEngineCalls m_defaultCalls;
    // Set while this window refuses its activation: the next window the
    // refusal activates may refuse too, but never hands back to this one.
    bool m_bRefusing = false;
};

class CveltoChildFrameEJ : public CveltoChildFrame {
public:
    CveltoChildFrameEJ() : CveltoChildFrame(0) {}

protected:
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
};

class CveltoChildFrameJE : public CveltoChildFrame {
public:
    CveltoChildFrameJE() : CveltoChildFrame(1) {}

protected:
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
};

class CveltoChildFrameHtml : public CveltoChildFrame {
public:
    CveltoChildFrameHtml() : CveltoChildFrame(2) {}
    int m_nPrevKind = -1;

protected:
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
};
