// Where the screens' 800 x 480 layout lands on the visible size the game runs at (see
// docs/screen-shapes.md): the visible size is 480 points high and 640 to 1120 wide; a screen's
// centre block keeps its drawn proportions, scaled by one factor for both axes, and its bars hold
// to the window's edges.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

class ScreenShape final {
public:
    ScreenShape() = delete;

    static constexpr float kLayoutWidth = 800.0f;
    static constexpr float kLayoutHeight = 480.0f;

    /** The visible size (the director's win size). */
    static ke::Size visible();
    /** One scale for both axes: the 800 x 480 layout shrunk (or grown) until all of it fits the
     *  visible size. 1 at 800 x 480 and at every wider shape of 480 points; 0.8 at 640 x 480. */
    static float fitScale();
    static float fitScale(const ke::Size& visible);
    /** A point of the 800 x 480 layout, placed on the visible size: its offset from the layout's
     *  centre scaled by fitScale() from the visible centre. Identity at 800 x 480. */
    static ke::Vec2 fromCentre(float x, float y);
    /** The visible width beyond the 800-point layout (0 at 800 x 480 and below), halved: how far
     *  a bar anchored to an edge moves out compared with 800 x 480. */
    static float sideRoom();
};
