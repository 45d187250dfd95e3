// Pinball mode's rules: the ball's steps, bounces and colour cycle.
#include "gameplay/modes/PinballRules.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "gameplay/PlayRound.h"
#include "gameplay/RoundAssists.h"
#include "gameplay/modes/ModeRandom.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <string>

namespace {

// The step action's tag: one step runs at a time, whoever asks for the next.
constexpr int kStepActionTag = 1001;

// Colours run from 0 to 4, so the names run from tanqiu0.png to tanqiu4.png. The same name creates
// the sprite and later looks up its frame in the cache.
std::string ballFrame(int color)
{
    return "tanqiu" + std::to_string(color) + ".png";
}

} // namespace

ke::Sprite* PinballRules::createBall(PlayRound& round)
{
    m_color = static_cast<int>(GameRandom::next() % 5u);
    ke::Sprite* ball = ke::Sprite::create(ballFrame(m_color));
    if (ball == nullptr) {
        return nullptr;
    }
    const AppState& state = AppState::shared();
    const float w = ball->getContentSize().width;
    const float h = ball->getContentSize().height;
    const float pictureHeight = PlayRound::kPictureHeight * state.scaleY;
    // Lowest centre that keeps the whole ball on the picture. With the top at 700, a height of 400
    // and a ball 40 high, this is 320 and the range is 360, so y falls in 320 to 679, below the
    // upper limit of 680. A ball as tall as the picture or taller gets the picture's middle.
    const int bottom = static_cast<int>(round.picTop() - pictureHeight + h / 2);
    const int y = ModeRandom::within(bottom, static_cast<int>(pictureHeight - h),
                                     static_cast<int>(round.picTop() - pictureHeight / 2));
    // The ball starts exactly on the left limit; the bounce test is strict, so this place alone
    // does not turn it.
    m_at = ke::Vec2(round.rightX() + w / 2, static_cast<float>(y));
    ball->setPosition(m_at);
    round.stage().addChild(ball, 3, kBallTag);
    placeBall(round, ball);
    // One colour cycle lasts 19 s: 2 s still, 4 s fading to opacity 30, the colour change while
    // faint, 3 s back to full and 10 s still. The callback holds this object, so the rules must
    // outlive the ball's actions.
    ball->runAction(ke::RepeatForever::create(ke::Sequence::createWith(
        ke::DelayTime::create(2.0f), ke::FadeTo::create(4.0f, 30),
        ke::CallFuncN::create([this](ke::Node* node) { nextColor(dynamic_cast<ke::Sprite*>(node)); }),
        ke::FadeTo::create(3.0f, 255), ke::DelayTime::create(5.0f), ke::DelayTime::create(5.0f))));
    return ball;
}

void PinballRules::nextColor(ke::Sprite* ball)
{
    m_color = m_color >= 4 ? 0 : m_color + 1;
    ke::Log::debug("++++++==iColor_tanqiu==%d==", m_color);
    if (ball == nullptr) {
        return;
    }
    if (ke::SpriteFrame* frame = ke::SpriteFrameCache::getInstance()->getSpriteFrameByName(ballFrame(m_color))) {
        ball->setSpriteFrame(frame);
    }
    ball->setOpacity(30);
}

void PinballRules::selectMode(PlayRound& round)
{
    // Each step queues the next one through this method, so a false answer here also ends a
    // running chain; the ball itself stays until removeModeSp.
    if (!feedsSprites(round)) {
        return;
    }
    auto* ball = dynamic_cast<ke::Sprite*>(round.stage().getChildByTag(kBallTag));
    if (ball == nullptr) {
        ball = createBall(round);
        if (ball == nullptr) {
            return;
        }
    }
    ball->setVisible(true);
    const AppState& state = AppState::shared();
    const float w = ball->getContentSize().width;
    const float h = ball->getContentSize().height;
    const ke::Vec2 p = m_at;
    // The test uses the 1x place, not the node's position, which zoom may shift. The sign flips
    // only after the centre has passed a limit: with the left limit at 520, a ball at 519 moving
    // by -2 turns to +2 and next stands at 521.
    if (p.x < round.rightX() + w / 2 || p.x > round.rightX() + PlayRound::kPictureWidth * state.scaleX - w / 2) {
        m_vx = -m_vx;
    }
    if (p.y > round.picTop() - h / 2 || p.y < round.picTop() - PlayRound::kPictureHeight * state.scaleY + h / 2) {
        m_vy = -m_vy;
    }
    // Drops a step still pending when the scene calls in from outside; otherwise two chains would
    // run and the ball would move twice as fast.
    ball->stopActionByTag(kStepActionTag);
    // One step of 0.01 s: it ends in the frame it starts, the ball at its new place.
    ke::Action* step = ke::Sequence::createWith(ke::DelayTime::create(0.01f),
                                                ke::CallFuncN::create([this, &round](ke::Node* node) {
                                                    // The place moves first, then the node is drawn
                                                    // there, then selectMode tests the new place and
                                                    // queues the next step.
                                                    m_at = m_at + ke::Vec2(m_vx, m_vy);
                                                    placeBall(round, node);
                                                    selectMode(round);
                                                }));
    step->setTag(kStepActionTag);
    ball->runAction(step);
}

bool PinballRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    ke::Node* ball = round.stage().getChildByTag(kBallTag);
    // A missing or hidden ball blocks nothing, so the difference test runs as usual.
    if (ball == nullptr || !ball->isVisible()) {
        return true;
    }
    const ke::Vec2 p = touch->getLocation();
    return !PlayRound::isInside(ball, p.x, p.y);
}

void PinballRules::placeBall(PlayRound& round, ke::Node* ball) const
{
    // With assists, the zoom works out where the 1x place is drawn now; without them, the layout
    // place is the scene place.
    if (RoundAssists* assists = round.assists()) {
        assists->zoom().follow(ball, 1, m_at);
    } else {
        ball->setPosition(m_at);
    }
}

void PinballRules::zoomChanged(PlayRound& round)
{
    SpecialModeRules::zoomChanged(round);
    // The ball is a child of the stage, not of the mode layer, so it needs placing by itself. This
    // also moves it when no step is running.
    if (ke::Node* ball = round.stage().getChildByTag(kBallTag)) {
        placeBall(round, ball);
    }
}

void PinballRules::removeModeSp(PlayRound& round)
{
    // Velocity is kept, so a ball made later starts at a new place and colour but moves on in the
    // last direction.
    round.stage().removeChildByTag(kBallTag);
}
