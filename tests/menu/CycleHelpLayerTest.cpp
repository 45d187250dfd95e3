// The help pages: a race mode's page over its first level (placement by mode and language, the
// round waiting for the first touch and starting once), later levels without it, and the race's
// own page.
#include "RaceStage.h"

#include "download/LevelPacks.h"
#include "download/MyAssetsManager.h"
#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "gameplay/GameScene.h"
#include "menu/CycleHelpLayer.h"
#include "menu/RacePacks.h"

#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The count-in's digits are children of the play layer with this tag (one at a time).
constexpr int kCountInTag = 777;

// Each test gets a stage of its own. When SetUp skips, gtest still calls TearDown, where resetting
// the empty pointer does nothing.
class CycleHelpLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MenuStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<RaceStage>();
    }
    void TearDown() override
    {
        m_stage.reset();
        // The override belongs to the process, not to the stage, so it is cleared here to keep one
        // test's language out of the next.
        ke::Device::setLanguageOverride(std::nullopt);
    }

    // Unpacks the generated pack of `mode` (package 0) with its list and opens level `level` + 1.
    GameScene* openLevel(int mode, int level)
    {
        const std::string pack = RacePacks::packName(mode, 0);
        const std::string server = std::string(KELVANE_SERVER_DIR) + "/quillbrook/";
        std::filesystem::create_directories(m_stage->tmpDir());
        EXPECT_TRUE(MyAssetsManager::uncompressArchive(server + pack + ".zip", m_stage->tmpDir() + "/"));
        // Overwriting lets the copy succeed when a list of that name is already in the folder.
        std::filesystem::copy_file(server + RacePacks::plistName(mode), m_stage->tmpDir() + "/" + RacePacks::plistName(mode),
                                   std::filesystem::copy_options::overwrite_existing);
        AppState& st = AppState::shared();
        RaceStage::setActivity({mode});
        st.iCurMode = mode;
        RacePacks::setPackFields(st, mode, 0);
        LevelPacks::addDownloadSearchPath();
        // The saved level counts from 0: openLevel(5, 3) stores 3 and opens level 4. It has to be
        // stored before the scene is created below.
        MenuStage::setInt("currentlevle_mode_" + std::to_string(mode) + "_1", level);
        ke::Director::getInstance()->runWithScene(GameScene::scene());
        // Two frames let the director bring the scene up before the running round is asked for.
        // The result can be null, so callers assert it.
        m_stage->driver().frames(2);
        return GameScene::running();
    }
    static CycleHelpLayer* help(GameScene* round)
    {
        // A failed lookup and a child of another type both give null, as does a missing round.
        // Tests therefore assert the round first, so that null means there is no page.
        return round != nullptr ? dynamic_cast<CycleHelpLayer*>(round->getChildByTag(GameScene::kModeHelpTag)) : nullptr;
    }

    std::unique_ptr<RaceStage> m_stage;
};

// bodyPlacement() is static and needs no stage, so this is a plain TEST that runs without the
// generated package.
TEST(CycleHelpLayerPlacement, TheBodyStandsByModeAndLanguage)
{
    // Neither mode nor language decides alone. Mode 3 has offset 82 in "en" and "cn" but 66 in
    // "ja", while mode 1 goes from 60 in "en" to 86 in "ja". Mode 8 also takes its font from
    // AppState.
    struct Case {
        int mode;
        const char* lang;
        float offset;
        float scale;
    } cases[] = {
        {3, "en", 82, 0.9f}, {1, "ja", 86, 0.8f}, {0, "cn", 60, 1.0f}, {3, "cn", 82, 1.0f},
        {3, "ja", 66, 0.9f}, {1, "en", 60, 0.9f}, {8, "ja", 66, 0.9f}, {5, "en", 60, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.lang);
        const CycleHelpLayer::BodyPlacement p = CycleHelpLayer::bodyPlacement(c.mode, c.lang);
        EXPECT_FLOAT_EQ(p.offset, c.offset);
        EXPECT_FLOAT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.font, c.mode == 8 ? AppState::shared().fontZs31 : std::string("fonts/font_zs_3.fnt"));
    }
}

TEST_F(CycleHelpLayerTest, AModesFirstLevelWaitsForItsHelpPageAndStartsOnceOnTheFirstTouch)
{
    // The expected x is 400 minus the offset of the placement test, so mode 3 gives 318.
    // LanguageType::Other is expected to use the "en" row, with scale 0.9.
    struct Case {
        int mode;
        ke::LanguageType language;
        float x;
        float scale;
    } cases[] = {
        {3, ke::LanguageType::Other, 400 - 82, 0.9f},
        {1, ke::LanguageType::Japanese, 400 - 86, 0.8f},
        {0, ke::LanguageType::Chinese, 400 - 60, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The old stage has to be gone before the next is built. Assigning directly would
        // construct the new one first and run the old destructor after the new set-up.
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        // Set before openLevel() so that the page is created under this language.
        ke::Device::setLanguageOverride(c.language);
        GameScene* round = openLevel(c.mode, 0);
        ASSERT_NE(round, nullptr);
        CycleHelpLayer* page = help(round);
        ASSERT_NE(page, nullptr) << "the help page is over the first level";
        EXPECT_FALSE(page->isRaceHelp());
        const char* titleKey = nullptr;
        const char* bodyKey = nullptr;
        // Fills both keys and returns whether the mode has help texts. The title's key is then
        // used to check the label.
        ASSERT_TRUE(CycleHelpLayer::modeTexts(c.mode, titleKey, bodyKey));
        EXPECT_EQ(page->getChildByTag(CycleHelpLayer::kTitleTag)->getString(), CommFunc::getLocalizable(titleKey));
        ke::Node* body = page->getChildByTag(CycleHelpLayer::kBodyTag);
        EXPECT_FLOAT_EQ(body->getPositionX(), c.x);
        EXPECT_FLOAT_EQ(body->getPositionY(), 240);
        EXPECT_FLOAT_EQ(body->getScale(), c.scale);
        ke::Node* picture = page->getChildByTag(CycleHelpLayer::kPictureTag);
        EXPECT_FLOAT_EQ(picture->getPositionX(), 780);
        EXPECT_FLOAT_EQ(picture->getScale(), 0.8f);
        EXPECT_EQ(page->getChildByTag(CycleHelpLayer::kStartTag)->getString(), CommFunc::getLocalizable("level_tag"));

        // The round waits: no count-in, however long, and going to the background and back starts
        // nothing either.
        m_stage->wait(5);
        round->onPauseForeground();
        m_stage->wait(1);
        // Six seconds have passed by now, more than the 3.3 in which the round starts after the
        // touch below. A round that did not wait would already be playing.
        EXPECT_EQ(round->roundState(), GameScene::kReady);
        EXPECT_EQ(round->getChildByTag(kCountInTag), nullptr);
        // Two fingers in one batch start the round once.
        m_stage->driver().touchDown(ke::Vec2(200, 200), 0);
        // No frame runs between the four touch calls, so the second finger goes down before the
        // page has had a frame to disappear.
        m_stage->driver().touchDown(ke::Vec2(600, 300), 1);
        m_stage->driver().touchUp(ke::Vec2(200, 200), 0);
        m_stage->driver().touchUp(ke::Vec2(600, 300), 1);
        m_stage->driver().frames(1);
        EXPECT_EQ(help(round), nullptr);
        int digits = 0;
        // Counts the children one by one because getChildByTag() returns a single node and would
        // hide a second count-in.
        for (ke::Node* child : round->getChildren()) digits += child->getTag() == kCountInTag ? 1 : 0;
        EXPECT_EQ(digits, 1) << "one count-in";
        m_stage->wait(3.3);
        EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    }
}

TEST_F(CycleHelpLayerTest, LaterLevelsStartWithoutHelp)
{
    // A saved level of 3 opens the fourth level. The round has to reach kPlaying without any
    // touch, since no page holds it back.
    GameScene* round = openLevel(5, 3);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(help(round), nullptr);
    m_stage->wait(3.3);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
}

TEST_F(CycleHelpLayerTest, TheRacePageShowsTheRaceAndItsBodyUnderTheTitle)
{
    // The race page is put in an empty scene without a round, so the scene's child list alone
    // tells whether the page is still there.
    ke::Scene* scene = ke::Scene::create();
    CycleHelpLayer* page = CycleHelpLayer::createWithType(true);
    scene->addChild(page);
    ke::Director::getInstance()->runWithScene(scene);
    m_stage->driver().frames(1);
    ke::Node* title = page->getChildByTag(CycleHelpLayer::kTitleTag);
    ke::Node* body = page->getChildByTag(CycleHelpLayer::kBodyTag);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    // 0.8 of 480 puts the title at y = 384.
    EXPECT_FLOAT_EQ(title->getPositionY(), 0.8f * 480);
    EXPECT_FLOAT_EQ(title->getScale(), 0.9f);
    // Only the first escaped line break becomes a line break.
    EXPECT_EQ(body->getString(), "Every week brings special modes of 10 levels each.\nClear a mode, wait for its timer and race "
                                 "again for the ranking.");
    // Leaves 50 between the title's lower edge and the body's upper edge, with both placed by
    // their centres. The title's height is taken unscaled despite its scale of 0.9. With heights
    // of 40 and 100, the body would stand at 384 - 50 - 20 - 50 = 264.
    EXPECT_FLOAT_EQ(body->getPositionY(), title->getPositionY() - 50 - title->getContentSize().height / 2 -
                                              body->getContentSize().height / 2);
    EXPECT_EQ(page->getChildByTag(CycleHelpLayer::kPictureTag), nullptr);
    // A touch on the page does nothing; the page stays until its back button.
    m_stage->driver().tap(ke::Vec2(400, 200));
    m_stage->driver().frames(1);
    EXPECT_EQ(page->getParent(), scene);
    // The back item sits inside the page's menu, hence the two lookups.
    m_stage->menu().tapNode(page->getChildByTag(CycleHelpLayer::kMenuTag)->getChildByTag(CycleHelpLayer::kBackTag));
    m_stage->driver().frames(1);
    // The page was the scene's one child, so an empty list means it removed itself.
    EXPECT_TRUE(scene->getChildren().empty());
}

} // namespace
