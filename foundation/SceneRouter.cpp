// The hand-overs between screens, with the stand-ins for screens the game does not have yet.
#include "foundation/SceneRouter.h"

#include "engine/Log.h"

namespace {

SceneRouter::Route g_lastRoute;

// The stand-in for every screen that is not part of the game yet: the play scene of the slot's
// current level, once the gameplay is part of the game.
ke::Scene* standIn(const char* asked)
{
    ke::Log::info("router: %s asked; no play scene to stand in for it yet", asked);
    return nullptr;
}

} // namespace

bool SceneRouter::leaveWelcome()
{
    // The main menu takes over here once it exists; until then the hand-over goes to the play
    // scene of the slot's current level, which arrives with the gameplay.
    ke::Log::info("welcome: no screen to hand over to yet, the welcome screen stays up");
    return false;
}

ke::Scene* SceneRouter::levelScene(int resultKind, int argument)
{
    g_lastRoute = Route{Screen::LevelSelect, resultKind, argument};
    ke::Log::info("router: level select (%d, %d)", resultKind, argument);
    return standIn("level select");
}

ke::Scene* SceneRouter::mainMenu()
{
    g_lastRoute = Route{Screen::MainMenu, 0, 0};
    return standIn("main menu");
}

ke::Scene* SceneRouter::weekRace()
{
    g_lastRoute = Route{Screen::WeekRace, 0, 0};
    return standIn("weekly race");
}

const SceneRouter::Route& SceneRouter::lastRoute() { return g_lastRoute; }

void SceneRouter::resetLastRoute() { g_lastRoute = Route{}; }
