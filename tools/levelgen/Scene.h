// A composed picture: the theme's backdrop settings and the objects standing in it, in drawing
// order. Altered versions are copies of the base scene with a few objects changed.
#pragma once

#include "tools/levelgen/Colour.h"

#include <cstdint>
#include <vector>

/** One object of a scene, drawn by its theme around its anchor (usually the middle of its foot). */
struct Item {
    int kind = 0;
    double x = 0;
    double y = 0;
    double size = 1;
    bool flip = false;
    Colour main;
    Colour second;
    Colour third;
    /** Detail switches the theme's painter reads (a window lit, a petal missing, ...). */
    std::uint32_t detail = 0;
    /** Stable random number for the object's own shape choices. */
    std::uint32_t shape = 0;
    /** Drawing layer: lower layers first, then by y (farther objects first). */
    int layer = 1;
};

struct Scene {
    int theme = 0;
    /** Seed of the backdrop's own random choices (star fields, hills, tiles). */
    std::uint64_t backdropSeed = 0;
    /** Theme-defined backdrop settings: horizon height, palette choice. */
    double horizon = 170;
    int style = 0;
    std::vector<Item> items;

    /** Puts the items into drawing order (stable: equal keys keep their order). */
    void sort();
};
