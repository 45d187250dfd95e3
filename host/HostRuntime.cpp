// Host bridge start-up and its per-frame pump.
#include "host/HostRuntime.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"

#include <memory>

namespace {

// The pump's scheduler target; its address is all that matters.
int g_pumpTarget = 0;
std::shared_ptr<HostBridge> g_ownHost;

} // namespace

void HostRuntime::start(const DesktopHost::Config& desktop)
{
    if (!MyShare::host()) {
        g_ownHost = std::make_shared<DesktopHost>(desktop);
        MyShare::setHost(g_ownHost);
    }
    HostEntry::takeQuitRequest();
    // System priority: the pump runs before every scene's update, so a screen that polls in a frame
    // already sees the answers delivered in it, and a scene's "unschedule all" does not stop it.
    ke::Director::getInstance()->getScheduler()->scheduleUpdate([](float) { pump(); }, &g_pumpTarget,
                                                                ke::Scheduler::kPrioritySystem, false);
}

void HostRuntime::stop()
{
    ke::Director::getInstance()->getScheduler()->unscheduleUpdate(&g_pumpTarget);
    if (g_ownHost && MyShare::host() == g_ownHost) {
        MyShare::setHost(nullptr);
    }
    g_ownHost.reset();
}

void HostRuntime::pump()
{
    MyShare::frame();
    if (HostEntry::takeQuitRequest()) {
        ke::Log::info("host: quitGame, stopping");
        ke::Director::getInstance()->end();
    }
}
