// Where the screens' 800 x 480 layout lands on the visible size.
#include "foundation/ScreenShape.h"

#include "engine/scene/Director.h"

#include <algorithm>

ke::Size ScreenShape::visible()
{
    return ke::Director::getInstance()->getWinSize();
}

float ScreenShape::fitScale(const ke::Size& v)
{
    // A size with no area gives 1, so callers never scale by zero or a negative factor.
    if (v.width <= 0 || v.height <= 0) {
        return 1.0f;
    }
    return std::min(v.width / kLayoutWidth, v.height / kLayoutHeight);
}

float ScreenShape::fitScale()
{
    return fitScale(visible());
}

ke::Vec2 ScreenShape::fromCentre(float x, float y)
{
    const ke::Size v = visible();
    const float s = fitScale(v);
    // At 640 x 480 the scale is 0.8, so layout point (0, 0) lands at (320 - 320, 240 - 192) = (0,
    // 48).
    return ke::Vec2(v.width / 2 + (x - kLayoutWidth / 2) * s, v.height / 2 + (y - kLayoutHeight / 2) * s);
}

float ScreenShape::sideRoom()
{
    return std::max(0.0f, (visible().width - kLayoutWidth * fitScale()) / 2);
}
