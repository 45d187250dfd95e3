// The generator's facts file: footprints survive the text form exactly, and damaged files are
// refused with the line they break on.
#include "tools/levelkit/LevelFacts.h"

#include "tools/ToolFixtures.h"

#include <gtest/gtest.h>

using levelkit::ChangeMask;
using levelkit::LevelFacts;
using levelkit::Rect;

namespace {

/** A ring-shaped footprint, so runs start and end inside rows and across them. */
ChangeMask ring(const Rect& r) {
    // The mask covers the whole rectangle and starts with no pixel set. The far edges x1 and y1
    // are exclusive, so the last column and row are x1 - 1 and y1 - 1.
    ChangeMask m(r);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            if (x == r.x0 || y == r.y0 || x == r.x1 - 1 || y == r.y1 - 1)
                m.set(x, y);
    return m;
}

} // namespace

TEST(LevelFactsTest, FootprintsAndChangesSurviveTheTextForm) {
    LevelFacts facts;
    // A footprint with all four pixels set, the opposite of the ring: i runs through (0,0), (1,0),
    // (0,1) and (1,1).
    ChangeMask full(Rect{0, 0, 2, 2});
    for (int i = 0; i < 4; ++i)
        full.set(i % 2, i / 2);
    facts.add("data/game.plist", "game_4_1", {{"recolour-tulip", ring({10, 20, 17, 25})}, {"remove-cloud", full}});
    // A footprint without area is the smallest case: it has no pixel to write, yet its entry must
    // come back with a count of 0.
    facts.add("game_ddg.plist", "game_12_0", {{"add-cactus", ChangeMask(Rect{5, 5, 5, 5})}});
    LevelFacts back;
    std::string error;
    ASSERT_TRUE(back.parse(facts.text(), &error)) << error << "\n" << facts.text();
    ASSERT_EQ(back.size(), 2u);
    // An entry is found by property list and key together, which is why the same key under the
    // other list gives null further down.
    const auto* a = back.find("data/game.plist", "game_4_1");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 2u);
    EXPECT_EQ((*a)[0].change, "recolour-tulip");
    EXPECT_EQ((*a)[0].footprint, ring({10, 20, 17, 25}));
    // The ring is 7 wide and 5 high: two full rows of 7 and two sides of 3 make 20 pixels.
    EXPECT_EQ((*a)[0].footprint.count(), 2 * 7 + 2 * 3);
    EXPECT_EQ((*a)[1].footprint.count(), 4);
    EXPECT_EQ(back.find("game_ddg.plist", "game_12_0")->at(0).footprint.count(), 0);
    EXPECT_EQ(back.find("data/game.plist", "game_12_0"), nullptr);
    // The ring touches all four sides of its rectangle, so trimming has nothing to cut off.
    EXPECT_EQ(ring({10, 20, 17, 25}).trimmed(), ring({10, 20, 17, 25}));
}

TEST(LevelFactsTest, RefusesDamagedFiles) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const std::string header = std::string(LevelFacts::kHeader) + "\n";
    // The run lengths must add up to the area exactly. For a 2 by 2 footprint "0,3" covers 3 of 4
    // pixels and is too short; for 2 by 1 the same runs go past the end. Differences are numbered
    // from 0 within a record, so one that starts at 1 is refused.
    const Case cases[] = {
        {"no header", "data/game.plist game_1_0 0 add-x 0 0 2 1 0,2\n", "line 1: the file does not start"},
        {"runs too short", header + "data/game.plist game_1_0 0 add-x 0 0 2 2 0,3\n", "line 2: game_1_0: footprint: runs cover 3 of 4"},
        {"runs too long", header + "data/game.plist game_1_0 0 add-x 0 0 2 1 0,3\n", "bad run"},
        {"not a number", header + "data/game.plist game_1_0 0 add-x 0 0 2 1 0,x\n", "bad run"},
        {"fields missing", header + "data/game.plist game_1_0\n", "line 2: expected"},
        {"index out of order", header + "data/game.plist game_1_0 1 add-x 0 0 1 1 0,1\n", "difference 1 out of order"},
    };
    for (const auto& c : cases) {
        LevelFacts f;
        std::string error;
        EXPECT_FALSE(f.parse(c.text, &error)) << c.what;
        // A fragment of the message is searched for, so the wording around it may change without
        // breaking the case.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error << "\n" << c.text;
        // A refused text must leave the object empty, so a caller never sees part of a damaged
        // file.
        EXPECT_EQ(f.size(), 0u) << c.what;
    }
}

TEST(LevelFactsTest, LieBesideThePackageFolder) {
    // A trailing slash must not change the result; the facts go into the parent folder in both
    // cases, outside the package itself.
    EXPECT_EQ(LevelFacts::besidePackage("/a/content/package"), "/a/content/level-facts.txt");
    EXPECT_EQ(LevelFacts::besidePackage("/a/content/package/"), "/a/content/level-facts.txt");
    ScratchDir dir;
    LevelFacts f;
    std::string error;
    EXPECT_FALSE(f.load(dir.path("missing.txt"), &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}
