// The save-slot screen driven headless: creating, deleting (through its confirmation dialog),
// sharing and choosing slots, and that nothing of another slot changes meanwhile.
#include "SlotsStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/TextFit.h"
#include "host/HostCallLog.h"
#include "slots/DeletCunDangLayer.h"
#include "slots/SaveDataScene.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using Row = SaveDataScene;

// Every key the slot's progress lives in, with a value that is not its cleared value.
std::map<std::string, std::string> slotProgress(int slot)
{
    const std::string n = std::to_string(slot);
    // The values differ from what clearedValue gives, so a key that a delete forgot is noticed:
    // the tools hold 9, 8, 7 and 6 here against 3, 3, 3 and 1 once cleared.
    std::map<std::string, std::string> keys = {
        {"iStart_" + n, "3"},          {"highest_level_" + n, "7"},   {"currentlevle_" + n, "4"},
        {"score_" + n, "4321"},        {"old_score_" + n, "4000"},    {"hasfound_" + n, "2"},
        {"key_point_arr_" + n, "1-3"}, {"PLAY_TIME_" + n, "640"},     {"bool_manguan_" + n, "1"},
        {"game_manguan_" + n, "1"},    {"tool_num_0_" + n, "9"},      {"tool_num_1_" + n, "8"},
        {"tool_num_2_" + n, "7"},      {"tool_num_3_" + n, "6"},      {"mission_" + n + "_3", "1"},
        {"mission_" + n + "_8", "1"}};
    // The pack keys come from KeyScheme's own list, so a pack added there is covered without
    // touching this test. Each pack stores a different number (pack + 5), which keeps a mix-up
    // between packs visible.
    for (int pack : KeyScheme::kPicturePacks) {
        keys[KeyScheme::packManguan(pack, slot)] = "1";
        keys[KeyScheme::keyPackManguan(pack, slot)] = std::to_string(pack + 5);
    }
    for (int item = 0; item < 12; ++item) keys[KeyScheme::collected(slot, item)] = "1";
    return keys;
}

// What those keys read once the slot is cleared.
std::string clearedValue(const std::string& key)
{
    // rfind with start 0 compares only at the beginning of the key, so it works as a "starts with"
    // test.
    if (key.rfind("key_point_arr_", 0) == 0) return "";
    // This test must come before the shorter "tool_num_" prefix, which matches the fourth tool as
    // well: "tool_num_3_1" has to give "1", while "tool_num_0_1" falls through to "3".
    if (key.rfind("tool_num_3_", 0) == 0) return "1";
    if (key.rfind("tool_num_", 0) == 0) return "3";
    return "0";
}

// Only the listed keys are written. The in-use flags, the slot count and the current slot are not
// part of slotProgress, so a test that needs others than the starting ones calls useSlots too.
void writeAll(const std::map<std::string, std::string>& keys)
{
    for (const auto& [key, value] : keys) SlotsStage::setString(key, value);
}

// Keys (and their guards) that changed between two snapshots and are not in `allowed`.
std::string unexpectedChanges(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after, const std::set<std::string>& allowed)
{
    // The union of both snapshots is compared, so a key that appeared and a key that vanished are
    // reported as well as one whose value changed.
    std::set<std::string> keys;
    for (const auto& [k, v] : before) keys.insert(k);
    for (const auto& [k, v] : after) keys.insert(k);
    std::ostringstream out;
    for (const std::string& key : keys) {
        // A guard is stored under its key's name with "Tarvex_" (7 characters) in front. Stripping
        // it lets one entry in `allowed` cover both: "Tarvex_score_1" is looked up as "score_1".
        // The report below still prints the full name.
        const std::string logical = key.rfind("Tarvex_", 0) == 0 ? key.substr(7) : key;
        if (allowed.count(logical)) continue;
        const auto b = before.find(key);
        const auto a = after.find(key);
        const std::string was = b == before.end() ? "<none>" : b->second;
        const std::string is = a == after.end() ? "<none>" : a->second;
        if (was != is) out << key << ": " << was << " -> " << is << "\n";
    }
    return out.str();
}

// The keys that creating or deleting a slot may change besides the slot's own progress: which slot
// is current, how many are in use, and the three in-use flags.
std::set<std::string> bookkeeping()
{
    return {KeyScheme::kStartCundangIndex, KeyScheme::kStartCundangCount, KeyScheme::cundangInUse(1),
            KeyScheme::cundangInUse(2), KeyScheme::cundangInUse(3)};
}

std::string label(SaveDataScene* screen, int row, int tag)
{
    auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
    ke::TableViewCell* cell = table ? table->cellAtIndex(static_cast<unsigned>(row)) : nullptr;
    ke::Node* node = cell ? cell->getChildByTag(tag) : nullptr;
    return node ? node->getString() : "<none>";
}

std::string title(SaveDataScene* screen)
{
    ke::Node* node = screen->getChildByTag(SaveDataScene::kTitleTag);
    return node ? node->getString() : "<none>";
}

// Reads the tool counts held in memory by AppState, not the stored tool_num keys, so it shows
// which slot's tools the game would go on with.
std::string tools()
{
    const auto& t = AppState::shared().toolNum;
    std::ostringstream out;
    out << t[0] << "," << t[1] << "," << t[2] << "," << t[3];
    return out.str();
}

// Each test stores its keys first, then opens the screen and works it through the stage's driver.
// The helpers take the open screen as an argument because the fixture keeps only the stage.
class SaveDataSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp before the stage exists. The test body does not run then, and
        // TearDown merely resets a null pointer.
        if (!SlotsStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<SlotsStage>();
    }
    void TearDown() override { m_stage.reset(); }

    // Call this before opening the screen, with different slot numbers from 1 to 3: the count is
    // the length of the list, so a number given twice would be counted twice.
    void useSlots(std::initializer_list<int> slots, int current)
    {
        // All three flags are put down first, so a slot left out of the list is really unused,
        // whatever was stored before.
        for (int slot = 1; slot <= 3; ++slot) SlotsStage::setBool(KeyScheme::cundangInUse(slot), false);
        for (int slot : slots) SlotsStage::setBool(KeyScheme::cundangInUse(slot), true);
        SlotsStage::setInt(KeyScheme::kStartCundangCount, static_cast<int>(slots.size()));
        SlotsStage::setInt(KeyScheme::kStartCundangIndex, current);
        // The current slot lives in AppState as well as in the stored index, and both have to
        // agree when the screen opens.
        AppState::shared().cundangIndex = current;
    }
    // A touch inside the row's picture, left of its labels and buttons.
    void touchRow(SaveDataScene* screen, int row)
    {
        auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
        // A failed ASSERT in a helper returns from the helper only; the calling test is marked
        // failed but runs on.
        ASSERT_NE(table, nullptr);
        ke::TableViewCell* cell = table->cellAtIndex(static_cast<unsigned>(row));
        ASSERT_NE(cell, nullptr);
        ke::Node* bg = cell->getChildByTag(SaveDataScene::kFirstRowBackgroundTag + row);
        ASSERT_NE(bg, nullptr);
        // The point is 12 units in from the picture's left edge, at half its height, turned into
        // world coordinates because that is what the driver taps.
        m_stage->driver().tap(bg->convertToWorldSpace(ke::Vec2(12, bg->getContentSize().height / 2)));
        m_stage->driver().frames(2);
    }
    // Delete on `row`, then a button of the confirmation dialog.
    void deleteRow(SaveDataScene* screen, int row, int dialogButton)
    {
        // Button tags are a base plus the row number, so each row's delete button has a tag of its
        // own.
        m_stage->press(SlotsStage::rowButton(screen, row, SaveDataScene::kFirstDeleteTag + row));
        m_stage->driver().advance(1.0); // the dialog drops in
        ke::Node* dialog = screen->getChildByTag(SaveDataScene::kDialogTag);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(screen->getChildByTag(SaveDataScene::kDimLayerTag), nullptr);
        ke::Node* menu = dialog->getChildByTag(DeletCunDangLayer::kButtonsTag);
        ASSERT_NE(menu, nullptr);
        m_stage->press(menu->getChildByTag(dialogButton));
        m_stage->driver().advance(1.0); // the dialog leaves
        // The dialog has to be gone whichever button was pressed, confirm or close.
        EXPECT_EQ(screen->getChildByTag(SaveDataScene::kDialogTag), nullptr);
    }

    std::unique_ptr<SlotsStage> m_stage;
};

TEST_F(SaveDataSceneTest, CreatingSlotTwoMakesItCurrentWithTheStartTools)
{
    writeAll(slotProgress(1));
    // Tools unlike the start set, so that "3,3,3,1" after the create cannot be left over from slot
    // 1.
    AppState::shared().toolNum = {9, 8, 7, 6};
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(label(screen, 0, Row::kRowNameTag), "Slot 1");
    // Chapter 3 after 5 + 5 + 10 levels, position 4: level 25.
    EXPECT_EQ(label(screen, 0, Row::kRowLevelTag), "25");
    EXPECT_EQ(label(screen, 0, Row::kRowScoreTag), "(4321)");
    EXPECT_EQ(label(screen, 1, Row::kRowNameTag), "Empty slot");
    EXPECT_EQ(SlotsStage::rowButton(screen, 1, Row::kFirstDeleteTag + 1), nullptr);
    EXPECT_EQ(title(screen), "Slot 1");

    // Taken after the screen is open, so that only what the press changes is compared.
    const auto before = SlotsStage::snapshot();
    m_stage->press(SlotsStage::rowButton(screen, 1, Row::kFirstCreateTag + 1));
    EXPECT_EQ(SlotsStage::get("key_start_cundang_index"), "2");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_count"), "2");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_bool_2"), "1");
    EXPECT_EQ(AppState::shared().cundangIndex, 2);
    EXPECT_EQ(tools(), "3,3,3,1");
    EXPECT_EQ(screen->highlightedRow, 1);
    EXPECT_EQ(title(screen), "Slot 2");
    EXPECT_EQ(label(screen, 1, Row::kRowNameTag), "Slot 2");
    EXPECT_EQ(label(screen, 1, Row::kRowLevelTag), "1");
    EXPECT_EQ(label(screen, 1, Row::kRowScoreTag), "(0)");
    EXPECT_NE(SlotsStage::rowButton(screen, 1, Row::kFirstDeleteTag + 1), nullptr);
    EXPECT_NE(SlotsStage::rowButton(screen, 1, Row::kFirstShareTag + 1), nullptr);
    // Slot 1's progress is untouched, and nothing is stored for slot 2 beyond the bookkeeping: its
    // start tools are seen in memory only.
    EXPECT_EQ(unexpectedChanges(before, SlotsStage::snapshot(), bookkeeping()), "");

    // The buttons are busy for 0.6 s after a create: a second create in that time does nothing.
    m_stage->driver().tap(SlotsStage::rowButton(screen, 2, Row::kFirstCreateTag + 2)->convertToWorldSpace(ke::Vec2(20, 20)));
    m_stage->driver().advance(0.1);
    // Empty means the flag of slot 3 was never written; a deleted slot's flag reads "0" instead.
    EXPECT_EQ(SlotsStage::get("key_start_cundang_bool_3"), "");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_count"), "2");
}

TEST_F(SaveDataSceneTest, DeletingSlotOneOfSlotsOneAndThreeClearsItAndLeavesSlotThree)
{
    useSlots({1, 3}, 1);
    const auto progress1 = slotProgress(1);
    writeAll(progress1);
    // Slot 2 is not in use but gets progress all the same, so a delete that reaches into the wrong
    // slot shows up in the comparison at the end.
    writeAll(slotProgress(2));
    writeAll(slotProgress(3));
    // Sets slot 3's first tool apart from slot 1's 9 and the start value 3. The "5,8,7,6" expected
    // below can then only be slot 3's own tools.
    SlotsStage::setInt("tool_num_0_3", 5);
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);

    const auto before = SlotsStage::snapshot();
    deleteRow(screen, 0, DeletCunDangLayer::kConfirmTag);

    for (const auto& [key, value] : progress1) EXPECT_EQ(SlotsStage::get(key), clearedValue(key)) << key;
    EXPECT_EQ(SlotsStage::get("key_start_cundang_bool_1"), "0");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_bool_3"), "1");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_index"), "3");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_count"), "1");
    EXPECT_EQ(AppState::shared().cundangIndex, 3);
    EXPECT_EQ(tools(), "5,8,7,6");
    EXPECT_EQ(title(screen), "Slot 3");
    EXPECT_EQ(label(screen, 0, Row::kRowNameTag), "Empty slot");
    EXPECT_EQ(label(screen, 2, Row::kRowScoreTag), "(4321)");

    std::set<std::string> allowed = bookkeeping();
    for (const auto& [key, value] : progress1) allowed.insert(key);
    // Missions of every listed level of the slot are cleared, and only those.
    for (const auto& [key, value] : SlotsStage::snapshot()) {
        // The delete also writes missions that slotProgress never set (it sets 3 and 8 only), so
        // their keys are collected from the snapshot. The underscore after the 1 keeps the prefix
        // to slot 1, and guards need no entry because unexpectedChanges strips their prefix.
        if (key.rfind("mission_1_", 0) == 0) allowed.insert(key);
    }
    EXPECT_EQ(unexpectedChanges(before, SlotsStage::snapshot(), allowed), "");
}

TEST_F(SaveDataSceneTest, DeletingTheOnlySlotClearsItAndKeepsIt)
{
    const auto progress = slotProgress(1);
    writeAll(progress);
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);

    // Closing the dialog keeps everything.
    deleteRow(screen, 0, DeletCunDangLayer::kCloseTag);
    EXPECT_EQ(SlotsStage::get("score_1"), "4321");
    m_stage->driver().advance(1.0);

    deleteRow(screen, 0, DeletCunDangLayer::kConfirmTag);
    for (const auto& [key, value] : progress) EXPECT_EQ(SlotsStage::get(key), clearedValue(key)) << key;
    // With no other slot to move to, slot 1 stays in use and current with its progress cleared,
    // unlike the delete with slot 3 present, which drops the flag to "0" and the count by one.
    EXPECT_EQ(SlotsStage::get("key_start_cundang_bool_1"), "1");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_count"), "1");
    EXPECT_EQ(SlotsStage::get("key_start_cundang_index"), "1");
    EXPECT_EQ(AppState::shared().cundangIndex, 1);
    EXPECT_EQ(tools(), "3,3,3,1");
    EXPECT_EQ(label(screen, 0, Row::kRowNameTag), "Slot 1");
    EXPECT_EQ(label(screen, 0, Row::kRowLevelTag), "1");
    EXPECT_EQ(label(screen, 0, Row::kRowScoreTag), "(0)");
}

TEST_F(SaveDataSceneTest, LeavingMakesTheHighlightedSlotCurrentWhenItExists)
{
    struct Case {
        const char* name;
        int touchedRow;  // -1: none
        int sharedRow;   // -1: none
        bool backButton; // else the back key
        int currentAfterShare;
        int currentAfterLeaving;
    };
    const Case cases[] = {
        {"highlight slot 3 and press back", 2, -1, false, 1, 3},
        {"highlight slot 3 and use the back key", 2, -1, true, 1, 3},
        {"share slot 3: the current slot stays until leaving", -1, 2, false, 1, 3},
        {"highlight the empty row 2: the lowest slot", 1, -1, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old stage is destroyed before the next is built. Assigning the new one directly
        // would construct it while the old one still existed.
        m_stage.reset();
        m_stage = std::make_unique<SlotsStage>();
        useSlots({1, 3}, 1);
        // Marks slot 3's third tool, so the check after leaving can tell whether that slot's tools
        // were loaded (11) or slot 1's, which has none stored and gives 3.
        SlotsStage::setInt("tool_num_2_3", 11);
        SaveDataScene* screen = m_stage->open();
        ASSERT_NE(screen, nullptr);
        if (c.touchedRow >= 0) {
            touchRow(screen, c.touchedRow);
            EXPECT_EQ(screen->highlightedRow, c.touchedRow);
            EXPECT_EQ(title(screen), "Slot " + std::to_string(c.touchedRow + 1));
        }
        if (c.sharedRow >= 0) {
            m_stage->press(SlotsStage::rowButton(screen, c.sharedRow, Row::kFirstShareTag + c.sharedRow));
            EXPECT_EQ(HostCallLog::last("showShare").value_or("<none>"), "600");
            EXPECT_EQ(screen->highlightedRow, c.sharedRow);
        }
        // Touching or sharing a row moves only the highlight; the current slot is still 1 here in
        // every case.
        EXPECT_EQ(AppState::shared().cundangIndex, c.currentAfterShare);
        // True sends the driver's back key, false presses the back button in the screen's menu;
        // both must end in the same route and the same current slot.
        if (c.backButton) {
            m_stage->driver().pressBack();
        } else {
            ke::Node* menu = screen->getChildByTag(SaveDataScene::kBackMenuTag);
            ASSERT_NE(menu, nullptr);
            m_stage->press(menu->getChildByTag(SaveDataScene::kBackTag));
        }
        m_stage->driver().frames(2);
        EXPECT_EQ(SceneRouter::lastRoute().asked, SceneRouter::Screen::MainMenu);
        // Touched row 2 (counting from 0) is slot 3, which exists and becomes current. Row 1 is
        // the empty slot 2, so the lowest slot in use, 1, is taken.
        EXPECT_EQ(AppState::shared().cundangIndex, c.currentAfterLeaving);
        EXPECT_EQ(SlotsStage::get("key_start_cundang_index"), std::to_string(c.currentAfterLeaving));
        EXPECT_EQ(AppState::shared().toolNum[2], c.currentAfterLeaving == 3 ? 11 : 3);
    }
}

} // namespace

// As drawn a row's name starts over the round star icon at the row's left end (row x 18 to 50);
// outside classic it starts after it, for a slot in use and for an empty one.
TEST_F(SaveDataSceneTest, OutsideClassicTheSlotNamesStartAfterTheRowsIcon)
{
    // Set before the screen opens, so the rows are laid out with the setting already in place.
    Assists::setClassicRun(false);
    useSlots({1}, 1);
    SaveDataScene* screen = m_stage->open();
    ASSERT_NE(screen, nullptr);
    auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
    ASSERT_NE(table, nullptr);
    // Row 0 is slot 1, in use, and row 1 is empty, so both kinds of name are measured.
    for (int row = 0; row < 2; ++row) {
        ke::TableViewCell* cell = table->cellAtIndex(static_cast<unsigned>(row));
        ASSERT_NE(cell, nullptr);
        const ke::Node* bg = cell->getChildByTag(SaveDataScene::kFirstRowBackgroundTag + row);
        const ke::Node* name = cell->getChildByTag(SaveDataScene::kRowNameTag);
        ASSERT_NE(bg, nullptr);
        ASSERT_NE(name, nullptr);
        // The icon's right edge, x 50 within the row's picture, is converted to world coordinates
        // to be comparable with the left edge of the name's ink box. A name starting exactly there
        // passes.
        const float iconRight = bg->convertToWorldSpace(ke::Vec2(50, 0)).x;
        EXPECT_GE(TextFit::inkBox(name).getMinX(), iconRight) << "row " << row << ": \"" << name->getString()
                                                              << "\" runs over the row's icon";
    }
}
