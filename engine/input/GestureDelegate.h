// The interface of a handler of the zoom gestures: the mouse wheel and the two-finger pinch.
#pragma once

namespace ke {

struct Vec2;

/**
 * Gestures come from the platform (the window's mouse wheel, two fingers on a touch screen) or from
 * a script. Returning true takes the gesture: handlers asked later do not see it. Register with
 * GestureDispatcher::addDelegate.
 */
class GestureDelegate {
public:
    virtual ~GestureDelegate() = default;
    /** The wheel turned by `steps` notches at `location` (design points): positive away from the
     *  user (zoom in), negative towards (zoom out); fractions come from smooth wheels and pads. */
    virtual bool onWheel(const Vec2& location, float steps) { return false; }
    /** Two fingers moved: their distance is now `factor` times what it was at the last pinch event,
     *  `centre` is the point midway between them (design points). */
    virtual bool onPinch(const Vec2& centre, float factor) { return false; }
};

} // namespace ke
