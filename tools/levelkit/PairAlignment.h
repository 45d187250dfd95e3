// Whether the two pictures of a pair lie on each other: the altered picture's displacement against
// the original, measured by matching textured blocks of both and fitting one move, scale and
// turn to the blocks that agree (blocks an edit changed disagree and are left out).
#pragma once

#include "tools/levelkit/Image.h"

namespace levelkit {

struct Alignment {
    /** False when too few textured blocks agreed to tell (a flat or wholly repainted picture). */
    bool measured = false;
    /** The move of the picture centre, in pixels of the pictures measured. */
    double dx = 0;
    double dy = 0;
    /** Scale (1: same size) and turn (degrees, clockwise on the screen). */
    double scale = 1;
    double rotation = 0;
    /** The largest displacement of a picture corner (move, scale and turn together), in pixels. */
    double worst = 0;
    /** Blocks that were matched and that agreed with the fit. */
    int blocks = 0;
    int agreeing = 0;
};

class PairAlignment final {
public:
    /** Displacement of altered against base; both pictures of the same size. */
    static Alignment measure(const Image& base, const Image& altered);
};

} // namespace levelkit
