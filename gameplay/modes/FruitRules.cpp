// Fruit mode's rules.
#include "gameplay/modes/FruitRules.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"

#include "engine/scene/Node.h"

void FruitRules::flashScreen(GameScene&)
{
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(KeyScheme::kTagFruite, false);
}

bool FruitRules::touchEnded(GameScene& scene, ke::Touch*)
{
    if (ke::Node* layer = scene.modeLayer()) {
        layer->removeChildByTag(kTrailTag);
    }
    return false;
}
