// Judging a studio picture pair (see PairJudge.h).
#include "tools/pack/PairJudge.h"

#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/PictureCodec.h"
#include "tools/levelkit/PictureFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pack {

using levelkit::ChangeMask;
using levelkit::ContentLayout;
using levelkit::Image;
using levelkit::Rect;

namespace {

// Decides whether two pictures make a playable pair. judgeFiles reads both files and hands the
// decoded pictures to judge, which crops them, keeps one copy at game size and a work copy up to
// 720 pixels wide, and checks alignment before it looks for changes. Three scales meet here:
// source pixels for messages, work pixels for measuring and picture units for the rules. The
// findings gather in one PairVerdict, whose reasons alone decide acceptance.
constexpr int kW = ContentLayout::kPictureWidth;
constexpr int kH = ContentLayout::kPictureHeight;

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ")";
}

std::string alignmentReason(const levelkit::Alignment& a, double toSource) {
    std::string what;
    auto add = [&](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
    const double move = std::hypot(a.dx, a.dy) * toSource;
    const double half = 0.5;
    if (move > half)
        add("moved by " + fixed(a.dx * toSource, 1) + ", " + fixed(a.dy * toSource, 1) + " px");
    if (std::abs(a.scale - 1) * 400 * toSource > half) // 400: about half the picture's diagonal
        add("scaled by " + fixed(100 * (a.scale - 1), 2) + " %");
    if (std::abs(a.rotation) * 3.14159 / 180 * 400 * toSource > half)
        add("turned by " + fixed(a.rotation, 2) + " degrees");
    if (what.empty())
        what = "out of line";
    return "the changed picture is " + what + " against the original (a corner lies " +
           fixed(a.worst * toSource, 1) + " px off, at most 1 px is allowed): the pictures must lie exactly on "
           "each other";
}

} // namespace

// An early return leaves the verdict partly filled: a size refusal carries no pictures, an
// alignment refusal carries them and the map but no differences, and searched stays false in both.
// Reasons found after the search add up instead.
PairVerdict PairJudge::judge(const std::string& name, const Image& sourceBase, const Image& sourceAltered,
                             const JudgeOptions& options) {
    PairVerdict v;
    v.name = name;
    if (sourceBase.width != sourceAltered.width || sourceBase.height != sourceAltered.height) {
        v.reasons.push_back("the pictures differ in size (" + std::to_string(sourceBase.width) + "x" +
                            std::to_string(sourceBase.height) + " and " + std::to_string(sourceAltered.width) + "x" +
                            std::to_string(sourceAltered.height) + "): both must be saved at the same size");
        return v;
    }
    const Rect crop = levelkit::PictureFit::centreCrop(sourceBase.width, sourceBase.height);
    if (crop.width() < kW || crop.height() < kH) {
        v.reasons.push_back("the pictures are " + std::to_string(sourceBase.width) + "x" +
                            std::to_string(sourceBase.height) + ", at least " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " is needed");
        return v;
    }
    if (!levelkit::PictureFit::hasGameShape(sourceBase.width, sourceBase.height))
        v.warnings.push_back("the pictures are " + std::to_string(sourceBase.width) + "x" +
                             std::to_string(sourceBase.height) + ", not of the game's shape (" + std::to_string(kW) +
                             " x " + std::to_string(kH) + "): the centre " + std::to_string(crop.width()) + "x" +
                             std::to_string(crop.height()) + " from " + std::to_string(crop.x0) + "," +
                             std::to_string(crop.y0) + " is used");

    // The pictures as the game shows them, and a larger copy to look for changes in.
    const Image croppedBase = levelkit::PictureFit::crop(sourceBase, crop);
    const Image croppedAltered = levelkit::PictureFit::crop(sourceAltered, crop);
    // A crop of 1440 x 1360 becomes 720 wide and 720 * 1360 / 1440 = 680 high. A crop 720 wide or
    // narrower keeps its size, as the work copy is never enlarged.
    const int workW = std::min(crop.width(), kWorkWidth);
    const int workH = workW == crop.width()
                          ? crop.height()
                          : static_cast<int>(std::lround(static_cast<double>(workW) * crop.height() / crop.width()));
    const Image workBase = levelkit::PictureFit::resize(croppedBase, workW, workH);
    const Image workAltered = levelkit::PictureFit::resize(croppedAltered, workW, workH);
    v.base = levelkit::PictureFit::resize(croppedBase, kW, kH);
    v.altered = levelkit::PictureFit::resize(croppedAltered, kW, kH);
    v.map = levelkit::ChangeRegions::difference(v.base, v.altered);
    const double toSource = static_cast<double>(crop.width()) / workW; // source pixels per work pixel

    // 1. Alignment: a moved, scaled or turned picture differs everywhere; that is no set of differences.
    v.alignment = levelkit::PairAlignment::measure(workBase, workAltered);
    // worst is in work pixels, the limit in source pixels: with a crop 1440 wide, 0.6 * 2 = 1.2 is
    // over the default 1.0 and refuses the pair.
    if (v.alignment.measured && v.alignment.worst * toSource > options.maxMisalignment) {
        v.reasons.push_back(alignmentReason(v.alignment, toSource));
        return v;
    }
    if (!v.alignment.measured)
        v.warnings.push_back("the alignment could not be measured (too little texture agrees between the pictures)");

    // 2. The changes, joined into differences.
    const double unitsX = static_cast<double>(kW) / workW, unitsY = static_cast<double>(kH) / workH;
    levelkit::ChangeOptions change;
    // At 720 work pixels unitsX is 360 / 720 = 0.5, so 12 units become 24 pixels. Rounding up
    // keeps the distance from falling short of kJoinUnits.
    change.joinDistance = static_cast<int>(std::ceil(kJoinUnits / unitsX));
    std::vector<levelkit::ChangeRegion> regions = levelkit::ChangeRegions::find(workBase, workAltered, change);
    v.searched = true;
    // A mirrored detail changes where it was and where it now is: one difference, not two.
    levelkit::ChangeRegions::joinMirrored(regions, workBase, workAltered,
                                          static_cast<int>((kMaxSide - 2 * kPadding) / unitsX));

    const int threshold =
        options.jpeg ? levelkit::FairnessRules::kJpegChangeThreshold : levelkit::FairnessRules::kLosslessChangeThreshold;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const levelkit::ChangeRegion& region = regions[i];
        FoundDifference d;
        const Rect& b = region.box;
        // The box is rounded outward so that no changed pixel is lost, then padded and held inside
        // the picture. At 0.5 units per pixel, x from 101 to 160 becomes 50 - 3 = 47 to 80 + 3 =
        // 83.
        d.picture.x0 = std::max(0, static_cast<int>(std::floor(b.x0 * unitsX)) - kPadding);
        d.picture.y0 = std::max(0, static_cast<int>(std::floor(b.y0 * unitsY)) - kPadding);
        d.picture.x1 = std::min(kW, static_cast<int>(std::ceil(b.x1 * unitsX)) + kPadding);
        d.picture.y1 = std::min(kH, static_cast<int>(std::ceil(b.y1 * unitsY)) + kPadding);
        // The margin gives way first to the longest side, as the generator's rectangles do.
        auto fit = [](int& lo, int& hi) {
            // Up to 8 units over are trimmed, the padding and one unit of rounding on each side: a
            // width of 105 loses 2 at the low edge and 3 at the high one. A larger excess stays
            // and becomes a problem below.
            const int excess = hi - lo - kMaxSide;
            if (excess > 0 && excess <= 2 * (kPadding + 1)) {
                lo += excess / 2;
                hi -= excess - excess / 2;
            }
        };
        fit(d.picture.x0, d.picture.x1);
        fit(d.picture.y0, d.picture.y1);
        const double sx = static_cast<double>(crop.width()) / kW, sy = static_cast<double>(crop.height()) / kH;
        // The crop's corner is added because messages point into the studio's own file, not into
        // the cropped picture.
        d.source.x0 = crop.x0 + static_cast<int>(std::floor(d.picture.x0 * sx));
        d.source.y0 = crop.y0 + static_cast<int>(std::floor(d.picture.y0 * sy));
        d.source.x1 = crop.x0 + static_cast<int>(std::ceil(d.picture.x1 * sx));
        d.source.y1 = crop.y0 + static_cast<int>(std::ceil(d.picture.y1 * sy));

        // The change's clear pixels at the game's size are what the player must be able to see.
        ChangeMask footprint(d.picture);
        // At 0.5 units per pixel, the work pixels (101, 60) and (100, 61) both mark (50, 30). The
        // work copy is at least as wide as the game's picture, so neighbouring columns leave no
        // gap.
        const Rect& cb = region.clear.bounds();
        for (int y = cb.y0; y < cb.y1; ++y)
            for (int x = cb.x0; x < cb.x1; ++x)
                if (region.clear.at(x, y))
                    footprint.set(static_cast<int>(x * unitsX), static_cast<int>(y * unitsY));
        d.figures = levelkit::FairnessRules::measure(v.base, v.altered, d.picture, threshold, &footprint, nullptr);
        d.problems = levelkit::FairnessRules::problems(d.figures);
        if (d.picture.width() > kMaxSide || d.picture.height() > kMaxSide)
            d.problems.push_back("is " + std::to_string(d.picture.width()) + "x" + std::to_string(d.picture.height()) +
                                 " picture units, at most " + std::to_string(kMaxSide) + " a side");
        v.differences.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < v.differences.size(); ++i)
        for (const std::string& p : v.differences[i].problems)
            v.reasons.push_back("difference " + std::to_string(i + 1) + " at " + describe(v.differences[i].source) +
                                " " + p);
    // Unfair differences count as found, so one unfair among the five needed refuses the pair for
    // its own problems and not for the number.
    const int found = static_cast<int>(v.differences.size());
    if (found != options.differences)
        v.reasons.push_back("found " + std::to_string(found) + (found == 1 ? " difference, " : " differences, ") +
                            std::to_string(options.differences) + " needed");
    v.accepted = v.reasons.empty();
    return v;
}

// Stops at the first file that cannot be read or decoded, so a refusal names one path. A failed
// read skips the decoder and leaves why empty.
PairVerdict PairJudge::judgeFiles(const std::string& name, const std::string& basePath,
                                  const std::string& alteredPath, int differences) {
    Image pictures[2];
    bool jpeg = false;
    const std::string* paths[2] = {&basePath, &alteredPath};
    for (int i = 0; i < 2; ++i) {
        levelkit::Bytes bytes;
        std::string why;
        if (!levelkit::FileBytes::read(*paths[i], bytes) || !levelkit::PictureCodec::decode(bytes, pictures[i], &why)) {
            PairVerdict v;
            v.name = name;
            v.reasons.push_back("cannot read " + *paths[i] + (why.empty() ? "" : ": " + why));
            return v;
        }
        // Told by the first two bytes, not by the extension. One JPEG of the two is enough to
        // bring coding noise into the comparison.
        jpeg = jpeg || (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8);
    }
    JudgeOptions options;
    options.differences = differences;
    options.jpeg = jpeg;
    return judge(name, pictures[0], pictures[1], options);
}

} // namespace pack
