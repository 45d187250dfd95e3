// The options that open a round of a play mode: --mode with --race-package and --level, checked
// together.
#include "engine/app/AppOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The arguments as one line, for a failing case's message.
std::string lineOf(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args) {
        line += a + " ";
    }
    return line;
}

// Parses `args`, expecting them taken when `ok`; a refusal always says why.
std::optional<ke::AppOptions> parseExpecting(const std::vector<std::string>& args, bool ok)
{
    std::string error;
    auto o = ke::AppOptions::parse(args, error);
    EXPECT_EQ(o.has_value(), ok) << lineOf(args) << error;
    if (!o) {
        EXPECT_FALSE(error.empty()) << lineOf(args);
    }
    return o;
}

} // namespace

TEST(AppOptionsModeTest, ModePackageAndLevelComeTogetherAndInRange)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int mode;
        int package;
        int level;
    };
    const Case cases[] = {
        {{"--mode", "0", "--race-package", "0", "--level", "1"}, true, 0, 0, 1},
        {{"--mode=8", "--race-package=3", "--level=10"}, true, 8, 3, 10},
        {{"--level", "7", "--race-package", "2", "--mode", "5"}, true, 5, 2, 7}, // any order
        {{"--mode", "9", "--race-package", "0", "--level", "1"}, false, 0, 0, 0}, // head-to-head is no special mode
        {{"--mode", "-1", "--race-package", "0", "--level", "1"}, false, 0, 0, 0},
        {{"--mode", "x", "--race-package", "0", "--level", "1"}, false, 0, 0, 0},
        {{"--mode", "3", "--race-package", "1000", "--level", "1"}, false, 0, 0, 0},
        {{"--mode", "3", "--race-package", "0", "--level", "11"}, false, 0, 0, 0}, // a pack holds ten levels
        {{"--mode", "3", "--level", "1"}, false, 0, 0, 0},
        {{"--mode", "3", "--race-package", "0"}, false, 0, 0, 0},
        {{"--race-package", "0", "--level", "1"}, false, 0, 0, 0},
        {{"--mode"}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string line = lineOf(c.args);
        const auto o = parseExpecting(c.args, c.ok);
        if (!o || !c.ok) {
            continue;
        }
        EXPECT_EQ(o->mode.value_or(-1), c.mode) << line;
        EXPECT_EQ(o->racePackage.value_or(-1), c.package) << line;
        EXPECT_EQ(o->level.value_or(-1), c.level) << line;
    }
    // Without --mode, --level keeps its meaning: a normal level up to 600.
    std::string error;
    const auto normal = ke::AppOptions::parse({"--level", "600"}, error);
    ASSERT_TRUE(normal.has_value()) << error;
    EXPECT_FALSE(normal->mode.has_value());
}

TEST(AppOptionsModeTest, CustomPackTakesAFolderAndNoMode)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string folder;
        int level;
    };
    const Case cases[] = {
        {{"--custom-pack", "out/studio", "--level", "3"}, true, "out/studio", 3},
        {{"--custom-pack=out/studio"}, true, "out/studio", -1}, // level 1 by default, set by the game
        {{"--custom-pack"}, false, "", 0},
        {{"--custom-pack="}, false, "", 0},
        {{"--custom-pack", "p", "--mode", "0", "--race-package", "0", "--level", "1"}, false, "", 0},
    };
    for (const Case& c : cases) {
        const std::string line = lineOf(c.args);
        const auto o = parseExpecting(c.args, c.ok);
        if (o && c.ok) {
            EXPECT_EQ(o->customPack, c.folder) << line;
            EXPECT_EQ(o->level.value_or(-1), c.level) << line;
        }
    }
}
