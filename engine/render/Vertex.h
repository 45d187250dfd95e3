// A vertex of what the renderer draws: world position (design points), colour, texture coordinate.
#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/Vec2.h"

namespace ke {

/** Texture coordinates are normalised (0..1, v = 0 at the top row of the picture). */
struct Vertex {
    Vec2 pos;
    Color4B color;
    Vec2 tex;
};

} // namespace ke
