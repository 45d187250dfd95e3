// What automation scripts act through: time, touches, gestures, the back key, screenshots.
#pragma once

#include "engine/base/Vec2.h"

#include <string>

namespace ke {

/**
 * Headless, time is the virtual clock and runs as fast as the machine allows; in a window it is
 * real time and frames are drawn while the script waits. All coordinates are design points.
 */
class ScriptDriver {
public:
    virtual ~ScriptDriver() = default;
    /** Lets `seconds` of game time pass (whole frames). */
    virtual void wait(double seconds) = 0;
    /** Runs one frame. */
    virtual void frame() = 0;
    virtual void touchDown(const Vec2& location) = 0;
    virtual void touchMove(const Vec2& location) = 0;
    virtual void touchUp(const Vec2& location) = 0;
    virtual void back() = 0;
    /** The mouse wheel turned `steps` notches at `location` (positive: zoom in). */
    virtual void wheel(const Vec2& location, float steps);
    /** A two-finger pinch event: the fingers' distance became `factor` times what it was. */
    virtual void pinch(const Vec2& centre, float factor);
    /** Saves the current frame as PNG (RGB): headless the visible area at one pixel per point, in a
     *  window what the window shows. False with `error` set on failure. */
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    /** True once the application asked to stop (the window was closed, the game ended). */
    virtual bool finished() const = 0;
};

} // namespace ke
