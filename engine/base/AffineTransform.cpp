// Bounding boxes and inversion of affine transforms.
#include "engine/base/AffineTransform.h"

#include <algorithm>

namespace ke {

// Maps all four corners, because rotation or a negative scale can make any of them the extreme
// one, and takes their bounds.
Rect AffineTransform::apply(const Rect& r) const
{
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::invert() const
{
    float det = a * d - b * c;
    if (det == 0.0f) {
        return *this;
    }
    // For scale (2, 4) and offset (10, 20), det is 8 and the inverse has scale (0.5, 0.25) and
    // offset (-5, -5).
    float k = 1.0f / det;
    return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
}

} // namespace ke
