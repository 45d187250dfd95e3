// Fruit mode's rules: the two fruit streams, the cutting trail and the cut table.
#include "gameplay/modes/FruitRules.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "gameplay/PlayRound.h"
#include "gameplay/modes/FruiteSprite.h"
#include "gameplay/modes/ModeRandom.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/MotionStreak.h"

#include <algorithm>
#include <cstdlib>

// Runs the falling fruit and the cutting stroke. Two streams share one chain: dropFruit() gives
// each fruit an action sequence whose last step calls continueStream(), which starts the next
// fruit as long as feedsSprites() holds. Fruit that can still be cut sits in m_fruits with a
// reference of its own, and forget() gives up both together. A touch goes through touchBegan(),
// touchMoved() and touchEnded(); each move is turned into a cut by cutFor(). Cutting a fruit ends
// its sequence, so the second half carries the stream on instead.
FruitRules::Cut FruitRules::cutFor(int dx, int dy)
{
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    // Both distances must exceed 3. A move of (6, 5) gives halves 7 and 8; (6, -5) gives 2 and 1.
    if (ax > 3 && ay > 3) {
        // Right and up or left and down runs along "/", the other diagonals along "\".
        const bool slash = (dx > 0) == (dy > 0);
        return slash ? Cut{true, 7, 8, true} : Cut{true, 2, 1, true};
    }
    // No movement at all also lands here, as 0 is below 3.
    if (ay < 3) {
        return Cut{true, 4, 3, false};
    }
    if (ax < 3) {
        return Cut{true, 5, 6, true};
    }
    // Reached when one distance is exactly 3 and the other is 3 or more, as with (10, 3): no
    // direction is chosen and cuts stays false.
    return Cut{};
}

FruitRules::~FruitRules()
{
    // The list holds a reference to each fruit, which has to be given back before the list goes.
    forgetAll();
}

void FruitRules::flashScreen(PlayRound&)
{
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(KeyScheme::kTagFruite, false);
    // Only the references go here; fruit nodes still in the layer stay there until something
    // removes them.
    forgetAll();
}

FruiteSprite* FruitRules::dropFruit(PlayRound& round, int tag, bool easeIn)
{
    ke::Node* layer = round.modeLayer();
    if (ke::Node* previous = layer->getChildByTag(tag)) {
        // A null result of the cast is harmless, since forget() ignores whatever is not in the
        // list.
        forget(dynamic_cast<FruiteSprite*>(previous));
        previous->removeFromParentAndCleanup(true);
    }
    // The lowest two bits give 0 to 3, one value for each of the four kinds.
    FruiteSprite* fruit = FruiteSprite::create(static_cast<int>(GameRandom::next() & 3u));
    if (fruit == nullptr) {
        return nullptr;
    }
    const ke::Size view = clipViewSize();
    const ke::Size size = fruit->getContentSize();
    const float x = static_cast<float>(ModeRandom::spriteX(static_cast<int>(view.width), static_cast<int>(size.width)));
    // From just inside the top of the picture down to the bottom, where it bursts.
    fruit->setPosition(x, size.height / 2 + PlayRound::kPictureHeight * AppState::shared().scaleY - 10);
    layer->addChild(fruit, 1, tag);
    ke::ActionInterval* fall = ke::MoveTo::create(2.0f, ke::Vec2(x, size.height / 2));
    if (easeIn) {
        fall = ke::EaseIn::create(fall, 1.0f);
    }
    std::vector<ke::FiniteTimeAction*> steps;
    // Falling and turning share the same 2 seconds; 720 degrees are two full turns.
    steps.push_back(ke::Spawn::createWith(fall, ke::RotateBy::create(2.0f, 720.0f)));
    // Taking the landed fruit out of the list also frees the right picture for ordinary taps once
    // no other fruit is left, because touchBegan() looks at the list and not at bCanCut.
    steps.push_back(ke::CallFuncN::create([this](ke::Node* node) {
        // Landed: it can no longer be cut.
        auto* landed = dynamic_cast<FruiteSprite*>(node);
        if (landed != nullptr) {
            landed->setCuttable(false);
            forget(landed);
        }
        bCanCut = false;
    }));
    if (ke::Animation* burst = fruit->burstAnimation()) {
        steps.push_back(ke::Animate::create(burst));
    }
    steps.push_back(ke::FadeOut::create(1.4f));
    steps.push_back(ke::DelayTime::create(2.0f));
    // With a burst of 0.6 s the next fruit comes 2 + 0.6 + 1.4 + 2 = 6 s after this one started.
    // The faded fruit stays in the layer until dropFruit() replaces it by its tag.
    steps.push_back(ke::CallFunc::create([this, &round, tag] { continueStream(round, tag); }));
    fruit->runAction(ke::Sequence::create(steps));
    // This reference belongs to m_fruits and is released by forget() or forgetAll().
    fruit->retain();
    m_fruits.push_back(fruit);
    return fruit;
}

void FruitRules::selectMode(PlayRound& round)
{
    if (!feedsSprites(round) || round.modeLayer() == nullptr) {
        return;
    }
    if (dropFruit(round, kStreamATag, false) == nullptr) {
        return;
    }
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    // Stream A comes back here for each new fruit, so the stored flag keeps it from starting
    // stream B a second time; flashScreen() clears it.
    if (!store->getSecureBoolForKey(KeyScheme::kTagFruite)) {
        store->setSecureBoolForKey(KeyScheme::kTagFruite, true);
        round.modeLayer()->runAction(ke::Sequence::createWith(ke::DelayTime::create(0.2f), ke::CallFunc::create([this, &round] {
            // Play may have stopped during the 0.2 s wait, so the condition is tested again.
            if (feedsSprites(round)) {
                createFruite(round);
            }
        })));
    }
    bCanCut = true;
}

void FruitRules::createFruite(PlayRound& round)
{
    ke::Node* layer = round.modeLayer();
    if (layer == nullptr) {
        return;
    }
    const unsigned r = GameRandom::next();
    ke::Log::debug("===切水果=%u===", r % 3u);
    // Remainders 1 and 2 drop a fruit, remainder 0 skips a turn.
    if (r % 3u != 0) {
        if (dropFruit(round, kStreamBTag, true) != nullptr) {
            bCanCut = true;
        }
        return;
    }
    if (ke::Node* previous = layer->getChildByTag(kStreamBTag)) {
        forget(dynamic_cast<FruiteSprite*>(previous));
        previous->removeFromParentAndCleanup(true);
    }
    // With no fruit to carry the sequence, the layer runs the wait, so stopping the layer's
    // actions in removeModeSp() cancels it.
    layer->runAction(ke::Sequence::createWith(ke::DelayTime::create(4.0f), ke::DelayTime::create(2.0f),
                                              ke::CallFunc::create([this, &round] { continueStream(round, kStreamBTag); })));
}

void FruitRules::continueStream(PlayRound& round, int tag)
{
    // A stream ends here once sprites are no longer fed, because nothing further is scheduled.
    if (!feedsSprites(round)) {
        return;
    }
    if (tag == kStreamATag) {
        selectMode(round);
    } else {
        createFruite(round);
    }
}

bool FruitRules::onRightPicture(const PlayRound& round, const ke::Vec2& p) const
{
    // Only x is compared, with both edges included; while the right side is locked the answer is
    // false.
    return p.x >= round.rightX() && p.x <= round.rightX() + PlayRound::kPictureWidth * AppState::shared().scaleX &&
           !round.rightLocked();
}

bool FruitRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    ke::Node* layer = round.modeLayer();
    const ke::Vec2 p = touch->getLocation();
    // True leaves the touch to ordinary tapping; false below means that it has become a cut.
    if (layer == nullptr || m_fruits.empty() || !onRightPicture(round, p)) {
        return true;
    }
    SoundManager::sharedSoundManager()->playSound("snd_qiexigua.mp3");
    if (ke::Node* old = layer->getChildByTag(kTrailTag)) {
        old->removeFromParentAndCleanup(true);
    }
    // The first move is measured from this point, so it must be set before touchMoved() runs.
    m_lastPoint = layer->convertToNodeSpace(p);
    if (ke::MotionStreak* trail = ke::MotionStreak::create(1.0f, 4.0f, 8.0f, ke::Color3B(255, 255, 0), "zsgame/baopo.png")) {
        trail->setPosition(m_lastPoint);
        layer->addChild(trail, 10, kTrailTag);
    }
    m_cutting = true;
    return false;
}

void FruitRules::touchMoved(PlayRound& round, ke::Touch* touch)
{
    ke::Node* layer = round.modeLayer();
    const ke::Vec2 p = touch->getLocation();
    // Outside the right picture the move is skipped but the cut stays open, and m_lastPoint keeps
    // the last accepted point.
    if (layer == nullptr || !m_cutting || !onRightPicture(round, p)) {
        return;
    }
    const ke::Vec2 point = layer->convertToNodeSpace(p);
    if (ke::Node* trail = layer->getChildByTag(kTrailTag)) {
        trail->setPosition(point);
    }
    // Fractions are cut off first: a move of (5.8, -4.2) counts as (5, -4) and gives halves 2 and
    // 1.
    const Cut cut = cutFor(static_cast<int>(point.x - m_lastPoint.x), static_cast<int>(point.y - m_lastPoint.y));
    bool hit = false;
    // Newest first; a cut takes the fruit out of the list, so walk a copy.
    const std::vector<FruiteSprite*> candidates(m_fruits.rbegin(), m_fruits.rend());
    for (FruiteSprite* fruit : candidates) {
        if (!fruit->isCuttable() || !PlayRound::isInside(fruit, point.x, point.y)) {
            continue;
        }
        hit = true;
        // A crossed fruit stays whole when the move has no clear direction, and a later move can
        // still cut it.
        if (cut.cuts) {
            cutFruit(round, fruit, point, cut);
        }
    }
    if (!hit) {
        ke::Log::debug("没有==切刀===");
    }
    // Direction is taken from move to move, not from the start of the stroke.
    m_lastPoint = point;
}

void FruitRules::cutFruit(PlayRound& round, FruiteSprite* fruit, const ke::Vec2& point, const Cut& cut)
{
    ke::Node* layer = round.modeLayer();
    const int streamTag = fruit->getTag();
    // The next two lines drop the list's and the layer's references, yet the fruit's size and
    // frame names are still needed below.
    const ke::RefGuard<FruiteSprite> keep(fruit);
    forget(fruit);
    fruit->removeFromParentAndCleanup(true);
    const float h = fruit->getContentSize().height;
    const int halves[2] = {cut.firstHalf, cut.secondHalf};
    const float side[2] = {-1.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        ke::Sprite* half = ke::Sprite::create(fruit->frameName(halves[i]));
        if (half == nullptr) {
            continue;
        }
        // For a cut at x = 200, spread halves start at 180 and 220; otherwise both start at 200.
        const ke::Vec2 start(point.x + (cut.spread ? side[i] * 20.0f : 0.0f), point.y);
        half->setPosition(start);
        layer->addChild(half, 1, i == 0 ? kFirstHalfTag : kSecondHalfTag);
        // One second along a curve out of the bottom of the view, each half to its own side.
        ke::BezierConfig curve;
        curve.controlPoint1 = ke::Vec2(start.x + side[i] * 30.0f, start.y + 40.0f);
        curve.controlPoint2 = ke::Vec2(start.x + side[i] * 60.0f, start.y / 2);
        curve.endPosition = ke::Vec2(start.x + side[i] * 80.0f, -h);
        std::vector<ke::FiniteTimeAction*> steps;
        steps.push_back(ke::Spawn::createWith(ke::BezierTo::create(1.0f, curve), ke::RotateBy::create(1.0f, side[i] * 90.0f)));
        // Only one half may continue the stream, or two fruits would be started. The next turn
        // comes 3 s after the cut: 1 s of flight and 2 s of waiting.
        if (i == 1) {
            steps.push_back(ke::CallFunc::create([this] { bCanCut = false; }));
            steps.push_back(ke::DelayTime::create(2.0f));
            steps.push_back(ke::CallFunc::create([this, &round, streamTag] { continueStream(round, streamTag); }));
        }
        steps.push_back(ke::RemoveSelf::create());
        half->runAction(ke::Sequence::create(steps));
    }
}

bool FruitRules::touchEnded(PlayRound& round, ke::Touch*)
{
    // Further moves are ignored until touchBegan() opens a new cut.
    m_cutting = false;
    if (ke::Node* layer = round.modeLayer()) {
        if (ke::Node* trail = layer->getChildByTag(kTrailTag)) {
            trail->removeFromParentAndCleanup(true);
        }
    }
    return false;
}

void FruitRules::removeModeSp(PlayRound& round)
{
    forgetAll();
    m_cutting = false;
    if (ke::Node* layer = round.modeLayer()) {
        // Waiting callbacks on the layer hold this object and the round, so they are stopped along
        // with the fruit.
        layer->stopAllActions();
        layer->removeAllChildren();
    }
}

void FruitRules::forget(FruiteSprite* fruit)
{
    const auto it = std::find(m_fruits.begin(), m_fruits.end(), fruit);
    // A fruit that is not listed is left alone, so the list's single reference is released just
    // once.
    if (it != m_fruits.end()) {
        m_fruits.erase(it);
        fruit->release();
    }
}

void FruitRules::forgetAll()
{
    for (FruiteSprite* fruit : m_fruits) {
        fruit->release();
    }
    m_fruits.clear();
}
