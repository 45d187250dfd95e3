// The count of network transfers in flight.
#include "engine/net/NetActivity.h"

#include "engine/base/Log.h"

#include <atomic>

namespace ke {

namespace {
std::atomic<int> g_inFlight{0};
} // namespace

void NetActivity::begin() { g_inFlight.fetch_add(1); }

void NetActivity::end()
{
    int now = g_inFlight.load();
    while (now > 0 && !g_inFlight.compare_exchange_weak(now, now - 1)) {
    }
    if (now <= 0)
        Log::warning("net: a transfer ended that was not in flight");
}

int NetActivity::inFlight() { return g_inFlight.load(); }

} // namespace ke
