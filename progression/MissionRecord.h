// One mission of the mission table "data/mission.plist": the goal of a normal level and the tools
// it pays out.
#pragma once

#include "engine/io/PlistValue.h"

#include <optional>
#include <string>

struct MissionRecord final {
    /** 0: finish with at least missionThreshold steps left; any other value: finish without tools. */
    int missionType = 0;
    int missionThreshold = 0;
    int rewardCount = 0;
    /** 0 add time, 1 reveal one, 2 freeze, 3 skip. */
    int rewardTool = 0;

    static constexpr const char* kTableFile = "data/mission.plist";

    /** The file the table is read from ("data/mission.plist" unless another table is put in use). */
    static const std::string& tableFile();
    /** Reads the table from another file from now on (an empty name: the game's own table again). */
    static void useTableFile(const std::string& name);

    /** "type,threshold,count,tool": exactly four integers; anything else is no record. */
    static std::optional<MissionRecord> parse(const std::string& text);
    /** The record "mission_%d" of an absolute level in a loaded table; nothing (logged) when missing or bad. */
    static std::optional<MissionRecord> find(const ke::ValueMap& table, int levelNo);
    /** The table (tableFile()), or an empty map (logged) when it cannot be read. */
    static ke::ValueMap loadTable();

    /** Whether a won round with that value (steps left) and tool use achieves the mission. */
    bool achievedBy(int roundValue, bool toolUsed) const
    {
        return missionType == 0 ? roundValue >= missionThreshold : !toolUsed;
    }
    bool hasKnownTool() const { return rewardTool >= 0 && rewardTool <= 3; }

    /** Localized-name key of a tool ("game_hour" ...); "" outside 0..3. */
    static const char* toolNameKey(int tool);
    /** Sprite frame of a tool's icon in "game/game.plist"; "" outside 0..3. */
    static const char* toolIconFrame(int tool);
};
