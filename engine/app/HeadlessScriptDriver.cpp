// Headless script driving through the headless driver.
#include "engine/app/HeadlessScriptDriver.h"

#include "engine/scene/Director.h"
#include "engine/render/FrameRenderer.h"
#include "engine/app/HeadlessDriver.h"

namespace ke {

// Hands a script's waits, frames, touches and back key to the headless driver, so they share its
// clock and its default touch id 0, a single finger. Screenshots go to the frame renderer instead,
// and the end of the game is read from the director.
void HeadlessScriptDriver::wait(double seconds) { m_driver.advance(seconds); }
void HeadlessScriptDriver::frame() { m_driver.frames(1); }
void HeadlessScriptDriver::touchDown(const Vec2& location) { m_driver.touchDown(location); }
void HeadlessScriptDriver::touchMove(const Vec2& location) { m_driver.touchMove(location); }
void HeadlessScriptDriver::touchUp(const Vec2& location) { m_driver.touchUp(location); }
void HeadlessScriptDriver::back() { m_driver.pressBack(); }

bool HeadlessScriptDriver::screenshot(const std::string& path, std::string& error)
{
    if (m_frames.saveScreenshot(path, false))
        return true;
    // The path goes into the message, which the "shot" command reports as its failure.
    error = "cannot save the screenshot to " + path;
    return false;
}

bool HeadlessScriptDriver::finished() const { return Director::getInstance()->isEnded(); }

} // namespace ke
