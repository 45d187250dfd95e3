// The engine demo as an application: shows DemoLayer.
#pragma once

#include "engine/app/AppConfig.h"
#include "engine/scene/Application.h"

namespace ke::demo {

class DemoApplication final : public Application {
public:
    bool applicationDidFinishLaunching() override;
    /** A runner configuration that makes this application. */
    static AppConfig config();
};

} // namespace ke::demo
