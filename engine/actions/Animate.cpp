// Frame animation on a sprite.
#include "engine/actions/Animate.h"

#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace ke {

namespace {
// Frame changes fall on multiples of the delay; this keeps a rounding error of the accumulated
// frame times from showing a frame one step late.
constexpr double kFrameEpsilon = 1e-5;

// Turns the elapsed share of an interval action into a frame number and hands that frame to the
// sprite when it changes. The duration covers all loops, with a loop count of 0 treated as 1 both
// here and in update(), which must agree: 4 frames of 0.25 s in 2 loops last 2 s.
// startWithTarget() notes the frame to restore, and stop() puts it back.
float totalDuration(const Animation* a)
{
    return a->getDuration() * static_cast<float>(std::max(1u, a->getLoops()));
}
} // namespace

// The base class gets its duration here once, so a later setDelayPerUnit() on the animation does
// not change this action. The animation must not be null, which create() checks.
Animate::Animate(Animation* animation) : ActionInterval(totalDuration(animation)), m_animation(animation)
{
    m_animation->retain();
}

Animate* Animate::create(Animation* animation)
{
    if (!animation) {
        Log::error("Animate::create: null animation");
        return nullptr;
    }
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}

Animate::~Animate()
{
    m_animation->release();
    if (m_originalFrame) {
        m_originalFrame->release();
    }
}

Animate* Animate::clone() const
{
    return create(m_animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update() sets a frame even if it is frame 0.
    m_shownIndex = -1;
    SpriteFrame* original = nullptr;
    if (m_animation->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target)) {
            original = sprite->getSpriteFrame();
        }
    }
    assignRetained(m_originalFrame, original);
}

void Animate::stop()
{
    // Restoring needs m_target, so the base stop() runs last. The sprite gets the frame before our
    // reference is dropped, and the cleared pointer makes a second stop() leave the sprite alone.
    if (m_originalFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) {
            sprite->setSpriteFrame(m_originalFrame);
        }
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t)
{
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) {
        return;
    }
    const std::size_t perLoop = frames.size();
    const std::size_t total = perLoop * std::max(1u, m_animation->getLoops());
    double position = static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * static_cast<double>(total);
    // With 4 frames in 2 loops, t = 0.6 gives position 4.8, index 4 and so frame 0 of the second
    // loop. At t = 1 the position is 8, and the cap at 7 keeps the last frame instead of wrapping
    // to the first.
    std::size_t index = std::min(total - 1, static_cast<std::size_t>(std::floor(position + kFrameEpsilon)));
    int shown = static_cast<int>(index % perLoop);
    if (shown != m_shownIndex) {
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(shown)]);
        m_shownIndex = shown;
    }
}

} // namespace ke
