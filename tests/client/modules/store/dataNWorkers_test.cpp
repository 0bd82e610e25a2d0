// The worker threads that parallel steps share.
#include "dataNWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each job of a step runs once, on no more threads at once than the step
// asks for, whatever the number of jobs against threads.
TEST(CdataNWorkers, EveryJobRunsOnceOnNoMoreThreadsThanAskedFor)
{
    struct Case {
        int jobs, threads;
    } cases[] = {{0, 4}, {1, 4}, {3, 8}, {100, 1}, {100, 4}, {1000, 8}};
    CdataNWorkers workers(8);
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> runs(size_t(c.jobs));
        std::atomic<int> now{0}, most{0};
        std::mutex lock;
        std::set<std::thread::id> ids;
        workers.Run(c.jobs, c.threads, [&](int k) {
            const int at = ++now;
            for (int m = most; at > m && !most.compare_exchange_weak(m, at);) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            ++runs[size_t(k)];
            {
                std::lock_guard hold(lock);
                ids.insert(std::this_thread::get_id());
            }
            --now;
        });
        for (int k = 0; k < c.jobs; ++k)
            ASSERT_EQ(runs[size_t(k)], 1) << c.jobs << " jobs on " << c.threads << ", job " << k;
        EXPECT_LE(most.load(), c.threads) << c.jobs << " jobs on " << c.threads;
        EXPECT_LE(int(ids.size()), std::max(1, c.threads)) << c.jobs << " jobs on " << c.threads;
        if (c.threads == 1) {
            EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

// Steps after steps take the threads that the first started, never more
// than the most.
TEST(CdataNWorkers, LaterStepsTakeTheThreadsStartedBefore)
{
    CdataNWorkers workers(6);
    std::mutex lock;
    std::set<std::thread::id> ids;
    for (int step = 0; step < 50; ++step)
        workers.Run(24, 6, [&](int) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            std::lock_guard hold(lock);
            ids.insert(std::this_thread::get_id());
        });
    EXPECT_LE(workers.GetCount(), 5);
    EXPECT_LE(int(ids.size()), 6);
}

// A step ends though its workers are busy or none can help: steps nested in
// the jobs of another, and steps from several threads at once, on workers
// too few for them all, each run every job once.
TEST(CdataNWorkers, NestedAndConcurrentStepsEndWithEveryJobRunOnce)
{
    for (int most : {0, 1, 3}) {
        CdataNWorkers workers(most);
        std::atomic<int> inner{0};
        std::vector<std::thread> callers;
        std::atomic<int> outer{0};
        for (int t = 0; t < 3; ++t)
            callers.emplace_back([&] {
                workers.Run(4, 4, [&](int) {
                    ++outer;
                    workers.Run(50, 4, [&](int) { ++inner; });
                });
            });
        for (std::thread& c : callers)
            c.join();
        EXPECT_EQ(outer, 3 * 4) << "most " << most;
        EXPECT_EQ(inner, 3 * 4 * 50) << "most " << most;
        EXPECT_LE(workers.GetCount(), most);
    }
}

// A job that throws on a worker thread, or on the caller's, ends the step
// with its exception on the caller's thread instead of ending the program;
// the workers serve the next step. The threads that are not to throw wait
// for the throw, so that the one that is gets a job.
TEST(CdataNWorkers, AThrowingJobReachesTheCallerOnAnyThread)
{
    CdataNWorkers workers(4);
    const std::thread::id caller = std::this_thread::get_id();
    for (bool onCaller : {false, true}) {
        std::atomic<bool> thrown{false};
        try {
            workers.Run(64, 4, [&](int) {
                if ((std::this_thread::get_id() == caller) == onCaller) {
                    if (!thrown.exchange(true))
                        throw std::runtime_error("job failed");
                    return;
                }
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!thrown && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
            ADD_FAILURE() << "no exception; to be thrown on the caller's thread: " << onCaller;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "job failed");
        }
        std::atomic<int> runs{0};
        workers.Run(16, 4, [&](int) { ++runs; });
        EXPECT_EQ(runs, 16);
    }
}

}  // namespace
