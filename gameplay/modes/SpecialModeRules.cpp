// The special modes' shared rules.
#include "gameplay/modes/SpecialModeRules.h"

#include "foundation/AppState.h"
#include "gameplay/GameScene.h"
#include "host/MyShare.h"

void SpecialModeRules::readRound(GameScene& scene)
{
    readStoredRound(scene);
}

void SpecialModeRules::initMenu(GameScene& scene)
{
    scene.addMenuButton("btn_game_rank", GameScene::kRankButtonTag, 290);
}

float SpecialModeRules::tickInterval(const GameScene&) const
{
    return AppState::shared().modeTimeStep / 1000.0f;
}

bool SpecialModeRules::doMenu(GameScene& scene, int tag)
{
    if (tag != GameScene::kRankButtonTag) {
        return false;
    }
    if (scene.roundState == GameScene::kPlaying) {
        MyShare::sendMsgToOpenUrl(1);
    }
    return true;
}

int SpecialModeRules::levelsBefore(int chapter) const
{
    return AppState::shared().modeStartSize * chapter;
}
