// The game's entry over the engine's app runner.
#include "app/KelvaneMain.h"

#include "app/ScreenRoutes.h"
#include "foundation/Assists.h"
#include "foundation/CloudSlot.h"
#include "foundation/GameRandom.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/SceneRouter.h"
#include "foundation/ServerAddress.h"
#include "foundation/SettingsScript.h"
#include "foundation/SlotTransfer.h"
#include "gameplay/CustomPack.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameScript.h"
#include "gameplay/ModeRoundStart.h"
#include "host/HostRuntime.h"
#include "host/MyShareServices.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"
#include "progression/ResultScript.h"

#include "engine/app/AppConfig.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"

#include <iostream>
#include <memory>

namespace {

// A run starts with no pack: the first read of this run builds it from the run's package.
void installPack()
{
    ResPackMgr::purge();
    PackFileLoader::install();
}

ke::AppConfig gameConfig()
{
    ke::AppConfig config;
    config.createApplication = [](const ke::AppOptions& options) -> std::unique_ptr<ke::Application> {
        if (options.seed) {
            GameRandom::seed(*options.seed);
        } else {
            GameRandom::seedFromEntropy();
        }
        if (options.mode) {
            // A special mode's round for tests and QA, opened once start-up has filled the game state.
            const int mode = *options.mode;
            const int package = options.racePackage.value_or(0);
            const int level = options.level.value_or(1);
            SceneRouter::setStartScreen([mode, package, level] {
                ModeRoundStart::prepare(mode, package, level);
                return GameScene::scene();
            });
        } else if (!options.customPack.empty()) {
            // A studio's pack: its level is the slot's current level, its pictures and records
            // those of the round. A pack that fails its checks is logged and the game starts as usual.
            const std::string folder = options.customPack;
            const int level = options.level.value_or(1);
            SceneRouter::setStartScreen([folder, level]() -> ke::Scene* {
                if (!CustomPack::open(folder, level) || !SceneRouter::makeCurrentLevel(level)) {
                    CustomPack::close();
                    return SceneRouter::mainMenu();
                }
                return GameScene::scene();
            });
        } else {
            SceneRouter::setStartLevel(options.level.value_or(0));
        }
        Assists::setClassicRun(options.classic);
        return std::make_unique<KelvaneApplication>();
    };
    config.registerScriptCommands = [](ke::ScriptRunner& runner) {
        SettingsScript::registerCommands(runner);
        GameScript::registerCommands(runner);
        ResultScript::registerCommands(runner);
    };
    // --export-slot / --import-slot / --cloud-save / --cloud-load run on the data folder's settings
    // and end the program.
    config.runCommand = [](const ke::AppOptions& options) -> std::optional<int> {
        if (options.slotCommand.empty()) {
            return std::nullopt;
        }
        if (options.slotCommand == "cloud-save" || options.slotCommand == "cloud-load") {
            // Like every web request of the game: --server, else KELVANE_SERVER, else the build's.
            ServerAddress::configure(options.server);
            return options.slotCommand == "cloud-save"
                       ? CloudSlot::commandSave(options.slotCommandSlot, std::cout, std::cerr)
                       : CloudSlot::commandLoad(options.slotCommandSlot, options.slotCommandCode, options.force,
                                                std::cout, std::cerr);
        }
        const SlotTransfer::Result result =
            options.slotCommand == "export"
                ? SlotTransfer::exportSlot(options.slotCommandSlot, options.slotCommandFile)
                : SlotTransfer::importSlot(options.slotCommandSlot, options.slotCommandFile);
        (result.ok ? std::cout : std::cerr) << "kelvane: " << result.message << "\n";
        return result.ok ? 0 : 1;
    };
    // The host bridge: the desktop host unless a Java host is installed, its pump, its commands.
    HostRuntime::attach(config);
    // The servers are known before anything is made: the desktop host's network check uses them.
    config.createApplication = [create = config.createApplication](const ke::AppOptions& options) {
        ServerAddress::configure(options.server);
        return create(options);
    };
    return config;
}

} // namespace

int kelvaneMain(int argc, char** argv)
{
    ScreenRoutes::install();
    MyShareServices::install();
    // Every file read from here on asks the pack first; the pack itself is built by the first
    // read, once the runner has set the package and writable folders.
    installPack();
    const int status = ke::runApp(argc, argv, gameConfig());
    HostRuntime::stop();
    return status;
}

int kelvaneMain(const std::vector<std::string>& args)
{
    ScreenRoutes::install();
    MyShareServices::install();
    installPack();
    const int status = ke::runApp(args, gameConfig());
    HostRuntime::stop();
    return status;
}
