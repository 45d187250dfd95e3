// Wrong-code windows by address (see GuessLimiter.h).
#include "server/GuessLimiter.h"

#include "server/ServerLog.h"

#include <algorithm>

namespace kserver {

// A window is fixed, not sliding: it starts at the first counted try, and once windowMillis has
// passed the next try replaces it with a fresh one.
int GuessLimiter::admit(const std::string& addressKey, int64_t now)
{
    if (m_limits.wrongTries <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    sweep(now);
    auto it = m_windows.find(addressKey);
    if (it != m_windows.end() && now - it->second.start >= m_limits.windowMillis) {
        m_windows.erase(it);
        it = m_windows.end();
    }
    if (it == m_windows.end()) {
        // Reached only by an address without a window, so those already counted stay limited while
        // the map is full.
        if (m_windows.size() >= kMaxKeys) {
            if (!m_warnedFull) {
                m_warnedFull = true;
                ServerLog::warning("limits: " + std::to_string(kMaxKeys) +
                                   " addresses guessing cloud codes at once; newcomers are not limited");
            }
            return 0;
        }
        it = m_windows.emplace(addressKey, Window{now, 0}).first;
    }
    Window& w = it->second;
    if (w.wrong >= m_limits.wrongTries) {
        // Rounded up to whole seconds: 1500 ms left gives (1500 + 999) / 1000 = 2, so waiting that
        // long outlasts the window.
        const int64_t left = w.start + m_limits.windowMillis - now;
        return static_cast<int>(std::max<int64_t>(1, (left + 999) / 1000));
    }
    ++w.wrong;
    return 0;
}

void GuessLimiter::settle(const std::string& addressKey, bool right)
{
    if (!right || m_limits.wrongTries <= 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // No entry means the try was admitted with the map full or its window has been dropped since;
    // there is nothing to take back.
    auto it = m_windows.find(addressKey);
    // The window opens with the oldest try still counted as wrong.
    if (it != m_windows.end() && --it->second.wrong <= 0) {
        m_windows.erase(it);
    }
}

// Runs under the m_mutex that admit() already holds; it must not lock it again.
void GuessLimiter::sweep(int64_t now)
{
    // Windows that are over are dropped once a window, so quiet addresses cost nothing.
    if (now - m_swept < m_limits.windowMillis) {
        return;
    }
    m_swept = now;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        it = now - it->second.start >= m_limits.windowMillis ? m_windows.erase(it) : std::next(it);
    }
}

} // namespace kserver
