// CtrmMainCtrlBar: the main frame's translation-memory pane, which hosts the
// memory library's own window and keeps it the size of its inside.
#pragma once

#include "platform/bars.h"

class CtrmAccessManage;

class CtrmMainCtrlBar : public CDockPane {
public:
    // The pane, then the memory's window inside it when the application has
    // a memory; without one the pane shows the placeholder.
    BOOL Create(CFrameWnd* frame, UINT nID, LPCSTR caption, DWORD side, LPCSTR placeholder);
    void OnSize(UINT nType, int cx, int cy) override;

    // The application's memory; not owned.
    CtrmAccessManage* m_pTrmAccess = nullptr;

private:
    // The inside of the pane, the parent of the memory's window.
    CWnd m_wndInside;
};
