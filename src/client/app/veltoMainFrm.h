// CveltoMainFrame: the workbench's main window (document windows in tabs, the
// menu of resource 610, the status bar). Its close ends the workbench and its
// destruction writes the frame's settings.
#pragma once

#include "msgApi.h"
#include "platform/frame.h"

#include <map>
#include <memory>

class CveltoMainFrame : public CMDIFrameWnd {
public:
    CveltoMainFrame();
    ~CveltoMainFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr) override;

    // The translation-memory library: whether it claims a command code, and
    // running it. The library comes with its issue and claims nothing yet.
    virtual BOOL TMEnableUpdateCmdUI(UINT code);
    virtual void TMExecCommand(UINT code);
    // The translation-memory manager; with check, only when it is ready.
    virtual void* GetTrmAccessManage(BOOL check);
    CString GetWebKeyword() const { return m_strWebKeyword; }
    // The icon (resource id, 0 for none) on a document window's tab.
    void SetSheetIcon(CWnd* sheet, int icon);
    int GetSheetIcon(CWnd* sheet) const;

    // A translation-memory search runs: every translation command is off.
    BOOL m_bTmSearching = FALSE;
    CString m_strWebKeyword;
    std::map<HWND, int> m_sheetIcons;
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
