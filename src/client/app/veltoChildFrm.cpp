// The document windows' activation, which tells the application parameters the current window.
#include "veltoChildFrm.h"

#include "dataAppParam.h"
#include "veltoApp.h"

void CveltoChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    auto* app = static_cast<CveltoApp*>(AfxGetApp());
    if (bActivate && pActivateWnd == this && app && app->m_pAppParam)
        app->m_pAppParam->SetCurrentChildFrame(this);
}
