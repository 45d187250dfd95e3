// The race's packs against the game's own server (kelvane-server on a free loopback port, the
// generated content): entering the race from the menu, a missing pack downloaded with its list and
// played, the presence test deciding whether the server is asked, saving, a sixth pack refused,
// deleting, and a saved pack played with the server stopped.
#include "RaceServer.h"
#include "RaceStage.h"
#include "support/AnsweringHost.h"

#include "download/MyAssetsManager.h"
#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/SceneRouter.h"
#include "foundation/ServerAddress.h"
#include "gameplay/GameScene.h"
#include "host/MyShare.h"
#include "menu/RacePacks.h"
#include "menu/SaveOrDltLayer.h"
#include "menu/StartScene.h"
#include "menu/WeekRaceScene.h"

#include "engine/base/NotificationCenter.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Screen = SceneRouter::Screen;

std::string loc(const char* key) { return CommFunc::getLocalizable(key); }

class RaceServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MenuStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        if (!std::filesystem::exists(std::string(KELVANE_SERVER_DIR) + "/quillbrook/png_qq_1_10.zip")) {
            GTEST_SKIP() << "no generated race packs at " KELVANE_SERVER_DIR;
        }
        restage();
        // Mode 0 package 0, fruit package 2, mirror package 1 in this week's race.
        RaceServer::Activity activity;
        activity.modes = {0, 5, 3};
        activity.packages = {{"qq", 0}, {"qsg", 2}, {"jx", 1}};
        m_server = std::make_unique<RaceServer>(activity);
        ASSERT_TRUE(m_server->start());
        SceneRouter::resetLastRoute();
    }
    void TearDown() override
    {
        m_stage.reset();
        m_server.reset();
    }
    RaceStage& stage() { return *m_stage; }
    RaceServer& server() { return *m_server; }
    // A fresh stage (settings, writable folder) on the same server.
    void restage()
    {
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        // An application key and device id of the forms the server accepts.
        MyShare::setHost(std::make_shared<kt::AnsweringHost>("kelvanehd", "race-test-device-1"));
        if (m_server && m_server->port() != 0) ServerAddress::setOverride(m_server->url());
        SceneRouter::resetLastRoute();
    }

    // The menu's race entry, as a player reaches the race; returns the race on stage.
    WeekRaceScene* enterRace()
    {
        StartScene* menu = stage().menu().showMenu();
        if (menu == nullptr) return nullptr;
        stage().menu().tapNode(MenuStage::item(StartScene::kRaceTag));
        stage().pumpUntil([] { return RaceStage::race() != nullptr; });
        // Its slide-in, and the race clocks from the server.
        stage().pumpUntil([] { return AppState::shared().iWeekRaceSce > 0 || !AppState::shared().isConnect; });
        stage().wait(0.7);
        return RaceStage::race();
    }
    // Unpacks the server's archive of a pack into "tmpDir", as a download would.
    void unpack(const std::string& pack)
    {
        std::filesystem::create_directories(stage().tmpDir());
        ASSERT_TRUE(MyAssetsManager::uncompressArchive(std::string(KELVANE_SERVER_DIR) + "/quillbrook/" + pack + ".zip",
                                                       stage().tmpDir() + "/"));
    }
    // A tap on level select starts the round; the play scene slides in.
    void startFromLevelSelect()
    {
        stage().pumpUntil([] { return MenuStage::sceneName() == "LevelScene"; });
        stage().wait(0.5);
        stage().menu().driver().tap(ke::Vec2(400, 200));
        stage().pumpUntil([] { return GameScene::running() != nullptr; });
        stage().wait(0.7);
    }
    // Presses the action button and OK in the dialog it opens.
    void confirmAction()
    {
        WeekRaceScene* race = RaceStage::race();
        stage().pressButton(race->actionButton()->getTag());
        stage().wait(1.0);
        SaveOrDltLayer* dialog = nullptr;
        for (ke::Node* child : race->getChildren()) {
            if (auto* d = dynamic_cast<SaveOrDltLayer*>(child)) dialog = d;
        }
        ASSERT_NE(dialog, nullptr);
        stage().menu().tapNode(dialog->getChildByTag(SaveOrDltLayer::kMenuTag)->getChildByTag(SaveOrDltLayer::kOkTag));
        stage().wait(0.5);
    }

    std::unique_ptr<RaceStage> m_stage;
    std::unique_ptr<RaceServer> m_server;
};

TEST_F(RaceServerTest, AMissingPackIsDownloadedWithItsListAndPlayed)
{
    WeekRaceScene* race = enterRace();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->isOnline());
    EXPECT_EQ(race->itotal, 3);
    EXPECT_EQ(race->cardPackage(1), 2);
    ASSERT_TRUE(stage().pumpUntil([&] { return server().served("POST", "/index.php") >= 3; }))
        << "one countdown per card:\n" << server().log();
    race->changePage(0);
    stage().tapCard();
    RaceStage::answerNetwork(true);
    ASSERT_TRUE(stage().pumpUntil([] { return SceneRouter::lastRoute().asked == Screen::LevelSelect; }, 20))
        << server().log();
    EXPECT_EQ(server().served("GET", "/kelvane/file.txt"), 1);
    EXPECT_EQ(server().served("GET", "/quillbrook/png_qq_1_10.zip"), 1);
    EXPECT_GE(server().served("GET", "/quillbrook/game_qq.plist"), 1);
    EXPECT_EQ(AppState::shared().packUrl, server().url() + "/quillbrook/png_qq_1_10.zip");
    EXPECT_TRUE(RacePacks::isPresent("png_qq_1_10"));
    EXPECT_TRUE(RacePacks::hasPlist("game_qq.plist"));
    // Level select, then a tap plays the mode's first level, under its help page.
    stage().wait(0.7);
    EXPECT_EQ(MenuStage::sceneName(), "LevelScene");
    startFromLevelSelect();
    GameScene* round = GameScene::running();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(AppState::shared().iCurMode, 0);
    EXPECT_NE(round->getChildByTag(GameScene::kModeHelpTag), nullptr);
    EXPECT_EQ(round->differenceCount(), 5) << "the records came from the list";
}

TEST_F(RaceServerTest, APackFolderOfThirtyNineEntriesIsFetchedAgainAndOneOfFortyIsPlayed)
{
    for (int entries : {39, 40}) {
        SCOPED_TRACE(entries);
        const int before = server().served("GET", "/quillbrook/png_jx_10_20.zip");
        stage().makePack("png_jx_10_20", entries - 2);
        stage().makePlist("game_jx.plist");
        WeekRaceScene* race = enterRace();
        ASSERT_NE(race, nullptr);
        race->changePage(2);
        EXPECT_EQ(race->card(2)->getChildByTag(WeekRaceScene::kBadgeTag) == nullptr, entries == 40);
        stage().tapCard();
        RaceStage::answerNetwork(true);
        ASSERT_TRUE(stage().pumpUntil([] { return SceneRouter::lastRoute().asked == Screen::LevelSelect; }, 20));
        EXPECT_EQ(server().served("GET", "/quillbrook/png_jx_10_20.zip") - before, entries == 40 ? 0 : 1);
        restage();
    }
}

TEST_F(RaceServerTest, SavingAddsTheNewPackFirstRefusesTwinsAndASixthAndDeletingForgetsIt)
{
    unpack("png_qsg_20_30");
    RaceStage::setSaved("3-100-100-100-100", "1-0-0-0-0");
    WeekRaceScene* race = enterRace();
    ASSERT_NE(race, nullptr);
    race->changePage(1);
    ASSERT_TRUE(race->actionButton()->isVisible()) << "the fruit pack of package 2 is there";
    confirmAction();
    EXPECT_EQ(MenuStage::get("race_model"), "5-3-100-100-100");
    EXPECT_EQ(MenuStage::get("race_level"), "2-1-0-0-0");
    EXPECT_EQ(MenuStage::toastText(), loc("save_success"));
    // Its difference list was not there: saving fetched it from the server.
    ASSERT_TRUE(stage().pumpUntil([&] { return RacePacks::hasPlist("game_qsg.plist"); }));
    EXPECT_GE(server().served("GET", "/quillbrook/game_qsg.plist"), 1);
    stage().wait(2.5);
    // Saving it again changes nothing.
    confirmAction();
    EXPECT_EQ(MenuStage::toastText(), loc("repeatSave"));
    EXPECT_EQ(MenuStage::get("race_model"), "5-3-100-100-100");
    EXPECT_EQ(MenuStage::get("race_level"), "2-1-0-0-0");
    stage().wait(2.5);

    // The local view: newest first, each with its package number; delete card 0.
    stage().pressButton(WeekRaceScene::kLocalTabTag);
    ASSERT_FALSE(race->isOnline());
    ASSERT_EQ(race->itotal, 2);
    EXPECT_EQ(RaceStage::cardTitle(0), loc("fruite") + "2");
    EXPECT_EQ(RaceStage::cardTitle(1), loc("mirror") + "1");
    race->changePage(0);
    confirmAction();
    EXPECT_EQ(MenuStage::get("race_model"), "3-100-100-100-100");
    EXPECT_EQ(MenuStage::get("race_level"), "1-0-0-0-0");
    EXPECT_EQ(race->itotal, 1);
    EXPECT_EQ(RaceStage::cardTitle(0), loc("mirror") + "1");
    EXPECT_TRUE(RacePacks::isPresent("png_qsg_20_30")) << "the files stay";
    stage().wait(2.5);

    // Five saved packs: the save button refuses a sixth.
    RaceStage::setSaved("0-1-2-3-4", "0-0-0-0-0");
    stage().pressButton(WeekRaceScene::kOnlineTabTag);
    ASSERT_TRUE(stage().pumpUntil([&] { return race->isOnline() && race->iChooseToolIndex == -1; }));
    race->changePage(1);
    stage().pressButton(WeekRaceScene::kSaveTag);
    EXPECT_EQ(MenuStage::toastText(), loc("limit_num"));
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kDimTag), nullptr);
    EXPECT_EQ(MenuStage::get("race_model"), "0-1-2-3-4");
}

TEST_F(RaceServerTest, ASavedPackPlaysWithTheServerStopped)
{
    // Online: download the balloon pack, then save it.
    WeekRaceScene* race = enterRace();
    ASSERT_NE(race, nullptr);
    race->changePage(0);
    stage().tapCard();
    RaceStage::answerNetwork(true);
    ASSERT_TRUE(stage().pumpUntil([] { return SceneRouter::lastRoute().asked == Screen::LevelSelect; }, 20));
    stage().wait(0.7);
    race = stage().showRace();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->isOnline());
    race->changePage(0);
    confirmAction();
    ASSERT_EQ(MenuStage::get("race_model"), "0-100-100-100-100");

    // The server goes; the race entry opens the local view and the saved pack plays.
    ASSERT_TRUE(server().stop());
    SceneRouter::resetLastRoute();
    race = enterRace();
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->isOnline());
    EXPECT_FALSE(AppState::shared().isConnect);
    ASSERT_EQ(race->itotal, 1);
    stage().tapCard();
    ASSERT_TRUE(stage().pumpUntil([] { return SceneRouter::lastRoute().asked == Screen::LevelSelect; }));
    EXPECT_EQ(AppState::shared().levelNum, 0);
    EXPECT_EQ(AppState::shared().packDir, "png_qq_1_10");
    stage().wait(0.7);
    startFromLevelSelect();
    GameScene* round = GameScene::running();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->differenceCount(), 5);
    // Offline progress keys: the mode's first level of the saved pack, under its help page.
    EXPECT_NE(round->getChildByTag(GameScene::kModeHelpTag), nullptr);
}

} // namespace
