// The plain round's answers to the mode hooks, the stored-progress read shared by the modes that
// keep one, and the choice of rules by mode number.
#include "gameplay/modes/PlayModeRules.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/PlayRound.h"
#include "gameplay/RoundAssists.h"
#include "gameplay/modes/BalloonRules.h"
#include "gameplay/modes/ButterflyRules.h"
#include "gameplay/modes/EraserRules.h"
#include "gameplay/modes/FindSameRules.h"
#include "gameplay/modes/FruitRules.h"
#include "gameplay/modes/HeadToHeadRules.h"
#include "gameplay/modes/MirrorRules.h"
#include "gameplay/modes/NormalRules.h"
#include "gameplay/modes/PinballRules.h"
#include "gameplay/modes/SpotlightRules.h"
#include "gameplay/modes/TroublemakerRules.h"

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

// Turns a mode number into its rules object and supplies the behaviour a round has where a mode
// overrides nothing. For modes that keep progress, readStoredRound loads the slot's values,
// repairs those out of range and derives levelBase, to which roundLevel adds the level within the
// chapter. The remaining defaults act on the round passed in: they clear or move the mode layer,
// charge a wrong tap and start the win. This class holds no state of its own, so what they need
// comes from the round, AppState or the secure store.
std::unique_ptr<PlayModeRules> PlayModeRules::create(int number)
{
    switch (static_cast<PlayMode>(number)) {
    case PlayMode::kNormal:
        return std::make_unique<NormalRules>();
    case PlayMode::kBalloon:
        return std::make_unique<BalloonRules>();
    case PlayMode::kPinball:
        return std::make_unique<PinballRules>();
    case PlayMode::kEraser:
        return std::make_unique<EraserRules>();
    case PlayMode::kMirror:
        return std::make_unique<MirrorRules>();
    case PlayMode::kSpotlight:
        return std::make_unique<SpotlightRules>();
    case PlayMode::kFruit:
        return std::make_unique<FruitRules>();
    case PlayMode::kTroublemaker:
        return std::make_unique<TroublemakerRules>();
    case PlayMode::kFindSame:
        return std::make_unique<FindSameRules>();
    case PlayMode::kButterfly:
        return std::make_unique<ButterflyRules>();
    case PlayMode::kHeadToHead:
        return std::make_unique<HeadToHeadRules>();
    }
    // Reached when the number matches no case. The switch has no default label, which lets a
    // compiler warn when a new PlayMode value is left out.
    ke::Log::warning("play: mode %d is no play mode, the round plays as a normal level", number);
    return std::make_unique<NormalRules>();
}

int PlayModeRules::roundLevel(const PlayRound& round) const
{
    // curLevel counts from 0 within its chapter. With chapters of 20 and 30 levels before it,
    // level 4 of chapter 2 gives 50 + 4 = 54.
    return round.levelBase() + round.curLevel();
}

void PlayModeRules::removeModeSp(PlayRound& round)
{
    if (ke::Node* layer = round.modeLayer()) {
        layer->removeAllChildren();
    }
}

void PlayModeRules::roundEnd(PlayRound& round, bool)
{
    removeModeSp(round);
}

bool PlayModeRules::hitsRight(float dx, float, int x0s, int x1s) const
{
    // Both edges count as hits. The width is not needed here; it serves modes that flip the
    // picture.
    return dx >= static_cast<float>(x0s) && dx <= static_cast<float>(x1s);
}

void PlayModeRules::missed(PlayRound& round, const ke::Vec2& p)
{
    // The penalty applies with or without assists; only the marker depends on them.
    round.wrongTap();
    if (RoundAssists* assists = round.assists()) {
        assists->showMiss(p);
    }
}

void PlayModeRules::zoomChanged(PlayRound& round)
{
    ke::Node* layer = round.modeLayer();
    RoundAssists* assists = round.assists();
    if (layer == nullptr || assists == nullptr) {
        return;
    }
    // The layer's space is the right picture's 1x offset from its bottom-left corner.
    const PictureZoom& zoom = assists->zoom();
    // A point v of the layout is drawn at (v - origin) * scale + shake. With scale 2, origin (100,
    // 50) and no shake, the layer goes to (-200, -100), and a sprite at (150, 80) shows at (100,
    // 60).
    layer->setScale(zoom.scale());
    layer->setPosition(-zoom.viewOrigin() * zoom.scale() + zoom.shakeOffset());
}

void PlayModeRules::scoreFind(PlayRound& round, int, bool)
{
    // The state check keeps a find that arrives after the round is over from starting the win
    // again.
    if (round.foundNum() >= PlayRound::kWinCount && round.roundState() != PlayRound::kRoundOver) {
        round.runWin();
    }
}

RoundPlace PlayModeRules::readStoredRound() const
{
    using Family = KeyScheme::Family;
    const AppState& state = AppState::shared();
    SecureUserDefaults* s = SecureUserDefaults::sharedUserDefault();
    RoundPlace place;
    place.iProgerss = s->getSecureIntForKey(KeyScheme::progress(Family::PLAY_TIME, state));
    place.curScore = s->getSecureIntForKey(KeyScheme::progress(Family::score, state));
    place.iStart = s->getSecureIntForKey(KeyScheme::progress(Family::iStart, state));
    place.curLevel = s->getSecureIntForKey(KeyScheme::progress(Family::currentlevle, state));
    // Must come before the chapter is used as an index below. This repair stays in memory, while a
    // repaired level is also written back to the store.
    if (place.iStart < 0 || place.iStart >= static_cast<int>(state.startSizeArr.size())) {
        ke::Log::warning("play: stored chapter %d is no chapter, chapter 0 is played", place.iStart);
        place.iStart = 0;
    }
    // A stored position outside its chapter is repaired to the chapter's start, so the slot plays
    // (and keeps) a level that exists instead of a number past every chapter.
    const int chapterSize = KeyScheme::isSpecialMode(state.iCurMode)
                                ? state.modeStartSize
                                : state.startSizeArr[static_cast<std::size_t>(place.iStart)];
    // Valid levels run from 0 to chapterSize - 1: in a chapter of 30, a stored 29 stays and 30
    // becomes 0. Special modes use one size for every chapter.
    if (place.curLevel < 0 || place.curLevel >= chapterSize) {
        ke::Log::warning("play: stored level %d lies outside chapter %d (%d levels); repaired to its first level",
                         place.curLevel, place.iStart, chapterSize);
        place.curLevel = 0;
        s->setSecureIntForKey(KeyScheme::progress(Family::currentlevle, state), 0);
    }
    // Needs the repaired chapter, since levelsBefore reads the size of each chapter before it. The
    // call is virtual, so a mode can count its levels differently.
    place.levelBase = levelsBefore(place.iStart);
    // A stored time of 0 or below, or above the full time, starts the round with a full clock;
    // anything between resumes where it stood.
    if (place.iProgerss <= 0 || place.iProgerss > PlayRound::kFullTime) {
        place.iProgerss = PlayRound::kFullTime;
    }
    return place;
}

int PlayModeRules::levelsBefore(int chapter) const
{
    const AppState& state = AppState::shared();
    int levels = 0;
    // Sums the chapters before this one: sizes 20 and 30 give 50 for chapter 2, and chapter 0
    // gives 0. The chapter must not exceed the number of sizes.
    for (int c = 0; c < chapter; ++c) {
        levels += state.startSizeArr[static_cast<std::size_t>(c)];
    }
    return levels;
}

bool PlayModeRules::releaseInPlay(const PlayRound& round, ke::Touch* touch)
{
    // The play state is the one at release, but the height is that of the touch's start: a drag
    // that leaves the band still counts, one that enters it from outside does not.
    return round.inPlay() && PlayRound::inPictureBand(touch->getStartLocation().y);
}
