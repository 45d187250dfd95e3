// Head-to-head's rules.
#include "gameplay/modes/HeadToHeadRules.h"

#include "foundation/AppState.h"
#include "gameplay/GameScene.h"

#include "engine/scene/Node.h"

void HeadToHeadRules::readRound(GameScene& scene)
{
    AppState::shared().isConnect = true;
    scene.iProgerss = GameScene::kFullTime;
}

float HeadToHeadRules::tickInterval(const GameScene&) const
{
    return 0.05f;
}

bool HeadToHeadRules::claimsTouch(const GameScene& scene) const
{
    const ke::Node* cover = scene.getChildByTag(GameScene::kLeftCoverTag);
    return !((cover != nullptr && cover->isVisible()) || scene.roundState == GameScene::kRoundOver);
}

void HeadToHeadRules::scoreFind(GameScene&, int, bool)
{
}
