// Who opens whom: the one place that knows every screen of the game. Routes to screens that are
// not part of the game yet (save slots) show a stand-in that names the screen and leads back (see
// StandInScreen); level select still stands in with the play scene of the current slot's current
// level.
#include "app/ScreenRoutes.h"

#include "app/StandInScreen.h"
#include "download/DownLoadLayer.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "menu/CycleHelpLayer.h"
#include "menu/StartScene.h"
#include "menu/WeekRaceScene.h"
#include "rewards/BlessScene.h"
#include "rewards/CollectLayer.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <utility>

void ScreenRoutes::install()
{
    SceneRouter::Screens screens;
    screens.first = [] { return StartScene::scene(); };
    screens.startLevel = [] { return GameScene::scene(); };
    screens.levelSelect = [](int resultKind, int argument) -> ke::Scene* {
        ke::Log::info("router: level select (%d, %d) opens the play scene of the current level", resultKind, argument);
        return GameScene::scene();
    };
    screens.mainMenu = [] { return StartScene::scene(); };
    // The race opens in the view AppState says (online while the activity runs and isConnect is
    // set); in the online view it asks for the race clocks itself.
    screens.weekRace = [] { return WeekRaceScene::scene(); };
    screens.weekRaceOnline = [] { return WeekRaceScene::scene(); };
    screens.modeHelp = []() -> ke::Layer* { return CycleHelpLayer::createWithType(false); };
    screens.saveSlots = [] { return StandInScreen::scene("save slots"); };
    screens.luckyDraw = [](bool loginBless) { return BlessScene::scene(loginBless); };
    screens.collectAlbum = []() -> ke::Layer* { return CollectLayer::create(); };
    screens.closeCollectAlbum = [](ke::Node* album) {
        if (auto* layer = dynamic_cast<CollectLayer*>(album)) layer->doClose();
    };
    screens.downloadScreen = []() -> ke::Layer* { return DownLoadLayer::create(); };
    // A download under way keeps its screen; an idle one closes.
    screens.downloadScreenBack = [](ke::Node* screen) {
        if (auto* layer = dynamic_cast<DownLoadLayer*>(screen); layer != nullptr && !layer->isDownloading()) {
            layer->removeToself();
        }
    };
    SceneRouter::install(std::move(screens));
}
