// The main window of the workbench.
#include "veltoMainFrm.h"

#include "dataAppParam.h"
#include "veltoApp.h"

#include "platform/msgbox.h"

#include <QMainWindow>

BEGIN_MESSAGE_MAP(CveltoMainFrame, CMDIFrameWnd)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
// Status bar panes: the message pane and the keyboard states.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

CveltoApp* veltoApp()
{
    return static_cast<CveltoApp*>(AfxGetApp());
}
}  // namespace

CveltoMainFrame::CveltoMainFrame() = default;
CveltoMainFrame::~CveltoMainFrame() = default;

BOOL CveltoMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd)
{
    if (!CMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd))
        return FALSE;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return FALSE;
    m_pMsgApi = std::make_unique<CmsgApi>(m_hWnd, platform::appTitle().c_str(), platform::appTitle().c_str());
    return TRUE;
}

void CveltoMainFrame::SetSheetIcon(CWnd* sheet, int icon)
{
    if (sheet)
        m_sheetIcons[sheet->GetSafeHwnd()] = icon;
}

int CveltoMainFrame::GetSheetIcon(CWnd* sheet) const
{
    auto it = sheet ? m_sheetIcons.find(sheet->GetSafeHwnd()) : m_sheetIcons.end();
    return it == m_sheetIcons.end() ? 0 : it->second;
}

BOOL CveltoMainFrame::TMEnableUpdateCmdUI(UINT) { return FALSE; }
void CveltoMainFrame::TMExecCommand(UINT) {}
void* CveltoMainFrame::GetTrmAccessManage(BOOL) { return nullptr; }

void CveltoMainFrame::OnClose()
{
    CtraceApi::TraceInfo("veltoMainFrm", __LINE__, 4);
    CtraceApi::TraceFile("CveltoMainFrame::OnClose()\n");
    // Document windows close with their save prompts once they exist; then
    // the frame goes, which ends the message loop.
    DestroyWindow();
}

void CveltoMainFrame::OnDestroy()
{
    CtraceApi::TraceInfo("veltoMainFrm", __LINE__, 4);
    CtraceApi::TraceFile("CveltoMainFrame::OnDestroy()\n");
    KillTimer(TIMER_BOOT_SHARED_FILES);
    if (CveltoApp* app = veltoApp(); app && app->m_pAppParam) {
        WINDOWPLACEMENT placement;
        GetWindowPlacement(&placement);
        app->m_pAppParam->WriteExitSections(&placement);
    }
}

void CveltoMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_BOOT_SHARED_FILES) {
        CveltoApp* app = veltoApp();
        if (!app || app->CheckSharedFilesOnBoot())
            KillTimer(TIMER_BOOT_SHARED_FILES);
    }
}
