// The bookmark pane's worker thread and the published list.
#include "bookmarkWorker.h"

std::vector<int> CbookmarkWorker::s_bookmarkList;
std::mutex CbookmarkWorker::s_csBookmarkList;

std::vector<int> CbookmarkWorker::Published()
{
    std::lock_guard<std::mutex> lock(s_csBookmarkList);
    return s_bookmarkList;
}

void CbookmarkWorker::Publish(std::vector<int> list)
{
    std::lock_guard<std::mutex> lock(s_csBookmarkList);
    s_bookmarkList = std::move(list);
}

CbookmarkWorker::~CbookmarkWorker()
{
    Stop();
}

void CbookmarkWorker::Start(CdataNBase* model, int first, int last)
{
    // The previous thread must be joined before the fields below change, since it reads them
    // without a lock. Replacing a std::thread that is still joinable would also end the program.
    Stop();
    m_bRunning = TRUE;
    m_bPassDone = FALSE;
    m_snapshot = model->GetBookmarkSnapshot();
    m_nCategory = model->GetBookmarkCategory();
    m_nFirst = first;
    m_nLast = last;
    m_pass = DbookmarkPass();
    // Cleared before the thread exists; done afterwards, it could overwrite the true set by a pass
    // that ends quickly.
    m_bThreadDone = false;
    m_pThread = std::make_unique<std::thread>([this] {
        run();
        m_bThreadDone = true;
    });
}

void CbookmarkWorker::run()
{
    // Published() returns a copy, so the list's lock is not held during the pass.
    DbookmarkPass pass = BookmarkRunPass(m_snapshot, m_nCategory, Published(), m_nFirst, m_nLast, m_bRunning);
    if (pass.outcome == DbookmarkPass::kFull)
        m_bListComplete = TRUE;
    if (pass.outcome == DbookmarkPass::kFull || pass.outcome == DbookmarkPass::kRows)
        Publish(pass.list);
    if (pass.outcome != DbookmarkPass::kAborted)
        m_bPassDone = TRUE;
    // Written without a lock, because Collect and Stop join the thread before they touch m_pass.
    m_pass = std::move(pass);
    m_bRunning = FALSE;
}

DbookmarkPass CbookmarkWorker::Collect()
{
    // With no thread the result is a default pass, whose outcome is kAborted.
    if (!m_pThread)
        return DbookmarkPass();
    m_pThread->join();
    m_pThread.reset();
    DbookmarkPass pass = std::move(m_pass);
    m_pass = DbookmarkPass();
    return pass;
}

void CbookmarkWorker::Stop()
{
    if (!m_pThread)
        return;
    // Cleared before the join so that the pass can end early. A list the worker has already
    // published stays published.
    m_bRunning = FALSE;
    m_pThread->join();
    m_pThread.reset();
    m_pass = DbookmarkPass();
}
