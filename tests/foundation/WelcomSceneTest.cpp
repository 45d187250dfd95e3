// The welcome screen: logo fade, the game state set up right after it, and a toast shown over it
// in a screenshot of the running scene.
#include "FoundationStage.h"

#include "foundation/CommFunc.h"
#include "foundation/MyToast.h"
#include "foundation/WelcomScene.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"

#include "engine/base/Device.h"

#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class WelcomSceneTest : public ::testing::Test {
protected:
    // Looks the logo up anew at each call, through the first child of the running scene. It needs
    // a running scene that already has its welcome layer.
    static ke::Node* logo()
    {
        ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
        return scene->getChildren().front()->getChildByTag(WelcomScene::kLogoTag);
    }

    FoundationStage m_stage;
};

TEST_F(WelcomSceneTest, LogoFadesInThenTheGameStateIsSetUpOnce)
{
    std::vector<double> setUpAt;
    std::vector<int> logoOpacityThen;
    // Puts a recorder in place of the real set-up, so the test sees when the step runs and how far
    // the logo has faded by then. It is installed before the scene starts.
    WelcomScene::setSetUpStep([&] {
        setUpAt.push_back(ke::Director::getInstance()->getTotalTime());
        logoOpacityThen.push_back(logo()->getOpacity());
    });
    ke::Director::getInstance()->runWithScene(WelcomScene::scene());
    ASSERT_NE(logo(), nullptr);
    EXPECT_EQ(logo()->getPosition(), ke::Vec2(400, 240));
    EXPECT_EQ(logo()->getOpacity(), 0);

    m_stage.driver().advance(0.1);
    // Half of the 0.2 s fade gives about 128. One frame changes the opacity by about 21, so the
    // bounds allow the fade to be a frame early or late.
    EXPECT_GT(logo()->getOpacity(), 100);
    EXPECT_LT(logo()->getOpacity(), 160);
    EXPECT_TRUE(setUpAt.empty()) << "set up before the logo is shown";

    m_stage.driver().advance(2.0);
    // Two further seconds have gone by, so a step that repeated would show up as a second entry.
    // The assertion also protects the [0] reads below.
    ASSERT_EQ(setUpAt.size(), 1u);
    // Time moves in whole frames, so the step may come up to 1/60 s away from 0.2 s.
    EXPECT_NEAR(setUpAt[0], 0.2, 1.0 / 60 + 1e-6);
    EXPECT_EQ(logoOpacityThen[0], 255);
    // The recorder refers to this test's local vectors and must not stay installed once they are
    // gone.
    WelcomScene::setSetUpStep(nullptr);
}

// Counts exact matches in the half-open area from (x0, y0) up to but not including (x1, y1), so at
// most (x1 - x0) * (y1 - y0). Blended pixels, such as the soft edges of letters, do not count.
int countPixels(const ke::Image& image, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += kt::RenderHarness::at(image, x, y) == colour;
        }
    }
    return n;
}

TEST_F(WelcomSceneTest, ToastOverTheWelcomeScreenShowsInTheShareScreenshot)
{
    ke::Director::getInstance()->runWithScene(WelcomScene::scene());
    // Long enough for the logo to be fully shown. The picture is then taken 0.5 s into the toast's
    // life, well before its own fade begins.
    m_stage.driver().advance(0.5);
    MyToast::createWithText("Level saved");
    m_stage.driver().advance(0.5);

    CommFunc::ScreenShootAndroid();
    const std::string path = CommFunc::getSharePicturePath();
    std::vector<unsigned char> bytes = ke::FileUtils::getInstance()->readAll(path);
    ke::Image shot = ke::Image::decode(bytes.data(), bytes.size());
    // The pixel positions below assume the 800 wide stage, so a wrong size ends the test here.
    ASSERT_EQ(shot.width(), 800);
    // Kept beside the build for a look at it.
    std::filesystem::copy_file(path, KELVANE_BINARY_DIR "/tests/welcome_toast.png",
                               std::filesystem::copy_options::overwrite_existing);

    const std::uint32_t white = kt::rgba(255, 255, 255);
    const std::uint32_t logo = kt::rgba(0xe0, 0x40, 0x20);
    const std::uint32_t toast = kt::rgba(0x20, 0x30, 0x40);
    // The backdrop around, the logo (200 x 100 at the centre) above and below the toast, whose
    // 320 x 40 background is stretched to about 329 x 65 around the 110 x 16 text.
    EXPECT_EQ(kt::RenderHarness::at(shot, 20, 20), white);
    // The logo covers y from 190 to 290 and the toast roughly 207 to 273, so 284 and 196 fall into
    // the two strips of logo still visible.
    EXPECT_EQ(kt::RenderHarness::at(shot, 320, 284), logo);
    EXPECT_EQ(kt::RenderHarness::at(shot, 320, 196), logo);
    // The toast spans x from about 235 to 565. 245 and 555 lie within it but outside the logo's
    // 300 to 500, and 230 is already backdrop.
    EXPECT_EQ(kt::RenderHarness::at(shot, 245, 240), toast);
    EXPECT_EQ(kt::RenderHarness::at(shot, 555, 240), toast);
    EXPECT_EQ(kt::RenderHarness::at(shot, 230, 240), white);
    const int band = countPixels(shot, 250, 210, 550, 270, toast);
    const int text = countPixels(shot, 330, 225, 470, 255, white);
    // The band is 300 x 60 = 18000 pixels. Three quarters, 13500, must have the background colour;
    // the rest is left for the text.
    EXPECT_GT(band, 300 * 60 * 3 / 4) << "toast background pixels";
    EXPECT_GT(text, 400) << "text pixels on the toast";
}

// The same with the game's own pictures, fonts and texts (the generated package and its pack):
// the toast must stand out from the welcome screen shown just before it.
TEST_F(WelcomSceneTest, ToastShowsOverTheRealWelcomeScreen)
{
    const std::string package = KELVANE_PACKAGE_DIR;
    // Without the generated package there is nothing to compare, so the test is skipped and does
    // not fail.
    if (!std::filesystem::exists(package + "/RES_INFO")) {
        GTEST_SKIP() << "no generated package at " << package;
    }
    ke::FileUtils::getInstance()->setPackagePath(package);
    PackFileLoader::install();
    ke::Device::setLanguageOverride(ke::LanguageType::Other);

    ke::Director::getInstance()->runWithScene(WelcomScene::scene());
    m_stage.driver().advance(0.5);
    // Taken after the logo's fade and before the toast, so that the toast is the one thing
    // expected to differ in the later picture.
    const ke::Image before = m_stage.harness().capture();
    MyToast* toast = MyToast::createWithText("save_success");
    ASSERT_NE(toast, nullptr);
    // "save_success" is a key. An unknown key is shown unchanged, so any other text proves that
    // the lookup found an entry.
    EXPECT_NE(toast->getChildByTag(MyToast::kLabelTag)->getString(), "save_success") << "text from the tables";
    m_stage.driver().advance(0.5);

    CommFunc::ScreenShootAndroid();
    const std::string path = CommFunc::getSharePicturePath();
    std::vector<unsigned char> bytes = ke::FileUtils::getInstance()->readAll(path);
    const ke::Image shot = ke::Image::decode(bytes.data(), bytes.size());
    std::filesystem::copy_file(path, KELVANE_BINARY_DIR "/tests/welcome_toast_content.png",
                               std::filesystem::copy_options::overwrite_existing);
    // Undone before the size checks, which can leave the test early, so that the pack loader does
    // not stay active for other tests.
    PackFileLoader::uninstall();
    ResPackMgr::purge();
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 480);

    // Pixels that changed (ignoring alpha) around the centre and in the corners.
    auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Setting the lowest byte, where alpha sits, to 0xff on both sides leaves just the
                // colours to be compared.
                n += (kt::RenderHarness::at(shot, x, y) | 0xff) != (kt::RenderHarness::at(before, x, y) | 0xff);
            }
        }
        return n;
    };
    // At least half of the 200 x 50 area, more than 5000 pixels, has to differ.
    EXPECT_GT(changed(300, 215, 500, 265), 200 * 50 / 2) << "the toast covers the middle of the screen";
    // The corners must be identical. Changes there would mean that the screen itself had altered
    // between the pictures, and the count at the centre would prove nothing about the toast.
    EXPECT_EQ(changed(0, 0, 100, 100), 0);
    EXPECT_EQ(changed(700, 380, 800, 480), 0);
}

} // namespace
