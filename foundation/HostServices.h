// What the foundation asks of the host application (the application key, the device id, whether
// purchases work), without knowing the host bridge above it. The start-up wiring installs the real
// answers; until then a quiet default answers "" and 0.
#pragma once

#include <memory>
#include <string>

/**
 * The foundation's questions to the host. getAppKey and getDeviceId may be asked from a worker
 * thread (ranking posts); an implementation must answer from any thread.
 */
class HostServices {
public:
    virtual ~HostServices() = default;

    /** The host's application key ("getAPPKEY"), "" when it has none. */
    virtual std::string getAppKey() = 0;
    /** The device identifier ("getUDID"), "" when unavailable. */
    virtual std::string getDeviceId() = 0;
    /** Purchase availability ("getGooglePay"), 0 when the host cannot say. */
    virtual int getPayType() = 0;

    /** Installs the answers the foundation uses from now on (nullptr: back to the default). */
    static void install(std::shared_ptr<HostServices> services);
    /**
     * The installed answers, or the default: "" and 0, with one log line the first time it is
     * asked, so a program that forgot to install them says so once.
     */
    static std::shared_ptr<HostServices> get();
};
