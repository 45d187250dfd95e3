// The lucky draw on the virtual clock: the draw button, the host's network answer, the running
// light, the prizes and their stock keys, the timed draw's wait and the server day.
#include "support/ProgressionStage.h"
#include "support/StageSetup.h"

#include "rewards/BlessGetLayer.h"
#include "rewards/BlessScene.h"
#include "rewards/BlessSprite.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/updateNode.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"

#include "engine/input/Menu.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class BlessSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package in this build";
        m_stage = std::make_unique<ProgressionStage>();
        // The countdown node on the always-on node, as start-up leaves it.
        ke::Director* director = ke::Director::getInstance();
        m_alwaysOn = ke::Node::create();
        director->setNotificationNode(m_alwaysOn);
        m_alwaysOn->onEnter();
        m_alwaysOn->onEnterTransitionDidFinish();
        m_timer = updateNode::create();
        m_alwaysOn->addChild(m_timer);
        AppState::shared().setTimeNode(m_timer);
        AppState::shared().blessLimitTime = 0;
        AppState::shared().toolNum = {3, 3, 3, 1};
        for (int t = 0; t < 4; ++t) ProgressionStage::setInt("tool_num_" + std::to_string(t) + "_1", AppState::shared().toolNum[t]);
        ProgressionStage::setInt("key_of_login_bless", 1);
        ProgressionStage::setInt("key_of_time_bless", 3);
        ProgressionStage::setBool("bTimeBlessBtnCanClick", true);
    }
    void TearDown() override
    {
        if (!m_stage) return;
        AppState::shared().setTimeNode(nullptr);
        ke::Director::getInstance()->setNotificationNode(nullptr);
        m_stage.reset();
    }

    BlessScene* open(bool login)
    {
        ke::Scene* scene = BlessScene::scene(login);
        auto* layer = dynamic_cast<BlessScene*>(scene->getChildren().front());
        kt::showScene(scene);
        m_stage->driver().frames(2);
        return layer;
    }

    // Presses the draw button, answers the network check and lets the light run out.
    void draw(BlessScene* layer, bool online = true)
    {
        ke::Node* button = layer->menu()->getChildByTag(BlessScene::kDrawTag);
        ASSERT_NE(button, nullptr);
        m_stage->driver().tap(kt::centreOf(button));
        ASSERT_EQ(HostCallLog::last("TransJNI.doReactive").value_or("<none>"), "250");
        HostEntry::netWorkState(online ? 1 : 0);
        m_stage->driver().frames(1);
        // A refusal shows its toast at once; toasts fade within the light's run.
        m_toasted = kt::toastShown();
        m_stage->driver().advance(8.0);
    }

    static int stock(int tool) { return std::stoi("0" + ProgressionStage::get("tool_num_" + std::to_string(tool) + "_1")); }
    static int count(const char* key) { return std::stoi("0" + ProgressionStage::get(key)); }

    std::unique_ptr<ProgressionStage> m_stage;
    ke::Node* m_alwaysOn = nullptr;
    updateNode* m_timer = nullptr;
    bool m_toasted = false;
};

} // namespace

TEST(BlessRingTest, TheDrawNumberChoosesTheCellByTheChances)
{
    const struct {
        bool login;
        int r;
        int index;
    } cases[] = {
        {true, 0, 0}, {true, 4, 0}, {true, 5, 1}, {true, 19, 1}, {true, 20, 2}, {true, 49, 3}, {true, 59, 4},
        {true, 69, 5}, {true, 79, 6}, {true, 80, 7}, {true, 98, 7}, {false, 14, 0}, {false, 15, 1}, {false, 25, 2},
        {false, 49, 3}, {false, 50, 4}, {false, 64, 4}, {false, 74, 5}, {false, 84, 6}, {false, 85, 7}, {false, 98, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlessScene::ringIndexFor(c.login, c.r), c.index) << (c.login ? "login" : "timed") << " r " << c.r;
}

TEST_F(BlessSceneTest, TheLoginDrawGivesItsPrizeOnceADay)
{
    BlessScene* layer = open(true);
    ASSERT_EQ(layer->ring().size(), 8u);
    GameRandom::seed(7);
    if (const char* shots = std::getenv("KELVANE_SHOTS")) {
        // Pictures for the docs: the wheel mid-turn and the prize popup.
        ke::Node* button = layer->menu()->getChildByTag(BlessScene::kDrawTag);
        m_stage->driver().tap(button->convertToWorldSpace(ke::Vec2(10, 10)));
        HostEntry::netWorkState(1);
        m_stage->driver().frames(1);
        m_stage->driver().advance(2.0);
        m_stage->harness().capture().savePNG(std::string(shots) + "/bless-wheel.png", false);
        m_stage->driver().advance(8.0);
        m_stage->harness().capture().savePNG(std::string(shots) + "/bless-prize.png", false);
        GTEST_SKIP() << "pictures written";
    }
    draw(layer);
    EXPECT_EQ(count("key_of_login_bless"), 0);
    EXPECT_FALSE(layer->isRunning());
    // Two full turns and the winning cell: 17 to 24 lights.
    EXPECT_GE(layer->lightsShown(), 17);
    EXPECT_LE(layer->lightsShown(), 24);

    auto* popup = dynamic_cast<BlessGetLayer*>(layer->getChildByTag(BlessGetLayer::kTag));
    ASSERT_NE(popup, nullptr);
    const int tools[] = {stock(0), stock(1), stock(2), stock(3)};
    const int gained = tools[0] + tools[1] + tools[2] + tools[3] - (3 + 3 + 3 + 1);
    EXPECT_TRUE(gained == 1 || gained == 2) << gained;
    EXPECT_EQ(popup->amount(), "x" + std::to_string(gained));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(AppState::shared().toolNum[t], tools[t]) << "tool " << t;
    EXPECT_TRUE(popup->getSelBless()->isRollSprShown());

    // The popup's button closes it and takes the light off the cell.
    popup->sureCallBack(nullptr);
    m_stage->driver().frames(1);
    EXPECT_EQ(layer->getChildByTag(BlessGetLayer::kTag), nullptr);

    // A second draw the same day changes nothing.
    draw(layer);
    EXPECT_EQ(count("key_of_login_bless"), 0);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(stock(t), tools[t]);
    EXPECT_TRUE(m_toasted);
}

TEST_F(BlessSceneTest, TheTimedDrawWaitsTenMinutesAfterEachDraw)
{
    BlessScene* layer = open(false);
    draw(layer);
    const int afterFirst = count("key_of_time_bless");
    // 3 - 1, or 3 again when the prize was one more draw.
    EXPECT_TRUE(afterFirst == 2 || afterFirst == 3) << afterFirst;
    EXPECT_FALSE(ProgressionStage::get("bTimeBlessBtnCanClick") == "1");
    EXPECT_TRUE(layer->countdownLabel()->isVisible());
    if (layer->getChildByTag(BlessGetLayer::kTag))
        dynamic_cast<BlessGetLayer*>(layer->getChildByTag(BlessGetLayer::kTag))->sureCallBack(nullptr);

    // Within the wait: refused with the wait toast.
    m_stage->driver().advance(300);
    draw(layer);
    EXPECT_EQ(count("key_of_time_bless"), afterFirst);
    EXPECT_TRUE(m_toasted);

    // After 601 s in all the draw is open again, and the countdown is hidden.
    m_stage->driver().advance(301 - 8);
    EXPECT_FALSE(layer->countdownLabel()->isVisible());
    EXPECT_EQ(ProgressionStage::get("bTimeBlessBtnCanClick"), "1");
    draw(layer);
    EXPECT_LE(count("key_of_time_bless"), afterFirst);
    EXPECT_FALSE(ProgressionStage::get("bTimeBlessBtnCanClick") == "1");
}

TEST_F(BlessSceneTest, OfflineNoDrawAndANewServerDayRefillsTheDraws)
{
    BlessScene* layer = open(true);
    draw(layer, false);
    EXPECT_EQ(count("key_of_login_bless"), 1);
    EXPECT_TRUE(m_toasted);

    ProgressionStage::setInt("key_of_login_bless", 0);
    ProgressionStage::setInt("key_of_time_bless", 1);
    ProgressionStage::setInt("bless_cur_limit_time", 120);
    SecureUserDefaults::sharedUserDefault()->setSecureStringForKey("KEY_DATE_SERVER", "2026-12-24");
    AppState::shared().blessLimitTime = 120;
    auto reply = [&](const std::string& body, long code) {
        auto request = std::make_shared<ke::HttpRequest>();
        ke::HttpResponse response(request);
        response.setSucceed(code >= 200 && code < 300);
        response.setResponseCode(code);
        response.responseData().assign(body.begin(), body.end());
        layer->serverDateCallBack(nullptr, &response);
    };
    // Not a day: an error page, a reply without a day, a failed request.
    reply("<html>502 Bad Gateway</html>", 502);
    reply("2026-13-40", 200);
    reply("", 200);
    EXPECT_EQ(count("key_of_login_bless"), 0);
    EXPECT_EQ(ProgressionStage::get("KEY_DATE_SERVER"), "2026-12-24");
    // The same day changes nothing; a new day refills.
    reply("2026-12-24", 200);
    EXPECT_EQ(count("key_of_time_bless"), 1);
    reply("2026-12-25", 200);
    EXPECT_EQ(count("key_of_login_bless"), 1);
    EXPECT_EQ(count("key_of_time_bless"), 3);
    EXPECT_EQ(count("bless_cur_limit_time"), 0);
    EXPECT_EQ(AppState::shared().blessLimitTime, 0);
}
