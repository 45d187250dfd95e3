// The mission table "data/mission.plist": which normal levels carry a mission, each mission's goal
// and reward, and the rewards of the collection album's pages.
#include "MissionTable.h"

#include "PlistText.h"

std::vector<MissionTable::Mission> MissionTable::missions() {
    std::vector<Mission> out;
    // Frequent missions while the player learns the game, then about one a chapter and a half.
    static const int kEarlySteps[] = {5, 6, 6, 7};
    int level = 3;
    for (int i = 0; level <= 600; ++i) {
        Mission m{};
        m.level = level;
        // Every third mission asks for a win without tools; the others for time left on the bar.
        m.type = (i % 3 == 2) ? 1 : 0;
        // The bar holds 1000 steps; later chapters run faster, so their goals stay reachable.
        m.threshold = m.type == 0 ? 300 + (i * 37) % 5 * 60 + (level < 100 ? 100 : 0) : 0;
        static const int kTools[] = {0, 1, 2, 0, 1, 2, 3};
        m.tool = kTools[i % 7];
        m.count = m.tool == 3 ? 1 : 1 + (level / 120) % 3;
        out.push_back(m);
        level += level < 100 ? kEarlySteps[i % 4] : 11 + (i % 3);
    }
    return out;
}

std::vector<std::pair<int, int>> MissionTable::albumRewards() {
    return {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {0, 4}, {1, 3}, {2, 3}, {3, 1}, {0, 5}, {1, 4}, {2, 4}, {3, 2}};
}

std::string MissionTable::plist() {
    const auto list = missions();
    PlistText p;
    p.beginDict();
    std::string nums;
    for (const auto& m : list) nums += (nums.empty() ? "" : ",") + std::to_string(m.level);
    p.string("mission_nums", nums);
    for (const auto& m : list)
        p.string("mission_" + std::to_string(m.level), std::to_string(m.type) + "," + std::to_string(m.threshold) +
                                                            "," + std::to_string(m.count) + "," +
                                                            std::to_string(m.tool));
    std::string rewards;
    for (const auto& [tool, count] : albumRewards())
        rewards += (rewards.empty() ? "" : "|") + std::to_string(tool) + "," + std::to_string(count);
    p.string("collect_rewards", rewards);
    return p.finish();
}
