// CveltoMainFrame: the workbench's main window (document windows in tabs, the
// menu of resource 610, the status bar). Its close ends the workbench and its
// destruction writes the frame's settings.
#pragma once

#include "msgApi.h"
#include "platform/frame.h"

#include <memory>

class CveltoMainFrame : public CMDIFrameWnd {
public:
    CveltoMainFrame();
    ~CveltoMainFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr) override;

    // Set at the end of the start; clear while the main window is hidden.
    BOOL m_bWindowVisible = FALSE;
    std::unique_ptr<CmsgApi> m_pMsgApi;
    CStatusBar m_wndStatusBar;

protected:
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void PostNcDestroy() override { delete this; }

    DECLARE_MESSAGE_MAP()
};
