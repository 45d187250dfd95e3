// Draws scenes into pictures: the whole scene as an opaque picture, or one object alone on a
// transparent canvas (to learn exactly which pixels a change of that object can touch).
#pragma once

#include "tools/levelgen/Scene.h"
#include "tools/levelgen/Theme.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"

#include <cstdint>
#include <vector>

class SceneRenderer final {
public:
    /** Curve flattening tolerance (pixels): finer than the antialiasing shows, coarser than Cairo's default. */
    static constexpr double kTolerance = 0.25;

    /** The backdrop alone (the same in a base picture and all its altered versions). */
    static levelkit::Image renderBackdrop(const Theme& theme, const Scene& scene);
    /** The whole scene; drawn over a copy of backdrop when given, which must be scene's backdrop. */
    static levelkit::Image render(const Theme& theme, const Scene& scene, const levelkit::Image* backdrop = nullptr);

    /** An object drawn alone: premultiplied ARGB words over the part of the picture it reaches. */
    struct Alone {
        levelkit::Rect bounds;
        std::vector<std::uint32_t> pixels;  // bounds.width() x bounds.height()
        std::uint32_t at(int x, int y) const {
            return bounds.contains(x, y)
                       ? pixels[static_cast<std::size_t>(y - bounds.y0) * bounds.width() + (x - bounds.x0)]
                       : 0;
        }
    };
    static Alone renderAlone(const Theme& theme, const Item& item);
    /** The area renderAlone first tries: the nominal box with a margin. */
    static levelkit::Rect nominalArea(const Theme& theme, const Item& item, double margin = 0.4);
    /** Draws one object at its place. */
    static void drawItem(cairo_t* cr, const Theme& theme, const Item& item);
};
