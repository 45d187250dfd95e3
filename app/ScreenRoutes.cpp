// Who opens whom: the one place that knows every screen of the game. Routes to screens that are
// not part of the game yet (save slots, the weekly race) show a stand-in that names the screen and
// leads back (see StandInScreen); level select still stands in with the play scene of the current
// slot's current level.
#include "app/ScreenRoutes.h"

#include "app/StandInScreen.h"
#include "download/DownLoadLayer.h"
#include "foundation/SceneRouter.h"
#include "foundation/ServerProtocol.h"
#include "gameplay/GameScene.h"
#include "menu/StartScene.h"
#include "rewards/BlessScene.h"
#include "rewards/CollectLayer.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <utility>

namespace {

// The weekly race's online view asks for the race modes' countdowns as it opens; its stand-in
// does the same, so the countdowns are fetched and stored as the race will need them.
ke::Scene* weekRaceOnlineStandIn()
{
    ke::Scene* scene = StandInScreen::scene("weekly race (online)");
    ke::Node* layer = scene->getChildren().front();
    ServerProtocol::requestServerRemainTime(layer, [](const ServerProtocol::CountdownRequest& request,
                                                      ke::HttpResponse* response) {
        ServerProtocol::handleCountdownReply(request, response);
    });
    return scene;
}

} // namespace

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
    screens.weekRace = [] { return StandInScreen::scene("weekly race"); };
    screens.weekRaceOnline = [] { return weekRaceOnlineStandIn(); };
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
