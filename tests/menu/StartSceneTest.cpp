// The main menu through its real screen: the layout in every language, where "play" leads, the
// pack check and the download screen, the collection badge, the video reward, the music switch, the
// menu lock, the items, the back key, and the replies of the game's services (start-up, race entry,
// late and missing replies).
#include "MenuStage.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/ServerProtocol.h"
#include "foundation/SoundManager.h"
#include "host/HostCallLog.h"
#include "menu/StartScene.h"
#include "progression/MissionRecord.h"
#include "progression/TargetLayer.h"

#include "engine/base/Device.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/MenuItemImage.h"
#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Screen = SceneRouter::Screen;

// Each test holds one MenuStage, and the table tests build a new one per row through restage, so
// settings and files of one row cannot colour the next. The helpers act through real touches and
// then let game time run, because the menu carries out an action only once the button's animation
// has ended.
class StartSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves m_stage null. The test body is then not run, but TearDown still is,
        // and resetting an empty pointer does nothing.
        if (!MenuStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<MenuStage>();
    }
    void TearDown() override { m_stage.reset(); }
    // Pointers to menus and nodes taken from the old stage must not be used after this call; fetch
    // them again from the new menu.
    void restage()
    {
        // The old stage is destroyed before the new one is built. With the assignment alone,
        // make_unique would run first and two stages would be alive at once, both working on
        // shared state such as AppState.
        m_stage.reset();
        m_stage = std::make_unique<MenuStage>();
    }
    MenuStage& stage() { return *m_stage; }

    // Presses a big button through the touch path and lets its pulse end (goPlay runs then).
    void pressBig(int tag)
    {
        StartScene* menu = MenuStage::menu();
        // In a helper a failed ASSERT leaves only the helper; the calling test goes on with its
        // next line.
        ASSERT_NE(menu, nullptr);
        ke::Node* button = menu->getChildByTag(StartScene::kButtonsTag)->getChildByTag(tag);
        // The button's position inside its parent is used as the screen point. This holds only
        // while the menu and the node that carries the buttons stand at the origin, unscaled;
        // tapNode has no such limit.
        stage().driver().tap(button->getPosition());
        // The press takes effect after the pulse, so a wait shorter than the pulse would make
        // callers read the state from before goPlay.
        stage().wait(0.9);
    }
    // Taps a small item and lets its pop end (its action runs then).
    void pressItem(int tag)
    {
        ke::Node* item = MenuStage::item(tag);
        ASSERT_NE(item, nullptr) << "item " << tag;
        stage().tapNode(item);
        // The wait covers the item's pop but is shorter than the 0.5 s lock of the music item, so
        // a caller can still see the lock right after this returns.
        stage().wait(0.4);
    }
    static std::string host(const char* method) { return HostCallLog::last(method).value_or("<none>"); }

    std::unique_ptr<MenuStage> m_stage;
};

// ---- layout ---------------------------------------------------------------------------------

TEST_F(StartSceneTest, EveryItemIsInPlaceInEveryLanguageWithItsCaptionWhereItBelongs)
{
    const std::pair<ke::LanguageType, const char*> languages[] = {
        {ke::LanguageType::Chinese, "cn"}, {ke::LanguageType::Japanese, "ja"}, {ke::LanguageType::Other, "en"}};
    const ke::Rect window(0, 0, 800, 480);
    for (const auto& [language, code] : languages) {
        SCOPED_TRACE(code);
        restage();
        // The language is set after the new stage exists and before the menu is built, so that the
        // menu's captions are made in it.
        ke::Device::setLanguageOverride(language);
        StartScene* menu = stage().showMenu();
        ASSERT_NE(menu, nullptr);
        struct Item {
            int tag;
            // Hidden items must exist as well, and the window check below applies to them too; a
            // missing one ends the test at the ASSERT.
            bool visible;
        } items[] = {{StartScene::kShareTag, true},   {StartScene::kSlotsTag, true},    {StartScene::kMusicTag, true},
                     {StartScene::kVideoTag, true},   {StartScene::kBlessTag, true},    {StartScene::kMarkTag, true},
                     {StartScene::kMissionsTag, true}, {StartScene::kCollectTag, true}, {StartScene::kRaceTag, true},
                     {StartScene::kMoreTag, false},   {StartScene::kGiftTag, false}};
        std::vector<ke::Rect> boxes;
        for (const Item& it : items) {
            ke::Node* node = MenuStage::item(it.tag);
            ASSERT_NE(node, nullptr) << "item " << it.tag;
            EXPECT_EQ(node->isVisible(), it.visible) << "item " << it.tag;
            const ke::Rect box = node->boundingBox();
            // Two opposite corners are enough: when both lie in the window, the whole upright box
            // does.
            EXPECT_TRUE(window.containsPoint(ke::Vec2(box.getMinX(), box.getMinY())) &&
                        window.containsPoint(ke::Vec2(box.getMaxX(), box.getMaxY())))
                << "item " << it.tag << " at " << box.getMinX() << "," << box.getMinY() << " " << box.size.width << "x"
                << box.size.height;
            if (it.visible) boxes.push_back(box);
        }
        // The small items of one side do not cover each other (the rating and share items of the
        // top corner overlap by design).
        const int leftColumn[] = {StartScene::kMusicTag, StartScene::kCollectTag, StartScene::kMissionsTag};
        // With b starting at a + 1 the pairs are (0,1), (0,2) and (1,2), so no item is compared
        // with itself and no pair is tested twice.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                EXPECT_FALSE(MenuStage::item(leftColumn[a])->boundingBox().intersectsRect(
                    MenuStage::item(leftColumn[b])->boundingBox()))
                    << leftColumn[a] << " and " << leftColumn[b];

        // Music sits on its bottom edge at (55, 15); the save-slot item on its bottom right at (780, 15).
        EXPECT_FLOAT_EQ(MenuStage::item(StartScene::kMusicTag)->boundingBox().getMinY(), 15);
        EXPECT_FLOAT_EQ(MenuStage::item(StartScene::kMusicTag)->boundingBox().getMidX(), 55);
        EXPECT_FLOAT_EQ(MenuStage::item(StartScene::kSlotsTag)->boundingBox().getMaxX(), 780);

        // Captions: the save slot's and the race's inside their buttons, the video's under its item
        // and inside the window.
        for (auto [tag, key] : {std::pair{StartScene::kSlotsTag, "start_cundang1"}, std::pair{StartScene::kRaceTag, "cycle_game"}}) {
            ke::Node* button = MenuStage::item(tag);
            ke::Node* inside = button->getChildByTag(StartScene::kCaptionTag);
            ASSERT_NE(inside, nullptr) << tag;
            const ke::Rect buttonBox = button->boundingBox();
            // The caption is a child of the button, so its own box would be in the button's
            // coordinates. Both corners are turned into world coordinates before they are compared
            // with the button's box.
            const ke::Vec2 c0 = inside->convertToWorldSpace(ke::Vec2(0, 0));
            const ke::Vec2 c1 =
                inside->convertToWorldSpace(ke::Vec2(inside->getContentSize().width, inside->getContentSize().height));
            EXPECT_TRUE(buttonBox.containsPoint(c0) && buttonBox.containsPoint(c1))
                << "caption of " << tag << " " << c0.x << "," << c0.y << " - " << c1.x << "," << c1.y;
            // The expected text is looked up under the same language override, so this catches a
            // wrong key or a caption built in another language, whatever the translation says.
            EXPECT_EQ(inside->getString(), CommFunc::getLocalizable(key));
        }
        // The race entry is a main choice beside the big buttons: in their row, right of them,
        // clear of them and of the save-slot item under it.
        const ke::Rect race = MenuStage::item(StartScene::kRaceTag)->boundingBox();
        ke::Node* big = menu->getChildByTag(StartScene::kButtonsTag);
        const ke::Rect pvpBox = big->getChildByTag(StartScene::kPvpTag)->boundingBox();
        EXPECT_GT(race.getMinX(), pvpBox.getMaxX());
        // Being in the same row means here that the two-player button's middle height falls
        // between the race box's bottom and top; the boxes need not be level.
        EXPECT_LT(race.getMinY(), pvpBox.getMidY());
        EXPECT_GT(race.getMaxY(), pvpBox.getMidY());
        EXPECT_FALSE(race.intersectsRect(MenuStage::item(StartScene::kSlotsTag)->boundingBox()));
        for (int tag : {StartScene::kVideoTag}) {
            ke::Node* item = MenuStage::item(tag);
            ke::Node* caption = item->getChildByTag(StartScene::kCaptionTag);
            ASSERT_NE(caption, nullptr) << tag;
            const ke::Vec2 a = caption->convertToWorldSpace(ke::Vec2(0, 0));
            const ke::Vec2 b = caption->convertToWorldSpace(
                ke::Vec2(caption->getContentSize().width, caption->getContentSize().height));
            EXPECT_TRUE(window.containsPoint(a) && window.containsPoint(b)) << "caption of " << tag;
            // The caption's upper corner may reach at most one unit above the item's lower edge,
            // which leaves room for rounding but not for a real overlap.
            EXPECT_LE(b.y, item->boundingBox().getMinY() + 1) << "caption of " << tag << " lies under it";
        }

        // The big buttons with their captions, the title and the level of a new slot.
        ke::Node* buttons = menu->getChildByTag(StartScene::kButtonsTag);
        EXPECT_FLOAT_EQ(buttons->getChildByTag(StartScene::kPvpTag)->getPositionX(), 540);
        // 480 / 4.3 is about 111.63. The quotient is not exact in floating point, hence the
        // tolerance instead of an equality.
        EXPECT_NEAR(buttons->getChildByTag(StartScene::kPlayTag)->getPositionY(), 480 / 4.3f, 0.01);
        // The caption is a sibling of the button, not its child, so equal positions mean that it
        // is centred on the button's position.
        EXPECT_EQ(buttons->getChildByTag(StartScene::kPlayCaptionTag)->getPosition(),
                  buttons->getChildByTag(StartScene::kPlayTag)->getPosition());
        EXPECT_EQ(menu->getChildByTag(StartScene::kLevelLabelTag)->getString(), "Lv 1");
        EXPECT_FALSE(menu->getChildByTag(StartScene::kBadgeTag)->isVisible());
        EXPECT_NE(menu->getChildByTag(StartScene::kTitleTag), nullptr);
        // The lucky draw glows while a draw is to be had (the login draw of the day here).
        EXPECT_EQ(menu->getChildByTag(StartScene::kBlessGlowTopTag) != nullptr,
                  MenuStage::get("key_of_login_bless") != "" && MenuStage::get("key_of_login_bless") != "0");
    }
}

TEST_F(StartSceneTest, TheLevelLabelShowsTheAbsoluteLevelAndTheScoreWhenThereIsOne)
{
    // Chapters 0 and 1 count five levels each and later ones ten, with both indices starting at 0.
    // Chapter 1, level 4 is 5 + 4 + 1 = 10; chapter 2, level 2 is 10 + 2 + 1 = 13; chapter 13,
    // level 0 is 10 + 11 * 10 + 1 = 121. A score of 0 drops the brackets.
    struct Case {
        int chapter, level, score;
        const char* text;
    } cases[] = {{0, 0, 0, "Lv 1"}, {2, 2, 4500, "Lv 13(4500)"}, {1, 4, 0, "Lv 10"}, {13, 0, 77, "Lv 121(77)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        restage();
        // Progress is stored before showMenu because the label is read straight after it, with no
        // frame or notification in between that could refresh it.
        MenuStage::setInt("iStart_1", c.chapter);
        MenuStage::setInt("currentlevle_1", c.level);
        MenuStage::setInt("score_1", c.score);
        StartScene* menu = stage().showMenu();
        EXPECT_EQ(menu->getChildByTag(StartScene::kLevelLabelTag)->getString(), c.text);
    }
}

TEST_F(StartSceneTest, EnteringTheStageAnnouncesTheMenuAndStartsItsMusic)
{
    stage().showMenu();
    EXPECT_EQ(AppState::shared().curSceneTag, 1000);
    // The log's last entry shows only the newest argument, so the count is checked as well: a
    // further call with the same argument would otherwise go unnoticed.
    EXPECT_EQ(HostCallLog::count("doReactive"), 2u);
    EXPECT_EQ(host("doReactive"), "2005");
    // The decoration runs: after a shine period the shine sprites have been shown and the star twinkles.
    stage().wait(2.6);
    StartScene* menu = MenuStage::menu();
    EXPECT_GT(menu->getChildByTag(StartScene::kStarTag)->getNumberOfRunningActions(), 0u);
    // The two checks sample the flash at about 2.6 s and 3.9 s after the menu came up, once lit
    // and once dark. If the shine's timing changes, both waits have to be chosen anew.
    EXPECT_TRUE(menu->getChildByTag(StartScene::kButtonsTag)->getChildByTag(StartScene::kPvpFlashTag)->isVisible());
    stage().wait(1.3);
    EXPECT_FALSE(menu->getChildByTag(StartScene::kButtonsTag)->getChildByTag(StartScene::kPvpFlashTag)->isVisible());
}

// ---- goPlay ---------------------------------------------------------------------------------

struct PlayCase {
    const char* name;
    int chapter;
    int level;
    int playTime;
    int packFiles; // files in the chapter's pack folder ("." and ".." come on top); -1: no folder
    // Needed even when packFiles is -1 if the download screen is expected, because the archive's
    // address is worked out from it.
    const char* packFolder;
    std::vector<std::pair<std::string, bool>> flags;
    bool updownSuccess;
    bool twoPlayers;
    // What happens: a route (level select with its argument), a scene, or the download screen.
    Screen route;
    // Compared only when the route is LevelSelect; other rows leave it 0.
    int argument;
    // The scene expected after the slide-in. With nullptr the scene is not checked and the
    // recorded route alone decides.
    const char* scene;
    bool download;
};

TEST_F(StartSceneTest, PlayLeadsToLevelSelectTheNextLevelTheClearanceScreenOrTheDownloadScreen)
{
    // Level select gets the stored level plus one, as with chapter 2, level 3 giving 4 or a
    // cleared chapter 10 at level 9 giving 10; a new slot and two players get 0. The pack rows sit
    // on both sides of a limit: chapter 13 passes with 80 folder entries and fails with 79, and
    // chapter 21 passes with 160 and fails with 100. Clearance rows need the flag of their own
    // chapter: chapter 14 ignores the one for 120.
    const PlayCase cases[] = {
        {"a slot that never played", 0, 0, 0, -1, "", {}, false, false, Screen::LevelSelect, 0, nullptr, false},
        {"never played, later chapter: the next index", 2, 3, 0, -1, "", {}, false, false, Screen::LevelSelect, 4,
         nullptr, false},
        {"a slot that played goes to its level", 0, 2, 1, -1, "", {}, false, false, Screen::None, 0, "GameScene",
         false},
        {"two players: level select at 0 whatever was played", 3, 5, 7, -1, "", {}, false, true, Screen::LevelSelect,
         0, nullptr, false},
        {"chapter 11 without its pack", 11, 0, 1, -1, "test", {}, false, false, Screen::DownloadScreen, 0, "StartScene", true},
        {"chapter 13, 78 files + 2 = 80 entries", 13, 0, 1, 78, "png_120_140", {}, false, false, Screen::None, 0,
         "GameScene", false},
        {"chapter 13, 79 entries", 13, 0, 1, 77, "png_120_140", {}, false, false, Screen::DownloadScreen, 0, "StartScene", true},
        {"chapter 21 with 100 entries: 160 needed", 21, 0, 1, 98, "png_200_240", {}, false, false, Screen::DownloadScreen, 0,
         "StartScene", true},
        {"chapter 21 with 160 entries", 21, 0, 0, 158, "png_200_240", {}, false, false, Screen::LevelSelect, 1,
         nullptr, false},
        {"chapter 10 cleared, next pack not there", 10, 9, 1, -1, "", {{"game_manguan_100_1", true}}, false, false,
         Screen::None, 0, "ResultScene", false},
        {"chapter 10 cleared, download done", 10, 9, 0, -1, "", {{"game_manguan_100_1", true}}, true, false,
         Screen::LevelSelect, 10, nullptr, false},
        {"chapter 14 cleared, download flag does not matter", 14, 9, 1, -1, "", {{"game_manguan_140_1", true}}, true,
         false, Screen::None, 0, "ResultScene", false},
        {"chapter 14 not cleared", 14, 3, 1, -1, "", {{"game_manguan_120_1", true}}, false, false, Screen::None, 0,
         "GameScene", false},
        {"chapter 60, the whole game cleared", 60, 9, 1, -1, "", {{"game_manguan_1", true}}, false, false,
         Screen::None, 0, "ResultScene", false},
        {"two players after a cleared chapter: clearance first", 10, 9, 0, -1, "", {{"game_manguan_100_1", true}},
         false, true, Screen::None, 0, "ResultScene", false},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        MenuStage::setInt("iStart_1", c.chapter);
        MenuStage::setInt("currentlevle_1", c.level);
        MenuStage::setInt("PLAY_TIME_1", c.playTime);
        for (const auto& [key, value] : c.flags) MenuStage::setBool(key, value);
        // Zero would make an empty folder, which is a different case from no folder at all, so
        // only a negative count skips this step.
        if (c.packFiles >= 0) stage().makePackFolder(c.packFolder, c.packFiles);
        // Every row writes this flag, false included, so that a row does not depend on the value
        // the row before it left in AppState.
        AppState::shared().updownSuccess = c.updownSuccess;
        StartScene* menu = stage().showMenu();
        pressBig(c.twoPlayers ? StartScene::kPvpTag : StartScene::kPlayTag);
        // Mode 9 marks the two-player game and -1 the ordinary one. Both are set by the press
        // itself, before a level is chosen.
        EXPECT_EQ(AppState::shared().iCurMode, c.twoPlayers ? 9 : -1);
        EXPECT_TRUE(AppState::shared().isConnect);
        // The route is recorded when the change of screen is asked for, so it can be read before
        // the slide-in ends; the scene's name needs the further wait below.
        EXPECT_EQ(SceneRouter::lastRoute().asked, c.route);
        if (c.route == Screen::LevelSelect) {
            EXPECT_EQ(SceneRouter::lastRoute().kind, 0);
            EXPECT_EQ(SceneRouter::lastRoute().argument, c.argument);
        }
        if (c.download) {
            // The download screen is a child of the menu and the scene does not change, so the
            // menu pointer is still good here. In rows that leave the menu it may already be gone
            // and is not touched.
            EXPECT_NE(menu->getChildByTag(StartScene::kDownloadTag), nullptr) << "the download screen is shown";
            // The "test" folder's archive is named "text.zip" on the resource server.
            const std::string zip = std::string(c.packFolder) == "test" ? "text" : c.packFolder;
            // For chapter 21 the address must be the loopback server's
            // "/quillbrook/png_200_240.zip"; the folder's name is the archive's name apart from
            // the one exception.
            EXPECT_EQ(AppState::shared().packZipUrl, stage().server().url("/quillbrook/") + zip + ".zip");
        }
        stage().wait(0.7);
        if (c.scene != nullptr) {
            EXPECT_EQ(MenuStage::sceneName(), c.scene);
        }
    }
}

TEST_F(StartSceneTest, APlayedSlotStartsItsMissionLevelWithTheMissionDue)
{
    const std::string table = stage().writableDir() + "/missions.plist";
    // The stream does not create folders, so without this step the table would silently not be
    // written.
    std::filesystem::create_directories(stage().writableDir());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // table is complete on disk before it is put to use below.
    std::ofstream(table) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         << "<key>mission_nums</key><string>3,8,13</string></dict></plist>\n";
    // A table of its own (levels 3, 8 and 13) keeps the cases independent of the mission levels in
    // the generated package.
    MissionRecord::useTableFile(table);
    struct Case {
        int chapter, level;
        bool done;
        bool due;
    } cases[] = {{1, 2, false, true}, {1, 2, true, false}, {1, 3, false, false}, {0, 2, false, true}};
    // This loop keeps one stage, since the table lies in its writable folder. Each row therefore
    // writes every key it depends on, also the mission's done mark when that is false.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + "/" + std::to_string(c.level) + (c.done ? " done" : ""));
        MenuStage::setInt("iStart_1", c.chapter);
        MenuStage::setInt("currentlevle_1", c.level);
        MenuStage::setInt("PLAY_TIME_1", 1);
        // Valid for chapters 0 and 1 only, the ones used here. Chapter 1, level 2 is 5 + 2 + 1 =
        // 8, which is in the table; level 3 gives 9, which is not; chapter 0, level 2 gives 3,
        // which is.
        const int levelNo = (c.chapter == 1 ? 5 : 0) + c.level + 1;
        MenuStage::setBool(KeyScheme::mission(1, levelNo), c.done);
        // The flag starts as the opposite of what is expected, so the check passes only if the
        // press really wrote it.
        AppState::shared().hasMission = !c.due;
        stage().showMenu();
        pressBig(StartScene::kPlayTag);
        EXPECT_EQ(AppState::shared().hasMission, c.due) << "level " << levelNo;
        stage().wait(0.7);
        EXPECT_EQ(MenuStage::sceneName(), "GameScene");
    }
}

TEST_F(StartSceneTest, TheDownloadScreenHoldsPlayUntilItClosesAndThePackFolderIsSearchedOnce)
{
    MenuStage::setInt("iStart_1", 11);
    MenuStage::setInt("PLAY_TIME_1", 0);
    StartScene* menu = stage().showMenu();
    pressBig(StartScene::kPlayTag);
    ASSERT_NE(menu->getChildByTag(StartScene::kDownloadTag), nullptr);
    // While the download screen is open the big buttons stay locked; closing it must release them,
    // or play could never be pressed again.
    EXPECT_TRUE(menu->m_bIstouched);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::DownloadScreen);

    // The back key closes the (idle) download screen; play works again.
    stage().driver().pressBack();
    // The screen's removal is looked for two frames after the key, not in the same call.
    stage().driver().frames(2);
    EXPECT_EQ(menu->getChildByTag(StartScene::kDownloadTag), nullptr);
    EXPECT_FALSE(menu->m_bIstouched);
    // The download screen uses up the back key. If the menu handled it too, the same press would
    // also ask the host to quit.
    EXPECT_EQ(HostCallLog::count("toQuitGame"), 0u);

    // Still missing: the screen opens again; the folder is searched once however often play checks.
    pressBig(StartScene::kPlayTag);
    ASSERT_NE(menu->getChildByTag(StartScene::kDownloadTag), nullptr);
    // Search paths are compared as plain text, so the closing slash matters: the same folder
    // without it would count as another entry.
    const std::string base = ke::FileUtils::getInstance()->getWritablePath() + "tmpDir/";
    const auto& paths = ke::FileUtils::getInstance()->getSearchPaths();
    // Two presses have checked the pack by now. One entry shows that the second check did not add
    // the folder again.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), base), 1);
    EXPECT_EQ(paths.front(), base);
    stage().driver().pressBack();
    stage().driver().frames(2);

    // With the pack in place play goes on to level select.
    stage().makePackFolder("test", 78);
    // The earlier presses left DownloadScreen as the last route; clearing it makes sure that the
    // next check sees only this press.
    SceneRouter::resetLastRoute();
    pressBig(StartScene::kPlayTag);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect);
    EXPECT_EQ(SceneRouter::lastRoute().argument, 1);
}

TEST_F(StartSceneTest, ABigButtonTakesOneTapOnlyAndATouchThatLeavesItDoesNothing)
{
    MenuStage::setBool("first_play", false);
    StartScene* menu = stage().showMenu();
    ke::Node* play = menu->getChildByTag(StartScene::kButtonsTag)->getChildByTag(StartScene::kPlayTag);
    const ke::Vec2 at = play->getPosition();
    stage().driver().touchDown(at);
    stage().driver().frames(1);
    // The state is 0 while the finger is down on play and goes back to -1 when the touch ends.
    EXPECT_EQ(menu->playTouchState, 0);
    // A move of 200 upwards takes the finger off the button before it is lifted, which must cancel
    // the press: no lock, no route and no first_play mark.
    stage().driver().touchMove(at + ke::Vec2(0, 200));
    stage().driver().touchUp(at + ke::Vec2(0, 200));
    stage().wait(1.0);
    EXPECT_EQ(menu->playTouchState, -1);
    EXPECT_FALSE(menu->m_bIstouched);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::None);
    EXPECT_EQ(MenuStage::get("first_play"), "0");

    // No time passes between the taps, so the second one meets a button that is already locked.
    // The lock and the first_play mark are set at the tap, while the route follows only after the
    // pulse.
    stage().driver().tap(at);
    stage().driver().tap(at);
    EXPECT_TRUE(menu->m_bIstouched);
    EXPECT_EQ(MenuStage::get("first_play"), "1");
    stage().wait(0.9);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect);
}

// ---- the collection badge -------------------------------------------------------------------

TEST_F(StartSceneTest, TheBadgeCountsTheUnlockedPicturesNotYetCollected)
{
    // Picture i unlocks when level 10 * i + 11 is reached, up to twelve pictures. Level 21 gives
    // two, level 120 eleven and chapter 13 (level 121) all twelve; chapter 40 with three collected
    // leaves 12 - 3 = 9. At chapter 10, level 9, the cleared flag adds the tenth picture before
    // its level is reached.
    struct Case {
        const char* name;
        int chapter, level;
        std::vector<int> collected;
        bool manguan100;
        int count;
    } cases[] = {
        {"level 1", 0, 0, {}, false, 0},
        {"level 11", 2, 0, {}, false, 1},
        {"level 21, pictures 0 and 1 not collected", 3, 0, {}, false, 2},
        {"level 21, picture 0 collected", 3, 0, {0}, false, 1},
        {"level 120", 12, 9, {}, false, 11},
        {"chapter 13: all twelve", 13, 0, {}, false, 12},
        {"chapter 40, three collected", 40, 4, {0, 5, 11}, false, 9},
        {"chapter 10 with its pack cleared", 10, 9, {}, true, 10},
        {"chapter 10 not cleared", 10, 9, {}, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        MenuStage::setInt("iStart_1", c.chapter);
        MenuStage::setInt("currentlevle_1", c.level);
        for (int i : c.collected) MenuStage::setBool(KeyScheme::collected(1, i), true);
        if (c.manguan100) MenuStage::setBool("game_manguan_100_1", true);
        StartScene* menu = stage().showMenu();
        EXPECT_EQ(menu->uncollectedCount, c.count);
        ke::Node* badge = menu->getChildByTag(StartScene::kBadgeTag);
        EXPECT_EQ(badge->isVisible(), c.count != 0);
        // The label is kept up to date even when the badge is hidden, so it must read "0" there.
        EXPECT_EQ(badge->getChildByTag(StartScene::kBadgeLabelTag)->getString(), std::to_string(c.count));
    }
    // The album says a picture was taken: the badge counts again.
    MenuStage::setBool(KeyScheme::collected(1, 3), true);
    ke::NotificationCenter::getInstance()->postNotification("check_start_collect_num");
    EXPECT_EQ(MenuStage::menu()->uncollectedCount, 8);
}

// ---- the rewarded video ---------------------------------------------------------------------

TEST_F(StartSceneTest, AVideoGivesFourAddTimesAndThenOneFreezeADay)
{
    // Rewards are given for 5 down to 1. The values 5 to 2 each add one of tool 0, the value 1
    // adds one of tool 2, and each takes one off the counter. At 0, and for values outside the
    // range such as 9 or -1, nothing changes but the toast.
    struct Case {
        int adNum;
        int adAfter;
        int tool; // -1: nothing
        const char* toast;
    } cases[] = {{5, 4, 0, "gotreword"}, {2, 1, 0, "gotreword"}, {1, 0, 2, "gotreword2"},
                 {0, 0, -1, "noItem"},   {9, 9, -1, "noItem"},   {-1, -1, -1, "noItem"}};
    StartScene* menu = stage().showMenu();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("key_ad_num " + std::to_string(c.adNum));
        MenuStage::setInt("key_ad_num", c.adNum);
        // The tool counts live twice, in the settings and in AppState. Both start at 3 and both
        // are checked, since a reward written to one only would show a wrong number or be lost
        // later.
        for (int t = 0; t < 4; ++t) MenuStage::setInt(KeyScheme::toolNum(t, 1), 3);
        AppState::shared().toolNum = {3, 3, 3, 3};
        // The test raises the flag itself, as if a video had ended. The menu looks at it each
        // frame and must lower it, or the next frame would give the reward again.
        AppState::shared().videoFinished = true;
        stage().driver().frames(1);
        EXPECT_FALSE(AppState::shared().videoFinished);
        EXPECT_EQ(MenuStage::get("key_ad_num"), std::to_string(c.adAfter));
        for (int t = 0; t < 4; ++t) {
            const int expected = t == c.tool ? 4 : 3;
            EXPECT_EQ(MenuStage::get(KeyScheme::toolNum(t, 1)), std::to_string(expected)) << "tool " << t;
            EXPECT_EQ(AppState::shared().toolNum[t], expected) << "tool " << t;
        }
        EXPECT_EQ(MenuStage::toastText(), CommFunc::getLocalizable(c.toast));
        // Gives the toast time to go, so that the next row does not read this row's text.
        stage().wait(2.5);
    }
    // The item asks the host for a video; a video that fails to load says so.
    pressItem(StartScene::kVideoTag);
    EXPECT_EQ(host("doReactive"), "2006");
    // The failure has a flag of its own, handled like the other one: the next frame reads it,
    // lowers it and shows the toast.
    AppState::shared().videoLoadFail = true;
    stage().driver().frames(1);
    EXPECT_FALSE(AppState::shared().videoLoadFail);
    EXPECT_EQ(MenuStage::toastText(), CommFunc::getLocalizable("load_fail"));
}

// ---- items, the lock and the back key -------------------------------------------------------

TEST_F(StartSceneTest, TheMusicItemSwitchesAndStoresTheSoundWithItsOwnPictures)
{
    StartScene* menu = stage().showMenu();
    auto* music = dynamic_cast<ke::MenuItemImage*>(MenuStage::item(StartScene::kMusicTag));
    ASSERT_NE(music, nullptr);
    // The image node is kept to show that the picture itself is exchanged and not only the stored
    // setting.
    ke::Node* before = music->getNormalImage();
    pressItem(StartScene::kMusicTag);
    EXPECT_EQ(MenuStage::get("music"), "0");
    EXPECT_FALSE(SoundManager::sharedSoundManager()->isMusicOn());
    EXPECT_NE(music->getNormalImage(), before);
    // Locked for 0.5 s from the tap: a tap right away does nothing, one after it switches back.
    EXPECT_EQ(menu->iChooseToolIndex, 4);
    stage().wait(0.2);
    EXPECT_EQ(menu->iChooseToolIndex, -1);
    pressItem(StartScene::kMusicTag);
    EXPECT_EQ(MenuStage::get("music"), "1");
    EXPECT_TRUE(SoundManager::sharedSoundManager()->isMusicOn());
}

TEST_F(StartSceneTest, TwoTapsWithinTheLockMakeOneShare)
{
    StartScene* menu = stage().showMenu();
    ke::Node* share = MenuStage::item(StartScene::kShareTag);
    // The bare tap is used because pressItem would let 0.4 s pass. The second tap should land at
    // 0.1 s, well inside the lock.
    stage().tapNode(share);
    stage().wait(0.1);
    stage().tapNode(share);
    stage().wait(0.4);
    EXPECT_EQ(HostCallLog::count("showShare"), 1u);
    EXPECT_EQ(host("showShare"), "400");
    EXPECT_EQ(menu->iChooseToolIndex, StartScene::kShareTag - 1000);
    stage().wait(0.1);
    EXPECT_EQ(menu->iChooseToolIndex, -1) << "0.6 s after the first tap";
    // A third tap after the release counts again, which shows that the lock stopped the second tap
    // and not the item itself.
    pressItem(StartScene::kShareTag);
    EXPECT_EQ(HostCallLog::count("showShare"), 2u);
}

TEST_F(StartSceneTest, EachItemDoesItsOwnThing)
{
    // A null hostMethod or a panel of 0 means that the row makes no claim about it. The route is
    // compared in every row, so None also demands that no change of screen was asked for.
    struct Case {
        const char* name;
        int tag;
        int loginBless;
        Screen route;
        int kind;
        const char* hostMethod;
        const char* hostArgs;
        int panel; // tag of the panel that drops in, 0: none
    } cases[] = {
        {"save slots", StartScene::kSlotsTag, 0, Screen::SaveSlots, 0, "UMStatistics", "15000", 0},
        {"lucky draw with the login draw due", StartScene::kBlessTag, 1, Screen::LuckyDraw, 1, nullptr, nullptr, 0},
        {"lucky draw without it", StartScene::kBlessTag, 0, Screen::LuckyDraw, 0, nullptr, nullptr, 0},
        {"rating", StartScene::kMarkTag, 0, Screen::None, 0, "doOpenMark", "", 0},
        {"missions", StartScene::kMissionsTag, 0, Screen::None, 0, nullptr, nullptr, StartScene::kMissionsPanelTag},
        {"collection", StartScene::kCollectTag, 0, Screen::CollectAlbum, 0, nullptr, nullptr, StartScene::kAlbumTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        // The stored login draw decides the kind passed to the lucky draw: 1 while it is due, 0
        // otherwise.
        MenuStage::setInt("key_of_login_bless", c.loginBless);
        StartScene* menu = stage().showMenu();
        pressItem(c.tag);
        EXPECT_EQ(SceneRouter::lastRoute().asked, c.route);
        if (c.route == Screen::LuckyDraw) {
            EXPECT_EQ(SceneRouter::lastRoute().kind, c.kind);
        }
        if (c.hostMethod != nullptr) {
            EXPECT_EQ(host(c.hostMethod), c.hostArgs);
        }
        if (c.panel != 0) {
            ke::Node* panel = menu->getChildByTag(c.panel);
            ASSERT_NE(panel, nullptr);
            // The panel has to lie above the menu's own items, so its z order is checked as well
            // as its presence.
            EXPECT_EQ(panel->getZOrder(), StartScene::kPanelZOrder);
            stage().wait(1.0);
            EXPECT_NEAR(panel->getPositionY(), 0, 0.5) << "the panel comes to rest at the origin";
        }
        // Only these two routes replace the scene. The album also records a route, but it drops in
        // as a panel over the menu, so its row expects StartScene to stay.
        if (c.route == Screen::SaveSlots || c.route == Screen::LuckyDraw) {
            stage().wait(0.4);
            EXPECT_EQ(MenuStage::sceneName(), c.route == Screen::LuckyDraw ? "BlessScene" : "SaveDataScene");
        }
        if (c.panel == StartScene::kAlbumTag) {
            EXPECT_EQ(MenuStage::sceneName(), "StartScene");
        }
    }
}

TEST_F(StartSceneTest, TheBackKeyClosesThePanelOnTopOrAsksTheHostToQuit)
{
    struct Case {
        const char* name;
        int open; // item that opens a panel, 0: none
        int panel;
        bool quits;
    } cases[] = {
        {"missions open", StartScene::kMissionsTag, StartScene::kMissionsPanelTag, false},
        {"album open", StartScene::kCollectTag, StartScene::kAlbumTag, false},
        {"nothing open", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        StartScene* menu = stage().showMenu();
        if (c.open != 0) {
            pressItem(c.open);
            // Together with pressItem this gives the panel about 0.9 s to come in before the back
            // key is pressed.
            stage().wait(0.5);
            ASSERT_NE(menu->getChildByTag(c.panel), nullptr);
        }
        stage().driver().pressBack();
        stage().wait(0.5);
        if (c.panel != 0) {
            EXPECT_EQ(menu->getChildByTag(c.panel), nullptr) << "the panel closed";
        }
        // The host is asked exactly once when nothing is open and not at all when a panel took the
        // key.
        EXPECT_EQ(HostCallLog::count("toQuitGame"), c.quits ? 1u : 0u);
        EXPECT_EQ(MenuStage::sceneName(), "StartScene");
    }
}

// ---- the game's services --------------------------------------------------------------------

LoopbackHttpServer::Reply body(int status, const std::string& text, int delayMs = 0)
{
    // Only these three fields are set; a caller that needs more, such as closing without a reply,
    // changes the returned value.
    LoopbackHttpServer::Reply r;
    r.status = status;
    r.body = text;
    r.delayMs = delayMs;
    return r;
}

TEST_F(StartSceneTest, AtStartTheServerDateRollsTheLuckyDrawOverAndTheActivityCheckStoresNothing)
{
    // The stored day lies before the server's, which makes it a new day. The other values start
    // different from the expected ones (0 against 3, 0 against 1, 300 against 0), so each check
    // proves a write.
    MenuStage::setString("KEY_DATE_SERVER", "2015-03-07");
    MenuStage::setString("beginTime", "2015-03-02");
    MenuStage::setInt("key_of_time_bless", 0);
    MenuStage::setInt("key_of_login_bless", 0);
    MenuStage::setInt("bless_cur_limit_time", 300);
    // The handler is set before the menu is shown because the menu sends its two start-up requests
    // on its own; a later handler could miss them.
    stage().serve([](const LoopbackHttpServer::Request& r) {
        if (r.target == "/app/nowtime.php") return body(200, "2015-03-09");
        // The start differs from the stored one and inTime is 1, so the menu has to mark a new
        // activity. The modes in the reply must still not reach AppState at this stage.
        return body(200, R"({"beginTime":"2015-03-09","mode_count":"2","mode_num":"3,1","inTime":1})");
    });
    StartScene* menu = stage().showMenu();
    // The two replies may come in either order, so the wait is for the effects of both.
    ASSERT_TRUE(stage().pumpUntil([&] { return MenuStage::get("KEY_DATE_SERVER") == "2015-03-09" && menu->newActivity; }));
    EXPECT_EQ(MenuStage::get("key_of_time_bless"), "3");
    EXPECT_EQ(MenuStage::get("key_of_login_bless"), "1");
    EXPECT_EQ(MenuStage::get("bless_cur_limit_time"), "0");
    // The check only compares: the stored start and the race fields stay as they were.
    EXPECT_EQ(MenuStage::get("beginTime"), "2015-03-02");
    EXPECT_EQ(AppState::shared().modeCount, 0);
    EXPECT_NE(MenuStage::item(StartScene::kRaceTag)->getChildByTag(StartScene::kNewActivityTag), nullptr);

    std::vector<std::string> seen;
    for (const auto& r : stage().server().requests()) seen.push_back(r.method + " " + r.target);
    // Sorted because the order in which the two requests reach the server is not fixed. The host's
    // key "kelvane hd/1" must arrive as "kelvane%20hd%2F1": an unescaped slash would split it into
    // two parts of the path.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"GET /app/nowtime.php", "POST /activity/kelvane%20hd%2F1/newyear"}));
}

// One reply to the race entry and its outcome. The stored start is "B1" beforehand, so
// beginTimeAfter tells whether the reply was taken over.
struct RaceCase {
    const char* name;
    int status;
    const char* reply;
    bool closeWithoutReply;
    Screen route;
    bool isConnect;
    const char* toast; // "" for none
    const char* beginTimeAfter;
    int countdownRequests;
};

TEST_F(StartSceneTest, TheRaceEntryOpensTheRaceOnlineOrInItsLocalView)
{
    // Only the number 1 in inTime opens the race online; the text "1" counts as an activity that
    // is over. A reply that can be read stores its start even when the activity is over, while an
    // error, a reply too short or not JSON, or a closed connection leaves "B1" and shows no toast.
    const RaceCase cases[] = {
        {"activity running", 200, R"({"beginTime":"B2","mode_count":"2","mode_num":"3,1","inTime":1})", false,
         Screen::WeekRaceOnline, true, "", "B2", 2},
        {"activity over", 200, R"({"beginTime":"B3","inTime":0})", false, Screen::WeekRace, false, "out_activity", "B3",
         0},
        {"inTime as a string", 200, R"({"beginTime":"B4","inTime":"1"})", false, Screen::WeekRace, false,
         "out_activity", "B4", 0},
        {"a server error", 500, "oops", false, Screen::WeekRace, false, "", "B1", 0},
        {"three bytes", 200, "{ }", false, Screen::WeekRace, false, "", "B1", 0},
        {"not JSON", 200, "<html>maintenance</html>", false, Screen::WeekRace, false, "", "B1", 0},
        {"connection closed", 200, "", true, Screen::WeekRace, false, "", "B1", 0},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        MenuStage::setString("beginTime", "B1");
        StartScene* menu = stage().showMenu();
        // The start-up requests come first; the race entry's reply is the one chosen here.
        ASSERT_TRUE(stage().pumpUntil([&] { return stage().server().requests().size() >= 2; }));
        stage().wait(0.2);
        stage().serve([&c](const LoopbackHttpServer::Request& r) {
            // The countdown requests are answered at once and apart from the race entry, so
            // neither the row's reply nor its delay touches them.
            if (r.target.find("getCoundown") != std::string::npos)
                return body(200, R"({"data":{"countdown":5,"leftTime":"600"}})");
            // Half a second late, so that the lock can be seen while the reply is on its way.
            LoopbackHttpServer::Reply out = body(c.status, c.reply, 500);
            out.closeWithoutReply = c.closeWithoutReply;
            return out;
        });
        pressItem(StartScene::kRaceTag);
        // The lock has no fixed end here as it has for the share item: it is held for as long as
        // the request is out and let go when the reply or the failure is handled.
        EXPECT_EQ(menu->iChooseToolIndex, StartScene::kRaceTag - 1000) << "locked until the reply";
        ASSERT_TRUE(stage().pumpUntil([&] { return SceneRouter::lastRoute().asked != Screen::None; }));
        EXPECT_EQ(SceneRouter::lastRoute().asked, c.route);
        EXPECT_EQ(menu->iChooseToolIndex, -1);
        EXPECT_EQ(AppState::shared().isConnect, c.isConnect);
        EXPECT_EQ(MenuStage::get("beginTime"), c.beginTimeAfter);
        stage().wait(0.7);
        EXPECT_EQ(MenuStage::sceneName(), "WeekRaceScene");
        // An empty toast in the row means that none may be shown, and toastText gives "" in that
        // case.
        EXPECT_EQ(MenuStage::toastText(), *c.toast ? CommFunc::getLocalizable(c.toast) : "");
        if (c.countdownRequests > 0) {
            EXPECT_EQ(AppState::shared().modeCount, 2);
            // The 600 comes from leftTime in the countdown reply, where it is sent as text, so
            // this also covers the conversion.
            ASSERT_TRUE(stage().pumpUntil([&] { return AppState::shared().iWeekRaceSce == 600; }));
            const auto countdowns = [&] {
                int n = 0;
                for (const auto& r : stage().server().requests())
                    n += r.target.find("getCoundown") != std::string::npos ? 1 : 0;
                return n;
            };
            // The result is not asserted, since the exact comparison below reports a shortfall.
            // The short wait after it gives a surplus request time to show up: "3,1" names two
            // modes, so two countdowns are expected.
            stage().pumpUntil([&] { return countdowns() >= c.countdownRequests; });
            stage().wait(0.2);
            EXPECT_EQ(countdowns(), c.countdownRequests);
        }
    }
}

TEST_F(StartSceneTest, ARaceReplyAfterThePlayerLeftTheMenuDoesNotOpenTheRace)
{
    StartScene* menu = stage().showMenu();
    ASSERT_TRUE(stage().pumpUntil([&] { return stage().server().requests().size() >= 2; }));
    // The reply comes 2 s late: meanwhile the player presses play (while a request is in flight the
    // headless clock keeps to real time, so the press takes as long as it would on a device).
    stage().serve([](const LoopbackHttpServer::Request&) { return body(200, R"({"inTime":1})", 2000); });
    pressItem(StartScene::kRaceTag);
    ASSERT_EQ(menu->iChooseToolIndex, StartScene::kRaceTag - 1000);
    // The lock of the small items does not hold the big buttons, so play can take the player away
    // while the race's reply is still on its way.
    pressBig(StartScene::kPlayTag);
    ASSERT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect);
    stage().wait(0.7);
    // Counted before the late reply is handled, so that any countdown request it set off would
    // raise the number.
    const auto sent = stage().server().requests().size();
    // The reply's effect on AppState proves that it arrived and was read. Without this wait the
    // checks below could pass simply because nothing had come yet.
    ASSERT_TRUE(stage().pumpUntil([&] { return AppState::shared().duringActivity == 1; }));
    stage().wait(1.0);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect);
    EXPECT_EQ(MenuStage::sceneName(), "LevelScene");
    EXPECT_EQ(stage().server().requests().size(), sent) << "no countdowns were asked for";
}

TEST_F(StartSceneTest, AnUnreachableServerLeavesTheMenuUsable)
{
    // Done before the menu is shown, so that the start-up requests already go to the closed port.
    stage().useUnreachableServer();
    StartScene* menu = stage().showMenu();
    ASSERT_NE(menu, nullptr);
    // Both start-up requests fail at once and change nothing.
    stage().pumpUntil([] { return ke::HttpClient::getInstance()->getPendingCount() == 0; });
    // An empty string means that the key was never written: the failed request stored no date.
    EXPECT_EQ(MenuStage::get("KEY_DATE_SERVER"), "");
    // The race entry opens the local view; the menu's items and play still answer.
    pressItem(StartScene::kRaceTag);
    ASSERT_TRUE(stage().pumpUntil([&] { return SceneRouter::lastRoute().asked == Screen::WeekRace; }));
    EXPECT_FALSE(AppState::shared().isConnect);
    restage();
    // The new stage comes with a loopback server of its own, so the addresses have to be turned
    // away again.
    stage().useUnreachableServer();
    stage().showMenu();
    // The race entry has left the first menu by now, so the share item and play are tried on a
    // fresh one under the same failure.
    pressItem(StartScene::kShareTag);
    EXPECT_EQ(host("showShare"), "400");
    pressBig(StartScene::kPlayTag);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect);
}

} // namespace
