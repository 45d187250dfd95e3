// Fitting a studio's picture to the game's picture: the centred crop of the game's shape
// (360 x 340) and an area-averaging resize, so every source pixel counts by the share it covers.
#pragma once

#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"

namespace levelkit {

class PictureFit final {
public:
    /** The largest box of the game picture's shape in the centre of a width x height picture. */
    static Rect centreCrop(int width, int height);
    /** Whether a width x height picture already has the game picture's shape (within a pixel). */
    static bool hasGameShape(int width, int height);
    /** The pixels of box (clamped to the picture). */
    static Image crop(const Image& picture, const Rect& box);
    /** The picture resized to width x height by area averaging (a box filter with fractional edges). */
    static Image resize(const Image& picture, int width, int height);
};

} // namespace levelkit
