// Eases: reshaped progress curves around an inner action.
#include "engine/actions/ActionEase.h"

#include "engine/base/Log.h"

#include <cmath>
#include <numbers>

namespace ke {

namespace {
// Wraps an interval action and changes how its progress runs, not how long it takes. The wrapper
// starts and stops the inner action along with itself, and its update sends progress through the
// curve chosen by the kind before handing it to the inner update. The two ends bypass the curve,
// so the inner action gets exactly 0 and 1 even where a formula only comes close.
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas share the factor 2.75 squared = 7.5625, each shifted to its own low point. For t
// = 0.5 the second applies: t becomes about -0.04545 and the result is 0.015625 + 0.75 = 0.765625.
float bounceTime(float t)
{
    if (t < 1.0f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticOut(float t, float period)
{
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts at 1 - 1 = 0.
    float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) + 1.0f;
}

float elasticIn(float t, float period)
{
    float s = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
}
} // namespace

// The inner action must not be null, since its duration is read before the body runs. The
// reference taken here is given back in the destructor.
ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), m_inner(inner)
{
    m_inner->retain();
}

ActionEase::~ActionEase()
{
    m_inner->release();
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    if (m_inner->getTarget()) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    if (t >= 1.0f) {
        m_inner->update(1.0f);
    } else if (t <= 0.0f) {
        m_inner->update(0.0f);
    } else {
        m_inner->update(ease(t));
    }
}

Ease::Ease(EaseKind kind, ActionInterval* inner, float parameter)
    : ActionEase(inner), m_kind(kind), m_parameter(parameter)
{
}

Ease* Ease::create(EaseKind kind, ActionInterval* inner, float parameter)
{
    if (!inner) {
        Log::error("Ease::create: null action");
        return nullptr;
    }
    Ease* e = new Ease(kind, inner, parameter);
    e->autorelease();
    return e;
}

Ease* Ease::clone() const
{
    return create(m_kind, m_inner->clone(), m_parameter);
}

float Ease::ease(float t) const
{
    float p = m_parameter;
    switch (m_kind) {
    case EaseKind::In:
        return std::pow(t, p);
    case EaseKind::Out:
        return std::pow(t, 1.0f / p);
    case EaseKind::InOut: {
        // With p = 2, t = 0.25 gives 0.5 * 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875: the
        // second half mirrors the first.
        float u = t * 2.0f;
        return u < 1.0f ? 0.5f * std::pow(u, p) : 1.0f - 0.5f * std::pow(2.0f - u, p);
    }
    case EaseKind::BounceIn:
        return 1.0f - bounceTime(1.0f - t);
    case EaseKind::BounceOut:
        return bounceTime(t);
    case EaseKind::BounceInOut:
        return t < 0.5f ? (1.0f - bounceTime(1.0f - t * 2.0f)) * 0.5f
                        : bounceTime(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    case EaseKind::SineIn:
        return 1.0f - std::cos(t * kPi / 2.0f);
    case EaseKind::SineOut:
        return std::sin(t * kPi / 2.0f);
    case EaseKind::SineInOut:
        return -0.5f * (std::cos(kPi * t) - 1.0f);
    case EaseKind::ExponentialIn:
        // Near t = 0 the power is about 0.00098, so subtracting 0.001 brings the start close to 0.
        // Near t = 1 the curve reaches only 0.999, and update supplies the exact 1.
        return std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
    case EaseKind::ExponentialOut:
        return 1.0f - std::pow(2.0f, -10.0f * t);
    case EaseKind::ExponentialInOut:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 10.0f * (t * 2.0f - 1.0f))
                        : 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t * 2.0f - 1.0f)));
    case EaseKind::BackIn: {
        constexpr float s = 1.70158f;
        // Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so
        // the inner action receives progress outside 0 to 1.
        return t * t * ((s + 1.0f) * t - s);
    }
    case EaseKind::BackOut: {
        constexpr float s = 1.70158f;
        float u = t - 1.0f;
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case EaseKind::BackInOut: {
        constexpr float s = 1.70158f * 1.525f;
        float u = t * 2.0f;
        if (u < 1.0f) {
            return u * u * ((s + 1.0f) * u - s) / 2.0f;
        }
        u -= 2.0f;
        return u * u * ((s + 1.0f) * u + s) / 2.0f + 1.0f;
    }
    case EaseKind::ElasticIn:
        return elasticIn(t, p > 0.0f ? p : 0.3f);
    case EaseKind::ElasticOut:
        return elasticOut(t, p > 0.0f ? p : 0.3f);
    case EaseKind::ElasticInOut: {
        float period = p > 0.0f ? p : 0.3f * 1.5f;
        // u runs from -1 to 1, and the two branches meet at 0.5 when u = 0.
        float u = t * 2.0f - 1.0f;
        float s = period / 4.0f;
        if (u < 0.0f) {
            return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kPi * 2.0f / period);
        }
        return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
    }
    }
    return t;
}

} // namespace ke
