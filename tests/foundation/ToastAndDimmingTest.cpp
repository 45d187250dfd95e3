// Toasts (layout, texts, timing) and the dimming layer's fades.
#include "FoundationStage.h"

#include "foundation/BlackBackLayer.h"
#include "foundation/MyToast.h"

#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class ToastTest : public ::testing::Test {
protected:
    std::string labelText(MyToast* toast) { return toast->getChildByTag(MyToast::kLabelTag)->getString(); }

    FoundationStage m_stage;
};

TEST_F(ToastTest, ShowsLocalizedTextsAndPlainTextsUnchanged)
{
    m_stage.runEmptyScene();
    struct Case {
        bool escaped; // createWithTextS
        std::string given;
        std::string shown;
    };
    const Case cases[] = {
        {false, "missing_key", "missing_key"},
        {false, "Saved!", "Saved!"}, // an already localized text is no key
        {true, "one\\ntwo", "one\ntwo"},
        {true, "a\\nb\\nc\\nd\\ne", "a\nb\nc\nd\\ne"}, // three breaks, the fourth stays as typed
        {true, "end\\", "end\\"},
        {true, "\\\\n", "\\\n"},
    };
    for (const Case& c : cases) {
        MyToast* toast = c.escaped ? MyToast::createWithTextS(c.given) : MyToast::createWithText(c.given);
        ASSERT_NE(toast, nullptr) << c.given;
        EXPECT_EQ(labelText(toast), c.shown) << (c.escaped ? "createWithTextS " : "createWithText ") << c.given;
        EXPECT_EQ(toast->getParent(), ke::Director::getInstance()->getRunningScene()) << c.given;
    }
    // Four escaped breaks make four lines (three breaks), not five.
    MyToast* toast = MyToast::createWithTextS("a\\nb\\nc\\nd\\ne");
    auto* label = static_cast<ke::LabelBMFont*>(toast->getChildByTag(MyToast::kLabelTag));
    EXPECT_EQ(label->getLineCount(), 4u);
}

TEST_F(ToastTest, TwoToastsOverlapAndEachGoesAwayTwoPointThreeSecondsAfterItCame)
{
    ke::Scene* scene = m_stage.runEmptyScene();
    ke::RefGuard<MyToast> first(MyToast::createWithText("first"));
    m_stage.driver().advance(1.0);
    ke::RefGuard<MyToast> second(MyToast::createWithText("second"));

    struct Check {
        double at; // seconds after the first toast
        bool firstShown;
        bool secondShown;
    };
    const Check checks[] = {{1.5, true, true}, {2.25, true, true}, {2.35, false, true}, {3.25, false, true},
                            {3.35, false, false}};
    double now = 1.0;
    for (const Check& c : checks) {
        m_stage.driver().advance(c.at - now);
        now = c.at;
        EXPECT_EQ(first.get()->getParent() == scene, c.firstShown) << "first toast at " << c.at << " s";
        EXPECT_EQ(second.get()->getParent() == scene, c.secondShown) << "second toast at " << c.at << " s";
    }
}

TEST_F(ToastTest, FadesLabelAndBackgroundDuringItsLastThreeTenths)
{
    m_stage.runEmptyScene();
    MyToast* toast = MyToast::createWithText("fading");
    ke::Node* label = toast->getChildByTag(MyToast::kLabelTag);
    m_stage.driver().advance(1.95);
    EXPECT_EQ(label->getOpacity(), 255);
    m_stage.driver().advance(0.2); // 2.15 s: half-way through the fade
    EXPECT_GT(label->getOpacity(), 60);
    EXPECT_LT(label->getOpacity(), 200);
}

TEST_F(ToastTest, WrapsLongTextsToTheBackgroundWidthInsideItsRim)
{
    m_stage.runEmptyScene();
    // 40 box glyphs of 10 points are 400 points wide, more than the background.
    const std::string longText(40, 'x');
    // The background is stretched by (w + 3) / w of the unwrapped label width w = 400, at most to
    // the window less its margins. The label wraps at that width less the caller's margin, or
    // inside the rim where its lines would cover it (createWithText's full width).
    const float designed = FoundationStage::kToastBgWidth * 403.0f / 400.0f;
    const float rim = 2 * MyToast::kTextInsetX;
    struct Case {
        bool escaped; // createWithTextS
        float windowWidth;
        float wrap;
    };
    const Case cases[] = {
        {false, 800, designed - rim},
        {true, 800, designed - 20.0f},
        {false, 320, 320 - 2 * MyToast::kWindowMargin - rim},
        {true, 320, 320 - 2 * MyToast::kWindowMargin - 20.0f},
    };
    for (const Case& c : cases) {
        ke::Director::getInstance()->setWinSize(ke::Size(c.windowWidth, 480));
        const std::string what = std::string(c.escaped ? "createWithTextS" : "createWithText") +
                                 " in a window " + std::to_string(static_cast<int>(c.windowWidth)) + " wide";
        MyToast* toast = c.escaped ? MyToast::createWithTextS(longText) : MyToast::createWithText(longText);
        auto* label = static_cast<ke::LabelBMFont*>(toast->getChildByTag(MyToast::kLabelTag));
        EXPECT_EQ(label->getLineCount(), 2u) << what;
        EXPECT_FLOAT_EQ(label->getWidth(), c.wrap) << what;
        EXPECT_FLOAT_EQ(label->getScale(), 1.0f) << what;
        EXPECT_EQ(label->getPosition(), ke::Vec2(c.windowWidth / 2, 240)) << what;
    }
    ke::Director::getInstance()->setWinSize(ke::Size(800, 480));
}

// Headless, the stretched background is drawn from a copy stretched once: a batch of toasts on one
// spot (a failed request for each race mode) must look as the picture stretched by the renderer,
// pixel for pixel within the blend's rounding, while shown and while it fades. A patterned
// picture shows a sampling a pixel off; an odd stretch (not a whole factor) shows a rounding one.
TEST_F(ToastTest, ABatchOfStretchedToastsLooksAsTheRendererStretchesThePicture)
{
    ke::Image pattern(FoundationStage::kToastBgWidth, FoundationStage::kToastBgHeight);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                             static_cast<std::uint8_t>((x ^ y) * 5), static_cast<std::uint8_t>(120 + (x + y) % 120));
    ASSERT_TRUE(pattern.savePNG(m_stage.packageDir() + "/common/toast_bg.png"));
    ke::Scene* scene = m_stage.runEmptyScene();
    const int kBatch = 4;
    std::vector<MyToast*> batch;
    for (int i = 0; i < kBatch; ++i)
        batch.push_back(MyToast::createWithText("a text of some length"));
    ke::Node* first = batch.front()->getChildByTag(MyToast::kBackgroundTag);
    ASSERT_NE(first->getScaleX(), 1.0f);
    ASSERT_NE(first->getScaleY(), 1.0f);

    // The same batch with plain sprites of the picture stretched alike, drawn by the renderer.
    auto plainBatch = [&] {
        std::vector<ke::Sprite*> plain;
        for (MyToast* toast : batch) {
            ke::Node* background = toast->getChildByTag(MyToast::kBackgroundTag);
            ke::Sprite* sprite = ke::Sprite::create("common/toast_bg.png");
            sprite->setScaleX(background->getScaleX());
            sprite->setScaleY(background->getScaleY());
            sprite->setPosition(background->getPosition());
            sprite->setOpacity(background->getOpacity());
            background->setVisible(false);
            toast->addChild(sprite, 0);
            plain.push_back(sprite);
        }
        return plain;
    };
    auto maxDifference = [](const ke::Image& a, const ke::Image& b) {
        int worst = 0;
        for (std::size_t i = 0; i < a.data().size(); ++i)
            worst = std::max(worst, std::abs(int(a.data()[i]) - int(b.data()[i])));
        return worst;
    };
    // The renderer blends a 1:1 copy with rounding of its own: a 255th or two per toast, shown and
    // fading (the faded copy carries its alpha in its pixels), a few over the batch; a picture
    // sampled a pixel off differs by far more.
    struct Moment {
        double at;
        int tolerance;
    };
    double now = 0;
    for (const Moment m : {Moment{0.5, 4}, Moment{2.15, 6}}) {
        const double at = m.at;
        m_stage.driver().advance(at - now);
        now = at;
        const ke::Image toasts = m_stage.harness().capture();
        std::vector<ke::Sprite*> plain = plainBatch();
        const ke::Image expected = m_stage.harness().capture();
        ASSERT_EQ(toasts.width(), expected.width());
        EXPECT_LE(maxDifference(toasts, expected), m.tolerance) << "at " << at << " s";
        for (std::size_t i = 0; i < batch.size(); ++i) {
            plain[i]->removeFromParent();
            batch[i]->getChildByTag(MyToast::kBackgroundTag)->setVisible(true);
        }
    }
    EXPECT_EQ(batch.front()->getParent(), scene);
}

TEST_F(ToastTest, NoSceneNoToast)
{
    EXPECT_EQ(MyToast::createWithText("nowhere"), nullptr);
    EXPECT_EQ(MyToast::createWithTextS("nowhere"), nullptr);
}

class BlackBackLayerTest : public ::testing::Test {
protected:
    FoundationStage m_stage;
};

TEST_F(BlackBackLayerTest, FadesInToHalfDimmingAndOutUntilItRemovesItself)
{
    ke::Scene* scene = m_stage.runEmptyScene();
    BlackBackLayer* dim = BlackBackLayer::create();
    ke::RefGuard<BlackBackLayer> keep(dim);
    EXPECT_EQ(dim->getContentSize(), ke::Director::getInstance()->getWinSize());
    EXPECT_EQ(dim->getColor(), ke::Color3B(0, 0, 0));
    scene->addChild(dim, 0, 90000);

    struct Step {
        double advance;
        int opacity;   // -1: removed
    };
    const Step fadeIn[] = {{0.1, 24}, {0.15, 60}, {0.25, 120}, {1.0, 120}};
    double t = 0;
    for (const Step& s : fadeIn) {
        m_stage.driver().advance(s.advance);
        t += s.advance;
        EXPECT_EQ(dim->getOpacity(), s.opacity) << "fade in at " << t << " s";
    }

    dim->disappear();
    const Step fadeOut[] = {{0.25, 60}, {0.15, 24}, {0.1, -1}};
    t = 0;
    for (const Step& s : fadeOut) {
        m_stage.driver().advance(s.advance);
        t += s.advance;
        if (s.opacity < 0) {
            EXPECT_EQ(dim->getParent(), nullptr) << "fade out at " << t << " s";
            EXPECT_EQ(scene->getChildByTag(90000), nullptr);
        } else {
            EXPECT_EQ(dim->getOpacity(), s.opacity) << "fade out at " << t << " s";
            EXPECT_EQ(dim->getParent(), scene) << "fade out at " << t << " s";
        }
    }
}

TEST_F(BlackBackLayerTest, DisappearingDuringTheFadeInFadesOutFromFullDimming)
{
    ke::Scene* scene = m_stage.runEmptyScene();
    BlackBackLayer* dim = BlackBackLayer::create();
    scene->addChild(dim);
    m_stage.driver().advance(0.1);
    dim->disappear();
    m_stage.driver().advance(0.25);
    EXPECT_EQ(dim->getOpacity(), 60);
    m_stage.driver().advance(0.3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
