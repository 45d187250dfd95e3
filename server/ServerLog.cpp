// The server's log: whole lines only, so lines of different workers never interleave. Workers
// logging at once share the system call: a line that comes while another worker writes is written
// by that worker right after (in one write with every other line that came meanwhile).
#include "server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <cerrno>
#include <unistd.h>

namespace kserver {

namespace {

std::mutex g_logMutex;
std::string g_pending;  // lines not written yet
bool g_writing = false; // a worker is writing them

void writeAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the log is gone (a closed descriptor, a full disk): the server goes on
        }
        done += static_cast<size_t>(n);
    }
}

void writeLine(const char* level, const std::string& text)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // The date and time to the second change once a second: each thread formats them then.
    thread_local std::time_t stampSecond = -1;
    thread_local char stamp[40];
    if (seconds != stampSecond) {
        std::tm local{};
        localtime_r(&seconds, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
        stampSecond = seconds;
    }
    std::string line;
    line.reserve(text.size() + 48);
    line += stamp;
    const char ms[] = {'.', static_cast<char>('0' + millis / 100), static_cast<char>('0' + millis / 10 % 10),
                       static_cast<char>('0' + millis % 10), ' '};
    line.append(ms, sizeof ms);
    line += level;
    line += ' ';
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        line += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    line += '\n';
    std::unique_lock<std::mutex> lock(g_logMutex);
    g_pending += line;
    if (g_writing) {
        return;
    }
    g_writing = true;
    while (!g_pending.empty()) {
        std::string batch;
        batch.swap(g_pending);
        lock.unlock();
        writeAll(batch);
        lock.lock();
    }
    g_writing = false;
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
