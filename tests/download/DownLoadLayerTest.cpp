// The level pack download screen and the result screen's download offer, without a server: pack
// checks, the host's network answers, the buttons and the status texts.
#include "support/ProgressionStage.h"
#include "support/StageSetup.h"

#include "download/DownLoadLayer.h"
#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "progression/ResultScene.h"

#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

using kt::centreOf;
using kt::toastShown;

class DownLoadLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package in this build";
        m_stage = std::make_unique<ProgressionStage>();
    }

    // An empty scene with the download screen for the slot at `chapter` added as the menu would.
    DownLoadLayer* open(int chapter)
    {
        ProgressionStage::setInt("iStart_1", chapter);
        ke::Scene* scene = ke::Scene::create();
        kt::showScene(scene);
        m_stage->driver().frames(1);
        DownLoadLayer* layer = DownLoadLayer::create();
        scene->addChild(layer, 100, DownLoadLayer::kMenuTag);
        m_stage->driver().frames(2);
        return layer;
    }

    bool screenShown() const
    {
        ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
        return scene && scene->getChildByTag(DownLoadLayer::kMenuTag) != nullptr;
    }

    std::unique_ptr<ProgressionStage> m_stage;
};

} // namespace

TEST_F(DownLoadLayerTest, ThePackOfTheChapterDecidesWhetherTheScreenStays)
{
    const struct {
        int chapter;
        const char* folder; // made under tmpDir with `files` files
        int files;
        bool stays;
    } cases[] = {
        {12, "test", 78, false},        // 80 entries with "." and ".."
        {12, "test", 77, true},
        {21, "png_200_240", 148, true}, // 150 entries: chapters above 20 need 160
        {21, "png_200_240", 158, false},
        {13, nullptr, 0, true},
        {57, "png_560_600", 158, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " files " + std::to_string(c.files));
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>();
        if (c.folder) m_stage->makePackFolder(c.folder, c.files);
        DownLoadLayer* layer = open(c.chapter);
        EXPECT_EQ(screenShown(), c.stays);
        EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), c.stays ? "2000" : "2001");
        if (c.stays) {
            EXPECT_EQ(layer->packFolder(), LevelPacks::folderForChapter(c.chapter));
        }
    }
}

TEST_F(DownLoadLayerTest, OfflineTheDownloadButtonShowsTheToastAndTheScreenStaysUsable)
{
    DownLoadLayer* layer = open(13);
    ASSERT_TRUE(screenShown());
    ke::Node* download = layer->downloadButton();
    ASSERT_NE(download, nullptr);
    m_stage->driver().tap(centreOf(download));
    m_stage->driver().advance(0.5);
    EXPECT_TRUE(layer->isDownloading());
    EXPECT_EQ(HostCallLog::last("TransJNI.doReactive").value_or("<none>"), "252");

    HostEntry::netWorkStateDL(0);
    m_stage->driver().frames(2);
    EXPECT_FALSE(layer->isDownloading());
    EXPECT_TRUE(toastShown());

    // The back key's rule (the opener ignores it only while downloading) and the back button work again.
    ke::MenuItemImage* back = layer->backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEnabled());
    m_stage->driver().tap(centreOf(back));
    m_stage->driver().advance(0.5);
    EXPECT_FALSE(screenShown());
}

TEST_F(DownLoadLayerTest, ProgressShowsThePercentAndOneHundredEmptiesTheLabel)
{
    DownLoadLayer* layer = open(13);
    auto* label = dynamic_cast<ke::LabelBMFont*>(layer->getChildByTag(DownLoadLayer::kStatusTag));
    ASSERT_NE(label, nullptr);
    layer->onProgress(42);
    EXPECT_NE(label->getString().find("42"), std::string::npos) << label->getString();
    EXPECT_EQ(label->getString().find('%', label->getString().find("42") + 3), std::string::npos);
    layer->onProgress(100);
    EXPECT_EQ(label->getString(), "");
    layer->onError(MyAssetsManagerDelegateProtocol::ErrorCode::NETWORK);
    EXPECT_EQ(label->getString(), "network err");
}

TEST_F(DownLoadLayerTest, TheResultOfferWaitsForOneNetworkAnswerAndTakesSilenceAsOffline)
{
    ProgressionStage::setInt("iStart_1", 12);
    ProgressionStage::setInt("currentlevle_1", 9);
    ResultScene* layer = m_stage->showResult(true, 12, 9, 250, false);
    ASSERT_TRUE(layer->offerShown());
    ASSERT_NE(layer->downloadButton, nullptr);
    EXPECT_FALSE(layer->backButton->isVisible());

    // Two presses: one network check.
    HostCallLog::clear();
    m_stage->driver().tap(centreOf(layer->downloadButton));
    m_stage->driver().advance(0.5);
    m_stage->driver().tap(centreOf(layer->downloadButton));
    m_stage->driver().advance(0.5);
    EXPECT_EQ(layer->pressedTag, 2);
    EXPECT_EQ(HostCallLog::count("TransJNI.doReactive"), 1u);

    // The host never answers: after the wait the offer comes back, offline.
    m_stage->driver().advance(ResultScene::kNetAnswerSeconds + 0.5);
    EXPECT_EQ(layer->pressedTag, -1);
    EXPECT_TRUE(layer->backButton->isVisible());
    EXPECT_TRUE(toastShown());

    // An offline answer does the same; the button can be pressed again.
    m_stage->driver().tap(centreOf(layer->downloadButton));
    m_stage->driver().advance(0.5);
    EXPECT_EQ(layer->pressedTag, 2);
    HostEntry::netWorkStaters(0);
    m_stage->driver().frames(2);
    EXPECT_EQ(layer->pressedTag, -1);

    // Errors other than the network's also give the offer back.
    layer->downloadPercent = 30;
    layer->onError(MyAssetsManagerDelegateProtocol::ErrorCode::UNCOMPRESS);
    EXPECT_EQ(layer->downloadPercent, 0);
    EXPECT_EQ(layer->pressedTag, -1);
    EXPECT_TRUE(layer->backButton->isVisible());
}
