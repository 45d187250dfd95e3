// Troublemaker mode's rules: the walk, the split into generations and the burst at the win.
#include "gameplay/modes/TroublemakerRules.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "gameplay/PlayRound.h"
#include "gameplay/modes/DdgSprite.h"
#include "gameplay/modes/ModeRandom.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Animation.h"
#include "engine/input/Touch.h"

#include <algorithm>

namespace {

// Moves figures over the right picture and splits a touched one into two smaller-generation
// successors until the last generation is reached. levelLoaded adds the first figure, update steps
// each one in m_sprites, and touchBegan starts a puff whose closing callback, fenlie, swaps the
// parent for its children. During a split m_moving holds all figures still and m_touchAble blocks
// a second split; fenlie sets both again on every path. The list owns a reference to each figure,
// given back by forget, roundEnd or the destructor.
ke::Action* walkAnimation()
{
    ke::Animation* walk = SpecialModeRules::frameAnimation("ddg", "ddg%d.png", 0, 16, 0.1f);
    return walk != nullptr ? ke::RepeatForever::create(ke::Animate::create(walk)) : nullptr;
}

// The split puff: seven frames of 0.05 s; the figure's own frame comes back at its end, so its size
// is its walking size again when the children are placed.
ke::Animation* puffAnimation()
{
    ke::Animation* puff = SpecialModeRules::frameAnimation("fensan", "fensan%d.png", 1, 7, 0.05f);
    if (puff != nullptr) {
        puff->setRestoreOriginalFrame(true);
    }
    return puff;
}

} // namespace

TroublemakerRules::~TroublemakerRules()
{
    // Covers the figures still listed; those that split or burst have already been released and
    // taken off the list.
    for (DdgSprite* sprite : m_sprites) {
        sprite->release();
    }
}

void TroublemakerRules::levelLoaded(PlayRound& round)
{
    if (round.modeLayer() == nullptr) {
        return;
    }
    DdgSprite* first = DdgSprite::createDdgSprite("ddg0.png", DdgSprite::kRight, DdgSprite::kUp, 0, 0.5f, 0.2f);
    if (first == nullptr) {
        return;
    }
    // Half its own size from the origin, the figure just touches the left and bottom edges.
    first->setPosition(first->getContentSize().width / 2, first->getContentSize().height / 2);
    add(round, first, 4, kFirstTag);
    m_moving = true;
}

void TroublemakerRules::add(PlayRound& round, DdgSprite* sprite, int zOrder, int tag)
{
    round.modeLayer()->addChild(sprite, zOrder, tag);
    if (ke::Action* walk = walkAnimation()) {
        sprite->runAction(walk);
    }
    // The list's own reference, separate from the layer's, keeps the pointer valid even if the
    // layer drops the node. Every entry needs exactly one release.
    sprite->retain();
    m_sprites.push_back(sprite);
}

void TroublemakerRules::forget(DdgSprite* sprite)
{
    const auto it = std::find(m_sprites.begin(), m_sprites.end(), sprite);
    // Releases only a listed figure, so a second call for the same one does nothing.
    if (it != m_sprites.end()) {
        m_sprites.erase(it);
        sprite->release();
    }
}

void TroublemakerRules::step(DdgSprite& sprite, float pictureWidth, float pictureHeight)
{
    const float w = sprite.getContentSize().width;
    const float h = sprite.getContentSize().height;
    const float s = sprite.getScaleX();
    const ke::Vec2 p = sprite.getPosition();
    // Looks one step ahead, so the turn comes before the move. With w = 66, scale 1, speed 0.5 and
    // a picture 360 wide, the figure turns left once x passes 360 - 30 - 0.5 = 329.5. Taking 6 off
    // the width lets it overlap the right edge by 3 units.
    if (p.x + sprite.speedX + (w - 6) * s / 2 > pictureWidth) {
        sprite.dirX = DdgSprite::kLeft;
    }
    // Checked after the right edge, so it wins if both apply. No width is trimmed here: the figure
    // in the example above turns right below x = 33.5.
    if (p.x - sprite.speedX < w * s / 2) {
        sprite.dirX = DdgSprite::kRight;
    }
    // The same look-ahead upwards; the 10 taken off the height allows an overlap of 5 units at
    // scale 1.
    if (p.y + sprite.speedY + (h - 10) * s / 2 > pictureHeight) {
        sprite.dirY = DdgSprite::kDown;
    }
    if (p.y - sprite.speedY < h * s / 2) {
        sprite.dirY = DdgSprite::kUp;
    }
    sprite.setFlipX(sprite.dirX == DdgSprite::kLeft);
    // Uses the direction just chosen, so a figure at an edge already steps away from it in this
    // frame.
    sprite.setPosition(p.x + (sprite.dirX == DdgSprite::kRight ? sprite.speedX : -sprite.speedX),
                       p.y + (sprite.dirY == DdgSprite::kUp ? sprite.speedY : -sprite.speedY));
}

void TroublemakerRules::update(PlayRound&, float)
{
    if (!m_moving) {
        return;
    }
    const AppState& state = AppState::shared();
    for (DdgSprite* sprite : m_sprites) {
        step(*sprite, PlayRound::kPictureWidth * state.scaleX, PlayRound::kPictureHeight * state.scaleY);
    }
}

bool TroublemakerRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    ke::Node* layer = round.modeLayer();
    if (layer == nullptr) {
        return true;
    }
    const ke::Vec2 p = layer->convertToNodeSpace(touch->getLocation());
    for (DdgSprite* sprite : m_sprites) {
        // The first hit in list order takes the touch, even when it cannot split, so figures later
        // in the list are not asked.
        if (!PlayRound::isInside(sprite, p.x, p.y)) {
            continue;
        }
        if (sprite->generation < DdgSprite::kLastGeneration && m_touchAble) {
            // Ends the endless walk animation, which would otherwise keep changing the frame
            // during the puff.
            sprite->stopAllActions();
            m_touchAble = false;
            m_moving = false;
            std::vector<ke::FiniteTimeAction*> steps;
            if (ke::Animation* puff = puffAnimation()) {
                steps.push_back(ke::Animate::create(puff));
            }
            // Without puff frames this is the only step, so the split still completes. The
            // callback holds this object and the round by reference; both must still exist when it
            // runs.
            steps.push_back(ke::CallFuncN::create(
                [this, &round](ke::Node* node) { fenlie(round, dynamic_cast<DdgSprite*>(node)); }));
            sprite->runAction(ke::Sequence::create(steps));
        }
        return false;
    }
    return true;
}

void TroublemakerRules::fenlie(PlayRound& round, DdgSprite* parent)
{
    // The flags are set here too, or the figures would stand still and no further split could
    // start.
    if (parent == nullptr || round.modeLayer() == nullptr) {
        m_moving = true;
        m_touchAble = true;
        return;
    }
    // forget and the removal drop the list's and the layer's references; this one keeps the parent
    // alive until the function ends.
    const ke::RefGuard<DdgSprite> keep(parent);
    const int generation = std::min(parent->generation + 1, DdgSprite::kLastGeneration);
    const ke::Vec2 p = parent->getPosition();
    const float parentWidth = parent->getContentSize().width * parent->getScaleX();
    const float parentHeight = parent->getContentSize().height * parent->getScaleY();
    forget(parent);
    parent->removeFromParentAndCleanup(true);

    // Child A walks left and down, child B right and up, each at speeds of its own.
    const int dirs[2][2] = {{DdgSprite::kLeft, DdgSprite::kDown}, {DdgSprite::kRight, DdgSprite::kUp}};
    for (int i = 0; i < 2; ++i) {
        // Gives 5 to 14 divided by 10.1, about 0.50 to 1.39 units a frame; the vertical speed
        // below runs from about 0.20 to 1.19.
        const float speedX = static_cast<float>(GameRandom::next() % 10u + 5u) / 10.1f;
        const float speedY = static_cast<float>(GameRandom::next() % 11u + 2u) / 10.1f;
        DdgSprite* child = DdgSprite::createDdgSprite("ddg0.png", dirs[i][0], dirs[i][1], generation, speedX, speedY);
        if (child == nullptr) {
            continue;
        }
        // Half the size the child leaves free: a parent 60 wide and a child 40 wide give 10. The
        // offset drawn from it is added for the first child and subtracted for the second.
        const int g = static_cast<int>((parentWidth - child->getContentSize().width * child->getScaleX()) / 2);
        const int v = static_cast<int>((parentHeight - child->getContentSize().height * child->getScaleY()) / 2);
        const float sign = i == 0 ? 1.0f : -1.0f;
        child->setPosition(p.x + sign * static_cast<float>(ModeRandom::offset(g)),
                           p.y + sign * static_cast<float>(ModeRandom::offset(v)));
        // Later generations lie lower: order 3 for generation 1 and 2 for generation 2, under the
        // first figure's 4.
        add(round, child, 4 - generation, ke::Node::kInvalidTag);
    }
    m_moving = true;
    m_touchAble = true;
}

void TroublemakerRules::roundEnd(PlayRound&, bool won)
{
    if (!won) {
        return;
    }
    m_moving = false;
    for (DdgSprite* sprite : m_sprites) {
        // Stops the walk and also cancels a split in progress, so its callback adds no children
        // after the win.
        sprite->stopAllActions();
        std::vector<ke::FiniteTimeAction*> steps;
        if (ke::Animation* puff = puffAnimation()) {
            steps.push_back(ke::Animate::create(puff));
        }
        steps.push_back(ke::RemoveSelf::create());
        sprite->runAction(ke::Sequence::create(steps));
        // The layer still holds the figure until RemoveSelf runs, so only the list's reference
        // ends here. Clearing the list afterwards keeps the destructor from releasing it twice.
        sprite->release();
    }
    m_sprites.clear();
}
