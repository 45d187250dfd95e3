// Logging with levels, to standard error or an installed sink.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ke {

namespace {
Log::Level g_level = Log::Level::Info;
std::mutex g_mutex;

Log::Sink& sink()
{
    static Log::Sink s;
    return s;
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

void vlog(Log::Level level, const char* format, va_list args)
{
    if (level < g_level) {
        return;
    }
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    Log::write(level, buffer);
}
} // namespace

void Log::setLevel(Level level) { g_level = level; }

Log::Level Log::getLevel() { return g_level; }

void Log::setSink(Sink s)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    sink() = std::move(s);
}

void Log::write(Level level, const std::string& message)
{
    if (level < g_level) {
        return;
    }
    // Worker threads (HTTP, downloads) log too.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (sink()) {
        sink()(level, message);
    } else {
        std::fprintf(stderr, "[kelvane %s] %s\n", levelName(level), message.c_str());
    }
}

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
