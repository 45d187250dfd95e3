// Spotlight mode's rules: the dark cover, its light and the darkening of an idle light.
#include "gameplay/modes/SpotlightRules.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "gameplay/PlayRound.h"
#include "gameplay/RoundAssists.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/LayerColor.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// Hides the right picture under a black cover and cuts a round hole in it that follows the finger.
// selectMode builds the cover with m_light as its stencil, so moving that node moves the hole.
// touchBegan records in m_touchStart and m_inLight how the touch started, touchMoved drops
// m_inLight once the finger strays, and touchEnded reads it to choose between testing the tap and
// moving the light. Each release handled on the right picture puts a fresh darkening square over
// the hole, and the next touch there takes it away.
constexpr double kPi = 3.14159265358979323846;
constexpr int kLightPoints = 1000;
} // namespace

SpotlightRules::~SpotlightRules()
{
    // Gives back the reference that selectMode took; m_light stays null if the cover was never
    // built.
    if (m_light != nullptr) {
        m_light->release();
    }
}

void SpotlightRules::selectMode(PlayRound& round)
{
    ke::Node* layer = round.modeLayer();
    // The cover's tag marks the work as done, so repeated calls on the same layer neither stack
    // covers nor replace the light.
    if (!feedsSprites(round) || layer == nullptr || layer->getChildByTag(kClipTag) != nullptr) {
        return;
    }
    const AppState& state = AppState::shared();
    // The light: a filled circle of 1000 points about its own origin, the stencil cut out of the dark.
    ke::DrawNode* light = ke::DrawNode::create();
    std::vector<ke::Vec2> circle;
    circle.reserve(kLightPoints);
    for (int i = 0; i < kLightPoints; ++i) {
        // One step is 0.36 degrees; i = 250 is a quarter turn and gives the point (0, 100).
        const double a = 2 * kPi / kLightPoints * i;
        circle.emplace_back(static_cast<float>(kLightRadius * std::cos(a)), static_cast<float>(kLightRadius * std::sin(a)));
    }
    light->drawPolygon(circle, ke::Color4F(1, 1, 1, 1), 0, ke::Color4F(1, 1, 1, 1));
    light->setPosition(180 * state.scaleX, 170 * state.scaleY);
    // Stays hidden until a touch handler shows it.
    light->setVisible(false);
    ke::assignRetained(m_light, light);

    ke::ClippingNode* clip = ke::ClippingNode::create(light);
    // Inverted, the cover is drawn everywhere except where the stencil lies.
    clip->setInverted(true);
    // At scale 1 the cover is 365 x 345, just larger than the 364 x 342 clipped view, so no lit
    // rim is left at the edges.
    clip->addChild(ke::LayerColor::create(ke::Color4B(0, 0, 0, 255), PlayRound::kPictureWidth * state.scaleX + 5,
                                          PlayRound::kPictureHeight * state.scaleY + 5));
    layer->addChild(clip, 1, kClipTag);

    if (ke::LabelBMFont* hint = ke::LabelBMFont::create(CommFunc::getLocalizable("spotlight_game_tip"), state.fontZs13)) {
        hint->setPosition(180 * state.scaleX, 170 * state.scaleY + hint->getContentSize().height / 2 + 40);
        layer->addChild(hint, 1, kHintTag);
    }
    if (ke::Sprite* figure = ke::Sprite::create("game/singer.png")) {
        figure->setPosition(180 * state.scaleX, 170 * state.scaleY - 10);
        layer->addChild(figure, 1, kFigureTag);
    }
}

bool SpotlightRules::onRightPicture(const PlayRound& round, const ke::Vec2& p) const
{
    // Only x is tested, in screen units and with both edges included: with rightX 400 and scale 1
    // that is 400 to 760. A locked right picture never matches.
    return p.x >= round.rightX() && p.x <= round.rightX() + PlayRound::kPictureWidth * AppState::shared().scaleX &&
           !round.rightLocked();
}

bool SpotlightRules::lightPlace(const PlayRound& round, const ke::Vec2& screen, ke::Vec2& place) const
{
    // The light lives in the right picture's layout: a zoomed view shows it where it is.
    const ke::Vec2 p = layoutPoint(round, screen);
    // Turns the distance below the picture's top into a height above its bottom: at scale 1 with
    // the top at 400, y = 300 gives 340 - 100 = 240. place is written even when the result is
    // false, so callers must check the result first.
    place = ke::Vec2(p.x - round.rightX(),
                     PlayRound::kPictureHeight * AppState::shared().scaleY - std::abs(p.y - round.picTop()));
    return place.x >= 1 && place.y >= 1;
}

void SpotlightRules::removeHints(PlayRound& round)
{
    ke::Node* layer = round.modeLayer();
    for (int tag : {kHintTag, kFigureTag}) {
        if (ke::Node* node = layer != nullptr ? layer->getChildByTag(tag) : nullptr) {
            node->removeFromParentAndCleanup(true);
        }
    }
}

bool SpotlightRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    ke::Node* layer = round.modeLayer();
    const ke::Vec2 p = touch->getLocation();
    m_touchStart = p;
    ke::Node* square = layer != nullptr ? layer->getChildByTag(kDarkSquareTag) : nullptr;
    // The square exists only after an earlier release has placed it. Until then m_inLight stays
    // false, so the round's first touch can only bring the light over.
    if (m_light == nullptr || square == nullptr || !onRightPicture(round, p)) {
        m_inLight = false;
        return false;
    }
    const ke::Vec2 local = layer->convertToNodeSpace(p);
    // The light's position is in the layer's space, so the touch is converted before the two are
    // compared.
    m_inLight = PlayRound::isInsideNode(m_light, local.x, local.y);
    layer->removeChild(square, true);
    m_light->setVisible(true);
    m_light->stopAllActions();
    return false;
}

void SpotlightRules::touchMoved(PlayRound& round, ke::Touch* touch)
{
    const ke::Vec2 p = touch->getLocation();
    if (!round.inPlay() || m_light == nullptr || !onRightPicture(round, p)) {
        return;
    }
    removeHints(round);
    if (m_inLight) {
        // The cast drops the fraction, so a drift of 9.8 still counts as a tap and 10 does not.
        // The move that clears the flag leaves the light where it is; the next one starts to carry
        // it.
        if (std::abs(static_cast<int>(p.x - m_touchStart.x)) > 9 || std::abs(static_cast<int>(p.y - m_touchStart.y)) > 9) {
            m_inLight = false;
        }
        return;
    }
    ke::Vec2 place;
    if (lightPlace(round, p, place)) {
        m_light->setVisible(true);
        m_light->setPosition(place);
    }
}

bool SpotlightRules::touchEnded(PlayRound& round, ke::Touch* touch)
{
    if (!releaseInPlay(round, touch)) {
        return false;
    }
    const ke::Vec2 p = touch->getLocation();
    ke::Node* layer = round.modeLayer();
    if (m_light == nullptr || layer == nullptr || !onRightPicture(round, p)) {
        return true; // the left picture is tested as usual
    }
    removeHints(round);
    // Removed before setVisibleCallBack adds its own, so squares don't pile up under one tag and
    // the idle time starts again.
    if (ke::Node* square = layer->getChildByTag(kDarkSquareTag)) {
        square->removeFromParentAndCleanup(true);
    }
    if (!m_inLight) {
        ke::Vec2 place;
        // If the place is refused, the light keeps its last position but is still shown and
        // darkened anew.
        if (lightPlace(round, p, place)) {
            m_light->setPosition(place);
        }
        m_light->setScale(1.0f);
        m_light->setVisible(true);
        m_light->stopAllActions();
        setVisibleCallBack(round);
        return false;
    }
    setVisibleCallBack(round);
    const ke::Vec2 start = touch->getStartLocation();
    // Compares against the touch's own start, so a finger that slid away is not tested even if
    // m_inLight is still set.
    return std::abs(static_cast<int>(p.x - start.x)) <= 9 && std::abs(static_cast<int>(p.y - start.y)) <= 9;
}

void SpotlightRules::setVisibleCallBack(PlayRound& round)
{
    ke::Node* layer = round.modeLayer();
    if (layer == nullptr || m_light == nullptr) {
        return;
    }
    ke::LayerColor* square = ke::LayerColor::create(ke::Color4B(0, 0, 0, 255), 220, 220);
    // Half of 220 centres the square on the light and leaves 10 units beyond the radius of 100 on
    // each side. It does not follow the light, so it has to go before the light moves.
    square->setPosition(m_light->getPositionX() - 110, m_light->getPositionY() - 110);
    square->setOpacity(1);
    // Order 0 puts it beneath the cover at order 1, so it shows only through the hole.
    layer->addChild(square, 0, kDarkSquareTag);
    // The hole begins to darken 3 s after the release and is black after 6 s.
    square->runAction(ke::Sequence::createWith(ke::DelayTime::create(3.0f), ke::FadeIn::create(3.0f)));
}

ke::Vec2 SpotlightRules::layoutPoint(const PlayRound& round, const ke::Vec2& screen)
{
    // Without an assist the screen point already is the layout point.
    return round.assists() != nullptr ? round.assists()->layoutPoint(screen) : screen;
}

void SpotlightRules::missed(PlayRound& round, const ke::Vec2& p)
{
    // The distance runs from where the touch began to p, both mapped to the layout so that zoom
    // does not stretch it. Beyond 100 units the base class is not told of the miss; other misses
    // go on to it.
    if (onRightPicture(round, p) &&
        layoutPoint(round, m_touchStart).distance(layoutPoint(round, p)) > kLightRadius) {
        ke::Log::debug("=====探照灯=====");
        return;
    }
    SpecialModeRules::missed(round, p);
}
