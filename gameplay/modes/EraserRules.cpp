// Eraser mode's rules.
#include "gameplay/modes/EraserRules.h"

#include "engine/input/Touch.h"

#include <cstdlib>

bool EraserRules::touchBegan(GameScene&, ke::Touch*)
{
    return false;
}

bool EraserRules::touchEnded(GameScene& scene, ke::Touch* touch)
{
    if (!releaseInPlay(scene, touch)) {
        return false;
    }
    const ke::Vec2 start = touch->getStartLocation();
    const ke::Vec2 p = touch->getLocation();
    return std::abs(static_cast<int>(p.x - start.x)) <= 10 && std::abs(static_cast<int>(p.y - start.y)) <= 10;
}
