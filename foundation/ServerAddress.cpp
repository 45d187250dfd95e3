// Base addresses of the game's servers, from the build settings or one address given for a run.
#include "foundation/ServerAddress.h"

#include "KelvaneBuildSettings.h"

#include "engine/base/Log.h"
#include "engine/net/BaseAddress.h"

#include <cstdlib>

namespace {

// Keeps one optional address that, while non-empty, stands in for all three built-in server
// addresses. The getters consult it on each call, so a change shows in the next address asked for.
// As a function-local static it is constructed on first use, whatever the start-up order.
std::string& overrideSlot()
{
    static std::string address;
    return address;
}

std::string orOverride(const char* built)
{
    const std::string& o = overrideSlot();
    return o.empty() ? std::string(built) : o;
}

} // namespace

std::string ServerAddress::resourceServer() { return orOverride(KELVANE_RESOURCE_SERVER); }
std::string ServerAddress::helpServer() { return orOverride(KELVANE_HELP_SERVER); }
std::string ServerAddress::rankServer() { return orOverride(KELVANE_RANK_SERVER); }

const std::string& ServerAddress::override() { return overrideSlot(); }

bool ServerAddress::setOverride(const std::string& url)
{
    if (url.empty()) {
        overrideSlot().clear();
        return true;
    }
    std::string normalised;
    std::string error;
    // The result goes to a local first, so a refused address leaves the current override as it
    // was.
    if (!ke::BaseAddress::normalise(url, normalised, error)) {
        ke::Log::warning("servers: \"%s\" is not a base address (%s); keeping %s", url.c_str(), error.c_str(),
                         overrideSlot().empty() ? "the build's addresses" : overrideSlot().c_str());
        return false;
    }
    overrideSlot() = normalised;
    return true;
}

void ServerAddress::configure(const std::string& option)
{
    // Cleared first, so a refused option ends at the build's addresses; the environment variable
    // is read only when the option is empty.
    overrideSlot().clear();
    if (!option.empty()) {
        setOverride(option);
    } else if (const char* env = std::getenv("KELVANE_SERVER"); env != nullptr && *env != '\0') {
        setOverride(env);
    }
    if (!overrideSlot().empty()) {
        ke::Log::info("servers: every server at %s", overrideSlot().c_str());
    }
}
