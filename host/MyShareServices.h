// The foundation's questions to the host, answered through MyShare (so they reach the installed
// host bridge and appear in the host call log like every other host call).
#pragma once

#include "foundation/HostServices.h"

class MyShareServices final : public HostServices {
public:
    std::string getAppKey() override;
    std::string getDeviceId() override;
    int getPayType() override;

    /** Installs one instance as the foundation's host services (start-up and test start-up). */
    static void install();
};
