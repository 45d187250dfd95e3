// The connection workers.
#include "server/WorkerPool.h"

namespace kserver {

// Runs queued jobs on a fixed set of threads, at least one. enqueue() adds a job under the mutex
// and wakes a worker; work() takes the oldest job and runs it outside the lock. After shutdown()
// sets the stopping flag, workers leave only once the queue is empty. saturated() reads the
// counters without the lock, so its answer is a momentary estimate.
WorkerPool::WorkerPool(size_t threads)
{
    if (threads == 0) {
        threads = 1;
    }
    m_count = threads;
    m_threads.reserve(threads);
    for (size_t i = 0; i < threads; ++i) {
        m_threads.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_waiting.store(m_jobs.size(), std::memory_order_relaxed);
    }
    m_wake.notify_one();
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A repeated call, such as the destructor's after an explicit shutdown, ends here.
        if (m_stopping && m_threads.empty()) {
            return;
        }
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, which the workers need to drain the queue.
    for (std::thread& t : m_threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    m_threads.clear();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return; // stopping, and nothing left to serve
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_waiting.store(m_jobs.size(), std::memory_order_relaxed);
            m_busy.fetch_add(1, std::memory_order_relaxed);
        }
        job();
        m_busy.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace kserver
