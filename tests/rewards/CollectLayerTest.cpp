// The collection album over a menu-like scene: earned pages, covers, claims and their rewards,
// the warning for a locked page, the arrows and a real swipe of the strip.
#include "support/ProgressionStage.h"
#include "support/StageSetup.h"

#include "rewards/BlessGetLayer.h"
#include "rewards/CollectLayer.h"

#include "foundation/AppState.h"
#include "foundation/MyToast.h"
#include "host/HostCallLog.h"

#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the album through its menu handler and its static page calculations on slot 1 of a staged
// game, then checks stored keys, tool counts, host calls and the nodes on screen. SetUp builds the
// stage with known tool counts and a known reward table, atLevel writes the slot's chapter and
// position, and open puts the album over a running scene. Levels and claimed flags have to be set
// before open, because the album picks its first page from them. press then acts on one button and
// lets the result settle before the test looks.
class CollectLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package in this build";
        m_stage = std::make_unique<ProgressionStage>();
        AppState& st = AppState::shared();
        st.collectRewards.clear();
        // Each entry is "tool,amount": page 0 gives "0,1", page 1 "1,2" and page 5 "1,3". The
        // claim tests rely on these pairs when they choose which stock to watch.
        for (int p = 0; p < 12; ++p) st.collectRewards.push_back(std::to_string(p % 4) + "," + std::to_string(1 + p % 3));
        st.toolNum = {3, 3, 3, 1};
        for (int t = 0; t < 4; ++t) ProgressionStage::setInt("tool_num_" + std::to_string(t) + "_1", st.toolNum[t]);
    }

    // The slot at absolute level `level` (chapters of 5, 5, then 10).
    static void atLevel(int level)
    {
        // Level 11 starts as position 10; taking off 5 and 5 leaves position 0 in chapter 2. Level
        // 25 becomes 24 - 5 - 5 - 10 = 4 in chapter 3. Levels count from 1 and must lie within the
        // chapters' total.
        int chapter = 0;
        int position = level - 1;
        const auto& sizes = AppState::shared().startSizeArr;
        while (position >= sizes[chapter]) position -= sizes[chapter++];
        ProgressionStage::setInt("iStart_1", chapter);
        ProgressionStage::setInt("currentlevle_1", position);
    }

    CollectLayer* open()
    {
        // The scene is running before the album is added, so the album enters a live scene as an
        // overlay does, instead of entering together with it.
        ke::Scene* scene = ke::Scene::create();
        kt::showScene(scene);
        m_stage->driver().frames(1);
        CollectLayer* layer = CollectLayer::create();
        scene->addChild(layer, 1000, CollectLayer::kTag);
        m_stage->driver().frames(2);
        return layer;
    }

    // Searches the whole tree below the album and takes a node with this tag only if its parent is
    // a Menu, so an equal tag elsewhere is passed over. It calls doMenu directly, without a touch.
    // A missing button ends only this helper; the calling test goes on.
    void press(CollectLayer* layer, int tag)
    {
        ke::Node* item = nullptr;
        std::vector<ke::Node*> todo{layer};
        while (!todo.empty() && !item) {
            ke::Node* n = todo.back();
            todo.pop_back();
            if (dynamic_cast<ke::Menu*>(n->getParent()) && n->getTag() == tag) item = n;
            for (ke::Node* c : n->getChildren()) todo.push_back(c);
        }
        ASSERT_NE(item, nullptr) << "no button " << tag;
        layer->doMenu(item);
        m_stage->driver().advance(0.6);
    }

    // The leading "0" turns a missing key, read as an empty string, into 0 and leaves a stored "3"
    // as "03", which is still 3.
    static int stock(int tool) { return std::stoi("0" + ProgressionStage::get("tool_num_" + std::to_string(tool) + "_1")); }

    std::unique_ptr<ProgressionStage> m_stage;
};

} // namespace

TEST_F(CollectLayerTest, PagesEarnedCoversAndTheFirstPageByLevel)
{
    // The rows without a flag agree with (level - 1) / 10 earned pages: 11 gives 1, 15 gives 1 and
    // 100 gives 9. The level's own pack flag adds the page that ends there, so 120 gives 12, while
    // game_manguan_1 leaves it at 11.
    const struct {
        int level;
        const char* flag; // a pack flag set first
        int earned;
        int page1Cover; // first cover piece shown on page 1
        int opens;
    } cases[] = {
        {1, nullptr, 0, 0, 0},        {11, nullptr, 1, 0, 0}, {15, nullptr, 1, 4, 0},
        {100, nullptr, 9, 9, 0},      {100, "game_manguan_100_1", 10, 9, 0},
        {120, "game_manguan_120_1", 12, 9, 0}, {120, "game_manguan_1", 11, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.flag ? std::string(" with ") + c.flag : ""));
        // The old stage has to go before SetUp builds the next one, since plain assignment would
        // construct the new stage first. Rows must not inherit flags: the last expects 11 although
        // the row before it set game_manguan_120_1.
        m_stage.reset();
        SetUp();
        atLevel(c.level);
        if (c.flag) ProgressionStage::setBool(c.flag, true);
        EXPECT_EQ(CollectLayer::currentLevel(), c.level);
        EXPECT_EQ(CollectLayer::earnedPages(c.level), c.earned);
        EXPECT_EQ(CollectLayer::firstCover(1, c.level), c.page1Cover);
        EXPECT_EQ(CollectLayer::firstPage(c.level), c.opens);
    }
    // Every page before n claimed: the album opens on page n.
    atLevel(35);
    for (int p = 0; p < 3; ++p) ProgressionStage::setBool("collected_1_" + std::to_string(p), true);
    EXPECT_EQ(CollectLayer::firstPage(35), 3);
}

TEST_F(CollectLayerTest, AClaimRewardsOnceThenShares)
{
    atLevel(11);
    int badges = 0;
    ke::NotificationCenter::getInstance()->addObserver(this, [&](ke::Ref*) { ++badges; }, "check_start_collect_num");
    CollectLayer* layer = open();
    ASSERT_EQ(layer->pageShown(), 0);
    const int before = stock(0);
    press(layer, CollectLayer::kClaimTag);
    EXPECT_EQ(ProgressionStage::get("collected_1_0"), "1");
    EXPECT_EQ(stock(0), before + 1);
    // The stored key and the running game's own count must rise together, here from 3 to 4.
    EXPECT_EQ(AppState::shared().toolNum[0], before + 1);
    EXPECT_EQ(badges, 1);
    EXPECT_NE(layer->getChildByTag(BlessGetLayer::kTag), nullptr);
    layer->removeChildByTag(BlessGetLayer::kTag, true);

    // The second press shares; nothing more is given.
    HostCallLog::clear();
    // The log was cleared just before, so a showShare found now comes from this press. The badge
    // count staying at 1 shows that sharing does not announce another claim.
    press(layer, CollectLayer::kClaimTag);
    EXPECT_EQ(stock(0), before + 1);
    EXPECT_EQ(HostCallLog::last("showShare").value_or("<none>"), "400");
    EXPECT_EQ(badges, 1);
    // The observer holds a reference to the local badges, so it must be removed before the test
    // returns.
    ke::NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(CollectLayerTest, ALockedPageWarnsAndTheStripTurnsByArrowAndBySwipe)
{
    // Level 11 has earned page 0 alone, which makes page 1 the locked one. Its reward would go to
    // tool 1, hence the stock watched below.
    atLevel(11);
    CollectLayer* layer = open();
    if (const char* shots = std::getenv("KELVANE_SHOTS"))
        m_stage->harness().capture().savePNG(std::string(shots) + "/album-page.png", false);
    press(layer, CollectLayer::kNextTag);
    ASSERT_EQ(layer->pageShown(), 1);
    const int before = stock(1);
    press(layer, CollectLayer::kClaimTag);
    EXPECT_EQ(ProgressionStage::get("collected_1_1"), "");
    EXPECT_EQ(stock(1), before);
    bool toast = false;
    // The toast is looked for among the running scene's children, not inside the album.
    for (ke::Node* child : ke::Director::getInstance()->getRunningScene()->getChildren())
        toast = toast || dynamic_cast<MyToast*>(child) != nullptr;
    EXPECT_TRUE(toast);
    press(layer, CollectLayer::kPreviousTag);
    EXPECT_EQ(layer->pageShown(), 0);
    press(layer, CollectLayer::kPreviousTag);
    EXPECT_EQ(layer->pageShown(), 0);

    // A swipe of 150 points to the left over the strip turns one page.
    ke::ScrollView* strip = layer->scrollView();
    const ke::Vec2 centre = strip->convertToWorldSpace(
        ke::Vec2(strip->getViewSize().width / 2, strip->getViewSize().height / 2));
    // The strip is back on page 0 here, and the time after the drag lets it come to rest before
    // its position is read.
    m_stage->driver().drag(centre, centre + ke::Vec2(-150, 0), 10);
    m_stage->driver().advance(2.0);
    EXPECT_EQ(layer->pageShown(), 1);
    EXPECT_EQ(strip->getiCurPosition(), 1);
}

// Opened on a later page, the album shows and acts on that page from its first frame: the strip,
// the dot and the claim all belong to it.
TEST_F(CollectLayerTest, OpenedOnALaterPageClaimsThePageShown)
{
    atLevel(25);
    ProgressionStage::setBool("collected_1_0", true);
    CollectLayer* layer = open();
    ASSERT_EQ(CollectLayer::firstPage(25), 1);
    EXPECT_EQ(layer->pageShown(), 1);
    auto* scroll = [&]() -> ke::ScrollView* {
        std::vector<ke::Node*> todo{layer};
        while (!todo.empty()) {
            ke::Node* n = todo.back();
            todo.pop_back();
            if (auto* s = dynamic_cast<ke::ScrollView*>(n)) return s;
            for (ke::Node* c : n->getChildren()) todo.push_back(c);
        }
        return nullptr;
    }();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getiCurPosition(), 1);
    for (int p = 0; p < 12; ++p) {
        const ke::Node* dot = layer->getChildByTag(CollectLayer::kDotTag + p);
        // A dot may hang directly on the album or one level down, so the children are tried when
        // the first lookup finds nothing.
        for (ke::Node* c : layer->getChildren())
            if (!dot) dot = c->getChildByTag(CollectLayer::kDotTag + p);
        ASSERT_NE(dot, nullptr) << "dot " << p;
        EXPECT_EQ(dot->isVisible(), p == 1) << "dot " << p;
    }

    // Page 0 is already claimed, so a claim button still tied to it would share instead of
    // rewarding; the cleared log makes that visible.
    HostCallLog::clear();
    press(layer, CollectLayer::kClaimTag);
    EXPECT_EQ(ProgressionStage::get("collected_1_1"), "1");
    EXPECT_FALSE(HostCallLog::last("showShare").has_value()) << "page 0 was shared instead of page 1 claimed";
}
