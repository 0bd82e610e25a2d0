// The bookmark worker on a real model: it reads the snapshot taken when its
// pass starts, so the model may change meanwhile on this thread, and the
// published list is read and replaced only under its lock.
#include "bookmarkWorker.h"

#include "client/modules/data/dataNModelFixture.h"

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

class BookmarkWorkerTest : public ModelTest {
protected:
    void fill(int sentences)
    {
        static const char* const texts[] = {"The \xE2\x80\x9Cquick\xE2\x80\x9D fox.", "It costs 5 yen.", "Go on."};
        for (int s = 0; s < sentences; ++s)
            ASSERT_GT(model->InsertSentence(model->GetRowCount(), texts[s % 3], "", 0, 0, 0, "", 1, 0, 0), 0);
    }
    // The sentences bookmarked in the current category, read from the model.
    std::vector<int> bookmarked()
    {
        std::vector<int> out;
        for (int s = 1; s <= model->GetSentenceCount(); ++s)
            if (model->IsBookmarked(s, 1))
                out.push_back(s);
        return out;
    }
    void TearDown() override { CbookmarkWorker::Publish({}); }
};

TEST_F(BookmarkWorkerTest, PassListsWhatTheModelHeldWhenItStarted)
{
    fill(40);
    model->SetBookmarks(3, 3, 1);
    model->SetBookmarks(17, 18, 1);
    CbookmarkWorker worker;
    worker.Start(model.get(), -1, -1);
    // Changed after the start: the pass does not see it, the next one does.
    model->SetBookmarks(30, 30, 1);
    const DbookmarkPass pass = worker.Collect();
    EXPECT_EQ(pass.outcome, DbookmarkPass::kFull);
    EXPECT_EQ(pass.list, (std::vector<int>{3, 17, 18}));
    EXPECT_EQ(CbookmarkWorker::Published(), (std::vector<int>{3, 17, 18}));
    EXPECT_TRUE(worker.m_bPassDone.load());
    worker.Start(model.get(), -1, -1);
    EXPECT_EQ(worker.Collect().list, (std::vector<int>{3, 17, 18, 30}));
}

TEST_F(BookmarkWorkerTest, StoppedPassLeavesThePublishedListAsItWas)
{
    fill(10);
    model->SetBookmarks(4, 4, 1);
    CbookmarkWorker::Publish({1, 2});
    CbookmarkWorker worker;
    worker.Start(model.get(), -1, -1);
    worker.Stop();
    // Either the pass ended before the stop (and published the model's list)
    // or it was stopped (and published nothing): never anything else.
    const std::vector<int> published = CbookmarkWorker::Published();
    EXPECT_TRUE(published == (std::vector<int>{1, 2}) || published == (std::vector<int>{4}));
    EXPECT_EQ(worker.m_bPassDone.load() != FALSE, published == (std::vector<int>{4}));
}

TEST_F(BookmarkWorkerTest, PassStoppedBeforeItReadsTheListPublishesNothingAndIsNotDone)
{
    fill(10);
    model->SetBookmarks(4, 4, 1);
    CbookmarkWorker::Publish({1, 2});
    CbookmarkWorker worker;
    {
        // The pass waits for the list this test holds, and is stopped meanwhile.
        std::lock_guard<std::mutex> hold(CbookmarkWorker::s_csBookmarkList);
        worker.Start(model.get(), -1, -1);
        worker.m_bRunning = FALSE;
    }
    EXPECT_EQ(worker.Collect().outcome, DbookmarkPass::kAborted);
    EXPECT_FALSE(worker.m_bPassDone.load());
    EXPECT_EQ(CbookmarkWorker::Published(), (std::vector<int>{1, 2}));
}

// The user edits (bookmarks, inserts, deletes, category switches) while
// passes run: every pass gives a list the model held at its start, and no
// read of the worker meets a write of this thread (the ThreadSanitizer run
// checks the second).
TEST_F(BookmarkWorkerTest, EditsWhilePassesRunNeverReachTheWorker)
{
    fill(3000);
    model->SetBookmarkCategoryString("A\n255,0,0\nB\n0,0,255\n");
    std::mt19937 random(44);
    CbookmarkWorker worker;
    for (int round = 0; round < 40; ++round) {
        const std::vector<int> atStart = bookmarked();
        worker.Start(model.get(), -1, -1);
        int edits = 0;
        while (worker.IsWorking() || edits < 20) {
            const int s = 1 + int(random() % unsigned(model->GetSentenceCount()));
            switch (random() % 4) {
            case 0: model->SetBookmark(s, 1, 1, 1); break;
            case 1: model->SetBookmark(s, 0, 1, 1); break;
            case 2: model->InsertSentence(s, "New \xE2\x80\x98one\xE2\x80\x99.", "", 0, 0, 1, "", 1, 1, 0); break;
            default: model->DeleteSentence(s, 1); break;
            }
            (void)CbookmarkWorker::Published();
            ++edits;
        }
        const DbookmarkPass pass = worker.Collect();
        ASSERT_EQ(pass.outcome, DbookmarkPass::kFull);
        EXPECT_EQ(pass.list, atStart) << "round " << round;
        if (round % 10 == 9)
            model->SetBookmarkCategory(model->GetBookmarkCategory() ? 0 : 1);
    }
}

}  // namespace
