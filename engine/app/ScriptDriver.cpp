// Gestures from scripts: the same dispatcher the window's wheel and fingers feed.
#include "engine/app/ScriptDriver.h"

#include "engine/input/GestureDispatcher.h"
#include "engine/scene/Director.h"

namespace ke {

void ScriptDriver::wheel(const Vec2& location, float steps)
{
    Director::getInstance()->getGestureDispatcher()->handleWheel(location, steps);
}

void ScriptDriver::pinch(const Vec2& centre, float factor)
{
    Director::getInstance()->getGestureDispatcher()->handlePinch(centre, factor);
}

} // namespace ke
