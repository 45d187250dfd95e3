// Wheel and pinch routing (see GestureDispatcher.h).
#include "engine/input/GestureDispatcher.h"

#include "engine/base/Vec2.h"
#include "engine/input/GestureDelegate.h"

#include <cmath>

namespace ke {

// Forwards wheel and pinch gestures to the registered handlers after dropping amounts that carry
// no usable zoom. The result tells the caller whether a handler took the gesture; a dropped one
// counts as not taken.
void GestureDispatcher::addDelegate(GestureDelegate* delegate)
{
    m_delegates.add(delegate);
}

void GestureDispatcher::removeDelegate(GestureDelegate* delegate)
{
    m_delegates.remove(delegate);
}

void GestureDispatcher::removeAllDelegates()
{
    m_delegates.removeAll();
}

bool GestureDispatcher::isRegistered(const GestureDelegate* delegate) const
{
    return m_delegates.contains(delegate);
}

bool GestureDispatcher::handleWheel(const Vec2& location, float steps)
{
    // Negative steps pass; only zero, NaN and infinities are dropped.
    if (!std::isfinite(steps) || steps == 0.0f) {
        return false;
    }
    return m_delegates.askLatestFirst([&](GestureDelegate* d) { return d->onWheel(location, steps); });
}

bool GestureDispatcher::handlePinch(const Vec2& centre, float factor)
{
    // NaN compares false with everything, so the range test alone would let it through.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        return false;
    }
    return m_delegates.askLatestFirst([&](GestureDelegate* d) { return d->onPinch(centre, factor); });
}

} // namespace ke
