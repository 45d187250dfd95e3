// The installed host services, and the default that answers while none is installed.
#include "foundation/HostServices.h"

#include "engine/base/Log.h"

#include <atomic>
#include <mutex>

namespace {

// Keeps one shared answer source behind a mutex and hands it out on request. While nothing is
// installed, get() returns a fallback object that answers with empty strings and 0, and its first
// question writes one log line. Callers receive their own shared_ptr, so services replaced by
// install() live until the last caller lets go.
class NoHostServices final : public HostServices {
public:
    std::string getAppKey() override { return noteUnanswered(), std::string(); }
    std::string getDeviceId() override { return noteUnanswered(), std::string(); }
    int getPayType() override { return noteUnanswered(), 0; }

private:
    static void noteUnanswered()
    {
        static std::atomic<bool> logged{false};
        // exchange returns the previous value, so of several threads asking at once exactly one
        // logs.
        if (!logged.exchange(true)) {
            ke::Log::info("host services: none installed, answering empty");
        }
    }
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<HostServices> services;
};

Installed& installed()
{
    static Installed slot;
    return slot;
}

} // namespace

void HostServices::install(std::shared_ptr<HostServices> services)
{
    Installed& slot = installed();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.services = std::move(services);
}

std::shared_ptr<HostServices> HostServices::get()
{
    Installed& slot = installed();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.services) {
        static const std::shared_ptr<HostServices> fallback = std::make_shared<NoHostServices>();
        return fallback;
    }
    return slot.services;
}
