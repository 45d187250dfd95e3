// The pair check: changed pixels outside the rectangles, the fairness rules on every rectangle,
// rectangle rules, record sizes, and the JPEG thresholds.
#include "tools/levelkit/PairChecker.h"

#include "tools/ToolFixtures.h"

#include <gtest/gtest.h>

using levelkit::DifferenceRecord;
using levelkit::Image;
using levelkit::PairChecker;
using levelkit::PairCheckOptions;
using levelkit::Rect;

namespace {

// Runs PairChecker::check on small painted pictures and looks for parts of the problem lines it
// returns. A flat grey base is copied and painted over, so the tests know exactly which pixels
// differ, and the record of rectangles is then held against those changes. An empty result stands
// for a sound pair. The helper below puts the returned lines into the failure messages, so a
// failing case shows what the checker reported.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

} // namespace

TEST(PairCheckerTest, HoldsChangesAgainstTheirRectangles) {
    // Base grey; the altered picture has a dark 20 x 20 square at (100, 100) and a light one at (200, 40).
    const Image base = flatPicture(0x808080);
    Image altered = base;
    paint(altered, 100, 100, 120, 120, 0x202020);
    paint(altered, 200, 40, 220, 60, 0xE0E0E0);
    // Each rectangle is its painted square grown by 3 px per side: 100 - 3 = 97 and 120 + 3 = 123,
    // with right and bottom exclusive.
    const Rect a{97, 97, 123, 123}, b{197, 37, 223, 63};

    struct Case {
        const char* what;
        std::vector<Rect> rects;
        int expectedCount;
        const char* problem;  // a part of the expected problem line, or nullptr for a sound pair
    };
    // Numbers behind some cases: {126, ...} starts 3 px right of a's edge at 123, under the 6
    // needed; {150, 0, 260, 80} is 110 wide, over 100; {350, 330, 370, 350} passes both 360 and
    // 340.
    const Case cases[] = {
        {"exact record", {a, b}, 2, nullptr},
        {"tight record", {{100, 100, 120, 120}, {200, 40, 220, 60}}, 2, nullptr},
        {"2 px short: within the allowance", {{102, 102, 118, 118}, b}, 2, nullptr},
        {"thinner than a fingertip", {{97, 97, 123, 123}, {195, 38, 225, 53}}, 2, "shorter side of 15, 16 needed"},
        {"3 px short", {{103, 103, 117, 117}, b}, 2, "outside every difference"},
        {"one change without rectangle", {a}, 0, "outside every difference"},
        {"shifted 10 px right", {{107, 97, 133, 123}, b}, 2, "outside every difference"},
        {"shifted 10 px up", {{97, 87, 123, 113}, b}, 2, "outside every difference"},
        {"rectangle over an unchanged place", {a, b, {300, 300, 330, 330}}, 0, "changes 0 pixels, 150 needed"},
        {"wrong count", {a, b}, 5, "5 expected"},
        {"too small", {a, {205, 45, 215, 55}}, 2, "shorter side of 10"},
        {"too large", {a, {150, 0, 260, 80}}, 2, "sides must be at most 100"},
        {"too close", {a, {126, 100, 150, 124}, b}, 0, "closer than 6"},
        {"outside the picture", {a, {350, 330, 370, 350}, b}, 0, "leaves the picture"},
    };
    for (const auto& c : cases) {
        PairCheckOptions o;
        o.expectedCount = c.expectedCount;
        const auto problems = PairChecker::check(base, altered, c.rects, o);
        const std::string shown = std::string(c.what) + ": record " + DifferenceRecord::format(c.rects) + joined(problems);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << shown;
        } else {
            // One bad record may break several rules at once, so the expected text may stand in
            // any of the lines. The 15 px high rectangle, for example, also leaves rows 53 to 59
            // of the light square uncovered.
            bool found = false;
            for (const auto& p : problems)
                found = found || p.find(c.problem) != std::string::npos;
            EXPECT_TRUE(found) << shown << "\n  expected a problem with \"" << c.problem << "\"";
        }
    }
}

TEST(PairCheckerTest, AHueShiftWithoutLightnessContrastIsNotFair) {
    // Red and a green of about the same lightness: a colour-blind player cannot tell them apart.
    const std::uint32_t red = 0xC80000;
    // With the common luma weights 0.299 and 0.587, red 200 gives about 59.8 and green 102 about
    // 59.9.
    const std::uint32_t green = 0x006600;
    Image base = flatPicture(0x808080);
    paint(base, 100, 100, 130, 130, red);
    Image altered = base;
    paint(altered, 100, 100, 130, 130, green);
    const auto problems = PairChecker::check(base, altered, {{97, 97, 133, 133}}, PairCheckOptions{});
    // Without this the loop below would pass on an empty list. The loop then proves that lightness
    // is the only complaint, so the rectangle itself is sound.
    ASSERT_FALSE(problems.empty());
    for (const auto& p : problems)
        EXPECT_NE(p.find("changes lightness by"), std::string::npos) << joined(problems);
    EXPECT_NE(joined(problems).find("under normal vision"), std::string::npos) << joined(problems);
}

TEST(PairCheckerTest, JpegThresholdsIgnoreCodingNoiseOnly) {
    Image base = flatPicture(0x808080);
    Image altered = base;
    paint(altered, 100, 100, 120, 120, 0x202020);
    // This patch lies outside the only rectangle, so the PNG options must report it, in one line
    // for all its 64 pixels.
    paint(altered, 250, 250, 258, 258, 0x9C9C9C);  // 28 levels: noise for a JPEG, a change for a PNG
    const std::vector<Rect> rects = {{97, 97, 123, 123}};
    EXPECT_TRUE(PairChecker::check(base, altered, rects, PairChecker::optionsFor(true, 1)).empty());
    EXPECT_EQ(PairChecker::check(base, altered, rects, PairChecker::optionsFor(false, 1)).size(), 1u);
}

TEST(PairCheckerTest, RejectsPicturesOfAnotherSize) {
    // Both pictures share the wrong size, so comparing them with each other would find nothing.
    const Image small(180, 170);
    const auto problems = PairChecker::check(small, small, {}, PairCheckOptions{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("360x340"), std::string::npos) << problems[0];
}
