// A lock taken in the order it was asked for. Many workers waiting for one database connection with
// a plain mutex are served in whatever order the scheduler picks: a request can lose the race again
// and again and wait a hundred times as long as the others. Here each waiter is handed the lock in
// turn (first come, first served), so the wait is about the queue ahead of it, for every request.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kserver {

class FairLock final {
public:
    void lock() { take(false); }

    /** Takes the lock before every waiter (for a short task the others must not wait long for). */
    void lockFirst() { take(true); }

    void unlock()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_queue.empty()) {
            m_held = false;
            return;
        }
        Waiter* next = m_queue.front();
        m_queue.pop_front();
        next->granted = true;
        next->wake.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable wake;
        bool granted = false;
    };

    void take(bool first)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (!m_held) {
            m_held = true;
            return;
        }
        Waiter me;
        if (first) {
            m_queue.push_front(&me);
        } else {
            m_queue.push_back(&me);
        }
        me.wake.wait(guard, [&] { return me.granted; });
        // The lock was handed over with m_held left true.
    }

    std::mutex m_mutex;
    std::deque<Waiter*> m_queue;
    bool m_held = false;
};

} // namespace kserver
