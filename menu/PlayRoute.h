// Where "play" on the main menu leads for a save slot: the picture pack to check first, the
// clearance form of a finished pack whose successor is not there yet, and the mission due on the
// level that play goes straight into. The menu acts on the answers.
#pragma once

#include "download/LevelPacks.h"

#include <optional>

class PlayRoute final {
public:
    PlayRoute() = delete;

    /** The pack play checks in chapter `chapter`: the one that chapter starts, or nullptr. */
    static const LevelPacks::Pack* packToCheck(int chapter) { return LevelPacks::packStartingAt(chapter); }

    /**
     * The clearance form due in chapter `chapter` of slot `slot`: the chapter finished a pack (or
     * the whole game, chapter 60) whose flag is set; the first two packs (levels 100 and 120) only
     * while `updownSuccess` is false. The value is the one stored for the clearance screen
     * ("key_game_manguan_<level>_%d"); nullopt when play goes on.
     */
    static std::optional<int> clearanceValue(int chapter, int slot, bool updownSuccess);

    /** Whether absolute level `level` is in the mission table's "mission_nums" and its mission not done. */
    static bool missionDue(int slot, int level);
};
