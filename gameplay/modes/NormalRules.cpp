// Normal levels: what their round adds to the plain one.
#include "gameplay/modes/NormalRules.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "gameplay/PlayRound.h"
#include "gameplay/RoundTools.h"
#include "host/MyShare.h"

#include "engine/scene/Node.h"

// Plays a normal level from the slot's stored progress and passes the round's tool work on to its
// RoundTools. Reading the round sets isConnect before the stored keys are built, then refreshes
// four tool counts in AppState for the current slot. The menu hook adds two buttons and installs
// the tools; later hooks fetch them from the round on each call and skip the work when there are
// none.
RoundPlace NormalRules::readRound()
{
    AppState& state = AppState::shared();
    state.isConnect = true;
    const RoundPlace place = readStoredRound();
    for (int t = 0; t < 4; ++t) {
        state.toolNum[static_cast<std::size_t>(t)] =
            SecureUserDefaults::sharedUserDefault()->getSecureIntForKey(KeyScheme::toolNum(t, state.cundangIndex));
    }
    return place;
}

void NormalRules::initMenu(PlayRound& round)
{
    round.addMenuButton("btn_game_share", PlayRound::kShareButtonTag, 290);
    round.addMenuButton("btn_game_target", PlayRound::kMissionsButtonTag, 235);
    round.installTools();
}

void NormalRules::roundStart(PlayRound& round)
{
    if (RoundTools* tools = round.tools()) tools->roundStart();
}

void NormalRules::update(PlayRound& round, float dt)
{
    if (RoundTools* tools = round.tools()) tools->update_buyDaoJu(dt);
}

float NormalRules::tickInterval(const PlayRound& round) const
{
    // The table holds milliseconds and the scene wants seconds: an entry of 500 gives 0.5.
    // Dividing by a float keeps the fraction.
    return AppState::shared().timeStepArr[static_cast<std::size_t>(round.iStart())] / 1000.0f;
}

bool NormalRules::doMenu(PlayRound& round, int tag)
{
    // Tool buttons take kTools consecutive tags from kButtonTag, so the tag's distance from it is
    // the tool's index. The press counts as handled even when the round has no tools.
    if (tag >= RoundTools::kButtonTag && tag < RoundTools::kButtonTag + RoundTools::kTools) {
        ke::Node* menu = round.stage().getChildByTag(PlayRound::kMenuTag);
        if (RoundTools* tools = round.tools())
            tools->press(tag - RoundTools::kButtonTag, menu ? menu->getChildByTag(tag) : nullptr);
        return true;
    }
    switch (tag) {
    case PlayRound::kMissionsButtonTag:
        if (round.inPlay()) {
            round.showMissions();
        }
        return true;
    case PlayRound::kShareButtonTag:
        // A press in any other state is used up without effect, so an already paused round is not
        // paused again. The old sound stops before the click plays, or the click would be cut off,
        // and the screenshot is requested before the covers go up.
        if (round.roundState() == PlayRound::kPlaying) {
            SoundManager* sound = SoundManager::sharedSoundManager();
            round.setRoundState(PlayRound::kPaused);
            sound->pauseBgMusic();
            sound->stopSound();
            sound->playSound("snd_btn.mp3");
            CommFunc::ScreenShootAndroid();
            MyShare::sendMsgToShowShare(500);
            round.showCovers(true);
        }
        return true;
    default:
        return false;
    }
}

bool NormalRules::touchBegan(PlayRound& round, ke::Touch*)
{
    return round.iProgerss() > 0;
}
