// The race entry over a server that takes the request on a connection kept alive from the menu's
// start-up requests and then says nothing: the request times out like any network failure, the
// race opens in its local view and the menu's lock is released.
#include "MenuStage.h"

#include "foundation/AppState.h"
#include "foundation/SceneRouter.h"
#include "foundation/ServerAddress.h"
#include "menu/StartScene.h"

#include "engine/net/HttpClient.h"

#include "support/KeepAliveServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Screen = SceneRouter::Screen;
using Clock = std::chrono::steady_clock;

TEST(RaceEntryStallTest, ASilentReplyOnAReusedConnectionEndsAsANetworkFailure)
{
    if (!MenuStage::hasPackage())
        GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
    MenuStage stage;
    // The start-up's server date and activity check are answered; whatever comes after is read
    // and left without a reply.
    KeepAliveServer server([](const KeepAliveServer::Request& r) {
        KeepAliveServer::Reply reply;
        reply.stall = r.onConnection > 1;
        reply.body = r.target == "/app/nowtime.php" ? "2015-03-09" : "{}";
        return reply;
    });
    ASSERT_TRUE(ServerAddress::setOverride(server.url()));
    // The game asks for 10 s to connect and 30 s without a byte; the test waits 0.8 s.
    ke::HttpClient::getInstance()->setTimeoutCeiling(std::chrono::milliseconds(800));

    StartScene* menu = stage.showMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(stage.pumpUntil([&] { return ke::HttpClient::getInstance()->getPendingCount() == 0; }));
    ASSERT_EQ(server.requests().size(), 2u);

    ke::Node* race = MenuStage::item(StartScene::kRaceTag);
    ASSERT_NE(race, nullptr);
    const auto start = Clock::now();
    stage.tapNode(race);
    stage.wait(0.4);
    ASSERT_TRUE(server.waitForRequests(3, 5000));
    EXPECT_EQ(menu->iChooseToolIndex, StartScene::kRaceTag - 1000) << "locked while the request is out";
    const KeepAliveServer::Request entry = server.requests()[2];
    EXPECT_GT(entry.onConnection, 1) << "the race entry went over a connection of the start-up's";

    ASSERT_TRUE(stage.pumpUntil([&] { return SceneRouter::lastRoute().asked != Screen::None; }, 10.0))
        << "the race entry still waits for its reply";
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::WeekRace);
    EXPECT_FALSE(AppState::shared().isConnect);
    EXPECT_EQ(menu->iChooseToolIndex, -1);
    stage.wait(0.7);
    EXPECT_EQ(MenuStage::sceneName(), "WeekRaceScene");
}

} // namespace
