// The bookmark manager and the bar of its pane.
#include "bookmarkMgr.h"

#include <QWidget>

// Connects the main frame's bar and the pair editor with the bookmark pane. CreatePane needs the
// bar's window and works once; until then GetPane gives null and the manager's methods do nothing
// or return 0, -1 or FALSE. Refreshes are only requested here and carried out by the pane's timer,
// while the questions read the list shared with the worker under its mutex, so they answer from
// the last published state.
BOOL CbookmarkMainCtrlBar::CreatePane()
{
    if (!GetSafeHwnd() || m_pane.GetSafeHwnd())
        return FALSE;
    if (!m_pane.Create(IDD_BOOKMARK_PANE, this))
        return FALSE;
    // A child dialog without a caption: the bar's inside.
    QWidget* inside = m_pane.widget();
    inside->setWindowFlags(Qt::Widget);
    SetContents(inside);
    inside->show();
    OnSize(SIZE_RESTORED, inside->width(), inside->height());
    return TRUE;
}

void CbookmarkMainCtrlBar::OnSize(UINT nType, int cx, int cy)
{
    if (m_pane.GetSafeHwnd())
        m_pane.OnSize(nType, cx, cy);
}

void CbookmarkMgr::EnablePane(BOOL bEnable)
{
    CbookmarkPane* pane = GetPane();
    if (!pane)
        return;
    // The controls are enabled first because RefreshCategories leaves a disabled combo box empty.
    pane->EnableControls(bEnable);
    pane->RefreshCategories();
    // The range -1, -1 asks for a whole pass. Disabling also empties the shared list, so the
    // questions below find no bookmarks.
    if (bEnable)
        pane->RequestRefresh(-1, -1);
    else
        pane->ClearList();
}

int CbookmarkMgr::RefreshCategories()
{
    CbookmarkPane* pane = GetPane();
    if (!pane)
        return 0;
    pane->RefreshCategories();
    return 1;
}

int CbookmarkMgr::RefreshPane()
{
    CbookmarkPane* pane = GetPane();
    if (!pane)
        return 0;
    pane->RequestRefresh(-1, -1);
    return 1;
}

int CbookmarkMgr::RefreshSentence(int nSentence)
{
    CbookmarkPane* pane = GetPane();
    if (!pane)
        return 0;
    // A range of one sentence, which leaves the list's completeness flag alone.
    pane->RequestRefresh(nSentence, nSentence);
    return 1;
}

void CbookmarkMgr::StopRefresh()
{
    if (CbookmarkPane* pane = GetPane())
        pane->StopRefresh();
}

int CbookmarkMgr::GetCount()
{
    if (!GetPane())
        return 0;
    std::lock_guard<std::mutex> lock(CbookmarkWorker::s_csBookmarkList);
    return static_cast<int>(CbookmarkWorker::s_bookmarkList.size());
}

int CbookmarkMgr::GetFirstBookmark()
{
    if (!GetPane())
        return -1;
    std::lock_guard<std::mutex> lock(CbookmarkWorker::s_csBookmarkList);
    // An empty list gives -1, the same answer as a missing pane.
    return CbookmarkWorker::s_bookmarkList.empty() ? -1 : CbookmarkWorker::s_bookmarkList.front();
}

int CbookmarkMgr::GetLastBookmark()
{
    if (!GetPane())
        return -1;
    std::lock_guard<std::mutex> lock(CbookmarkWorker::s_csBookmarkList);
    return CbookmarkWorker::s_bookmarkList.empty() ? -1 : CbookmarkWorker::s_bookmarkList.back();
}

int CbookmarkMgr::GetNextBookmark(int nSentence, BOOL bForward)
{
    if (!GetPane())
        return -1;
    std::lock_guard<std::mutex> lock(CbookmarkWorker::s_csBookmarkList);
    return BookmarkGetNext(CbookmarkWorker::s_bookmarkList, nSentence, bForward);
}

BOOL CbookmarkMgr::IsOverLimit(int nFirst, int nLast)
{
    if (!GetPane())
        return FALSE;
    std::lock_guard<std::mutex> lock(CbookmarkWorker::s_csBookmarkList);
    return BookmarkIsOverLimit(CbookmarkWorker::s_bookmarkList, nFirst, nLast);
}
