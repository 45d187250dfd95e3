// The hand-overs between screens.
#include "foundation/SceneRouter.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

int s_startLevel = 0;
SceneRouter::Route s_lastRoute;

} // namespace

bool SceneRouter::leaveWelcome()
{
    if (s_startLevel > 0) {
        makeCurrentLevel(s_startLevel);
        s_startLevel = 0;
    }
    ke::Director::getInstance()->replaceScene(GameScene::scene());
    return true;
}

ke::Scene* SceneRouter::levelScene(int resultKind, int argument)
{
    s_lastRoute = Route{Screen::LevelSelect, resultKind, argument};
    ke::Log::info("router: level select (%d, %d) opens the play scene of the current level", resultKind, argument);
    return GameScene::scene();
}

ke::Scene* SceneRouter::mainMenu()
{
    s_lastRoute = Route{Screen::MainMenu, 0, 0};
    ke::Log::info("router: the main menu opens the play scene of the current level");
    return GameScene::scene();
}

ke::Scene* SceneRouter::weekRace()
{
    s_lastRoute = Route{Screen::WeekRace, 0, 0};
    ke::Log::info("router: the weekly race opens the play scene of the current level");
    return GameScene::scene();
}

const SceneRouter::Route& SceneRouter::lastRoute() { return s_lastRoute; }

void SceneRouter::resetLastRoute() { s_lastRoute = Route{}; }

void SceneRouter::setStartLevel(int levelNo)
{
    s_startLevel = levelNo;
}

int SceneRouter::startLevel()
{
    return s_startLevel;
}

bool SceneRouter::makeCurrentLevel(int levelNo)
{
    AppState& state = AppState::shared();
    int chapter = 0;
    int position = levelNo - 1;
    while (chapter < static_cast<int>(state.startSizeArr.size()) &&
           position >= state.startSizeArr[static_cast<std::size_t>(chapter)] &&
           state.startSizeArr[static_cast<std::size_t>(chapter)] > 0) {
        position -= state.startSizeArr[static_cast<std::size_t>(chapter)];
        ++chapter;
    }
    if (levelNo < 1 || chapter >= static_cast<int>(state.startSizeArr.size()) ||
        state.startSizeArr[static_cast<std::size_t>(chapter)] <= 0) {
        ke::Log::warning("router: there is no normal level %d", levelNo);
        return false;
    }
    SecureUserDefaults* s = SecureUserDefaults::sharedUserDefault();
    const int slot = state.cundangIndex;
    using Family = KeyScheme::Family;
    const std::string chapterKey = KeyScheme::slotProgress(Family::iStart, slot);
    const std::string levelKey = KeyScheme::slotProgress(Family::currentlevle, slot);
    if (s->getSecureIntForKey(chapterKey) != chapter || s->getSecureIntForKey(levelKey) != position) {
        // A saved unfinished round belongs to the level it was played on.
        s->setSecureIntForKey(KeyScheme::slotProgress(Family::hasfound, slot), 0);
        s->setSecureIntForKey(KeyScheme::slotProgress(Family::PLAY_TIME, slot), 0);
        s->setSecureStringForKey(KeyScheme::slotProgress(Family::key_point_arr, slot), "");
    }
    s->setSecureIntForKey(chapterKey, chapter);
    s->setSecureIntForKey(levelKey, position);
    ke::Log::info("router: level %d (chapter %d, position %d) is the current level of slot %d", levelNo, chapter,
                  position, slot);
    return true;
}
