// Starts and stops the host bridge with the core: the host to call and the per-frame pump.
#pragma once

#include "host/DesktopHost.h"

namespace ke {
struct AppConfig;
struct AppOptions;
} // namespace ke

/**
 * start() installs a DesktopHost unless a host is already installed (runCore installs the Java host
 * before the core starts) and schedules the pump on the director: once per frame, before the scenes'
 * updates, it lets the host deliver its answers and carries out a quitGame request by ending the
 * director. stop() undoes both.
 */
class HostRuntime final {
public:
    HostRuntime() = delete;

    static void start(const DesktopHost::Config& desktop);
    /**
     * Hooks the bridge into a program's runner configuration: start() with desktopConfig(options)
     * right before the application is made, and the host script commands. Call stop() after the
     * runner returned.
     */
    static void attach(ke::AppConfig& config);
    /** The desktop host of these options: data folder, --offline, --purchases, key and servers. */
    static DesktopHost::Config desktopConfig(const ke::AppOptions& options);
    static void stop();
    /** One pump step (what the scheduled update runs). */
    static void pump();
};
