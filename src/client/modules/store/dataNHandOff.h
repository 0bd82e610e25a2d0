// The pieces the imports' threads hand their work on with, which know
// nothing of the model: a bounded queue from one thread to another, spare
// containers passed back for reuse, and pages made present ahead of a writer.
#pragma once

#include "dataNMapping.h"
#include "dataNWorkers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// A bounded queue from one thread to another. The giver waits while it is
// full, the taker while it is empty; close() says no more will come, and
// abandon() (the taker gone) turns every later put into nothing. A taker
// that waits is woken once wake items are there (or at the close): each
// waking costs both threads a call into the kernel.
template <typename T>
class CdataNHandOff {
public:
    explicit CdataNHandOff(size_t room, size_t wake = 1) : m_room(room), m_wake(std::clamp<size_t>(wake, 1, room)) {}

    void put(T item)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_items.size() < m_room || m_abandoned; });
        if (m_abandoned)
            return;
        m_items.push_back(std::move(item));
        if (m_items.size() >= m_wake)
            m_notEmpty.notify_one();
    }
    // Empty once closed and drained.
    std::optional<T> take()
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return !m_items.empty() || m_closed; });
        if (m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
    }
    void abandon()
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_items.clear();
        m_notFull.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notFull, m_notEmpty;
    std::deque<T> m_items;
    size_t m_room, m_wake;
    bool m_closed = false;
    bool m_abandoned = false;
};

// Containers kept for reuse from one thread to another, a few at most, for
// the taker to fill anew: one filled again keeps its room, and its thread
// allocates nothing.
template <typename T, size_t N>
class CdataNSpares {
public:
    // An empty one, one given back where there is one.
    T take()
    {
        std::lock_guard lock(m_mutex);
        if (m_items.empty())
            return {};
        T item = std::move(m_items.back());
        m_items.pop_back();
        return item;
    }
    void give(T&& item)
    {
        std::lock_guard lock(m_mutex);
        if (m_items.size() < N)
            m_items.push_back(std::move(item));
    }

private:
    std::mutex m_mutex;
    std::vector<T> m_items;
};

// The pages of a few byte ranges made present on threads of their own, a
// stretch of each range in turn from their starts, while the ranges' owner
// goes on writing there: the kernel's clearing of fresh pages is then off
// the writer's way. stop() before anything may unmap or move a range.
class CdataNPrefault {
public:
    CdataNPrefault() = default;
    ~CdataNPrefault() { stop(); }
    CdataNPrefault(const CdataNPrefault&) = delete;
    CdataNPrefault& operator=(const CdataNPrefault&) = delete;

    // Without a thread, or where the system cannot, nothing is done: the
    // writer's own faults make the pages present.
    void start(std::vector<std::pair<char*, size_t>> ranges, int threads)
    {
        m_ranges = std::move(ranges);
        size_t most = 0;
        for (const auto& [at, bytes] : m_ranges)
            most = std::max(most, (bytes + kStretch - 1) / kStretch);
        m_jobs = int(most * m_ranges.size());
        try {
            m_thread = std::jthread([this, threads] { datan::RunParallel(m_jobs, threads, [this](int k) { job(k); }); });
        } catch (const std::system_error&) {
            m_ended.store(m_jobs, std::memory_order_release);
        }
    }
    // Whether every stretch has been made present, or given up.
    bool done() const { return m_ended.load(std::memory_order_acquire) == m_jobs; }
    // Ends the stretches not yet begun and waits for the others.
    void stop()
    {
        m_stopped.store(true, std::memory_order_relaxed);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // A huge page.
    static constexpr size_t kStretch = size_t(2) << 20;
    void job(int k)
    {
        const auto& [at, bytes] = m_ranges[size_t(k) % m_ranges.size()];
        const size_t from = size_t(k) / m_ranges.size() * kStretch;
        if (!m_stopped.load(std::memory_order_relaxed) && from < bytes
            && !datan::Prefault(at + from, std::min(kStretch, bytes - from)))
            m_stopped.store(true, std::memory_order_relaxed);
        m_ended.fetch_add(1, std::memory_order_release);
    }

    std::vector<std::pair<char*, size_t>> m_ranges;
    int m_jobs = 0;
    std::atomic<int> m_ended{0};
    std::atomic<bool> m_stopped{false};
    std::jthread m_thread;
};
