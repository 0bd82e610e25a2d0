// The document windows: activation with the window's engine connection, the
// progress and status texts of their status bar, the busy icon of their tab,
// the engine response timer and destruction.
#include "veltoChildFrm.h"
#include "veltoDoc.h"

#include "trmAccessManage.h"

#include "veltoApp.h"
#include "veltoMainFrm.h"
#include "veltoView.h"

#include "client/modules/cmd/cmdTrsState.h"
#include "dataAppParam.h"
#include "dataDocParamEJ.h"
#include "dataDocParamJE.h"
#include "client/modules/util/utilRegMessages.h"
#include "engineAccess.h"
#include "platform/literal.h"
#include "platform/waitcursor.h"

#include <chrono>
#include <cstdio>

namespace {

CveltoApp* veltoApp() { return dynamic_cast<CveltoApp*>(AfxGetApp()); }

DWORD tickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void trace(int line, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void trace(int line, int level, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    CtraceApi::TraceInfo("veltoChildFrm", line, level);
    CtraceApi::TraceFile("%s\n", text);
}

// The pair view of a frame and its active pane, when the frame shows one.
CveltoView* pairViewOf(CWnd* wnd)
{
    auto* frame = dynamic_cast<CFrameWnd*>(wnd);
    auto* view = frame ? dynamic_cast<CveltoView*>(frame->GetActiveView()) : nullptr;
    return view && !view->IsPreview() && view->GetEdit() ? view : nullptr;
}

CmsgApi* messageObject(CmsgApi& fallback)
{
    CveltoApp* app = veltoApp();
    auto* main = app ? dynamic_cast<CveltoMainFrame*>(app->m_pMainWnd) : nullptr;
    return main && main->m_pMsgApi ? main->m_pMsgApi.get() : &fallback;
}

void CALLBACK IconTimerProc(HWND hWnd, UINT, UINT_PTR id, DWORD)
{
    ::SendMessage(hWnd, WM_CHANGE_ICON_TIMER_NOTIFY, id, reinterpret_cast<LPARAM>(hWnd));
}

}  // namespace

// ------------------------------------------------------------ engine calls

BOOL CveltoEngineCalls::IsUse(int kind, int* count)
{
    CveltoApp* app = veltoApp();
    return app ? app->m_EngineAccess.IsUse(kind, count) : FALSE;
}

BOOL CveltoEngineCalls::IsAction(int kind, CWnd* frame)
{
    CveltoApp* app = veltoApp();
    return app && frame ? app->m_EngineAccess.IsAction(kind, frame->GetSafeHwnd()) : FALSE;
}

CengineAccessBase* CveltoEngineCalls::Connect(int kind, CWnd* frame, int timeOut, BOOL flag)
{
    CveltoApp* app = veltoApp();
    return app && frame ? app->m_EngineAccess.Connect(kind, frame->GetSafeHwnd(), timeOut, flag) : nullptr;
}

void CveltoEngineCalls::SetActivate(int kind, CWnd* frame, BOOL active)
{
    if (CveltoApp* app = veltoApp(); app && frame)
        app->m_EngineAccess.SetActivate(kind, frame->GetSafeHwnd(), active);
}

void CveltoEngineCalls::DisConnect(CWnd* frame)
{
    if (CveltoApp* app = veltoApp(); app && frame)
        app->m_EngineAccess.DisConnect(frame->GetSafeHwnd());
}

void CveltoEngineCalls::Release(CWnd* frame)
{
    if (CveltoApp* app = veltoApp(); app && frame)
        app->m_EngineAccess.Release(frame->GetSafeHwnd());
}

// ------------------------------------------------------------------ frame

CveltoChildFrame::CveltoChildFrame(int direction)
    : CexpWorksheet(direction), m_pFileRunState(std::make_unique<CtoolTrsFileRunState>(direction))
{
    if (direction == 0 || direction == 1)
        m_pDefwordMgr = std::make_unique<CdefwordMgr>(this);
}

CveltoChildFrame::~CveltoChildFrame()
{
    m_pEngine = nullptr;
    m_pDefwordMgr.reset();
}

BOOL CveltoChildFrame::SaveDefwordBlock(std::vector<BYTE>* block)
{
    if (!m_pDefwordMgr)
        return FALSE;
    *block = m_pDefwordMgr->SaveData();
    return TRUE;
}

BOOL CveltoChildFrame::LoadDefwordBlock(const BYTE* block, int length)
{
    if (!m_pDefwordMgr)
        return FALSE;
    // A document read again into the same window starts from no defined words.
    m_pDefwordMgr->m_list.DeleteAll();
    m_pDefwordMgr->m_nUse = 0;
    m_pDefwordMgr->LoadData(block, length);
    return TRUE;
}

BOOL CveltoChildFrame::CopyClipToFile(int kind, const char* path)
{
    auto* doc = dynamic_cast<CveltoDoc*>(GetActiveDocument());
    return doc ? doc->copyClipToFile(kind, path) : FALSE;
}

BOOL CveltoChildFrame::ShowDefwordSetup()
{
    if (!m_pDefwordMgr)
        return FALSE;
    m_pDefwordMgr->ShowSetupDlg();
    return TRUE;
}

BOOL CveltoChildFrame::RegisterDefword(const char* headword, const char* translation)
{
    if (!m_pDefwordMgr)
        return FALSE;
    m_pDefwordMgr->RegisterWord(headword ? headword : "", translation ? translation : "");
    return TRUE;
}

CveltoEngineCalls& CveltoChildFrame::EngineCalls() { return m_defaultCalls; }

CveltoView* CveltoChildFrame::GetPairView() { return pairViewOf(this); }

BOOL CveltoChildFrame::IsTranslating()
{
    CveltoView* view = GetPairView();
    return view && view->GetEdit()->IsTranslating();
}

CveltoEdit* CveltoChildFrame::GetActiveEdit()
{
    CveltoView* view = GetPairView();
    return view ? view->GetEdit() : nullptr;
}

DcmdTrsRunInfo* CveltoChildFrame::GetRunInfo()
{
    CveltoView* view = GetPairView();
    return view ? &view->m_runInfo : nullptr;
}

BOOL CveltoChildFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CexpWorksheet::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    if (CveltoApp* app = veltoApp(); app && app->HasUserAccelerators())
        m_hAccelTable = nullptr;
    return TRUE;
}

BOOL CveltoChildFrame::PreTranslateMessage(MSG* pMsg)
{
    CveltoApp* app = veltoApp();
    if (app && app->TranslateUserAccelerator(static_cast<int>(menuResource()), pMsg))
        return TRUE;
    return CexpWorksheet::PreTranslateMessage(pMsg);
}

BOOL CveltoChildFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // A pair window's document parameters: defaults and registry, then its
    // style file; from then on the application's frame map owns them.
    if (CveltoApp* app = veltoApp(); app && app->m_pAppParam && (m_nKind == 0 || m_nKind == 1)) {
        std::unique_ptr<CdataDocParam> param;
        if (m_nKind == 0)
            param = std::make_unique<CdataDocParamEJ>(app->m_pAppParam, this);
        else
            param = std::make_unique<CdataDocParamJE>(app->m_pAppParam, this);
        param->m_hOwnerWnd = m_hWnd;
        param->ReadSettings(nullptr);
        if (const CString style = param->GetStylePath(); !style.IsEmpty())
            param->ReadSettings(style);
        app->m_pAppParam->SetDocParam(this, param.release());
    }
    if (CveltoApp* app = veltoApp())
        app->m_pCreatingChildFrame = this;
    const UINT indicator = 0;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(&indicator, 1))
        return FALSE;
    CveltoApp* app = veltoApp();
    ShowStatusBar(!app || !app->m_pAppParam || app->m_pAppParam->m_nProgressBar);
    const BOOL created = CexpWorksheet::OnCreateClient(lpcs, pContext);
    if (app && app->m_pCreatingChildFrame == this)
        app->m_pCreatingChildFrame = nullptr;
    return created;
}

void CveltoChildFrame::ShowStatusBar(BOOL show)
{
    if (m_wndStatusBar.widget())
        m_wndStatusBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CveltoChildFrame::SetStatusText(LPCSTR text) { m_wndStatusBar.SetPaneText(0, text ? text : ""); }

DWORD CveltoChildFrame::ShowProgress(int pos, int max, LPCSTR text, BOOL showTime, UINT clearDelay)
{
    const char* t = text ? text : "";
    if (pos == 0) {
        m_wndStatusBar.InitProgress(t, 0, 100, TRUE, 0x4100, 10);
        m_nProgressPercent = 0;
        m_dwProgressStart = tickCount();
        return 0;
    }
    const DWORD elapsed = tickCount() - m_dwProgressStart;
    char message[1024];
    if (max > pos) {
        if (showTime)
            snprintf(message, sizeof message, J("%s(%.1f秒経過)").c_str(), t, elapsed * 0.001);
        else
            snprintf(message, sizeof message, "%s", t);
        m_wndStatusBar.InitProgress(message, 0, 100, TRUE, 0x4100, 10);
        m_nProgressPercent = static_cast<int>(static_cast<double>(pos) / max * 100.0);
        m_wndStatusBar.SetProgress(m_nProgressPercent);
        return elapsed;
    }
    m_wndStatusBar.KillProgress();
    if (showTime)
        snprintf(message, sizeof message, J("%s(処理に要した時間 %.1f秒)").c_str(), t, elapsed * 0.001);
    else
        snprintf(message, sizeof message, "%s", t);
    SetStatusText(message);
    SetTimer(ClearTimerId(), clearDelay);
    return elapsed;
}

void CveltoChildFrame::SetSheetIcon(int icon)
{
    m_nSheetIcon = icon;
    CveltoApp* app = veltoApp();
    if (auto* main = app ? dynamic_cast<CveltoMainFrame*>(app->m_pMainWnd) : nullptr)
        main->SetSheetIcon(this, icon);
}

void CveltoChildFrame::AnimateIcon(BOOL on)
{
    if (on) {
        restoreIcon();
        m_nIconTimer = SetTimer(IconTimerId(), 100, IconTimerProc);
        m_nSavedIcon = m_nSheetIcon;
        return;
    }
    if (!m_nIconTimer)
        return;
    KillTimer(m_nIconTimer);
    // The last step stays up 100 ms before the saved icon returns; a one-shot
    // timer waits instead of the user-interface thread, which goes on
    // handling events meanwhile.
    m_nRestoreIcon = m_nSavedIcon;
    SetTimer(IconRestoreTimerId(), 100, nullptr);
    m_nIconTimer = 0;
    m_bIconPhase = 1;
    m_nSavedIcon = 0;
}

void CveltoChildFrame::restoreIcon()
{
    if (m_nRestoreIcon < 0)
        return;
    KillTimer(IconRestoreTimerId());
    const int icon = m_nRestoreIcon;
    m_nRestoreIcon = -1;
    SetSheetIcon(icon);
}

LRESULT CveltoChildFrame::OnIconTimerNotify(WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) == m_hWnd && wParam == m_nIconTimer && m_nIconTimer) {
        m_bIconPhase = !m_bIconPhase;
        SetSheetIcon(m_bIconPhase ? m_nSavedIcon : static_cast<int>(CHILD_ICON_BUSY));
    }
    return 0;
}

void CveltoChildFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nCompletionCmdId > 0 && nIDEvent == m_nCompletionCmdId) {
        QUILLON_TRACE(2, "%s\n", J("--- 一文翻訳時のタイムアウト発生 ---").c_str());
        KillTimer(nIDEvent);
        CveltoApp* app = veltoApp();
        if (app && app->IsMultiServer())
            PostMessage(WM_COMMAND, 36042, 0);
        else if (app)
            app->PostCommand(m_nCompletionCmdId);
    } else if (nIDEvent == ClearTimerId()) {
        SetStatusText("");
        KillTimer(nIDEvent);
    } else if (nIDEvent == IconRestoreTimerId()) {
        restoreIcon();
    }
}

void CveltoChildFrame::OnDestroy()
{
    EngineCalls().Release(this);
    CveltoApp* app = veltoApp();
    if (auto* main = app ? dynamic_cast<CveltoMainFrame*>(app->m_pMainWnd) : nullptr)
        main->SetActiveView(nullptr, TRUE);
    if (app && app->m_pAppParam && m_nKind != 2)
        app->m_pAppParam->RemoveDocParam(this);
}

LRESULT CveltoChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        OnTimer(wParam);
        return CexpWorksheet::WindowProc(message, wParam, lParam);
    }
    if (message == WM_CHANGE_ICON_TIMER_NOTIFY)
        return OnIconTimerNotify(wParam, lParam);
    if (message == WM_DESTROY) {
        // The workbook's own handling (the deactivation among it) comes first.
        const LRESULT result = CexpWorksheet::WindowProc(message, wParam, lParam);
        OnDestroy();
        return result;
    }
    return CexpWorksheet::WindowProc(message, wParam, lParam);
}

void CveltoChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CexpWorksheet::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    CveltoApp* app = veltoApp();
    if (bActivate) {
        if (app && app->m_pAppParam)
            app->m_pAppParam->SetCurrentChildFrame(pActivateWnd);
        auto* frame = dynamic_cast<CFrameWnd*>(pActivateWnd);
        if (!frame || !frame->GetActiveView())
            return;
        // Every activation sets up the window's translation run state.
        if (CveltoView* view = pairViewOf(pActivateWnd))
            view->GetEdit()->OnTrsInitState();
        // The style box shows the styles of this window's direction with its own selected.
        CdataDocParam* param = app && app->m_pAppParam ? app->m_pAppParam->GetDocParam(nullptr) : nullptr;
        if (CveltoMainFrame* mainFrame = app ? app->GetMainFrame() : nullptr; mainFrame && param && m_nKind < 2) {
            const CString style = param->GetStyleName();
            mainFrame->FillStyleCombo(style, m_nKind);
            app->m_pAppParam->SetStyleName(m_nKind, style);
        }
        // The memory records registrations under the name of the document worked in.
        CveltoMainFrame* mainFrame = app ? app->GetMainFrame() : nullptr;
        if (CtrmAccessManage* trm = mainFrame ? mainFrame->GetTrmAccessManage(TRUE) : nullptr) {
            CDocument* doc = frame->GetActiveDocument();
            const CString title = doc ? doc->GetTitle() : CString();
            trm->SetActiveDocTitle(title);
            if (mainFrame->GetTrmAccessManage(FALSE) && !mainFrame->m_bTmSearching)
                trm->TMSetDocName(title.GetString());
        }
        return;
    }
    if (CveltoView* view = pairViewOf(pDeactivateWnd))
        (void)view;  // the find and jump dialogs come with find and jump
}

BOOL CveltoChildFrame::OtherWindowRuns(int kind, CWnd* pActivateWnd)
{
    // The manager also answers "not usable" when the direction has no engine
    // at all; only a run of another window of the direction is a reason to
    // turn this window away (else no window of an engine-less direction could
    // ever be worked in).
    CMDIFrameWnd* mdi = GetMDIFrame();
    if (!mdi)
        return FALSE;
    for (CMDIChildWnd* child : mdi->MDIChildren()) {
        auto* other = dynamic_cast<CveltoChildFrame*>(child);
        if (other && other != pActivateWnd && other->GetDirection() == kind && EngineCalls().IsAction(kind, other))
            return TRUE;
    }
    return FALSE;
}

void CveltoChildFrame::onMDIActivate(int kind, BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CveltoView* view = pairViewOf(bActivate ? pActivateWnd : pDeactivateWnd);
    if (!view)
        return;
    CveltoEdit* pane = view->GetEdit();
    CveltoEngineCalls& calls = EngineCalls();
    int count = 0;
    const BOOL usable = calls.IsUse(kind, &count);
    trace(__LINE__, 8, "CveltoChildFrame::onMDIActivate() TranKind=%d,ActionCount=%d,EngineUse=%d", kind, count,
          usable);
    if (bActivate && usable) {
        trace(__LINE__, 8, "%s", J("CveltoChildFrame::onMDIActivate() エンジンが使用可能").c_str());
        if (pane->IsTranslating()) {
            trace(__LINE__, 8, J("CveltoChildFrame::onMDIActivate() 翻訳中(%p)").c_str(),
                  static_cast<void*>(m_pEngine));
            calls.SetActivate(kind, pActivateWnd, TRUE);
        } else {
            trace(__LINE__, 8, "%s", J("CveltoChildFrame::onMDIActivate() 翻訳中でない->エンジンへ接続").c_str());
            CveltoApp* app = veltoApp();
            const int timeOut = app && app->m_pAppParam ? app->m_pAppParam->m_nTimeOut : 60000;
            const BOOL single = app && app->m_pAppParam ? app->m_pAppParam->CountVisibleFrames(kind) == 1 : TRUE;
            m_pEngine = calls.Connect(kind, pActivateWnd, timeOut, single);
            trace(__LINE__, 8, J("CveltoChildFrame::onMDIActivate() 接続されたエンジン(%p)").c_str(),
                  static_cast<void*>(m_pEngine));
        }
    } else if (bActivate && !calls.IsAction(kind, pActivateWnd) && OtherWindowRuns(kind, pActivateWnd)) {
        CmsgApi fallback;
        messageObject(fallback)->Display(
            CHILD_MSG_ENGINE_BUSY_STYLE, "%s",
            J("翻訳実行中のウィンドウが終了するか中止するまで、他のウィンドウで作業することは出来ません。").c_str());
        // The refused window goes no further: its remaining steps would give
        // it the focus and set up a run state for a window that may not work.
        if (!m_bRefusing) {
            m_bRefusing = true;
            if (CMDIFrameWnd* mdi = GetMDIFrame())
                mdi->SendMessage(WM_MDINEXT, 0, 0);
            m_bRefusing = false;
        }
        return;
    } else if (bActivate) {
        // Without a server of its direction the window cannot translate; the
        // status line says which server is missing.
        if (CveltoApp* app = veltoApp()) {
            CmsgApi fallback;
            messageObject(fallback)->Display(MSGSTYLE_STATUS_WARN, "%s", app->MissingServerText(kind).GetString());
        }
    } else if (!bActivate && usable) {
        if (pane->IsTranslating())
            calls.SetActivate(0, pDeactivateWnd, FALSE);
        else {
            calls.DisConnect(pDeactivateWnd);
            // The connection is gone with the disconnect; a command that still
            // reaches this window must not use it.
            if (pDeactivateWnd == this)
                m_pEngine = nullptr;
        }
    }
    CveltoChildFrame::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (!bActivate)
        return;
    if (CveltoMainFrame* main = dynamic_cast<CveltoMainFrame*>(GetMDIFrame()))
        main->m_pBookmarkMgr->EnablePane(TRUE);
    pane->BeginUpdate();
    if (usable && pane->IsTranslating()) {
        pane->EndUpdate();
        return;
    }
    if (usable) {
        // The connection made above is a fresh client of the server, which knows
        // nothing of this window: its dictionaries, switches and rules go with it
        // at every activation (and so after every reconnection). They are the
        // window's own, as the user set them for it; reading the registry again
        // here would give every window those last saved by any window.
        CveltoApp* app = veltoApp();
        CdataDocParam* param = app && app->m_pAppParam ? app->m_pAppParam->GetDocParam(nullptr) : nullptr;
        if (param && m_pEngine)
            param->ApplyToEngine(m_pEngine, pane);
        PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    }
    // The caret goes home as the Home key puts it (the display's key code 4).
    if (CeditNDisplay* display = pane->GetDisplay())
        display->OnKey(4, FALSE, FALSE);
    pane->EndUpdate();
    view->SetFocus();
}

void CveltoChildFrameEJ::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CWaitCursor wait;
    onMDIActivate(0, bActivate, pActivateWnd, pDeactivateWnd);
}

void CveltoChildFrameJE::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CWaitCursor wait;
    onMDIActivate(1, bActivate, pActivateWnd, pDeactivateWnd);
}

void CveltoChildFrameHtml::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    if (bActivate) {
        if (dynamic_cast<CveltoChildFrameEJ*>(pDeactivateWnd))
            m_nPrevKind = 0;
        else if (dynamic_cast<CveltoChildFrameJE*>(pDeactivateWnd))
            m_nPrevKind = 1;
    } else {
        m_nPrevKind = -1;
    }
    CexpWorksheet::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    CveltoApp* app = veltoApp();
    if (bActivate && app && app->m_pAppParam)
        app->m_pAppParam->SetCurrentChildFrame(pActivateWnd);
    if (CveltoMainFrame* mainFrame = bActivate && app ? app->GetMainFrame() : nullptr) {
        mainFrame->FillStyleCombo(nullptr, 2);
        mainFrame->m_pBookmarkMgr->EnablePane(FALSE);
    }
}
