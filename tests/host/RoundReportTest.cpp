// The round report text and the analytics event of a result screen.
#include "foundation/AppState.h"
#include "host/HostCodes.h"
#include "host/RoundReport.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>

namespace {

struct ReportCase {
    int mode;
    int level;
    bool won;
    std::array<int, 5> tools;
    bool revived;
    const char* expected;
};

std::string describe(const ReportCase& c)
{
    std::ostringstream out;
    out << "mode " << c.mode << " level " << c.level << " won " << c.won << " tools " << c.tools[0] << ","
        << c.tools[1] << "," << c.tools[2] << "," << c.tools[3] << "," << c.tools[4] << " revived " << c.revived;
    return out.str();
}

} // namespace

TEST(RoundReport, FieldsForEveryKindOfRound)
{
    const ReportCase cases[] = {
        // A won normal level with one add-time and two reveals.
        {-1, 37, true, {1, 2, 0, 0, 0}, false, "101|0|0|37|1|1|2|0|0|0|0|0"},
        // The revive dialog after a granted revive, no tools.
        {-1, 37, false, {0, 0, 0, 0, 0}, true, "101|0|0|37|0|0|0|0|0|1|0|0"},
        // All four counters in their own fields; the fifth counter is never reported.
        {-1, 600, true, {4, 3, 2, 1, 9}, false, "101|0|0|600|1|4|3|2|1|0|0|0"},
        {-1, 1, false, {0, 0, 0, 5, 0}, false, "101|0|0|1|0|0|0|0|5|0|0|0"},
        // Special modes report mode + 1 and no tool counters.
        {0, 3, true, {1, 1, 1, 1, 1}, false, "101|1|0|3|1|0|0|0|0|0|0|0"},
        {8, 10, false, {2, 0, 0, 0, 0}, true, "101|9|0|10|0|0|0|0|0|1|0|0"},
        {9, 4, true, {0, 0, 3, 0, 0}, false, "101|10|0|4|1|0|0|0|0|0|0|0"},
    };
    for (const ReportCase& c : cases) {
        EXPECT_EQ(RoundReport::format(c.mode, c.level, c.won, c.tools, c.revived), c.expected) << describe(c);
    }
}

TEST(RoundReport, FromStateTakesModeLevelAndCounters)
{
    AppState state;
    state.iCurMode = -1;
    state.playLevelNo = 37;
    state.toolUseArr = {1, 2, 0, 0, 0};
    EXPECT_EQ(RoundReport::fromState(state, true, false), "101|0|0|37|1|1|2|0|0|0|0|0");
    state.iCurMode = 4;
    EXPECT_EQ(RoundReport::fromState(state, false, true), "101|5|0|37|0|0|0|0|0|1|0|0");
}

TEST(HostCodes, ResultScreenEvent)
{
    struct Case {
        int mode;
        int level;
        bool won;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {-1, 1, false, 0},        {-1, 2, false, std::nullopt}, {-1, 1, true, 1},
        {-1, 600, true, 600},     {0, 7, true, 999107},         {8, 10, true, 999910},
        {3, 1, false, 0},         {3, 5, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostCodes::resultEvent(c.mode, c.level, c.won), c.expected)
            << "mode " << c.mode << " level " << c.level << " won " << c.won;
    }
}
