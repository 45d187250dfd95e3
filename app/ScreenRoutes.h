// The composition root's map of the game: which screen each route between screens opens.
#pragma once

class ScreenRoutes final {
public:
    ScreenRoutes() = delete;

    /**
     * Installs the game's screens behind SceneRouter's routes. Called once at start by kelvaneMain
     * (and by test stages that drive hand-overs), before the welcome screen can hand over.
     */
    static void install();
};
