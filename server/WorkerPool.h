// The workers that serve requests: a fixed number of threads over one queue of complete requests,
// and how many of them wait for a worker.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kserver {

class WorkerPool final : public httplib::TaskQueue {
public:
    explicit WorkerPool(size_t threads);
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    /** Lets the workers finish the queued jobs, then joins them. */
    void shutdown() override;
    /** Jobs queued that no worker has taken yet. */
    size_t waiting() const { return m_waiting.load(std::memory_order_relaxed); }
    /** Workers running a job now. */
    size_t busy() const { return m_busy.load(std::memory_order_relaxed); }

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::atomic<size_t> m_waiting{0};
    std::atomic<size_t> m_busy{0};
    size_t m_count = 0;
    bool m_stopping = false;
};

} // namespace kserver
