// The one place that decides which screen follows the welcome screen, so the hand-over changes in
// one function as the game's screens arrive.
#pragma once

class SceneRouter final {
public:
    SceneRouter() = delete;

    /**
     * Called by the welcome screen once the game state is set up: replaces the running scene with
     * the first screen of the game (without a transition). Returns false, with a log line, while
     * the game has no such screen yet; the welcome screen then stays up.
     */
    static bool leaveWelcome();
};
