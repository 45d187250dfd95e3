// The check of one picture pair against its difference record: every changed pixel lies in a
// rectangle, every rectangle holds a change a player can see, and the rectangles keep the rules.
#pragma once

#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"

#include <string>
#include <vector>

namespace levelkit {

struct PairCheckOptions {
    /** A pixel counts as changed when one of its channels differs by more than this. Lossless
     *  pictures use 0; JPEG pictures a threshold above the coding noise. */
    int noiseThreshold = 0;
    /** How far (pixels) a changed pixel may lie outside its rectangle. */
    int allowance = 2;
    /** A change is visible when at least visibleMinPixels pixels of its rectangle differ in luma by
     *  at least visibleLumaDelta (of 255). */
    int visibleLumaDelta = 32;
    int visibleMinPixels = 24;
    /** Rectangle rules: side lengths and the least gap between two rectangles. */
    int minSide = 14;
    int maxSide = 100;
    int minGap = 6;
    /** Number of rectangles the record must hold (0: any). */
    int expectedCount = 0;
};

/** Noise threshold for JPEG pairs: coding noise of the shipped quality stays well below it. */
inline constexpr int kJpegNoiseThreshold = 40;

class PairChecker final {
public:
    /** The options every content check uses: lossless or JPEG pictures, and the record size. */
    static PairCheckOptions optionsFor(bool jpeg, int expectedCount);

    /** Returns the problems found, each as one readable line (empty: the pair is sound). */
    static std::vector<std::string> check(const Image& base, const Image& altered, const std::vector<Rect>& rects,
                                          const PairCheckOptions& options);

    /** Number of pixels of rect whose luma differs by at least delta. */
    static int visiblePixels(const Image& base, const Image& altered, const Rect& rect, int delta);
    /** Whether the pixel at (x, y) differs by more than threshold in some channel. */
    static bool changed(const Image& base, const Image& altered, int x, int y, int threshold);
};

} // namespace levelkit
