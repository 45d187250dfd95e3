// Normal levels: what their round adds to the plain one.
#include "gameplay/modes/NormalRules.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/RoundTools.h"
#include "host/MyShare.h"

// Plays a stored level with the slot's tools. The round starts from the saved progress and four
// tool counts, and tool work at the round's start, on updates and on a button press is handed to
// the scene's RoundTools when it has one. Menu tags handled here are reported as taken even when
// the round's state blocks their action; other tags are left to the caller.
void NormalRules::readRound(GameScene& scene)
{
    AppState& state = AppState::shared();
    // Set before readStoredRound, which builds its keys from this same state.
    state.isConnect = true;
    readStoredRound(scene);
    for (int t = 0; t < 4; ++t) {
        state.toolNum[static_cast<std::size_t>(t)] =
            SecureUserDefaults::sharedUserDefault()->getSecureIntForKey(KeyScheme::toolNum(t, state.cundangIndex));
    }
}

void NormalRules::initMenu(GameScene& scene)
{
    scene.addMenuButton("btn_game_share", GameScene::kShareButtonTag, 290);
    scene.addMenuButton("btn_game_target", GameScene::kMissionsButtonTag, 235);
    scene.installTools();
}

void NormalRules::roundStart(GameScene& scene)
{
    if (RoundTools* tools = scene.tools()) tools->roundStart();
}

void NormalRules::update(GameScene& scene, float dt)
{
    if (RoundTools* tools = scene.tools()) tools->update_buyDaoJu(dt);
}

float NormalRules::tickInterval(const GameScene& scene) const
{
    // The table holds milliseconds, so an entry of 500 gives a tick every 0.5 s. The index relies
    // on readStoredRound having put iStart back to 0 when it was out of range.
    return AppState::shared().timeStepArr[static_cast<std::size_t>(scene.iStart)] / 1000.0f;
}

bool NormalRules::doMenu(GameScene& scene, int tag)
{
    // The tool buttons' tags are consecutive, so the distance from kButtonTag is the tool's index,
    // 0 to kTools - 1.
    if (tag >= RoundTools::kButtonTag && tag < RoundTools::kButtonTag + RoundTools::kTools) {
        ke::Node* menu = scene.getChildByTag(GameScene::kMenuTag);
        if (RoundTools* tools = scene.tools())
            tools->press(tag - RoundTools::kButtonTag, menu ? menu->getChildByTag(tag) : nullptr);
        return true;
    }
    switch (tag) {
    case GameScene::kMissionsButtonTag:
        if (scene.inPlay()) {
            scene.showMissions();
        }
        return true;
    case GameScene::kShareButtonTag:
        // Works only while playing; the state turns to paused at once, so a second press is taken
        // but does nothing.
        if (scene.roundState == GameScene::kPlaying) {
            SoundManager* sound = SoundManager::sharedSoundManager();
            scene.roundState = GameScene::kPaused;
            sound->pauseBgMusic();
            sound->stopSound();
            // Played after stopSound, which would otherwise cut the click off.
            sound->playSound("snd_btn.mp3");
            CommFunc::ScreenShootAndroid();
            MyShare::sendMsgToShowShare(500);
            scene.showCovers(true);
        }
        return true;
    default:
        return false;
    }
}

bool NormalRules::touchBegan(GameScene& scene, ke::Touch*)
{
    return scene.iProgerss > 0;
}
