// Script driving without a window: the virtual clock, injected touches, off-screen screenshots.
#pragma once

#include "engine/app/ScriptDriver.h"

namespace ke {

// Lets the script runner act on the engine without a window by joining two borrowed objects, one
// for time and input and one for pictures.
class FrameRenderer;
class HeadlessDriver;

class HeadlessScriptDriver final : public ScriptDriver {
public:
    HeadlessScriptDriver(HeadlessDriver& driver, FrameRenderer& frames) : m_driver(driver), m_frames(frames) {}

    void wait(double seconds) override;
    void frame() override;
    void touchDown(const Vec2& location) override;
    void touchMove(const Vec2& location) override;
    void touchUp(const Vec2& location) override;
    void back() override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool finished() const override;

private:
    // Both references are borrowed; in runApp() the driver and the renderer are declared earlier
    // and so outlive this object.
    HeadlessDriver& m_driver;
    FrameRenderer& m_frames;
};

} // namespace ke
