// The measures behind the fairness rules: lightness under the simulated visions, the overlap of
// rectangles between variants, and the likeness of base pictures at thumbnail size.
#include "tools/levelkit/FairnessRules.h"

#include "tools/ToolFixtures.h"
#include "tools/levelkit/Lightness.h"

#include <gtest/gtest.h>

using levelkit::FairnessRules;
using levelkit::Image;
using levelkit::Lightness;
using levelkit::Rect;
using levelkit::Thumbnail;
using levelkit::Vision;

TEST(FairnessRulesTest, LightnessFollowsCieLabAndTheSimulations) {
    struct Case {
        std::uint32_t rgb;
        Vision vision;
        double lightness;
    };
    const Case cases[] = {
        {0xFFFFFF, Vision::Normal, 100.0},      {0x000000, Vision::Normal, 0.0},
        {0x777777, Vision::Normal, 50.03},      {0xFF0000, Vision::Normal, 53.24},
        {0x00FF00, Vision::Normal, 87.73},      {0x0000FF, Vision::Normal, 32.30},
        // Greys look the same to everyone: the simulations keep them.
        {0x777777, Vision::Deuteranopia, 50.03}, {0x777777, Vision::Protanopia, 50.03},
        {0x777777, Vision::Tritanopia, 50.03},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Lightness::of(c.rgb, c.vision), c.lightness, 0.05)
            << std::hex << c.rgb << std::dec << " under " << Lightness::name(c.vision);
    // Red looks much darker to a protanope, and the order of visions in all() is kAllVisions'.
    EXPECT_LT(Lightness::of(0xFF0000, Vision::Protanopia), Lightness::of(0xFF0000, Vision::Normal) - 10);
    const auto all = Lightness::all(0x3A86FF);
    for (std::size_t v = 0; v < all.size(); ++v)
        EXPECT_DOUBLE_EQ(all[v], Lightness::of(0x3A86FF, Lightness::kAllVisions[v])) << v;
}

TEST(FairnessRulesTest, SharedRectanglesOverlapByMoreThanHalfTheSmallerOne) {
    const Rect a{0, 0, 40, 40};
    EXPECT_DOUBLE_EQ(FairnessRules::overlapShare(a, {20, 0, 60, 40}), 0.5);
    EXPECT_DOUBLE_EQ(FairnessRules::overlapShare(a, {10, 10, 30, 30}), 1.0);
    EXPECT_DOUBLE_EQ(FairnessRules::overlapShare(a, {40, 0, 80, 40}), 0.0);
    // Half the smaller one is not yet shared; a little more is.
    EXPECT_EQ(FairnessRules::sharedRectangles({{a}, {{20, 0, 60, 40}}}), 0);
    EXPECT_EQ(FairnessRules::sharedRectangles({{a}, {{19, 0, 59, 40}}}), 1);
    // Pairs within one variant do not count; every pair across variants does.
    EXPECT_EQ(FairnessRules::sharedRectangles({{a, {100, 100, 140, 140}}, {a}, {a, {101, 101, 140, 140}}}), 4);
}

TEST(FairnessRulesTest, ThumbnailsTellScenesApart) {
    Image sky = flatPicture(0x406080);
    paint(sky, 0, 170, 360, 340, 0x305020);
    Image lower = flatPicture(0x406080);
    paint(lower, 0, 230, 360, 340, 0x305020);
    Image brighter = flatPicture(0x80A0C0);
    paint(brighter, 0, 170, 360, 340, 0x609040);
    const Thumbnail a(sky), b(lower), c(brighter);
    EXPECT_NEAR(a.similarity(a), 1.0, 1e-6);
    // Correlation ignores brightness and contrast: the same layout brighter is the same scene.
    EXPECT_NEAR(a.similarity(c), 1.0, 1e-3);
    EXPECT_LT(a.similarity(b), FairnessRules::kMaxBaseSimilarity);
    EXPECT_NEAR(Thumbnail(flatPicture()).similarity(Thumbnail(flatPicture())), 1.0, 1e-9);
    EXPECT_EQ(Thumbnail(flatPicture()).similarity(a), 0.0);
    EXPECT_TRUE(Thumbnail().empty());
}
