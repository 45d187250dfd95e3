// The hand-overs between screens as the screens see them: a screen asks for "level select" or
// "the main menu" here and gets a scene, without knowing the screen behind it. Which scene that is
// is decided in one place above every screen (app/ScreenRoutes), which installs the builders.
#pragma once

#include <functional>

namespace ke {
class Scene;
}

class SceneRouter final {
public:
    SceneRouter() = delete;

    /** The screens other screens leave for. */
    enum class Screen { None, LevelSelect, MainMenu, WeekRace };

    /** What was last asked of the router (screens may read it back, and so do tests). */
    struct Route {
        Screen asked = Screen::None;
        /** Level select: the result kind (1 lost, 2 won, 3 chapter finished, 4 cleared) and its argument. */
        int kind = 0;
        int argument = 0;
    };

    /**
     * Called by the welcome screen once the game state is set up: replaces the running scene with
     * the first screen of the game (without a transition). A start level set with setStartLevel is
     * made the slot's current level first.
     */
    static bool leaveWelcome();

    /** The level select screen with a result kind and its argument. */
    static ke::Scene* levelScene(int resultKind, int argument);

    /** The main menu. */
    static ke::Scene* mainMenu();

    /** The weekly race screen. */
    static ke::Scene* weekRace();

    /** The scene builders behind the routes; installed once at start by the composition root. */
    struct Screens {
        /** The first screen of the game, shown when the welcome screen hands over. */
        std::function<ke::Scene*()> first;
        std::function<ke::Scene*(int resultKind, int argument)> levelSelect;
        std::function<ke::Scene*()> mainMenu;
        std::function<ke::Scene*()> weekRace;
    };
    static void install(Screens screens);

    static const Route& lastRoute();
    static void resetLastRoute();

    /**
     * Normal level `levelNo` (1-based, 1..600) becomes the slot's current level when the welcome
     * screen hands over (the --level option); 0 clears it.
     */
    static void setStartLevel(int levelNo);
    static int startLevel();

    /**
     * Makes normal level `levelNo` (1-based) the current level of the current slot: writes its
     * chapter and position, and drops a saved unfinished round of another level. False (and a log
     * line) when there is no such level.
     */
    static bool makeCurrentLevel(int levelNo);
};
