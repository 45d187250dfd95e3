// Picture and record names by level range and play mode.
#include "foundation/AppState.h"
#include "gameplay/LevelSource.h"

#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

namespace {

// Feeds mode, level and variant through LevelSource and compares the picture path, record key and
// record list it builds. The first test runs a table against one local AppState, so its package
// numbers must be set before the loop. The second depends on the writable path held by the
// FileUtils singleton.
struct NameCase {
    int mode;
    int level;
    int variant;
    const char* base;
    const char* altered;
    const char* key;
};

TEST(LevelSourceTest, PicturesAndRecordKeysOfEveryRange)
{
    AppState state;
    state.packDir = "zembrith";
    state.setModePackage(0, 2);
    // Package 2 and activity number 4 differ, so the mode 0 row shows which one each name uses:
    // picture 2 * 10 + 3 = 23, key 4 * 10 + 3 = 43. For mode 3 both are 1, and picture and key
    // agree on 10.
    state.imodeBeginArr[0] = 4;
    state.setModePackage(3, 1);
    state.imodeBeginArr[3] = 1;
    // The rows sit on the folder edges: spans of 20 levels from 120, spans of 40 from 200, and
    // level 640 still in the last folder.
    const NameCase cases[] = {
        {-1, 0, 0, "zhaocha/zc_0_0.jpg", "zhaocha/zc_0_1.jpg", "game_0_0"},
        {-1, 0, 2, "zhaocha/zc_0_0.jpg", "zhaocha/zc_0_3.jpg", "game_0_2"},
        {-1, 99, 1, "zhaocha/zc_99_0.jpg", "zhaocha/zc_99_2.jpg", "game_99_1"},
        {-1, 100, 0, "test/zc_100_0.kpz", "test/zc_100_1.kpz", "game_100_0"},
        {-1, 119, 0, "test/zc_119_0.kpz", "test/zc_119_1.kpz", "game_119_0"},
        {-1, 120, 0, "png_120_140/zc_120_0.kpz", "png_120_140/zc_120_1.kpz", "game_120_0"},
        {-1, 199, 2, "png_180_200/zc_199_0.kpz", "png_180_200/zc_199_3.kpz", "game_199_2"},
        {-1, 200, 0, "png_200_240/zc_200_0.kpz", "png_200_240/zc_200_1.kpz", "game_200_0"},
        {-1, 559, 1, "png_520_560/zc_559_0.kpz", "png_520_560/zc_559_2.kpz", "game_559_1"},
        {-1, 560, 0, "png_560_600/zc_560_0.kpz", "png_560_600/zc_560_1.kpz", "game_560_0"},
        {-1, 599, 0, "png_560_600/zc_599_0.kpz", "png_560_600/zc_599_1.kpz", "game_599_0"},
        {-1, 640, 0, "png_560_600/zc_640_0.kpz", "png_560_600/zc_640_1.kpz", "game_640_0"},
        {9, 37, 1, "zhaocha/zc_37_0.jpg", "zhaocha/zc_37_2.jpg", "game_37_1"},
        // Balloon mode, package 2: picture 23; the record key takes the activity's package number.
        {0, 3, 1, "zembrith/zc_qq_23_0.kpz", "zembrith/zc_qq_23_2.kpz", "game_43_1"},
        {3, 0, 0, "zembrith/zc_jx_10_0.kpz", "zembrith/zc_jx_10_1.kpz", "game_10_0"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", level " + std::to_string(c.level) + ", variant " +
                     std::to_string(c.variant));
        EXPECT_EQ(LevelSource::pictureFile(c.mode, c.level, 0, state), c.base);
        // Suffix 0 is the base picture, so variant 2 reads file suffix 3 while its record key
        // keeps 2.
        EXPECT_EQ(LevelSource::pictureFile(c.mode, c.level, c.variant + 1, state), c.altered);
        EXPECT_EQ(LevelSource::recordKey(c.mode, c.level, c.variant, state), c.key);
    }
}

TEST(LevelSourceTest, RecordListsOfNormalLevelsAndOfTheModes)
{
    AppState state;
    state.plistName = "game_qq.plist";
    ke::FileUtils::getInstance()->setWritablePath("/tmp/kelvane-w/");
    EXPECT_EQ(LevelSource::recordFile(-1, state), "data/game.plist");
    EXPECT_EQ(LevelSource::recordFile(9, state), "data/game.plist");
    EXPECT_EQ(LevelSource::recordFile(0, state), "/tmp/kelvane-w/tmpDir/game_qq.plist");
    // Drops the singleton together with the path set above, so a later test does not inherit it.
    ke::FileUtils::destroyInstance();
}

} // namespace
