// Spotlight mode's rules.
#include "gameplay/modes/SpotlightRules.h"

bool SpotlightRules::touchBegan(GameScene&, ke::Touch*)
{
    return false;
}

bool SpotlightRules::touchEnded(GameScene& scene, ke::Touch* touch)
{
    return releaseInPlay(scene, touch);
}
