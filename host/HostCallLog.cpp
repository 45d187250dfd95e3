// A record of the outgoing host calls.
#include "host/HostCallLog.h"

#include <deque>
#include <map>
#include <mutex>

namespace {

// Stores each recorded call twice under one mutex: in a map by method, holding the latest
// arguments and a running count, and in a queue of recent calls in order. Readers get copies, so
// nothing they hold changes when another thread records.
struct Entry {
    std::string args;
    std::size_t count = 0;
};

std::mutex g_mutex;
std::map<std::string, Entry> g_byMethod;
std::deque<HostCallLog::Call> g_recent;

} // namespace

void HostCallLog::record(const std::string& method, const std::string& args)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry& entry = g_byMethod[method];
    entry.args = args;
    ++entry.count;
    g_recent.push_back({method, args});
    // With a limit of 64, the 65th call drops the first from the queue, while that call still
    // counts in its method's total.
    if (g_recent.size() > kHistory) {
        g_recent.pop_front();
    }
}

std::optional<std::string> HostCallLog::last(const std::string& method)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_byMethod.find(method);
    if (it == g_byMethod.end()) {
        return std::nullopt;
    }
    return it->second.args;
}

std::size_t HostCallLog::count(const std::string& method)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_byMethod.find(method);
    return it == g_byMethod.end() ? 0 : it->second.count;
}

std::vector<HostCallLog::Call> HostCallLog::recent()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return {g_recent.begin(), g_recent.end()};
}

void HostCallLog::clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_byMethod.clear();
    g_recent.clear();
}
