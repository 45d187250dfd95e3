// The one place that decides which screen follows the welcome screen and which screens stand in
// for the screens the game does not have yet, so the hand-overs change in one file as they arrive.
#pragma once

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
     * the first screen of the game (without a transition), the play scene of the slot's current
     * level. A start level set with setStartLevel is made the slot's current level first.
     */
    static bool leaveWelcome();

    /**
     * The level select screen with a result kind and its argument. Until level select is part of
     * the game this is the play scene of the slot's current level.
     */
    static ke::Scene* levelScene(int resultKind, int argument);

    /** The main menu; until it is part of the game, the play scene of the slot's current level. */
    static ke::Scene* mainMenu();

    /** The weekly race screen; until it is part of the game, the play scene of the slot's current level. */
    static ke::Scene* weekRace();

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
