// The mission table: listed levels, four-integer records with a tool from 0 to 3, and the twelve
// album rewards.
#include "ContentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {
// Empty pieces are dropped, so "1,,2" and "1,2," both give two items. The counts checked by the
// tests are therefore counts of non-empty fields.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string item; std::getline(ss, item, sep);)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Accepts decimal digits only. A sign, a space or an empty string is refused, so the tests call
// this before std::stoi, which throws on text that is no number.
bool isInteger(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}
} // namespace

TEST(MissionTableTest, EveryListedLevelHasAWellFormedMission) {
    const auto table = generatedPackage().plist("data/mission.plist");
    ASSERT_TRUE(table) << "data/mission.plist missing";
    const PlistNode* nums = table->get("mission_nums");
    ASSERT_TRUE(nums) << "no mission_nums";
    const auto levels = split(nums->text, ',');
    EXPECT_GE(levels.size(), 40u);
    std::vector<std::string> problems;
    int previous = 0;
    for (const auto& level : levels) {
        if (!isInteger(level)) {
            problems.push_back("mission_nums entry '" + level + "' is no level number");
            continue;
        }
        const int n = std::stoi(level);
        // Starting from 0, the comparison also refuses level 0 and duplicates: in "5,5" the second
        // entry is reported.
        if (n <= previous || n > 600) problems.push_back("level " + level + " out of order or above 600");
        // Updated even after a problem, so each level is compared with its direct predecessor.
        previous = n;
        const PlistNode* record = table->get("mission_" + level);
        // A missing record becomes an empty list and is then reported in the same way as a
        // malformed one.
        const auto fields = record ? split(record->text, ',') : std::vector<std::string>{};
        if (fields.size() != 4 || !std::all_of(fields.begin(), fields.end(), isInteger)) {
            problems.push_back("mission_" + level + ": not four integers");
            continue;
        }
        // The order is type, threshold, count, tool: "0,500,1,2" is a time goal at step 500 that
        // gives one of tool 2. The field count and digit checks above must come first.
        const int type = std::stoi(fields[0]), threshold = std::stoi(fields[1]);
        const int count = std::stoi(fields[2]), tool = std::stoi(fields[3]);
        if (tool < 0 || tool > 3) problems.push_back("mission_" + level + ": tool " + fields[3]);
        if (count < 1) problems.push_back("mission_" + level + ": rewards nothing");
        // The bar holds 1000 steps: a time goal must be reachable and above nothing.
        if (type == 0 && (threshold < 1 || threshold > 1000)) problems.push_back("mission_" + level + ": threshold " + fields[1]);
    }
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << all;
}

TEST(MissionTableTest, AlbumRewardsGiveEachOfTheTwelvePagesAToolAndCount) {
    const auto table = generatedPackage().plist("data/mission.plist");
    ASSERT_TRUE(table) << "data/mission.plist missing";
    const PlistNode* rewards = table->get("collect_rewards");
    ASSERT_TRUE(rewards) << "no collect_rewards";
    const auto pages = split(rewards->text, '|');
    // As split() drops empty pieces, a page left blank shows up here as a smaller count.
    ASSERT_EQ(pages.size(), 12u) << rewards->text;
    for (const auto& page : pages) {
        const auto f = split(page, ',');
        ASSERT_EQ(f.size(), 2u) << page;
        // The digit check stands first so that the short circuit keeps std::stoi away from other
        // text.
        EXPECT_TRUE(isInteger(f[0]) && std::stoi(f[0]) <= 3) << page;
        EXPECT_TRUE(isInteger(f[1]) && std::stoi(f[1]) >= 1) << page;
    }
}
