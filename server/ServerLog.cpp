// The server's log: one write per line so lines of different workers never interleave.
#include "server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace kserver {

namespace {

// Builds each log line in memory, then writes it to standard error under this one mutex. info(),
// warning() and error() differ only in the level word they hand to writeLine(). printable() logs
// nothing and returns a cleaned, shortened copy.
std::mutex g_logMutex;

void writeLine(const char* level, const std::string& text)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so the two parts of the stamp cannot disagree.
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::string line;
    line.reserve(text.size() + 48);
    line += stamp;
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d ", millis);
    line += ms;
    line += level;
    line += ' ';
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A newline in the text becomes '?', so one call gives one line. Bytes above 0x7f pass,
        // which keeps UTF-8 readable.
        line += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    line += '\n';
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void ServerLog::info(const std::string& text) { writeLine("info", text); }
void ServerLog::warning(const std::string& text) { writeLine("warning", text); }
void ServerLog::error(const std::string& text) { writeLine("error", text); }

std::string ServerLog::printable(const std::string& text, size_t limit)
{
    std::string out;
    for (char c : text) {
        // The dots come on top of the limit: with limit 5, "abcdefg" becomes "abcde...".
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    return out;
}

} // namespace kserver
