// Eraser mode's rules.
#include "gameplay/modes/EraserRules.h"

#include "foundation/AppState.h"
#include "gameplay/PlayRound.h"
#include "gameplay/RoundAssists.h"
#include "gameplay/modes/EraserSprite.h"

#include "engine/input/Touch.h"

#include <cstdlib>

// Lays one scratch-off cover over the right picture and decides, when the finger lifts, whether a
// touch counts as a tap. The cover does the scratching through its own touch handler; touchBegan
// here only puts the decision off to touchEnded, which drops strokes and taps on covered parts.
// The cover is found by its tag in the stage, so there is no pointer to keep in step.
EraserSprite* EraserRules::cover(const PlayRound& round)
{
    return dynamic_cast<EraserSprite*>(round.stage().getChildByTag(kCoverTag));
}

void EraserRules::selectMode(PlayRound& round)
{
    // An existing cover is kept, so a repeated call does not undo what has been scratched.
    if (!feedsSprites(round) || cover(round) != nullptr) {
        return;
    }
    EraserSprite* sprite = EraserSprite::create(kCoverPicture, true, EraserSprite::kEraseWithBrush);
    if (sprite == nullptr) {
        return;
    }
    sprite->setPosition(coverHome(round));
    const AppState& state = AppState::shared();
    sprite->setScaleX(state.scaleX);
    sprite->setScaleY(state.scaleY);
    round.stage().addChild(sprite, 3, kCoverTag);
}

ke::Vec2 EraserRules::coverHome(const PlayRound& round)
{
    const AppState& state = AppState::shared();
    // 180 and 170 are half of the picture's 360 x 340, scaled to the screen.
    return ke::Vec2(round.rightX() + 180 * state.scaleX, round.picTop() - 170 * state.scaleY);
}

void EraserRules::zoomChanged(PlayRound& round)
{
    SpecialModeRules::zoomChanged(round);
    if (RoundAssists* assists = round.assists()) {
        const AppState& state = AppState::shared();
        assists->zoom().follow(cover(round), 1, coverHome(round), state.scaleX, state.scaleY);
    }
}

bool EraserRules::touchBegan(PlayRound&, ke::Touch*)
{
    return false;
}

bool EraserRules::touchEnded(PlayRound& round, ke::Touch* touch)
{
    if (!releaseInPlay(round, touch)) {
        return false;
    }
    const ke::Vec2 start = touch->getStartLocation();
    const ke::Vec2 p = touch->getLocation();
    // Each axis is tested alone and the fraction is cut off first: a move of (10.9, 10) is still a
    // tap, one of (11, 0) is a stroke.
    if (std::abs(static_cast<int>(p.x - start.x)) > 10 || std::abs(static_cast<int>(p.y - start.y)) > 10) {
        return false;
    }
    const float width = PlayRound::kPictureWidth * AppState::shared().scaleX;
    const bool onRight = p.x >= round.rightX() && p.x <= round.rightX() + width && !round.rightLocked();
    // Taps elsewhere, or with no cover present, skip this test and go on as taps.
    if (EraserSprite* sprite = cover(round); onRight && sprite != nullptr && !sprite->wasScratchedBeforeTouch(p)) {
        return false;
    }
    return true;
}
