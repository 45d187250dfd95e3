// Who opens whom: the one place that knows every screen of the game. Routes to screens that are
// not part of the game yet stand in with the play scene of the current slot's current level, and
// say so in the log.
#include "app/ScreenRoutes.h"

#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <utility>

void ScreenRoutes::install()
{
    SceneRouter::Screens screens;
    screens.first = [] { return GameScene::scene(); };
    screens.levelSelect = [](int resultKind, int argument) -> ke::Scene* {
        ke::Log::info("router: level select (%d, %d) opens the play scene of the current level", resultKind, argument);
        return GameScene::scene();
    };
    screens.mainMenu = []() -> ke::Scene* {
        ke::Log::info("router: the main menu opens the play scene of the current level");
        return GameScene::scene();
    };
    screens.weekRace = []() -> ke::Scene* {
        ke::Log::info("router: the weekly race opens the play scene of the current level");
        return GameScene::scene();
    };
    SceneRouter::install(std::move(screens));
}
