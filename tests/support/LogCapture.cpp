// Records log lines for the length of a test.
#include "LogCapture.h"

// Collects log lines in memory through a sink that holds a pointer to this object. The sink and
// the readers share one mutex, so lines may arrive from other threads while a test searches them.
// The destructor takes the sink out before the lines go away and restores the earlier level.
LogCapture::LogCapture() : m_oldLevel(ke::Log::getLevel())
{
    ke::Log::setLevel(ke::Log::Level::Debug);
    ke::Log::setSink([this](ke::Log::Level level, const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({level, text});
    });
}

LogCapture::~LogCapture()
{
    ke::Log::setSink(nullptr);
    ke::Log::setLevel(m_oldLevel);
}

bool LogCapture::contains(const std::string& text, ke::Log::Level level) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Line& line : m_lines) {
        // Levels are compared by their order in the enum, so a higher one also matches.
        if (line.level >= level && line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const Line& line : m_lines) {
        // Counts lines, not occurrences: a line with the text twice adds 1.
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

std::string LogCapture::all() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    for (const Line& line : m_lines) {
        out += std::to_string(static_cast<int>(line.level)) + ": " + line.text + "\n";
    }
    return out;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}
