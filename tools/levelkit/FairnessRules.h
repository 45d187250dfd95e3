// The rules that make every difference fair to find and every level its own, as constants the
// generator builds to and the validator proves, and the measures both take of a picture pair.
#pragma once

#include "tools/levelkit/ChangeMask.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/Lightness.h"

#include <array>
#include <string>
#include <vector>

namespace levelkit {

/** What one difference shows, measured on the pictures as they ship. */
struct DifferenceFigures {
    /** Pixels of the rectangle that differ (above the pair's change threshold). */
    int changedPixels = 0;
    /** The record rectangle's shorter side. */
    int shortSide = 0;
    /** Mean |ΔL*| over the changed pixels, per vision (order of Lightness::kAllVisions). */
    std::array<double, Lightness::kVisions> lightness{};
    /** Share of the footprint that shows a change and lies outside mode obstacles; -1 unknown. */
    double visibleShare = -1;
};

class FairnessRules final {
public:
    /** Every difference changes at least this many pixels of the 360 x 340 picture... */
    static constexpr int kMinChangedPixels = 150;
    /** ...in a record rectangle whose shorter side is at least this long (a fingertip). */
    static constexpr int kMinShortSide = 16;
    /** At least this share of the changed object is in sight: not under later objects or mode sprites. */
    static constexpr double kMinVisibleShare = 0.70;
    /** Mean lightness change over the changed pixels, |ΔL*|, with normal vision... */
    static constexpr double kMinLightness = 12;
    /** ...and under simulated deuteranopia, protanopia and tritanopia. A change of hue alone fails both. */
    static constexpr double kMinSimulatedLightness = 10;

    /** Pixels count as changed when a channel differs by more than this: 0 for lossless pictures,
     *  above most JPEG coding noise (quality 90, no chroma subsampling) for JPEG ones. */
    static constexpr int kLosslessChangeThreshold = 0;
    static constexpr int kJpegChangeThreshold = 12;

    /** Two base pictures are the same scene when their thumbnails correlate above this. */
    static constexpr double kMaxBaseSimilarity = 0.90;
    /** Two rectangles of different variants are shared when they overlap by more than this share of
     *  the smaller one; the three variants of a level share at most kMaxSharedRectangles. */
    static constexpr double kSharedOverlap = 0.5;
    static constexpr int kMaxSharedRectangles = 1;

    /**
     * The figures of the difference in rect. footprint (may be null) is the changed object's
     * footprint, covered the mode's obstacle pixels (may be null).
     */
    static DifferenceFigures measure(const Image& base, const Image& altered, const Rect& rect, int changeThreshold,
                                     const ChangeMask* footprint, const ChangeMask* covered);
    /** One line per broken rule (empty: fair). An unknown visible share is not judged. */
    static std::vector<std::string> problems(const DifferenceFigures& f);

    /** Overlap of two rectangles as a share of the smaller one's area. */
    static double overlapShare(const Rect& a, const Rect& b);
    /** Rectangle pairs of different variants that overlap by more than kSharedOverlap. */
    static int sharedRectangles(const std::vector<std::vector<Rect>>& variants);
};

/** A base picture at thumbnail size (16 x 16 luma, zero mean, unit length) for telling scenes apart. */
class Thumbnail final {
public:
    static constexpr int kSize = 16;

    Thumbnail() = default;
    explicit Thumbnail(const Image& picture);
    /** Pearson correlation of the two thumbnails; flat thumbnails correlate 1 with equal ones, else 0. */
    double similarity(const Thumbnail& o) const;
    bool empty() const { return !m_set; }

private:
    std::array<float, kSize * kSize> m_values{};
    bool m_set = false;
    bool m_flat = true;
    float m_mean = 0;
};

} // namespace levelkit
