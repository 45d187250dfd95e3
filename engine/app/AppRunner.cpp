// The runner shared by the desktop executable and the JNI library.
#include "engine/app/AppRunner.h"

#include "engine/app/AppOptions.h"
#include "engine/scene/Application.h"
#include "engine/audio/Audio.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FrameRenderer.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/app/HeadlessScriptDriver.h"
#include "engine/app/InstallLayout.h"
#include "engine/net/HttpClient.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/app/ScriptRunner.h"
#include "engine/io/UserDefault.h"
#include "engine/app/WindowLoop.h"

#include <iostream>
#include <memory>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ke {

int runApp(int argc, char** argv, const AppConfig& config)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return runApp(args, config);
}

int runApp(const std::vector<std::string>& args, const AppConfig& config)
{
#ifdef __GLIBC__
    // Pictures are large and short-lived (a round's two, a screen's sheets and font pages): mapped
    // on their own rather than cut from the heap, a freed one gives its memory back at once. A fixed
    // threshold also stops the allocator from raising it after the first large free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::string error;
    std::optional<AppOptions> parsed = AppOptions::parse(args, error);
    if (!parsed) {
        std::cerr << AppOptions::refusal(config.program, error);
        return ScriptRunner::kMalformed;
    }
    const AppOptions& options = *parsed;
    if (options.help) {
        std::cout << AppOptions::usage(config.program);
        return 0;
    }
    if (options.headless && options.script.empty() && options.slotCommand.empty()) {
        std::cerr << AppOptions::refusal(config.program, "--headless needs --script FILE");
        return ScriptRunner::kMalformed;
    }
    if (!config.createApplication) {
        std::cerr << config.program << ": no application to run\n";
        return 1;
    }

    // A fresh stage; headless, the driver also switches per-frame drawing off.
    std::optional<HeadlessDriver> headless;
    if (options.headless)
        headless.emplace();
    else
        Director::getInstance()->reset();
    Director* director = Director::getInstance();
    // --size is the window's shape: the game lays out at 480 points high and the width that shape
    // gives (see docs/screen-shapes.md), headless as in a window.
    Size visible = Director::visibleSizeForWindow(options.size);
    director->setVisibleSizeSetting(visible);

    FileUtils* files = FileUtils::getInstance();
    // Without --package an installed game reads the package installed beside it.
    const std::string package = options.package.empty() ? InstallLayout::packageDir() : options.package;
    if (!package.empty())
        files->setPackagePath(package);
    if (!options.dataDir.empty())
        files->setWritablePath(options.dataDir);
    UserDefault::setDataDirectory(files->getWritablePath());
    if (options.lang == "cn")
        Device::setLanguageOverride(LanguageType::Chinese);
    else if (options.lang == "ja")
        Device::setLanguageOverride(LanguageType::Japanese);
    else if (options.lang == "en")
        Device::setLanguageOverride(LanguageType::Other);

    if (config.runCommand) {
        if (std::optional<int> commandStatus = config.runCommand(options)) {
            UserDefault::destroyInstance();
            return *commandStatus;
        }
    }

    std::unique_ptr<Renderer> renderer =
        options.headless ? Renderer::createHeadless(visible)
                         : Renderer::createWindow(config.title, visible, static_cast<int>(options.size.width),
                                                  static_cast<int>(options.size.height));
    if (!renderer) {
        std::cerr << config.program << ": cannot open a window (no display?); try --headless --script FILE\n";
        return 1;
    }
    if (!options.headless && renderer->outputWidth() > 0 && renderer->outputHeight() > 0) {
        // The window manager may have given the window another shape than asked (a full-screen
        // desktop, a tiling one): the game lays out for the shape it really has.
        const Size shown = Director::visibleSizeForWindow(
            Size(static_cast<float>(renderer->outputWidth()), static_cast<float>(renderer->outputHeight())));
        if (shown.width != visible.width) {
            visible = shown;
            director->setVisibleSizeSetting(visible);
            renderer->setVisibleSize(visible);
        }
    }
    FrameRenderer frames(*renderer);
    director->setRenderBackend(&frames);
    director->setRendersEveryFrame(!options.headless);
    if (options.headless)
        Audio::getInstance().useNullBackend();
    else
        Audio::getInstance().useMixer();

    int status = 0;
    {
        std::unique_ptr<Application> app = config.createApplication(options);
        if (app && app->applicationDidFinishLaunching()) {
            WindowLoop window(frames, app.get());
            std::optional<HeadlessScriptDriver> scripted;
            if (headless)
                scripted.emplace(*headless, frames);
            ScriptDriver& driver = headless ? static_cast<ScriptDriver&>(*scripted) : window;
            if (!options.script.empty()) {
                ScriptRunner runner(driver, std::cout, std::cerr);
                if (config.registerScriptCommands)
                    config.registerScriptCommands(runner);
                // "-": commands from standard input, one reply line each (a steering program).
                status = options.script == "-" ? runner.runInteractive(std::cin) : runner.runFile(options.script);
            } else {
                window.run();
            }
        } else if (!app) {
            std::cerr << config.program << ": the application could not be made\n";
            status = 1;
        }
        // Transfers in flight are abandoned and their targets released while the game still exists.
        HttpClient::destroyInstance();
        // The stage goes before the application and the renderer it draws with.
        director->setRenderBackend(nullptr);
        director->reset();
        AutoreleasePool::current().drain();
    }
    UserDefault::destroyInstance();
    Audio::getInstance().end();
    return status;
}

} // namespace ke
