// Eraser mode's rules.
#include "gameplay/modes/EraserRules.h"

#include "foundation/AppState.h"
#include "gameplay/GameScene.h"
#include "gameplay/RoundAssists.h"
#include "gameplay/modes/EraserSprite.h"

#include "engine/input/Touch.h"

#include <cstdlib>

// Lays one scratchable sprite over the right picture and looks it up by tag in the scene instead
// of holding a pointer. selectMode adds it, zoomChanged keeps it aligned, and touchEnded asks it
// whether a release may count as a tap.
EraserSprite* EraserRules::cover(const GameScene& scene)
{
    return dynamic_cast<EraserSprite*>(scene.getChildByTag(kCoverTag));
}

void EraserRules::selectMode(GameScene& scene)
{
    // A repeated call keeps the existing cover, and with it what has been scratched free.
    if (!feedsSprites(scene) || cover(scene) != nullptr) {
        return;
    }
    EraserSprite* sprite = EraserSprite::create(kCoverPicture, true, EraserSprite::kEraseWithBrush);
    if (sprite == nullptr) {
        return;
    }
    sprite->setPosition(coverHome(scene));
    const AppState& state = AppState::shared();
    sprite->setScaleX(state.scaleX);
    sprite->setScaleY(state.scaleY);
    scene.addChild(sprite, 3, kCoverTag);
}

ke::Vec2 EraserRules::coverHome(const GameScene& scene)
{
    const AppState& state = AppState::shared();
    // 180 and 170 are half of the 360 x 340 picture; y is subtracted because picTop is its upper
    // edge.
    return ke::Vec2(scene.rightX + 180 * state.scaleX, scene.picTop - 170 * state.scaleY);
}

void EraserRules::zoomChanged(GameScene& scene)
{
    SpecialModeRules::zoomChanged(scene);
    if (RoundAssists* assists = scene.assists()) {
        const AppState& state = AppState::shared();
        assists->zoom().follow(cover(scene), 1, coverHome(scene), state.scaleX, state.scaleY);
    }
}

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
    // The cast drops fractions, so a move of 10.9 still counts as a tap and 11 does not.
    if (std::abs(static_cast<int>(p.x - start.x)) > 10 || std::abs(static_cast<int>(p.y - start.y)) > 10) {
        return false;
    }
    const float width = GameScene::kPictureWidth * AppState::shared().scaleX;
    const bool onRight = p.x >= scene.rightX && p.x <= scene.rightX + width && !scene.rightLocked;
    // The cover is asked only about taps within the right picture's width while that picture is
    // unlocked; other taps pass.
    if (EraserSprite* sprite = cover(scene); onRight && sprite != nullptr && !sprite->isScratchedAt(p)) {
        return false;
    }
    return true;
}
