// Routes the zoom gestures (wheel and pinch) to their handlers, the latest registered first.
#pragma once

#include "engine/input/DelegateList.h"

namespace ke {

class GestureDelegate;
struct Vec2;

/**
 * Handlers are asked from the one registered last to the first, until one takes the gesture (a
 * dialog registered over a screen is asked before it). Changes made during a dispatch take effect
 * after it; a handler removed during a dispatch is not asked again in it.
 */
class GestureDispatcher final {
public:
    void addDelegate(GestureDelegate* delegate);
    void removeDelegate(GestureDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const GestureDelegate* delegate) const;

    /** True when a handler took it. */
    bool handleWheel(const Vec2& location, float steps);
    /** True when a handler took it; a factor that is not a positive finite number is dropped. */
    bool handlePinch(const Vec2& centre, float factor);

private:
    DelegateList<GestureDelegate> m_delegates;
};

} // namespace ke
