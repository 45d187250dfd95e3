// Numbers from outside that once overflowed: record coordinates near the ends of int and a stored
// level position far outside its chapter (both with valid guards, as an edited store has them).
#include "GameStage.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelRecords.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Family = KeyScheme::Family;

SecureUserDefaults* store() { return SecureUserDefaults::sharedUserDefault(); }

TEST(HostileNumbersTest, RecordCoordinatesAreClampedToThePicture)
{
    GameStage stage;
    // Left, top, right, bottom edges; the second difference lies far outside, the third is fine.
    stage.writeRecords({{"game_1_0", "10,2147483647,-2147483648|20,99999999999999999999,30|"
                                     "50,2147483640,60|60,-5,340"},
                        {"game_1_1", "10|20|30|40"},
                        {"game_1_2", "\n9999999,\t-7|1|2|3"}});
    LogCapture log;
    EXPECT_EQ(LevelRecords::record("data/game.plist", "game_1_0"), "10,360,0|20,340,30|50,360,60|60,0,340");
    EXPECT_TRUE(log.contains("outside the 360 x 340 picture")) << log.all();
    // White space before a number is skipped when the play scene reads it: so it is here.
    EXPECT_EQ(LevelRecords::record("data/game.plist", "game_1_2"), "360,0|1|2|3");
    LogCapture quiet;
    EXPECT_EQ(LevelRecords::record("data/game.plist", "game_1_1"), "10|20|30|40");
    EXPECT_FALSE(quiet.contains("outside")) << quiet.all();
}

TEST(HostileNumbersTest, AStoredLevelOutsideItsChapterIsRepairedToTheChaptersStart)
{
    GameStage stage;
    stage.writeRecords({{"game_1_0", GameStage::kRecord}, {"game_1_1", GameStage::kRecord},
                        {"game_1_2", GameStage::kRecord}});
    stage.writeLevelPictures(1);
    const std::string levelKey = KeyScheme::slotProgress(Family::currentlevle, AppState::shared().cundangIndex);
    for (int stored : {2147483644, 5, -3}) {
        SCOPED_TRACE(stored);
        store()->setSecureIntForKey(KeyScheme::slotProgress(Family::iStart, AppState::shared().cundangIndex), 0);
        store()->setSecureIntForKey(levelKey, stored);
        LogCapture log;
        GameScene* round = stage.openRound();
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->curLevel(), 0);
        EXPECT_EQ(AppState::shared().playLevelNo, 1);
        EXPECT_EQ(store()->getSecureIntForKey(levelKey), 0) << "the slot keeps the repaired position";
        EXPECT_TRUE(log.contains("outside chapter 0")) << log.all();
        stage.leaveRound();
    }
}

} // namespace
