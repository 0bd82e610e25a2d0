// The worker threads that the model's parallel steps share.
#include "dataNWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

struct CdataNWorkers::Step {
    Step(int count, const std::function<void(int)>& run, int helpers) : jobs(count), job(&run), wanted(helpers) {}
    int jobs;
    const std::function<void(int)>* job;
    std::atomic<int> next{0};
    int wanted;      // helpers it may still take, under the lock
    int helping = 0;  // helpers at its jobs, under the lock
    std::condition_variable ended;
    // The first job's exception, on whichever thread it ran; the caller
    // throws it again once the helpers have left. Under the lock.
    std::exception_ptr failure;
};

CdataNWorkers::~CdataNWorkers()
{
    // Only a test's own workers end: their threads leave once woken.
    std::unique_lock lock(m_lock);
    m_ending = true;
    m_wake.notify_all();
    m_wake.wait(lock, [&] { return m_count == 0; });
}

CdataNWorkers& CdataNWorkers::Process()
{
    static auto* workers = new CdataNWorkers(int(std::max(1u, std::thread::hardware_concurrency())));
    return *workers;
}

int CdataNWorkers::GetCount() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}

std::exception_ptr CdataNWorkers::work(Step& step)
{
    try {
        for (int k; (k = step.next.fetch_add(1, std::memory_order_relaxed)) < step.jobs;)
            (*step.job)(k);
    } catch (...) {
        // The jobs not yet begun are given up: the step fails as a whole.
        step.next.store(step.jobs, std::memory_order_relaxed);
        return std::current_exception();
    }
    return nullptr;
}

void CdataNWorkers::Run(int jobs, int threads, const std::function<void(int)>& job)
{
    const int helpers = std::min(threads, jobs) - 1;
    if (helpers <= 0) {
        for (int k = 0; k < jobs; ++k)
            job(k);
        return;
    }
    Step step(jobs, job, helpers);
    {
        std::lock_guard lock(m_lock);
        m_steps.push_back(&step);
        // Threads to start where too few wait; one that cannot start leaves
        // its jobs to the others.
        for (int start = std::min(helpers - m_idle, m_most - m_count); start > 0; --start) {
            try {
                std::thread([this] { serve(); }).detach();
                // Idle from here: the next step counts it before it first waits.
                ++m_count;
                ++m_idle;
            } catch (const std::exception&) {
                break;
            }
        }
        for (int k = 0; k < helpers; ++k)
            m_wake.notify_one();
    }
    std::exception_ptr failure = work(step);
    // The step lives on the stack: its helpers leave it before it goes.
    std::unique_lock lock(m_lock);
    if (auto it = std::find(m_steps.begin(), m_steps.end(), &step); it != m_steps.end())
        m_steps.erase(it);
    step.ended.wait(lock, [&] { return step.helping == 0; });
    if (!failure)
        failure = step.failure;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

void CdataNWorkers::serve()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_ending || !m_steps.empty(); });
        if (m_ending)
            break;
        --m_idle;
        Step& step = *m_steps.front();
        if (--step.wanted == 0)
            m_steps.pop_front();
        ++step.helping;
        lock.unlock();
        std::exception_ptr failure = work(step);
        lock.lock();
        if (failure && !step.failure)
            step.failure = failure;
        if (--step.helping == 0)
            step.ended.notify_all();
        ++m_idle;
    }
    --m_idle;
    if (--m_count == 0)
        m_wake.notify_all();
}

void datan::RunParallel(int jobs, int threads, const std::function<void(int)>& job)
{
    CdataNWorkers::Process().Run(jobs, threads, job);
}
