// The worker threads that the model's parallel steps share, and the call
// that runs a step's jobs on them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace datan {
// Runs job(0) .. job(jobs - 1) on up to threads threads, the caller's among
// them, and returns when all have ended. Jobs may run parallel steps of
// their own. A job that throws ends the step: the jobs not yet begun are not
// run, and its exception is thrown again here, whichever thread it ran on,
// once every thread has left the step (one of them where several threw).
void RunParallel(int jobs, int threads, const std::function<void(int)>& job);
}  // namespace datan

// Threads kept waiting for the next parallel step: a thread started and
// ended for each step cost a large file's open a good part of its time, in
// the start, in the kernel's clearing of each ended thread's stack, and in
// every other core's page tables being flushed for it. The caller of a step
// always takes jobs itself, so that a step ends whatever the workers do:
// none may be free, none may start, or the step may be nested in another.
class CdataNWorkers {
public:
    explicit CdataNWorkers(int most) : m_most(most) {}
    ~CdataNWorkers();
    CdataNWorkers(const CdataNWorkers&) = delete;
    CdataNWorkers& operator=(const CdataNWorkers&) = delete;

    // RunParallel on these workers: threads - 1 of them help at most.
    void Run(int jobs, int threads, const std::function<void(int)>& job);
    // Threads started so far; never more than the most.
    int GetCount() const;

    // The workers of the process: never destroyed, as its threads wait on
    // it until the process ends.
    static CdataNWorkers& Process();

private:
    struct Step;
    void serve();
    // Runs the step's jobs until none is left; the exception that ended them.
    static std::exception_ptr work(Step& step);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Step*> m_steps;  // steps that want more helpers, oldest first
    int m_count = 0, m_idle = 0;
    bool m_ending = false;
    const int m_most;
};
