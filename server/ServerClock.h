// The server's clock: wall time plus a fixed offset that only the command line can set (tests move
// the server's "now" with it; nothing a client sends reaches it), and local calendar helpers.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kserver {

class ServerClock final {
public:
    explicit ServerClock(int64_t offsetSeconds = 0) : m_offset(offsetSeconds) {}

    /** Seconds since the epoch, offset applied. */
    int64_t now() const;
    /** Milliseconds since the epoch, offset applied. */
    int64_t nowMillis() const;
    int64_t offset() const { return m_offset; }

    /** "YYYY-MM-DD" of `t` in the server's local time zone. */
    static std::string localDate(int64_t t);
    /** "YYYY-MM-DD HH:MM:SS" of `t` in local time. */
    static std::string localDateTime(int64_t t);
    /** Parses "YYYY-MM-DD HH:MM:SS" (local time) into *out; false when it is not a valid time. */
    static bool parseLocalDateTime(const std::string& text, int64_t* out);
    /** Start (Monday 00:00 local) of the week holding `t`. */
    static int64_t weekStart(int64_t t);
    /** The Monday 00:00 that follows the week holding `t` (Sunday 24:00). */
    static int64_t weekEnd(int64_t t);
    /** Number of whole weeks from Monday 1970-01-05 to the local week holding `t`. */
    static int64_t weekNumber(int64_t t);

private:
    int64_t m_offset;
};

} // namespace kserver
