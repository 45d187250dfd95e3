// The dimming layer under dialogs (see BlackBackLayer.h).
#include "foundation/BlackBackLayer.h"

#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStepSeconds = 0.01f;
// Opacity units per second: 120 after 0.5 s.
constexpr double kOpacityPerSecond = 240.0;
// The steps add up 0.01 s in single precision: accept the last one as the end of the fade.
constexpr double kEndSlack = 1e-4;

uint8_t opacityOf(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, double(BlackBackLayer::kFullOpacity))));
}

} // namespace

BlackBackLayer* BlackBackLayer::create()
{
    auto* layer = new BlackBackLayer();
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    layer->initWithColor(ke::Color4B(0, 0, 0, 0), win.width, win.height);
    layer->autorelease();
    return layer;
}

void BlackBackLayer::onEnter()
{
    ke::LayerColor::onEnter();
    m_elapsed = 0.0;
    setOpacity(0);
    schedule(&BlackBackLayer::fadeInStep, kStepSeconds);
}

void BlackBackLayer::fadeInStep(float dt)
{
    m_elapsed += dt;
    setOpacity(opacityOf(m_elapsed * kOpacityPerSecond));
    if (m_elapsed >= kFadeSeconds - kEndSlack) {
        setOpacity(kFullOpacity);
        unschedule(&BlackBackLayer::fadeInStep);
    }
}

void BlackBackLayer::disappear()
{
    unschedule(&BlackBackLayer::fadeInStep);
    m_elapsed = 0.0;
    schedule(&BlackBackLayer::fadeOutStep, kStepSeconds);
}

void BlackBackLayer::fadeOutStep(float dt)
{
    m_elapsed += dt;
    setOpacity(opacityOf(kFullOpacity - m_elapsed * kOpacityPerSecond));
    if (m_elapsed >= kFadeSeconds - kEndSlack) {
        unschedule(&BlackBackLayer::fadeOutStep);
        removeFromParentAndCleanup(true);
    }
}
