// What a round just played does to the save slot: its score banked, its level or chapter moved on,
// a pack's or the game's clearance flags, a weekly-race mode marked over, and a mission's reward;
// each step answers with the result kind level select receives. Nothing of it is shown.
#pragma once

#include "download/LevelPacks.h"
#include "progression/MissionRecord.h"

#include <optional>

class RoundResult final {
public:
    // ---- result kinds (what level select receives) ------------------------------------------
    static constexpr int kLost = 1;
    static constexpr int kWon = 2;
    static constexpr int kChapterDone = 3;
    static constexpr int kCleared = 4;

    /** Seconds a special mode's race level waits after its last level was won. */
    static constexpr int kRaceRestartSeconds = 41400;

    /**
     * The round: its chapter and position in it, its value (steps left after a win, differences
     * found after a loss) and whether a tool was used. The current mode and save slot come from
     * AppState.
     */
    RoundResult(int chapterIndex, int levelInChapter, int roundValue, bool toolUsed);

    /** Absolute number of the level played (normal levels: chapters of startSizeArr). */
    int levelNo() const;

    /** A normal level won inside its chapter: the next level, the highest level, the score. kWon. */
    int winInChapter();
    /**
     * The last level of a chapter won: the round's value is banked into the score and the best
     * score, except on a replay of a pack's (or the game's) last level whose flag is set already.
     * `pack` is the pack that follows the chapter, or nullptr.
     */
    void bankChapterEnd(const LevelPacks::Pack* pack);
    /** The next chapter opens at its first level. kChapterDone. */
    int openNextChapter();
    /** The last chapter won: the game's clearance value and flags. kCleared. */
    int clearGame();
    /**
     * A special mode's level won: the score, then the next level (kWon) or, after its last level,
     * the mode marked over in the weekly race's key form of the view (kCleared).
     */
    int winSpecialMode();
    /** The cleared race mode's lock starts (AppState::raceLvTime of the slot). */
    void lockRaceMode();
    /** A loss: back to the chapter's (or mode's) first level with the banked score. kLost. */
    int lose();
    /** The slot's "cleared" flag after the game's last level (normal levels only). */
    void markCleared();
    /**
     * The mission on the level played, when the round achieved it and its reward is a known tool:
     * the tool's stock grows and the mission is done. The mission granted, or nullopt.
     */
    std::optional<MissionRecord> grantMission();

private:
    int m_chapterIndex;
    int m_levelInChapter;
    int m_roundValue;
    bool m_toolUsed;
};
