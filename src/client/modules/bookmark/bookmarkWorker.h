// The worker of the bookmark pane: one pass at a time over a snapshot of the
// model's masks, publishing the list of bookmarked sentences under the one
// lock of that list.
//
// The worker never reads the model, which the user edits meanwhile on the
// user-interface thread: the snapshot is taken there when the pass starts.
// Nor does it wait for that thread (the rows are written there once the pass
// has ended), so that stopping it, which waits for it, cannot hang both.
#pragma once

#include "bookmarkList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CbookmarkWorker {
public:
    CbookmarkWorker() = default;
    ~CbookmarkWorker();
    CbookmarkWorker(const CbookmarkWorker&) = delete;
    CbookmarkWorker& operator=(const CbookmarkWorker&) = delete;

    // The bookmarked sentences of the active window in its current category,
    // ascending, one list for the program, and the lock that guards it.
    static std::vector<int> s_bookmarkList;
    static std::mutex s_csBookmarkList;
    static std::vector<int> Published();
    static void Publish(std::vector<int> list);

    // A pass over what the model holds now: the snapshot is taken here, on
    // the caller's thread. (first, last) as BookmarkRunPass takes them.
    void Start(CdataNBase* model, int first, int last);
    // A worker exists and has not ended.
    bool IsWorking() const { return m_pThread && !m_bThreadDone.load(); }
    bool HasThread() const { return m_pThread != nullptr; }
    // Waits for the worker (at once when it has ended) and gives what its
    // pass found.
    DbookmarkPass Collect();
    // running := 0 and waits for the worker; what it found is dropped.
    void Stop();

    // A pass may run; the worker stops once it reads 0.
    std::atomic<BOOL> m_bRunning{FALSE};
    // The last pass ended normally.
    std::atomic<BOOL> m_bPassDone{FALSE};
    // The list shows every bookmark of the model.
    std::atomic<BOOL> m_bListComplete{TRUE};

private:
    void run();

    std::unique_ptr<std::thread> m_pThread;
    std::atomic<bool> m_bThreadDone{true};
    DdataBookmarkSnapshot m_snapshot;
    unsigned m_nCategory = 0;
    int m_nFirst = -1, m_nLast = -1;
    DbookmarkPass m_pass;
};
