// A 2D affine transform (x' = a x + c y + tx, y' = b x + d y + ty), used for node space changes.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace ke {

struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float pa, float pb, float pc, float pd, float ptx, float pty)
        : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty)
    {
    }

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /** The axis-aligned bounding box of the transformed rectangle. */
    Rect apply(const Rect& r) const;
    /** This transform followed by `then` (apply this first). */
    constexpr AffineTransform concat(const AffineTransform& then) const
    {
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }
    /** The inverse; a singular transform (zero scale) inverts to itself. */
    AffineTransform invert() const;
    constexpr bool operator==(const AffineTransform& o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

} // namespace ke
