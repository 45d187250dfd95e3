// Stored numbers near the ends of int with valid guards: scores are summed in 64 bits and clamped,
// a result for a position outside its chapter is taken as the chapter's first level.
#include "support/ProgressionStage.h"

#include "foundation/AppState.h"
#include "progression/ResultScene.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Plants extreme values in the stored slot, lets the stage play out a won result of 1000 points
// and reads the slot back as text. The score and position are written before showResult(), which
// takes the same chapter and position as arguments, so the store and the call agree on where the
// player stands. The outcome is judged by the stored strings and, for the bad position, by the log
// as well.
class HostileProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<ProgressionStage>();
    }
    std::unique_ptr<ProgressionStage> m_stage;
};

TEST_F(HostileProgressTest, ScoresStayInsideIntWhateverTheStoreHolds)
{
    struct Case {
        const char* what;
        int chapter, position;
        int score, oldScore;
        const char* scoreAfter;
    };
    const Case cases[] = {
        {"won inside a chapter", 0, 1, INT_MAX - 10, 0, "2147483647"},
        {"chapter end banks", 0, 4, INT_MAX - 1, 0, "2147483647"},
        {"a low score still adds", 0, 1, INT_MIN, 0, "-2147482648"},
    };
    // The stage is shared by the three cases, so each one writes all four keys again. INT_MAX - 10
    // plus 1000 would pass the top of int and is held at 2147483647, while INT_MIN plus 1000 is in
    // range and must come out exactly, as -2147482648.
    for (const Case& c : cases) {
        ProgressionStage::setInt("score_1", c.score);
        ProgressionStage::setInt("old_score_1", c.oldScore);
        ProgressionStage::setInt("iStart_1", c.chapter);
        ProgressionStage::setInt("currentlevle_1", c.position);
        m_stage->showResult(true, c.chapter, c.position, 1000, false);
        EXPECT_EQ(ProgressionStage::get("score_1"), c.scoreAfter) << c.what;
    }
}

TEST_F(HostileProgressTest, APositionOutsideItsChapterCountsAsTheChaptersFirstLevel)
{
    LogCapture log;
    ProgressionStage::setInt("iStart_1", 1);
    ProgressionStage::setInt("currentlevle_1", 2147483644);
    ProgressionStage::setInt("score_1", 0);
    m_stage->showResult(true, 1, 2147483644, 1000, false);
    EXPECT_EQ(ProgressionStage::get("currentlevle_1"), "1");
    EXPECT_EQ(ProgressionStage::get("highest_level_1"), "1");
    EXPECT_TRUE(log.contains("outside chapter 1")) << log.all();
}

} // namespace
