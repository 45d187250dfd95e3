// The server's log: whole lines with a local timestamp on standard error, from any thread.
#pragma once

#include <string>

namespace kserver {

class ServerLog final {
public:
    /** Writes one line: "<time> <level> <text>"; control characters in `text` become '?'. */
    static void info(const std::string& text);
    static void warning(const std::string& text);
    static void error(const std::string& text);

    /** `text` with every byte outside printable ASCII replaced by '?', cut to `limit` bytes. */
    static std::string printable(const std::string& text, size_t limit = 200);
};

} // namespace kserver
