// Host bridge start-up and its per-frame pump.
#include "host/HostRuntime.h"

#include "engine/app/AppConfig.h"
#include "engine/app/AppOptions.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Scheduler.h"
#include "foundation/CommFunc.h"
#include "foundation/ServerAddress.h"
#include "host/HostEntry.h"
#include "host/HostScript.h"
#include "host/MyShare.h"
#include "host/WebHost.h"

#include "KelvaneBuildSettings.h"

#include <memory>

namespace {

// The pump's scheduler target; its address is all that matters.
int g_pumpTarget = 0;
// Set only when start() made the host itself; it stays null when another host was already
// installed, which is how stop() knows what it may remove.
std::shared_ptr<HostBridge> g_ownHost;

} // namespace

void HostRuntime::start(const DesktopHost::Config& desktop)
{
    if (!MyShare::host()) {
#ifdef __EMSCRIPTEN__
        // In a browser the page plays the host's part (web/host.js).
        g_ownHost = std::make_shared<WebHost>(WebHost::Config{desktop.dataDir, desktop.appKey, desktop.rankServer, desktop.offline});
#else
        g_ownHost = std::make_shared<DesktopHost>(desktop);
#endif
        MyShare::setHost(g_ownHost);
    }
    HostEntry::takeQuitRequest();
    // System priority: the pump runs before every scene's update, so a screen that polls in a frame
    // already sees the answers delivered in it, and a scene's "unschedule all" does not stop it.
    ke::Director::getInstance()->getScheduler()->scheduleUpdate([](float) { pump(); }, &g_pumpTarget,
                                                                ke::Scheduler::kPrioritySystem, false);
}

DesktopHost::Config HostRuntime::desktopConfig(const ke::AppOptions& options)
{
    DesktopHost::Config c;
    c.dataDir = ke::FileUtils::getInstance()->getWritablePath();
    c.offline = options.offline;
    // On an unknown word parsePurchases leaves the field alone, so the default Grant from Config
    // stays in force.
    if (!DesktopHost::parsePurchases(options.purchases, &c.purchases)) {
        ke::Log::warning("host: unknown purchases setting \"%s\", granting", options.purchases.c_str());
    }
    c.appKey = KELVANE_APP_KEY;
    c.probeUrls = {ServerAddress::resourceServer()};
    // When both addresses are the same the server is listed, and so probed, once.
    if (ServerAddress::helpServer() != ServerAddress::resourceServer()) {
        c.probeUrls.push_back(ServerAddress::helpServer());
    }
    c.screenshotPath = CommFunc::getSharePicturePath();
    c.rankServer = ServerAddress::rankServer();
    return c;
}

void HostRuntime::attach(ke::AppConfig& config)
{
    // The earlier hook is copied out before being replaced; reading it from config inside the
    // lambda would make the lambda call itself.
    auto create = config.createApplication;
    config.createApplication = [create](const ke::AppOptions& options) -> std::unique_ptr<ke::Application> {
        // The host must be in place before the application is made, as its construction may
        // already call it.
        start(desktopConfig(options));
        return create ? create(options) : nullptr;
    };
    auto commands = config.registerScriptCommands;
    config.registerScriptCommands = [commands](ke::ScriptRunner& runner) {
        if (commands) {
            commands(runner);
        }
        HostScript::registerCommands(runner);
    };
}

void HostRuntime::stop()
{
    // Must use the same target address that start() scheduled with, since that is what identifies
    // the pump.
    ke::Director::getInstance()->getScheduler()->unscheduleUpdate(&g_pumpTarget);
    // A host that someone else installed in the meantime is left in place.
    if (g_ownHost && MyShare::host() == g_ownHost) {
        MyShare::setHost(nullptr);
    }
    g_ownHost.reset();
}

void HostRuntime::pump()
{
    // Answers come first, so a quitGame delivered in this frame is acted on in the same step.
    MyShare::frame();
    if (HostEntry::takeQuitRequest()) {
        ke::Log::info("host: quitGame, stopping");
        ke::Director::getInstance()->end();
    }
}
