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

/** An area where a scene's composition scattered objects of some kinds: added objects go there too. */
struct Zone {
    std::vector<int> kinds;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double sizeFar = 1, sizeNear = 1;
    int layer = 1;
};

struct Scene {
    int theme = 0;
    /** The theme's layout (horizon, set pieces, camera distance), 0 .. Theme::layoutCount() - 1. */
    int layout = 0;
    /** Seed of the backdrop's own random choices (star fields, hills, tiles). */
    std::uint64_t backdropSeed = 0;
    /** Theme-defined backdrop settings: horizon height, palette choice. */
    double horizon = 170;
    int style = 0;
    /** The whole scene drawn mirrored (backdrop and objects); items keep the unmirrored layout's
     *  coordinates until the composition is done. */
    bool mirrored = false;
    std::vector<Item> items;
    /** Where the composition scattered addable objects, in the unmirrored layout's coordinates. */
    std::vector<Zone> zones;

    /** Puts the items into drawing order (stable: equal keys keep their order). */
    void sort();
};
