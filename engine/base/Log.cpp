// Logging with levels, to standard error or an installed sink, whole lines under one lock.
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace ke {

namespace {

// Turns printf-style calls into finished lines for the installed sink or standard error. The
// variadic functions hand their arguments to vlog, which filters by level, formats, and passes the
// text to Log::write; that filters again because it can also be called directly. The level is
// atomic so filtering takes no lock, while the mutex guards the sink and the output.
std::atomic<int> g_level{static_cast<int>(Log::Level::Info)};

std::mutex& logMutex()
{
    // Built on the first call, so code that logs during static initialisation already finds a
    // working mutex.
    static std::mutex m;
    return m;
}

Log::Sink& sinkSlot()
{
    // The reference must only be used while logMutex() is held.
    static Log::Sink sink;
    return sink;
}

const char* levelName(Log::Level level)
{
    switch (level) {
    case Log::Level::Debug: return "debug";
    case Log::Level::Info: return "info";
    case Log::Level::Warning: return "warning";
    case Log::Level::Error: return "error";
    default: return "";
    }
}

bool enabled(Log::Level level)
{
    // None has the highest value and would pass every threshold, so it is excluded by name as a
    // message level.
    return level != Log::Level::None && static_cast<int>(level) >= g_level.load(std::memory_order_relaxed);
}

void vlog(Log::Level level, const char* format, va_list args)
{
    if (!enabled(level) || format == nullptr) {
        return;
    }
    // Most lines fit the stack buffer; longer ones are formatted again at their full length.
    char stackBuffer[512];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first pass takes a copy and leaves args for
    // the second.
    va_copy(copy, args);
    // The result is the full length without the terminator, even when cut: 511 characters still
    // fit, 512 need a buffer of 513.
    int n = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (n < 0) {
        Log::write(level, format);
    } else if (static_cast<size_t>(n) < sizeof stackBuffer) {
        Log::write(level, std::string(stackBuffer, static_cast<size_t>(n)));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        Log::write(level, std::string(big.data(), static_cast<size_t>(n)));
    }
}

} // namespace

void Log::setLevel(Level level) { g_level.store(static_cast<int>(level)); }

Log::Level Log::getLevel() { return static_cast<Level>(g_level.load()); }

void Log::setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(logMutex());
    sinkSlot() = std::move(sink);
}

void Log::write(Level level, const std::string& message)
{
    if (!enabled(level)) {
        return;
    }
    // Worker threads (HTTP, downloads) log too.
    std::lock_guard<std::mutex> lock(logMutex());
    if (sinkSlot()) {
        sinkSlot()(level, message);
    } else {
        std::fprintf(stderr, "[kelvane %s] %s\n", levelName(level), message.c_str());
    }
}

// Expands to several statements and relies on the last named parameter being called format.
#define KE_LOG_AT(level)                                                                                     \
    va_list args;                                                                                              \
    va_start(args, format);                                                                                    \
    vlog(level, format, args);                                                                                 \
    va_end(args)

void Log::debug(const char* format, ...) { KE_LOG_AT(Level::Debug); }
void Log::info(const char* format, ...) { KE_LOG_AT(Level::Info); }
void Log::warning(const char* format, ...) { KE_LOG_AT(Level::Warning); }
void Log::error(const char* format, ...) { KE_LOG_AT(Level::Error); }

#undef KE_LOG_AT

} // namespace ke
