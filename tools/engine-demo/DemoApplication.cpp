// The engine demo application.
#include "tools/engine-demo/DemoApplication.h"

#include "engine/scene/Director.h"
#include "tools/engine-demo/DemoLayer.h"

#include <memory>

namespace ke::demo {

// Starts the demo on an 800 x 480 design and gives a runner the factory that makes it.
bool DemoApplication::applicationDidFinishLaunching()
{
    Director* d = Director::getInstance();
    // Comes before the scene is built, because DemoLayer::init places its nodes by getWinSize().
    d->setDesignResolutionSize(800, 480);
    d->runWithScene(DemoLayer::scene());
    return true;
}

AppConfig DemoApplication::config()
{
    AppConfig config;
    config.title = "Kelvane engine demo";
    config.program = "kelvane";
    config.createApplication = [](const AppOptions&) { return std::make_unique<DemoApplication>(); };
    return config;
}

} // namespace ke::demo
