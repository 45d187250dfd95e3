// Logging with levels, to standard error (or to a sink that tests install).
#pragma once

#include <functional>
#include <string>

namespace ke {

/**
 * Process-wide logger. Safe to call from any thread: lines are written whole, never interleaved.
 * Messages below the current level are dropped before they are formatted.
 */
class Log final {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, None = 4 };
    using Sink = std::function<void(Level level, const std::string& message)>;

    /** Messages below this level are dropped (default: Info); Level::None silences the log. */
    static void setLevel(Level level);
    static Level getLevel();
    /**
     * Sends messages to `sink` instead of standard error; an empty sink restores standard error.
     * The sink is called with the log's lock held: it must not log itself.
     */
    static void setSink(Sink sink);

    static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void write(Level level, const std::string& message);
};

} // namespace ke
