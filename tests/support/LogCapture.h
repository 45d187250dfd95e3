// Records what the engine logs while it lives, so a test can check that a failure was reported.
#pragma once

#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <vector>

class LogCapture final {
public:
    /** Installs itself as the log's sink (at Debug level); the old level and stderr come back at the end. */
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /** True when some line at `level` or above contains `text`. */
    bool contains(const std::string& text, ke::Log::Level level = ke::Log::Level::Debug) const;
    /** How many lines contain `text`. */
    int count(const std::string& text) const;
    /** Every line so far, one per row with its level, for failure messages. */
    std::string all() const;
    void clear();

private:
    struct Line {
        ke::Log::Level level;
        std::string text;
    };
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    ke::Log::Level m_oldLevel;
};
