// Balloon mode's rules.
#include "gameplay/modes/BalloonRules.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

void BalloonRules::flashScreen(GameScene&)
{
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(KeyScheme::kTagQiqiu, false);
}
