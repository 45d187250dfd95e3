// The mission table "data/mission.plist": which normal levels carry a mission, each mission's goal
// and reward, and the rewards of the collection album's pages.
#pragma once

#include <string>
#include <vector>

class MissionTable final {
public:
    struct Mission {
        int level;     ///< absolute level 1..600
        int type;      ///< 0: finish with at least `threshold` steps left; 1: finish without tools
        int threshold; ///< steps (of 1000) a type-0 mission needs; 0 for type 1
        int count;     ///< tools granted
        int tool;      ///< 0 add time, 1 reveal, 2 freeze, 3 skip
    };

    /** The missions, in the order the missions list shows them (ascending levels). */
    static std::vector<Mission> missions();
    /** Tool and amount of each of the twelve album pages. */
    static std::vector<std::pair<int, int>> albumRewards();
    static std::string plist();
};
