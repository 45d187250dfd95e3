// Names and sizes of the level content: picture names by level, pack names and entry counts.
#include "tools/levelkit/ContentLayout.h"

#include <gtest/gtest.h>

using levelkit::ContentLayout;

// Pins the names and counts of the level content to literal values. Normal pictures and level
// packs are tested across the level ranges, race packs through sample modes and packages. The
// names are compared as whole strings, so a change in numbering, folder or extension shows up
// here.
TEST(ContentLayoutTest, PictureNamesFollowTheLevelRanges) {
    struct Case {
        int level, suffix;
        const char* name;
    };
    // The cases sit on both sides of the range borders: 99 is the last .jpg level, 119 the last in
    // "test", and at 200 the folders widen from 20 levels to 40. Level 650 lies past the end and
    // stays in the last folder.
    const Case cases[] = {
        {0, 0, "zhaocha/zc_0_0.jpg"},          {0, 3, "zhaocha/zc_0_3.jpg"},
        {99, 2, "zhaocha/zc_99_2.jpg"},        {100, 0, "test/zc_100_0.kpz"},
        {119, 1, "test/zc_119_1.kpz"},         {120, 0, "png_120_140/zc_120_0.kpz"},
        {199, 3, "png_180_200/zc_199_3.kpz"},  {200, 1, "png_200_240/zc_200_1.kpz"},
        {559, 2, "png_520_560/zc_559_2.kpz"},  {560, 0, "png_560_600/zc_560_0.kpz"},
        {599, 3, "png_560_600/zc_599_3.kpz"},  {650, 1, "png_560_600/zc_650_1.kpz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentLayout::normalPicture(c.level, c.suffix), c.name) << "level " << c.level << " suffix " << c.suffix;
}

TEST(ContentLayoutTest, LevelPacksCoverLevels100To599WithTheirPresenceCounts) {
    const auto& packs = ContentLayout::levelPacks();
    // Five packs of 20 levels cover 100 to 199 and ten packs of 40 cover 200 to 599, which makes
    // 15.
    ASSERT_EQ(packs.size(), 15u);
    // The first pack's folder and archive names differ, "test" and "text.zip", so one cannot be
    // derived from the other.
    EXPECT_EQ(packs.front().folder, "test");
    EXPECT_EQ(packs.front().zipName, "text.zip");
    EXPECT_EQ(packs.back().zipName, "png_560_600.zip");
    // Carries the end of one pack to the start of the next, so a gap or an overlap fails at the
    // pack where it occurs.
    int next = 100;
    for (const auto& p : packs) {
        EXPECT_EQ(p.firstLevel, next) << p.folder;
        next = p.endLevel;
        // Four pictures per level, plus "." and "..", must reach the count the game tests for.
        EXPECT_EQ(p.entriesNeeded, p.firstLevel >= 200 ? 160 : 80) << p.folder;
        // A pack of 20 levels lists 82 entries against 80, and one of 40 lists 162 against 160, so
        // a complete pack passes with two to spare.
        EXPECT_GE(4 * (p.endLevel - p.firstLevel) + 2, p.entriesNeeded) << p.folder;
    }
    EXPECT_EQ(next, 600);
}

TEST(ContentLayoutTest, RacePackNamesAndPictures) {
    struct Case {
        int mode, package;
        const char* folder;
        const char* picture;  // picture 3 (of the package's first ten), suffix 1
        const char* plist;
    };
    const Case cases[] = {
        {0, 0, "png_qq_1_10", "png_qq_1_10/zc_qq_3_1.kpz", "game_qq.plist"},
        {0, 2, "png_qq_20_30", "png_qq_20_30/zc_qq_23_1.kpz", "game_qq.plist"},
        {3, 1, "png_jx_10_20", "png_jx_10_20/zc_jx_13_1.kpz", "game_jx.plist"},
        {7, 3, "png_zxt_30_40", "png_zxt_30_40/zc_zxt_33_1.kpz", "game_zxt.plist"},
        {8, 0, "png_mhd_1_10", "png_mhd_1_10/zc_mhd_3_1.kpz", "game_mhd.plist"},
    };
    for (const auto& c : cases) {
        const auto pack = ContentLayout::racePack(c.mode, c.package);
        EXPECT_EQ(pack.folder, c.folder) << "mode " << c.mode << " package " << c.package;
        EXPECT_EQ(pack.zipName, std::string(c.folder) + ".zip");
        EXPECT_EQ(pack.entriesNeeded, 40);
        // Race pictures are numbered through the whole mode, not within the package: package 2 of
        // mode 0 starts at 20, so its picture 3 is number 23. Counting starts at zero although the
        // first folder's name says 1_10.
        EXPECT_EQ(ContentLayout::racePicture(pack, pack.firstPicture + 3, 1), c.picture);
        EXPECT_EQ(ContentLayout::racePlistName(c.mode), c.plist);
    }
    // The total matches modes 0 to 8 with four packages each, 9 * 4 = 36.
    EXPECT_EQ(ContentLayout::racePacks().size(), 36u);
    EXPECT_EQ(ContentLayout::differencesFor(ContentLayout::kButterflyMode), 6);
    EXPECT_EQ(ContentLayout::differencesFor(-1), 5);
    EXPECT_EQ(ContentLayout::recordKey(23, 2), "game_23_2");
}
