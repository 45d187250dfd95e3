// The key scheme: which form each family takes per mode, slot, isConnect and race package.
#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"

#include <gtest/gtest.h>

namespace {

using F = KeyScheme::Family;

struct ProgressCase {
    F family;
    int mode;
    int slot;
    bool isConnect;
    int levelNum;
    const char* expected;
};

TEST(KeySchemeTest, ProgressFamiliesPickTheirFormByModeAndConnection)
{
    const ProgressCase cases[] = {
        // normal levels and head-to-head: per slot, whatever isConnect says
        {F::score, -1, 1, true, 0, "score_1"},
        {F::score, -1, 3, false, 4, "score_3"},
        {F::PLAY_TIME, 9, 2, true, 0, "PLAY_TIME_2"},
        {F::iStart, -1, 2, true, 0, "iStart_2"},
        {F::currentlevle, 9, 1, false, 5, "currentlevle_1"},
        {F::highest_level, -1, 3, true, 0, "highest_level_3"},
        {F::old_score, -1, 1, true, 0, "old_score_1"},
        {F::hasfound, -1, 2, true, 0, "hasfound_2"},
        {F::key_point_arr, -1, 3, false, 1, "key_point_arr_3"},
        // special modes online: per mode (mode, slot)
        {F::PLAY_TIME, 3, 2, true, 7, "PLAY_TIME_MODE_3_2"},
        {F::score, 0, 1, true, 0, "score_mode_0_1"},
        {F::iStart, 8, 3, true, 2, "iStart_mode_8_3"},
        {F::hasfound, 4, 1, true, 0, "hasfound_mode_4_1"},
        // special modes offline: "_local" with the race package, where the family has that form
        {F::PLAY_TIME, 3, 2, false, 7, "PLAY_TIME_MODE_3_2_7_local"},
        {F::score, 5, 1, false, 0, "score_mode_5_1_0_local"},
        {F::iStart, 1, 3, false, 12, "iStart_mode_1_3_12_local"},
        {F::currentlevle, 2, 2, false, 4, "currentlevle_mode_2_2_4_local"},
        {F::highest_level, 6, 1, false, 3, "highest_level_mode_6_1_3_local"},
        // ... and the per-mode form where it has none
        {F::old_score, 3, 2, false, 7, "old_score_mode_3_2"},
        {F::hasfound, 3, 2, false, 7, "hasfound_mode_3_2"},
        {F::key_point_arr, 7, 1, false, 7, "key_point_arr_mode_7_1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyScheme::progress(c.family, c.mode, c.slot, c.isConnect, c.levelNum), c.expected)
            << "family " << static_cast<int>(c.family) << " mode " << c.mode << " slot " << c.slot
            << " isConnect " << c.isConnect << " levelNum " << c.levelNum;
    }
}

TEST(KeySchemeTest, CurrentStateOverloadsReadSlotModeConnectionAndPackage)
{
    AppState& s = AppState::shared();
    const AppState saved{};
    s.iCurMode = 3;
    s.cundangIndex = 2;
    s.isConnect = false;
    s.levelNum = 7;
    EXPECT_EQ(KeyScheme::progress(F::PLAY_TIME, s), "PLAY_TIME_MODE_3_2_7_local");
    EXPECT_EQ(KeyScheme::lastindex(s), "lastindex_2_7_local");
    s.isConnect = true;
    EXPECT_EQ(KeyScheme::progress(F::PLAY_TIME, s), "PLAY_TIME_MODE_3_2");
    EXPECT_EQ(KeyScheme::lastindex(s), "lastindex_2");
    s.iCurMode = saved.iCurMode;
    s.cundangIndex = saved.cundangIndex;
    s.levelNum = saved.levelNum;
}

TEST(KeySchemeTest, ConnectionChosenKeysAndPlainPerSlotKeys)
{
    const std::pair<std::string, const char*> cases[] = {
        {KeyScheme::lastindex(1, true, 9), "lastindex_1"},
        {KeyScheme::lastindex(3, false, 9), "lastindex_3_9_local"},
        {KeyScheme::raceCur(2, true, 5), "user_2_key_race_cur"},
        {KeyScheme::raceCur(2, false, 5), "user_2_key_race_cur_5_local"},
        {KeyScheme::raceOver(1, 4, true, 6), "user_1_key_race_4_over"},
        {KeyScheme::raceOver(1, 4, false, 6), "user_1_key_race_4_over_6_local"},
        {KeyScheme::toolNum(3, 2), "tool_num_3_2"},
        {KeyScheme::cundangInUse(1), "key_start_cundang_bool_1"},
        {KeyScheme::collected(2, 11), "collected_2_11"},
        {KeyScheme::mission(3, 45), "mission_3_45"},
        {KeyScheme::boolManguan(1), "bool_manguan_1"},
        {KeyScheme::gameManguan(2), "game_manguan_2"},
        {KeyScheme::packManguan(120, 3), "game_manguan_120_3"},
        {KeyScheme::keyPackManguan(600, 1), "key_game_manguan_600_1"},
        {KeyScheme::modeProgress(F::old_score, 2, 3), "old_score_mode_2_3"},
        {KeyScheme::slotProgress(F::score, 2), "score_2"},
        {KeyScheme::guardKey("score_1"), "Tarvex_score_1"},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(key, expected);
    }
}

} // namespace
