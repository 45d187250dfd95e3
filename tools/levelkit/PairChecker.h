// The check of one picture pair against its difference record: every changed pixel lies in a
// rectangle, every rectangle keeps the fairness rules, and the rectangles keep their layout rules.
#pragma once

#include "tools/levelkit/ChangeMask.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/Image.h"

#include <string>
#include <vector>

namespace levelkit {

struct PairCheckOptions {
    /** A pixel outside every rectangle is a stray change when one of its channels differs by more
     *  than this. Lossless pictures use 0; JPEG pictures a threshold above all coding noise. */
    int noiseThreshold = 0;
    /** The change threshold of the fairness measures (FairnessRules). */
    int changeThreshold = FairnessRules::kLosslessChangeThreshold;
    /** How far (pixels) a changed pixel may lie outside its rectangle. */
    int allowance = 2;
    /** Rectangle rules beside the fairness rules: the longest side and the least gap between two. */
    int maxSide = 100;
    int minGap = 6;
    /** Number of rectangles the record must hold (0: any). */
    int expectedCount = 0;
    /** Pixels the mode's sprites cover (ModeObstacles), or null. */
    const ChangeMask* covered = nullptr;
};

/** Stray threshold for JPEG pairs: coding noise of the shipped quality stays well below it. */
inline constexpr int kJpegNoiseThreshold = 40;

class PairChecker final {
public:
    /** The options every content check uses: lossless or JPEG pictures, record size, play mode (-1 normal). */
    static PairCheckOptions optionsFor(bool jpeg, int expectedCount, int mode = -1);

    /**
     * Returns the problems found, each as one readable line (empty: the pair is sound). footprints,
     * when given, holds the changed object's footprint of every rectangle (the visibility rule is
     * judged only then); figures, when given, receives the fairness figures of every rectangle.
     */
    static std::vector<std::string> check(const Image& base, const Image& altered, const std::vector<Rect>& rects,
                                          const PairCheckOptions& options,
                                          const std::vector<ChangeMask>* footprints = nullptr,
                                          std::vector<DifferenceFigures>* figures = nullptr);

    /** Whether the pixel at (x, y) differs by more than threshold in some channel. */
    static bool changed(const Image& base, const Image& altered, int x, int y, int threshold);
    /** Number of pixels of rect that differ by more than threshold. */
    static int changedPixels(const Image& base, const Image& altered, const Rect& rect, int threshold);
};

} // namespace levelkit
