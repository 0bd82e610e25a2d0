// CbookmarkMgr: the main frame's bookmark manager: its docking bar with the
// bookmark pane, and the pair editor's questions answered from the published
// list under its lock.
#pragma once

#include "bookmarkPane.h"

#include "client/modules/cmd/cmdHost.h"
#include "platform/bars.h"

class CFrameWnd;

// The docking bar that hosts the bookmark pane.
class CbookmarkMainCtrlBar : public CDockPane {
public:
    // The pane inside the bar, made once the bar exists.
    BOOL CreatePane();
    void OnSize(UINT nType, int cx, int cy) override;
    CbookmarkPane* GetPane() { return m_pane.GetSafeHwnd() ? &m_pane : nullptr; }

private:
    CbookmarkPane m_pane;
};

class CbookmarkMgr : public CcmdBookmarkMgr {
public:
    // The bar is the frame's; the manager reaches its pane through it.
    explicit CbookmarkMgr(CbookmarkMainCtrlBar* pBar) : m_pBar(pBar) {}

    void EnablePane(BOOL bEnable);
    int RefreshCategories() override;
    int RefreshPane() override;
    int RefreshSentence(int nSentence) override;
    void StopRefresh();
    int GetCount() override;
    int GetFirstBookmark() override;
    int GetLastBookmark() override;
    int GetNextBookmark(int nSentence, BOOL bForward) override;
    BOOL IsOverLimit(int nFirst, int nLast) override;

    CbookmarkPane* GetPane() { return m_pBar ? m_pBar->GetPane() : nullptr; }

    CbookmarkMainCtrlBar* m_pBar;
};
