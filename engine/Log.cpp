// Levelled logging to standard error (or a test sink), whole lines under one lock.
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace ke {

namespace {

// Turns printf-style calls into whole lines and hands each to the installed sink or to standard
// error. The logging calls all end in writeV, which checks the atomic level without a lock,
// formats into local memory and takes the mutex only to deliver the line. Replacing the sink takes
// the same mutex, so a sink is not swapped while it is being called.
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};

// A function-local static is built on first use, so logging from another file's static initialiser
// still finds a ready mutex.
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

Log::Sink& sinkSlot()
{
    static Log::Sink sink;
    return sink;
}

} // namespace

void Log::setLevel(LogLevel level) { g_level.store(static_cast<int>(level)); }

LogLevel Log::getLevel() { return static_cast<LogLevel>(g_level.load()); }

void Log::setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(logMutex());
    sinkSlot() = std::move(sink);
}

const char* Log::levelTag(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warning: return "W";
    case LogLevel::Error: return "E";
    case LogLevel::None: break;
    }
    return "?";
}

void Log::writeV(LogLevel level, const char* format, va_list args)
{
    // With the level at Warning (2), an Info message (1) stops here. None works only as a
    // threshold: a message sent at that level is dropped too.
    if (level == LogLevel::None || static_cast<int>(level) < g_level.load() || format == nullptr) {
        return;
    }
    // Format outside the lock; most lines fit the stack buffer, longer ones get a second pass.
    char stackBuffer[512];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets the copy and args stays intact
    // for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    std::string text;
    if (n < 0) {
        text = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuffer) {
        // n leaves out the terminator: 511 characters still fit the 512 bytes, while 512 need the
        // second pass and a 513-byte buffer.
        text.assign(stackBuffer, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        text.assign(big.data(), static_cast<size_t>(n));
    }

    std::lock_guard<std::mutex> lock(logMutex());
    if (sinkSlot()) {
        sinkSlot()(level, text);
        return;
    }
    std::fprintf(stderr, "[kelvane %s] %s\n", levelTag(level), text.c_str());
}

void Log::write(LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeV(level, format, args);
    va_end(args);
}

// A variadic function cannot pass its own "..." on, so each forwarder opens a va_list for writeV.
#define KE_LOG_FORWARD(name, lvl)                                                                           \
    void Log::name(const char* format, ...)                                                                 \
    {                                                                                                       \
        va_list args;                                                                                       \
        va_start(args, format);                                                                             \
        writeV(lvl, format, args);                                                                          \
        va_end(args);                                                                                       \
    }

KE_LOG_FORWARD(debug, LogLevel::Debug)
KE_LOG_FORWARD(info, LogLevel::Info)
KE_LOG_FORWARD(warning, LogLevel::Warning)
KE_LOG_FORWARD(error, LogLevel::Error)

#undef KE_LOG_FORWARD

} // namespace ke
