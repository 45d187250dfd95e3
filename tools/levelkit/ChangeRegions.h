// What changed between the two pictures of a pair: a perceptual difference per pixel (CIE L*a*b*
// distance of the lightly smoothed pictures), pixels above a noise floor that coding artefacts and
// resizing stay under, grown from clear changes into their fainter edges, and the pixels of one
// change joined into one region.
#pragma once

#include "tools/levelkit/ChangeMask.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"

#include <vector>

namespace levelkit {

struct ChangeOptions {
    /** A change starts where the difference (ΔE*ab) exceeds this: above JPEG's artefacts... */
    float clearDelta = 10.0f;
    /** ...and takes in the pixels around it above this. */
    float faintDelta = 5.0f;
    /** Clear pixels a change needs before it counts (single stray pixels are coding noise). */
    int minClearPixels = 4;
    /** Changes closer than this (pixels) are one region: the parts of one edit stay together. */
    int joinDistance = 12;
};

/** One region of change: the box of its pixels (tight, no padding) and the pixels themselves. */
struct ChangeRegion {
    Rect box;
    /** Every changed pixel (above the faint level) of the region. */
    ChangeMask pixels;
    /** Its clear pixels (above the clear level). */
    ChangeMask clear;
};

/** The perceptual difference of every pixel, for drawing. */
struct ChangeMap {
    int width = 0;
    int height = 0;
    std::vector<float> delta;
    float at(int x, int y) const { return delta[static_cast<std::size_t>(y) * width + x]; }
};

class ChangeRegions final {
public:
    /** The regions of change of two pictures of the same size, top to bottom, then left to right. */
    static std::vector<ChangeRegion> find(const Image& base, const Image& altered, const ChangeOptions& options,
                                          ChangeMap* map = nullptr);
    /**
     * Joins regions that are the two halves of one mirrored detail: side by side (or one above the
     * other), apart by at most half the smaller one, within maxSide pixels together, and the altered
     * picture over both matching the base picture flipped about their middle far better than the
     * base picture itself.
     */
    static void joinMirrored(std::vector<ChangeRegion>& regions, const Image& base, const Image& altered, int maxSide);
    /** The perceptual difference map alone. */
    static ChangeMap difference(const Image& base, const Image& altered);
};

} // namespace levelkit
