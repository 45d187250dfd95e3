// Balloon mode's rules: the two balloon streams and popping.
#include "gameplay/modes/BalloonRules.h"

#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "gameplay/PlayRound.h"
#include "gameplay/modes/ModeRandom.h"

#include "engine/actions/Actions.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <string>

// Runs two streams of balloons, each a chain that renews itself: launch puts one balloon under the
// stream's tag, and the end of its rise calls continueStream, which launches the next or, when
// feedsSprites is false, clears the tag. A tap replaces the rest of the rise with a burst that
// ends in the same continueStream. m_balloons holds the balloons a tap can hit, with one retain
// from launch and one release from forget or forgetAll. flashScreen has to run before selectMode
// if stream B is to start anew.
BalloonRules::~BalloonRules()
{
    forgetAll();
}

void BalloonRules::flashScreen(PlayRound&)
{
    // The flag lives in the user defaults, not in this object, so a true left by an earlier round
    // would keep selectMode from starting stream B.
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(KeyScheme::kTagQiqiu, false);
    forgetAll();
}

void BalloonRules::selectMode(PlayRound& round)
{
    // launch uses modeLayer() without a check, so a null layer has to be caught here.
    if (!feedsSprites(round) || round.modeLayer() == nullptr) {
        return;
    }
    launch(round, kStreamATag, 6.0f, false);
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    // The flag is set before the wait begins. selectMode runs again for every later balloon of
    // stream A, and each call would otherwise schedule another start of stream B.
    if (!store->getSecureBoolForKey(KeyScheme::kTagQiqiu)) {
        store->setSecureBoolForKey(KeyScheme::kTagQiqiu, true);
        // Stream B starts after the time one of its balloons (the whole way, H + h, in 5 s) needs
        // for H + h / 2, so the two streams keep apart.
        const ke::Sprite* first = m_balloons.empty() ? nullptr : m_balloons.back();
        const float h = first != nullptr ? first->getContentSize().height : 0.0f;
        const float viewHeight = clipViewSize().height;
        // With a view 340 high and a balloon 100 high this is 390 / (440 / 5), about 4.4 s. With
        // an empty list h is 0 and the wait is 5 s.
        const float delay = (viewHeight + h / 2) / ((viewHeight + h) / 5);
        // The wait runs on the layer, so popping a balloon does not cancel it. feedsSprites is
        // asked again because the round may have stopped meanwhile.
        round.modeLayer()->runAction(ke::Sequence::createWith(ke::DelayTime::create(delay), ke::CallFunc::create([this, &round] {
            if (feedsSprites(round)) {
                createQiQiu(round);
            }
        })));
    }
}

void BalloonRules::createQiQiu(PlayRound& round)
{
    if (round.modeLayer() == nullptr) {
        return;
    }
    launch(round, kStreamBTag, 5.0f, true);
}

void BalloonRules::launch(PlayRound& round, int tag, float seconds, bool easeIn)
{
    ke::Node* layer = round.modeLayer();
    // A popped balloon has already left the list; forget then does nothing and only its node is
    // removed.
    if (ke::Node* previous = layer->getChildByTag(tag)) {
        forget(dynamic_cast<ke::Sprite*>(previous));
        previous->removeFromParentAndCleanup(true);
    }
    const std::string frame = "qiqiu" + std::to_string(GameRandom::next() % 5u) + ".png";
    ke::Sprite* balloon = ke::Sprite::create(frame);
    if (balloon == nullptr) {
        return;
    }
    const ke::Size view = clipViewSize();
    const ke::Size size = balloon->getContentSize();
    const float x = static_cast<float>(ModeRandom::spriteX(static_cast<int>(view.width), static_cast<int>(size.width)));
    // The balloon starts just below the view and ends just above it: at 100 high in a view of 340,
    // its centre goes from -50 to 390.
    balloon->setPosition(x, -size.height / 2);
    layer->addChild(balloon, 2, tag);
    ke::ActionInterval* rise = ke::MoveTo::create(seconds, ke::Vec2(x, view.height + size.height / 2));
    if (easeIn) {
        rise = ke::EaseIn::create(rise, 3.0f);
    }
    balloon->runAction(ke::Sequence::createWith(rise, ke::CallFunc::create([this, &round, tag] {
        continueStream(round, tag);
    })));
    // The list needs its own reference, so that its pointers stay valid even after the layer drops
    // the node.
    balloon->retain();
    m_balloons.push_back(balloon);
}

void BalloonRules::continueStream(PlayRound& round, int tag)
{
    if (!feedsSprites(round)) {
        // A paused or finished round feeds no new balloon; a popped one does not stay on show.
        if (ke::Node* layer = round.modeLayer()) {
            if (ke::Node* old = layer->getChildByTag(tag)) {
                forget(dynamic_cast<ke::Sprite*>(old));
                old->removeFromParentAndCleanup(true);
            }
        }
        return;
    }
    if (tag == kStreamATag) {
        selectMode(round);
    } else {
        createQiQiu(round);
    }
}

bool BalloonRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    ke::Node* layer = round.modeLayer();
    if (layer == nullptr) {
        return true;
    }
    const ke::Vec2 p = layer->convertToNodeSpace(touch->getLocation());
    for (auto it = m_balloons.rbegin(); it != m_balloons.rend(); ++it) {
        ke::Sprite* balloon = *it;
        if (!PlayRound::isInside(balloon, p.x, p.y)) {
            continue;
        }
        SoundManager::sharedSoundManager()->playSound("snd_qiqiu.mp3");
        const int tag = balloon->getTag();
        // A popping balloon takes no second touch: it leaves the list now and its stream goes on
        // once the burst has played.
        forget(balloon);
        // Stopping the rise also drops its final continueStream; otherwise the stream would be
        // continued twice. forget has invalidated `it`, so the loop must not go on after this.
        balloon->stopAllActions();
        ke::Animation* burst = frameAnimation("qiqiubao", "qiqiubao%d.png", 0, 4, 0.08f);
        std::vector<ke::FiniteTimeAction*> steps;
        // Without burst frames the sequence holds only the callback, and the stream goes on
        // without a burst.
        if (burst != nullptr) {
            steps.push_back(ke::Animate::create(burst));
        }
        steps.push_back(ke::CallFunc::create([this, &round, tag] { continueStream(round, tag); }));
        balloon->runAction(ke::Sequence::create(steps));
        return false;
    }
    return true;
}

void BalloonRules::removeModeSp(PlayRound& round)
{
    forgetAll();
    if (ke::Node* layer = round.modeLayer()) {
        // This also takes away balloons that are bursting, which are no longer in m_balloons.
        layer->removeAllChildren();
    }
}

void BalloonRules::forget(ke::Sprite* balloon)
{
    // Only a listed balloon is released, so a null pointer or a second call for the same balloon
    // changes nothing.
    const auto it = std::find(m_balloons.begin(), m_balloons.end(), balloon);
    if (it != m_balloons.end()) {
        m_balloons.erase(it);
        balloon->release();
    }
}

void BalloonRules::forgetAll()
{
    for (ke::Sprite* balloon : m_balloons) {
        balloon->release();
    }
    m_balloons.clear();
}
