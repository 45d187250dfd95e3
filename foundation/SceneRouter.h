// The hand-overs between screens as the screens see them: a screen asks for "level select" or
// "the main menu" here and gets a scene, without knowing the screen behind it. Which scene that is
// is decided in one place above every screen (app/ScreenRoutes), which installs the builders.
#pragma once

#include <functional>

namespace ke {
class Layer;
class Node;
class Scene;
} // namespace ke

class SceneRouter final {
public:
    SceneRouter() = delete;

    /** The screens other screens leave for. */
    enum class Screen {
        None,
        LevelSelect,
        MainMenu,
        WeekRace,
        WeekRaceOnline,
        SaveSlots,
        LuckyDraw,
        CollectAlbum,
        DownloadScreen,
    };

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
     * made the slot's current level, and its play scene is shown instead.
     */
    static bool leaveWelcome();

    /** The level select screen with a result kind and its argument. */
    static ke::Scene* levelScene(int resultKind, int argument);

    /** The main menu. */
    static ke::Scene* mainMenu();

    /** The weekly race screen. */
    static ke::Scene* weekRace();

    /** The weekly race in its online view, which asks for the race modes' countdowns as it opens. */
    static ke::Scene* weekRaceOnline();

    /** The save slot manager. */
    static ke::Scene* saveSlots();

    /**
     * The help page of the race mode in AppState::iCurMode, a layer the play scene adds over
     * itself before a mode's first level; the first touch on it calls the play layer's
     * helpCallBack and removes the page. nullptr when none is installed (the round then starts
     * at once).
     */
    static ke::Layer* modeHelp();

    /** The lucky draw; `loginBless` when the day's login draw is still to be had. */
    static ke::Scene* luckyDraw(bool loginBless);

    /** The collection album, a layer the opener adds over itself (argument: nothing). */
    static ke::Layer* collectAlbum();
    /** Closes an album made by collectAlbum (the opener's back key). */
    static void closeCollectAlbum(ke::Node* album);

    /** The level pack download screen, a layer the opener adds over itself; it fetches AppState::packZipUrl. */
    static ke::Layer* downloadScreen();
    /** The back key while a download screen made by downloadScreen is shown: it closes unless a download runs. */
    static void downloadScreenBack(ke::Node* screen);

    // ---- what the play scene opens over or after its round (not recorded in lastRoute) --------

    /**
     * The result screen of a round: `chapterIndex` and `levelInChapter` as the round's, with the
     * round's progress when won (its finds when lost) and whether a tool was used in a won round.
     */
    static ke::Scene* resultScene(bool isWin, int chapterIndex, int levelInChapter, int roundValue,
                                  bool toolUsed);
    /**
     * The revive offer the play scene drops over itself when its time runs out; nullptr when none
     * is installed.
     */
    static ke::Layer* reviveOffer();
    /** The pause dialog the play scene drops over itself; nullptr when none is installed. */
    static ke::Layer* pauseMenu();
    /**
     * The missions list the play scene adds over itself; nullptr when none is installed or it could
     * not be made.
     */
    static ke::Layer* missionsList();
    /** Closes a missions list made by missionsList (the play scene's back key). */
    static void closeMissionsList(ke::Node* missions);

    /** The scene builders behind the routes; installed once at start by the composition root. */
    struct Screens {
        /** The first screen of the game, shown when the welcome screen hands over. */
        std::function<ke::Scene*()> first;
        /** The play scene of the current level, shown first when a start level was set. */
        std::function<ke::Scene*()> startLevel;
        std::function<ke::Scene*(int resultKind, int argument)> levelSelect;
        std::function<ke::Scene*()> mainMenu;
        std::function<ke::Scene*()> weekRace;
        std::function<ke::Scene*()> weekRaceOnline;
        std::function<ke::Scene*()> saveSlots;
        std::function<ke::Layer*()> modeHelp;
        std::function<ke::Scene*(bool loginBless)> luckyDraw;
        std::function<ke::Layer*()> collectAlbum;
        std::function<void(ke::Node*)> closeCollectAlbum;
        std::function<ke::Layer*()> downloadScreen;
        std::function<void(ke::Node*)> downloadScreenBack;
    };
    static void install(Screens screens);

    /**
     * The builders behind the play scene's routes, installed apart from Screens so that swapping
     * the screens a round leaves for keeps what the round itself opens.
     */
    struct RoundScreens {
        std::function<ke::Scene*(bool isWin, int chapterIndex, int levelInChapter, int roundValue,
                                 bool toolUsed)>
            result;
        std::function<ke::Layer*()> reviveOffer;
        std::function<ke::Layer*()> pauseMenu;
        std::function<ke::Layer*()> missionsList;
        std::function<void(ke::Node*)> closeMissionsList;
    };
    static void installRoundScreens(RoundScreens screens);

    static const Route& lastRoute();
    static void resetLastRoute();

    /**
     * Normal level `levelNo` (1-based, 1..600) becomes the slot's current level when the welcome
     * screen hands over (the --level option); 0 clears it.
     */
    static void setStartLevel(int levelNo);
    static int startLevel();

    /**
     * A screen that leaveWelcome opens instead of the first screen, once (the --mode option's
     * round); its builder runs when the welcome screen hands over, after start-up. Empty clears it.
     */
    static void setStartScreen(std::function<ke::Scene*()> screen);

    /**
     * Makes normal level `levelNo` (1-based) the current level of the current slot: writes its
     * chapter and position, and drops a saved unfinished round of another level. False (and a log
     * line) when there is no such level.
     */
    static bool makeCurrentLevel(int levelNo);
};
