// Levelled logging of the engine and the game: one line per message on standard error, or into a
// sink that tests install to look at what was said.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace ke {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, None = 4 };

/**
 * Process-wide logger. Safe to call from any thread: lines are written whole, never interleaved.
 * Messages below the current level are dropped before they are formatted.
 */
class Log final {
public:
    using Sink = std::function<void(LogLevel level, const std::string& line)>;

    Log() = delete;

    /** Drops every message below `level` (default Info). `LogLevel::None` silences the log. */
    static void setLevel(LogLevel level);
    static LogLevel getLevel();

    /**
     * Sends every line to `sink` instead of standard error (nullptr puts standard error back).
     * The sink is called with the log's lock held: it must not log itself.
     */
    static void setSink(Sink sink);

    /** printf-style message at the given level. */
    static void write(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void writeV(LogLevel level, const char* format, va_list args);

    static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /** The one-letter tag of a level as it appears in a line ("D", "I", "W", "E"). */
    static const char* levelTag(LogLevel level);
};

} // namespace ke
