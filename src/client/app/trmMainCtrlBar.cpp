// The translation-memory pane of the main frame.
#include "trmMainCtrlBar.h"

#include "veltoApp.h"

#include "trmAccessManage.h"

#include <QWidget>

BOOL CtrmMainCtrlBar::Create(CFrameWnd* frame, UINT nID, LPCSTR caption, DWORD side, LPCSTR placeholder)
{
    if (!CDockPane::Create(frame, nID, caption, side, placeholder))
        return FALSE;
    auto* app = dynamic_cast<CveltoApp*>(AfxGetApp());
    m_pTrmAccess = app ? app->GetTrmAccessManage() : nullptr;
    if (!m_pTrmAccess)
        return TRUE;
    auto* inside = new QWidget;
    SetContents(inside);
    if (!m_wndInside.Create(inside, this, 0, WS_CHILD | WS_VISIBLE))
        return TRUE;
    // The name is the library's to ignore; a window it cannot make leaves the pane empty.
    m_pTrmAccess->Create(&m_wndInside, "tmem");
    OnSize(SIZE_RESTORED, inside->width(), inside->height());
    return TRUE;
}

void CtrmMainCtrlBar::OnSize(UINT, int cx, int cy)
{
    // The inside starts at the pane's origin; a size not yet laid out is negative.
    if (m_pTrmAccess && cx >= 0 && cy >= 0)
        m_pTrmAccess->TMResizeWindow(0, 0, cx, cy);
}
