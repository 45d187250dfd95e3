// Toasts (layout, texts, timing) and the dimming layer's fades.
#include "FoundationStage.h"

#include "foundation/BlackBackLayer.h"
#include "foundation/MyToast.h"

#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

class ToastTest : public ::testing::Test {
protected:
    // Needs a toast that is not null, so callers assert that first.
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
    // The C++ literals are escaped once more: "\\n" is a backslash and an n as typed, "\n" a real
    // line break. In the last case two backslashes precede the n; the first stays and the second
    // forms the break.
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

// A toast lives 2.3 s. The first comes at 0 and goes at 2.3, the second comes at 1.0 and goes at
// 3.3. The checks lie 0.05 s to either side of both ends, and the one at 1.5 shows that a new
// toast does not replace the old one.
TEST_F(ToastTest, TwoToastsOverlapAndEachGoesAwayTwoPointThreeSecondsAfterItCame)
{
    ke::Scene* scene = m_stage.runEmptyScene();
    // The guard keeps the toast alive after it has left the scene, so getParent() can still be
    // asked in the later checks.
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
        // The table holds absolute times but the driver takes steps: going from 1.0 to the first
        // check at 1.5 advances 0.5 s.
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
    // The fade runs from 2.0 to 2.3 s, so at 1.95 s the label is still opaque. At 2.15 s it should
    // be near 127, and the wide bounds leave room for frame timing.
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
    // The inset applies on the left and on the right, hence twice.
    const float rim = 2 * MyToast::kTextInsetX;
    struct Case {
        bool escaped; // createWithTextS
        float windowWidth;
        float wrap;
    };
    // In the 800 wide window the stretched background sets the width, in the 320 wide one the
    // window less its margins does. The expected wrap is what remains after the rim for
    // createWithText, or after a margin of 20 for createWithTextS.
    const Case cases[] = {
        {false, 800, designed - rim},
        {true, 800, designed - 20.0f},
        {false, 320, 320 - 2 * MyToast::kWindowMargin - rim},
        {true, 320, 320 - 2 * MyToast::kWindowMargin - 20.0f},
    };
    for (const Case& c : cases) {
        // Set before the toast is created, because its layout is worked out from the window size
        // at that moment.
        ke::Director::getInstance()->setWinSize(ke::Size(c.windowWidth, 480));
        const std::string what = std::string(c.escaped ? "createWithTextS" : "createWithText") +
                                 " in a window " + std::to_string(static_cast<int>(c.windowWidth)) + " wide";
        MyToast* toast = c.escaped ? MyToast::createWithTextS(longText) : MyToast::createWithText(longText);
        auto* label = static_cast<ke::LabelBMFont*>(toast->getChildByTag(MyToast::kLabelTag));
        EXPECT_EQ(label->getLineCount(), 2u) << what;
        EXPECT_FLOAT_EQ(label->getWidth(), c.wrap) << what;
        // A long text gets a second line and is not scaled down to fit the width.
        EXPECT_FLOAT_EQ(label->getScale(), 1.0f) << what;
        EXPECT_EQ(label->getPosition(), ke::Vec2(c.windowWidth / 2, 240)) << what;
    }
    // The director is shared, so the usual size is put back for the tests that follow.
    ke::Director::getInstance()->setWinSize(ke::Size(800, 480));
}

// No scene is run here, so there is nothing to attach a toast to. Both creators then return
// nullptr, a result callers have to expect.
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
    // The layer takes itself out of the scene at the end of the fade, and the guard keeps it valid
    // for the getParent() check after that.
    ke::RefGuard<BlackBackLayer> keep(dim);
    EXPECT_EQ(dim->getContentSize(), ke::Director::getInstance()->getWinSize());
    EXPECT_EQ(dim->getColor(), ke::Color3B(0, 0, 0));
    scene->addChild(dim, 0, 90000);

    struct Step {
        double advance;
        int opacity;   // -1: removed
    };
    // Each advance is counted from the step before, giving 0.1, 0.25, 0.5 and 1.5 s. The opacity
    // rises evenly to 120 in 0.5 s, so 0.1 s gives 120 * 0.1 / 0.5 = 24, and the last step shows
    // that it stays at 120.
    const Step fadeIn[] = {{0.1, 24}, {0.15, 60}, {0.25, 120}, {1.0, 120}};
    double t = 0;
    for (const Step& s : fadeIn) {
        m_stage.driver().advance(s.advance);
        t += s.advance;
        EXPECT_EQ(dim->getOpacity(), s.opacity) << "fade in at " << t << " s";
    }

    dim->disappear();
    // The same slope downwards: 60 after 0.25 s, 24 after 0.4 s, and at 0.5 s the layer is gone
    // instead of staying in the scene at opacity 0.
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
    // After 0.1 s the dimming stands at 24, yet the fade-out starts from 120, so 0.25 s later it
    // is 60. Starting from the current value would give 12.
    dim->disappear();
    m_stage.driver().advance(0.25);
    EXPECT_EQ(dim->getOpacity(), 60);
    m_stage.driver().advance(0.3);
    // By now 0.55 s have passed since disappear(), more than the fade takes. No guard holds the
    // layer in this test, so the scene is asked and dim is not touched again.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
