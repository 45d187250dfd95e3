// The key scheme: which form each family takes per mode, slot, isConnect and race package.
#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using F = KeyScheme::Family;

// Pins the exact text of the settings keys, since a key formed differently would no longer find
// the entries already stored. Tables give the mode, slot, connection and race package together
// with the key they must produce. One test feeds the same choices through the shared AppState
// instead of plain arguments. The last test goes the other way: it takes finished keys apart,
// finds their slot and moves them to another one.
struct ProgressCase {
    F family;
    int mode;
    int slot;
    bool isConnect;
    int levelNum;
    const char* expected;
};

// The mode decides first. Modes -1 and 9 use the short per-slot form and ignore connection and
// package. Modes 0 to 8 add mode and slot, and offline the package and "_local" as well: PLAY_TIME
// with mode 3, slot 2, package 7 gives "PLAY_TIME_MODE_3_2_7_local". Families without an offline
// form keep the online key.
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

// Sets the four fields the scheme reads and checks that the short overloads agree with the forms
// that take plain arguments. The shared state is changed for this, so fields are written back at
// the end.
TEST(KeySchemeTest, CurrentStateOverloadsReadSlotModeConnectionAndPackage)
{
    AppState& s = AppState::shared();
    // Holds the defaults of a newly made state, not a copy of the shared one; these are the values
    // put back below.
    const AppState saved{};
    s.iCurMode = 3;
    s.cundangIndex = 2;
    s.isConnect = false;
    s.levelNum = 7;
    EXPECT_EQ(KeyScheme::progress(F::PLAY_TIME, s), "PLAY_TIME_MODE_3_2_7_local");
    // The mode is 3 here, yet it does not appear in the key: this family depends only on slot,
    // connection and package.
    EXPECT_EQ(KeyScheme::lastindex(s), "lastindex_2_7_local");
    s.isConnect = true;
    EXPECT_EQ(KeyScheme::progress(F::PLAY_TIME, s), "PLAY_TIME_MODE_3_2");
    EXPECT_EQ(KeyScheme::lastindex(s), "lastindex_2");
    s.iCurMode = saved.iCurMode;
    s.cundangIndex = saved.cundangIndex;
    s.levelNum = saved.levelNum;
}

// The slot's place differs between the helpers, so the order of arguments matters: toolNum takes
// the tool first and the slot second, while collected takes the slot first and the item second. In
// raceOver(1, 4, false, 6) the slot is 1, the race 4 and the package 6.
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

TEST(KeySchemeTest, EveryKeyOfASlotKnowsItsSlotAndTakesAnotherAndNoOtherKeyHasOne)
{
    // Every per-slot family, formed by the scheme itself with other numbers around the slot (2),
    // so a key whose slot sits second or first is told apart from its look-alikes.
    using F = KeyScheme::Family;
    std::vector<std::string> slotKeys;
    for (F f : {F::iStart, F::currentlevle, F::highest_level, F::score, F::old_score, F::PLAY_TIME,
                F::hasfound, F::key_point_arr}) {
        slotKeys.push_back(KeyScheme::slotProgress(f, 2));
        // Mode 3 and slot 2 differ, so taking the wrong number for the slot would show up as 3.
        slotKeys.push_back(KeyScheme::modeProgress(f, 3, 2));
        // Only families with an offline form give a third key. Package 17 has two digits, so the
        // search for the slot must cope with a longer number after it.
        if (KeyScheme::hasOfflineForm(f))
            slotKeys.push_back(KeyScheme::progress(f, 5, 2, false, 17));
    }
    for (const std::string& key :
         {KeyScheme::lastindex(2, true, 0), KeyScheme::lastindex(2, false, 12),
          KeyScheme::raceCur(2, true, 0), KeyScheme::raceCur(2, false, 3), KeyScheme::raceOver(2, 1, true, 0),
          KeyScheme::raceOver(2, 1, false, 3), KeyScheme::toolNum(3, 2), KeyScheme::cundangInUse(2),
          KeyScheme::collected(2, 11), KeyScheme::mission(2, 1), KeyScheme::boolManguan(2),
          KeyScheme::gameManguan(2), KeyScheme::packManguan(120, 2), KeyScheme::keyPackManguan(600, 2)}) {
        slotKeys.push_back(key);
    }
    for (const std::string& key : slotKeys) {
        EXPECT_EQ(KeyScheme::slotOfKey(key), 2) << key;
        // Moving to slot 3 and back to 2 must restore the very same key, so nothing but the slot
        // may be lost or changed on the way.
        const std::string moved = KeyScheme::withSlot(key, 3);
        EXPECT_EQ(KeyScheme::slotOfKey(moved), 3) << key << " -> " << moved;
        EXPECT_EQ(KeyScheme::withSlot(moved, 2), key) << key << " -> " << moved;
        // Slots are the single digits 1 to 3, so replacing one by another cannot change the
        // length.
        EXPECT_EQ(moved.size(), key.size()) << key << ": only the slot's digit changes";
    }
    // Here another number sits next to the slot and could be mistaken for it. Changing the first
    // number of "tool_num_2_1" would give "tool_num_3_1", another tool of the same slot.
    const std::pair<std::string, std::string> renamed[] = {
        {"tool_num_2_1", "tool_num_2_3"},   // tool 2 of slot 1
        {"collected_1_2", "collected_3_2"}, // item 2 of slot 1
        {"game_manguan_120_1", "game_manguan_120_3"},
        {"score_mode_2_1_1_local", "score_mode_2_3_1_local"},
        {"user_1_key_race_2_over_1_local", "user_3_key_race_2_over_1_local"},
    };
    for (const auto& [key, expected] : renamed)
        EXPECT_EQ(KeyScheme::withSlot(key, 3), expected) << key;

    // Shared keys, guard entries and numbers that are no slot belong to none.
    for (const std::string key :
         {"first", "music", "race_model", "key_start_cundang_index", "key_start_cundang_count",
          "Tarvex_score_1", "score_4", "score_0", "score_01", "score_1x", "score_", "score_-1", "tool_num_1",
          "mission_35", "game_1_0", "assists_classic", "score_mode_3_12"}) {
        // Zero means that the key has no slot. The whole key must fit its pattern: "score_1x" and
        // "score_01" resemble a key of slot 1 but do not count, "mission_35" lacks its second
        // number, and 12 in "score_mode_3_12" is out of range.
        EXPECT_EQ(KeyScheme::slotOfKey(key), 0) << key;
        // An empty result tells the caller that there is nothing to move; the key is not handed
        // back unchanged.
        EXPECT_EQ(KeyScheme::withSlot(key, 2), "") << key;
    }
    // The key itself is valid, but 4 is no slot, so the target is checked as well as the source.
    EXPECT_EQ(KeyScheme::withSlot("score_1", 4), "");
}

} // namespace
