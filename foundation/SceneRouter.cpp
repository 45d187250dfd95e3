// The hand-overs between screens.
#include "foundation/SceneRouter.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <utility>

namespace {

int s_startLevel = 0;
std::function<ke::Scene*()> s_startScreen;
SceneRouter::Route s_lastRoute;
SceneRouter::Screens s_screens;

// A route asked before the composition root installed its screens is a wiring fault: say so and
// hand back an empty scene rather than nothing, so the caller's transition still has a scene.
ke::Scene* missing(const char* route)
{
    ke::Log::error("router: no screen is installed for %s", route);
    return ke::Scene::create();
}

} // namespace

bool SceneRouter::leaveWelcome()
{
    if (s_startScreen) {
        const std::function<ke::Scene*()> start = std::move(s_startScreen);
        s_startScreen = nullptr;
        ke::Director::getInstance()->replaceScene(start());
        return true;
    }
    ke::Scene* first = nullptr;
    if (s_startLevel > 0) {
        const bool made = makeCurrentLevel(s_startLevel);
        s_startLevel = 0;
        if (made && s_screens.startLevel) first = s_screens.startLevel();
    }
    if (first == nullptr) first = s_screens.first ? s_screens.first() : missing("the first screen");
    ke::Director::getInstance()->replaceScene(first);
    return true;
}

void SceneRouter::install(Screens screens) { s_screens = std::move(screens); }

ke::Scene* SceneRouter::levelScene(int resultKind, int argument)
{
    s_lastRoute = Route{Screen::LevelSelect, resultKind, argument};
    return s_screens.levelSelect ? s_screens.levelSelect(resultKind, argument) : missing("level select");
}

ke::Scene* SceneRouter::mainMenu()
{
    s_lastRoute = Route{Screen::MainMenu, 0, 0};
    return s_screens.mainMenu ? s_screens.mainMenu() : missing("the main menu");
}

ke::Scene* SceneRouter::weekRace()
{
    s_lastRoute = Route{Screen::WeekRace, 0, 0};
    return s_screens.weekRace ? s_screens.weekRace() : missing("the weekly race");
}

ke::Scene* SceneRouter::weekRaceOnline()
{
    s_lastRoute = Route{Screen::WeekRaceOnline, 0, 0};
    return s_screens.weekRaceOnline ? s_screens.weekRaceOnline() : missing("the weekly race online");
}

ke::Scene* SceneRouter::saveSlots()
{
    s_lastRoute = Route{Screen::SaveSlots, 0, 0};
    return s_screens.saveSlots ? s_screens.saveSlots() : missing("the save slots");
}

ke::Layer* SceneRouter::modeHelp() { return s_screens.modeHelp ? s_screens.modeHelp() : nullptr; }

ke::Scene* SceneRouter::luckyDraw(bool loginBless)
{
    s_lastRoute = Route{Screen::LuckyDraw, loginBless ? 1 : 0, 0};
    return s_screens.luckyDraw ? s_screens.luckyDraw(loginBless) : missing("the lucky draw");
}

ke::Layer* SceneRouter::collectAlbum()
{
    s_lastRoute = Route{Screen::CollectAlbum, 0, 0};
    if (s_screens.collectAlbum) return s_screens.collectAlbum();
    ke::Log::error("router: no screen is installed for the collection album");
    return nullptr;
}

void SceneRouter::closeCollectAlbum(ke::Node* album)
{
    if (album == nullptr) return;
    if (s_screens.closeCollectAlbum) {
        s_screens.closeCollectAlbum(album);
    } else {
        album->removeFromParent();
    }
}

ke::Layer* SceneRouter::downloadScreen()
{
    s_lastRoute = Route{Screen::DownloadScreen, 0, 0};
    if (s_screens.downloadScreen) return s_screens.downloadScreen();
    ke::Log::error("router: no screen is installed for the download screen");
    return nullptr;
}

void SceneRouter::downloadScreenBack(ke::Node* screen)
{
    if (screen == nullptr) return;
    if (s_screens.downloadScreenBack) {
        s_screens.downloadScreenBack(screen);
    } else {
        screen->removeFromParent();
    }
}

const SceneRouter::Route& SceneRouter::lastRoute() { return s_lastRoute; }

void SceneRouter::resetLastRoute() { s_lastRoute = Route{}; }

void SceneRouter::setStartLevel(int levelNo)
{
    s_startLevel = levelNo;
}

void SceneRouter::setStartScreen(std::function<ke::Scene*()> screen)
{
    s_startScreen = std::move(screen);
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
