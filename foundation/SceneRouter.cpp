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

// Holds what the screens share when one gives way to another and turns each route request into a
// call of an installed builder. Two builder tables are installed separately, and a route whose
// builder is empty falls back to a logged empty scene, a null layer or a plain removal, so no
// empty std::function is called. The table behind install also feeds leaveWelcome, which picks the
// first screen from a pending start screen, then a pending start level, then the ordinary first
// screen. State lives in file-level variables without locking, so calls must come from one thread,
// and the tables must be installed before the routes are used.
int s_startLevel = 0;
std::function<ke::Scene*()> s_startScreen;
// Written before the builder runs, so a route without a builder is recorded too. If a builder asks
// for another recorded route, the inner one is what remains.
SceneRouter::Route s_lastRoute;
SceneRouter::Screens s_screens;
SceneRouter::RoundScreens s_roundScreens;

// A route asked before the composition root installed its screens is a wiring fault: say so and
// hand back an empty scene rather than nothing, so the caller's transition still has a scene.
ke::Scene* missing(const char* route)
{
    ke::Log::error("router: no screen is installed for %s", route);
    return ke::Scene::create();
}

// A dialog route without its builder: the same wiring fault, but the caller goes on without it.
ke::Layer* missingLayer(const char* route)
{
    ke::Log::error("router: no screen is installed for %s", route);
    return nullptr;
}

// The default close of a dialog whose route has no close of its own installed.
void closeWith(const std::function<void(ke::Node*)>& close, ke::Node* dialog)
{
    // A caller may pass the null it got from a route without a builder; neither the installed
    // close nor removeFromParent sees it.
    if (dialog == nullptr)
        return;
    if (close) {
        close(dialog);
    } else {
        dialog->removeFromParent();
    }
}

} // namespace

// Uses up the pending start choices and always returns true. A pending start screen wins and
// leaves a pending start level untouched for a later call.
bool SceneRouter::leaveWelcome()
{
    if (s_startScreen) {
        // The builder is moved out and the slot emptied before it runs, so it fires once, and a
        // start screen set from inside the builder is kept instead of being wiped afterwards.
        const std::function<ke::Scene*()> start = std::move(s_startScreen);
        s_startScreen = nullptr;
        ke::Director::getInstance()->replaceScene(start());
        return true;
    }
    ke::Scene* first = nullptr;
    if (s_startLevel > 0) {
        const bool made = makeCurrentLevel(s_startLevel);
        // Cleared whether or not the level exists, so a bad number is tried only once and the game
        // goes on to the first screen.
        s_startLevel = 0;
        if (made && s_screens.startLevel) first = s_screens.startLevel();
    }
    // Reached with null when no level was pending, the level was refused, its builder is not
    // installed, or that builder returned null.
    if (first == nullptr) first = s_screens.first ? s_screens.first() : missing("the first screen");
    ke::Director::getInstance()->replaceScene(first);
    return true;
}

// Replaces the whole table: a builder left empty in the new set is gone, not carried over from the
// old one.
void SceneRouter::install(Screens screens) { s_screens = std::move(screens); }

void SceneRouter::installRoundScreens(RoundScreens screens)
{
    s_roundScreens = std::move(screens);
}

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

// Unlike the other layer routes this logs nothing when empty, because a missing help page is an
// accepted case, and it leaves lastRoute alone.
ke::Layer* SceneRouter::modeHelp() { return s_screens.modeHelp ? s_screens.modeHelp() : nullptr; }

ke::Scene* SceneRouter::luckyDraw(bool loginBless)
{
    // The flag travels in the route's kind field as 1 or 0, since Route has no field of its own
    // for it.
    s_lastRoute = Route{Screen::LuckyDraw, loginBless ? 1 : 0, 0};
    return s_screens.luckyDraw ? s_screens.luckyDraw(loginBless) : missing("the lucky draw");
}

ke::Layer* SceneRouter::collectAlbum()
{
    s_lastRoute = Route{Screen::CollectAlbum, 0, 0};
    return s_screens.collectAlbum ? s_screens.collectAlbum() : missingLayer("the collection album");
}

void SceneRouter::closeCollectAlbum(ke::Node* album)
{
    closeWith(s_screens.closeCollectAlbum, album);
}

ke::Layer* SceneRouter::downloadScreen()
{
    s_lastRoute = Route{Screen::DownloadScreen, 0, 0};
    return s_screens.downloadScreen ? s_screens.downloadScreen() : missingLayer("the download screen");
}

void SceneRouter::downloadScreenBack(ke::Node* screen)
{
    closeWith(s_screens.downloadScreenBack, screen);
}

ke::Scene* SceneRouter::resultScene(bool isWin, int chapterIndex, int levelInChapter, int roundValue,
                                    bool toolUsed)
{
    return s_roundScreens.result
               ? s_roundScreens.result(isWin, chapterIndex, levelInChapter, roundValue, toolUsed)
               : missing("the result screen");
}

ke::Layer* SceneRouter::reviveOffer()
{
    return s_roundScreens.reviveOffer ? s_roundScreens.reviveOffer() : missingLayer("the revive offer");
}

ke::Layer* SceneRouter::pauseMenu()
{
    return s_roundScreens.pauseMenu ? s_roundScreens.pauseMenu() : missingLayer("the pause dialog");
}

ke::Layer* SceneRouter::missionsList()
{
    return s_roundScreens.missionsList ? s_roundScreens.missionsList() : missingLayer("the missions list");
}

void SceneRouter::closeMissionsList(ke::Node* missions)
{
    closeWith(s_roundScreens.closeMissionsList, missions);
}

const SceneRouter::Route& SceneRouter::lastRoute() { return s_lastRoute; }

// Back to the defaults of Route: Screen::None with both numbers 0.
void SceneRouter::resetLastRoute() { s_lastRoute = Route{}; }

// The number is not checked here. leaveWelcome ignores zero and below, and makeCurrentLevel
// refuses a number past the last chapter.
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

// Turns a running level number into a zero-based chapter and position by taking off whole chapter
// sizes. With sizes 20 and 30, level 25 starts at position 24, loses 20 and ends as chapter 1,
// position 4; level 51 runs past both chapters and is refused. A refusal happens before any
// setting is written.
bool SceneRouter::makeCurrentLevel(int levelNo)
{
    AppState& state = AppState::shared();
    int chapter = 0;
    int position = levelNo - 1;
    // The bound is tested first because the other two conditions index the array. A chapter of
    // size zero or less stops the walk, and the check below then refuses the level instead of
    // skipping over that chapter.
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
    // Must compare before the two writes below, which would make the stored level equal to the new
    // one. Choosing the level that is already current keeps its unfinished round. Entries that
    // were never written read as 0, so chapter 0, position 0 counts as unchanged on a fresh slot.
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
