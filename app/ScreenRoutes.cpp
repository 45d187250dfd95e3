// Who opens whom: the one place that knows every screen of the game.
#include "app/ScreenRoutes.h"

#include "download/DownLoadLayer.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "menu/CycleHelpLayer.h"
#include "menu/StartScene.h"
#include "menu/WeekRaceScene.h"
#include "progression/FuhuoLayer.h"
#include "progression/LevelScene.h"
#include "progression/PauseLayer.h"
#include "progression/ResultScene.h"
#include "progression/TargetLayer.h"
#include "rewards/BlessScene.h"
#include "rewards/CollectLayer.h"
#include "slots/SaveDataScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <utility>

void ScreenRoutes::install()
{
    SceneRouter::Screens screens;
    screens.first = [] { return StartScene::scene(); };
    screens.startLevel = [] { return GameScene::scene(); };
    screens.levelSelect = [](int resultKind, int argument) { return LevelScene::scene(resultKind, argument); };
    screens.mainMenu = [] { return StartScene::scene(); };
    // The race opens in the view AppState says (online while the activity runs and isConnect is
    // set); in the online view it asks for the race clocks itself.
    screens.weekRace = [] { return WeekRaceScene::scene(); };
    screens.weekRaceOnline = [] { return WeekRaceScene::scene(); };
    screens.modeHelp = []() -> ke::Layer* { return CycleHelpLayer::createWithType(false); };
    screens.saveSlots = [] { return SaveDataScene::scene(); };
    screens.luckyDraw = [](bool loginBless) { return BlessScene::scene(loginBless); };
    screens.collectAlbum = []() -> ke::Layer* { return CollectLayer::create(); };
    screens.closeCollectAlbum = [](ke::Node* album) {
        if (auto* layer = dynamic_cast<CollectLayer*>(album)) layer->doClose();
    };
    screens.downloadScreen = []() -> ke::Layer* { return DownLoadLayer::create(); };
    // The back key closes the screen at any moment; a download under way is cancelled.
    screens.downloadScreenBack = [](ke::Node* screen) {
        if (auto* layer = dynamic_cast<DownLoadLayer*>(screen)) layer->backKey();
    };
    SceneRouter::install(std::move(screens));

    SceneRouter::RoundScreens round;
    round.result = [](bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed) {
        return ResultScene::scene(isWin, chapterIndex, levelInChapter, roundValue, toolUsed);
    };
    round.reviveOffer = []() -> ke::Layer* { return FuhuoLayer::create(); };
    round.pauseMenu = []() -> ke::Layer* { return PauseLayer::create(); };
    round.missionsList = []() -> ke::Layer* { return TargetLayer::create(); };
    round.closeMissionsList = [](ke::Node* missions) {
        if (auto* layer = dynamic_cast<TargetLayer*>(missions))
            layer->doClose();
    };
    SceneRouter::installRoundScreens(std::move(round));
}
