// kelvane-pack's judgement on real photographs edited as an artist edits them and saved as JPEG:
// every edit is found where it was made, nothing else is, and pairs that are moved against each
// other or hold a change too small to play are refused with the reason.
#include "PhotoEdits.h"

#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/PictureCodec.h"
#include "tools/levelkit/PictureFit.h"
#include "tools/pack/PackOutput.h"
#include "tools/pack/PairJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using levelkit::Image;
using levelkit::Rect;
using photo::Edit;

// Both pictures through JPEG, at different qualities: the original as the camera saved it, the
// changed one as the artist's editor did.
pack::PairVerdict judgeAsJpeg(const std::string& name, const Image& base, const Image& altered, int differences) {
    Image a, b;
    EXPECT_TRUE(levelkit::PictureCodec::decode(levelkit::PictureCodec::encodeJpeg(base, 92), a));
    EXPECT_TRUE(levelkit::PictureCodec::decode(levelkit::PictureCodec::encodeJpeg(altered, 85), b));
    pack::JudgeOptions options;
    options.differences = differences;
    options.jpeg = true;
    pack::PairVerdict v = pack::PairJudge::judge(name, a, b, options);
    // KELVANE_PACK_SHEETS=DIR keeps the contact sheets to look at.
    if (const char* dir = std::getenv("KELVANE_PACK_SHEETS"))
        pack::PackOutput::writeSheet(v, std::string(dir) + "/" + name + ".png");
    return v;
}

std::string reasons(const pack::PairVerdict& v) {
    std::string s;
    for (const auto& r : v.reasons)
        s += "\n  " + r;
    return s;
}

double overlapOfSmaller(const Rect& a, const Rect& b) { return levelkit::FairnessRules::overlapShare(a, b); }

TEST(PairJudgePhoto, FindsEveryEditAndNothingElse) {
    for (const photo::EditedPhoto& p : photo::editedPhotos()) {
        SCOPED_TRACE(p.file);
        const Image original = photo::load(p.file);
        ASSERT_FALSE(original.empty());
        Image edited = original;
        for (const auto& e : p.edits)
            photo::apply(edited, e);
        const pack::PairVerdict v = judgeAsJpeg(std::filesystem::path(p.file).stem().string(), original, edited, 5);
        EXPECT_TRUE(v.accepted) << reasons(v);
        // Every edit lies under one found difference...
        for (const auto& e : p.edits) {
            int hits = 0;
            for (const auto& d : v.differences)
                if (overlapOfSmaller(d.source, e.at) >= 0.5)
                    ++hits;
            EXPECT_EQ(hits, 1) << photo::name(e.kind) << " at " << e.at.x0 << "," << e.at.y0;
        }
        // ...and every found difference over an edit, no larger than a padded edit.
        for (const auto& d : v.differences) {
            bool edited = false;
            for (const auto& e : p.edits)
                if (overlapOfSmaller(d.source, e.at) >= 0.5 && d.source.width() <= e.at.width() + 24 &&
                    d.source.height() <= e.at.height() + 24)
                    edited = true;
            EXPECT_TRUE(edited) << "difference at " << d.source.x0 << "," << d.source.y0 << "-" << d.source.x1 << ","
                                << d.source.y1 << " matches no edit";
        }
    }
}

TEST(PairJudgePhoto, RefusesAPairMovedAgainstTheOriginal) {
    // The same photograph cut three pixels apart, with and without edits: a move, not changes.
    struct Case {
        int dx, dy;
        bool edits;
    };
    for (const Case c : {Case{3, 0, false}, Case{0, 3, true}, Case{-2, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const Image photoImage = photo::load("coffee.png");
        ASSERT_FALSE(photoImage.empty());
        Image edited = photoImage;
        const std::vector<photo::EditedPhoto> photos = photo::editedPhotos();
        if (c.edits)
            for (const auto& e : photos[0].edits)
                photo::apply(edited, e);
        const int w = photoImage.width - 8, h = photoImage.height - 8;
        const Image a = levelkit::PictureFit::crop(photoImage, {4, 4, 4 + w, 4 + h});
        const Image b = levelkit::PictureFit::crop(edited, {4 + c.dx, 4 + c.dy, 4 + c.dx + w, 4 + c.dy + h});
        const pack::PairVerdict v = judgeAsJpeg("moved", a, b, 5);
        EXPECT_FALSE(v.accepted);
        ASSERT_EQ(v.reasons.size(), 1u) << reasons(v);
        EXPECT_NE(v.reasons[0].find("moved by"), std::string::npos) << v.reasons[0];
        // The picture's content moves the other way from where it was cut.
        EXPECT_NEAR(v.alignment.dx, -c.dx, 0.3);
        EXPECT_NEAR(v.alignment.dy, -c.dy, 0.3);
        EXPECT_TRUE(v.differences.empty());
    }
}

// The photograph turned about its centre by `degrees` and scaled by `scale`, sampled bilinearly.
Image transformed(const Image& src, double degrees, double scale) {
    Image out(src.width, src.height);
    const double c = std::cos(degrees * 3.14159265358979 / 180) / scale, s = std::sin(degrees * 3.14159265358979 / 180) / scale;
    const double cx = src.width / 2.0, cy = src.height / 2.0;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const double u = c * (x + 0.5 - cx) + s * (y + 0.5 - cy) + cx - 0.5;
            const double v = -s * (x + 0.5 - cx) + c * (y + 0.5 - cy) + cy - 0.5;
            const int x0 = std::clamp(static_cast<int>(std::floor(u)), 0, src.width - 2);
            const int y0 = std::clamp(static_cast<int>(std::floor(v)), 0, src.height - 2);
            const double fx = std::clamp(u - x0, 0.0, 1.0), fy = std::clamp(v - y0, 0.0, 1.0);
            int rgb[3];
            for (int ch = 0; ch < 3; ++ch) {
                auto at = [&](int xx, int yy) { return static_cast<double>((src.at(xx, yy) >> (16 - 8 * ch)) & 0xFF); };
                rgb[ch] = static_cast<int>(std::lround((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                                       (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy));
            }
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = photo::rgb(rgb[0], rgb[1], rgb[2]);
        }
    return out;
}

TEST(PairJudgePhoto, RefusesScaledAndTurnedPairs) {
    const Image photoImage = photo::load("astronaut.png");
    ASSERT_FALSE(photoImage.empty());
    struct Case {
        double degrees, scale;
        const char* named;
    };
    for (const Case c : {Case{0, 1.01, "scaled by"}, Case{0.5, 1, "turned by"}, Case{-0.4, 1.005, "turned by"}}) {
        SCOPED_TRACE(c.named + std::to_string(c.degrees));
        const pack::PairVerdict v = judgeAsJpeg("turned", photoImage, transformed(photoImage, c.degrees, c.scale), 5);
        EXPECT_FALSE(v.accepted);
        ASSERT_EQ(v.reasons.size(), 1u) << reasons(v);
        EXPECT_NE(v.reasons[0].find(c.named), std::string::npos) << v.reasons[0];
        EXPECT_NEAR(v.alignment.rotation, c.degrees, 0.05);
        EXPECT_NEAR(v.alignment.scale, c.scale, 0.002);
    }
    // Sampled the same way without a turn, the pair still lies on itself: nothing is refused for it.
    const pack::PairVerdict same = judgeAsJpeg("unturned", photoImage, transformed(photoImage, 0, 1), 5);
    EXPECT_LT(same.alignment.worst, 0.5);
}

TEST(PairJudgePhoto, RefusesASpeckBelowTheFairnessLimits) {
    const photo::EditedPhoto p = photo::editedPhotos()[1];
    const Image original = photo::load(p.file);
    ASSERT_FALSE(original.empty());
    Image edited = original;
    for (const auto& e : p.edits)
        photo::apply(edited, e);
    // A speck of 6 x 6 pixels on the backdrop: plainly there, too small to tap.
    const Rect speck{440, 20, 446, 26};
    photo::apply(edited, {Edit::Speck, speck});
    const pack::PairVerdict v = judgeAsJpeg("speck", original, edited, 5);
    EXPECT_FALSE(v.accepted);
    bool named = false;
    for (const auto& r : v.reasons)
        if (r.find("150 needed") != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << reasons(v);
    ASSERT_EQ(v.differences.size(), 6u) << reasons(v);
    int small = 0;
    for (const auto& d : v.differences)
        if (!d.problems.empty()) {
            ++small;
            EXPECT_GE(overlapOfSmaller(d.source, speck), 0.5);
        }
    EXPECT_EQ(small, 1);
}

TEST(PairJudgePhoto, IdenticalPicturesHoldNoDifference) {
    // Only coding noise between the two files: nothing to find.
    const Image original = photo::load("rocket.jpg");
    ASSERT_FALSE(original.empty());
    const pack::PairVerdict v = judgeAsJpeg("same", original, original, 5);
    EXPECT_TRUE(v.differences.empty()) << reasons(v);
    ASSERT_EQ(v.reasons.size(), 1u);
    EXPECT_EQ(v.reasons[0], "found 0 differences, 5 needed");
}

} // namespace
