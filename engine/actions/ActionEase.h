// Eases: wrap an action and reshape its progress curve (rate in/out, bounce, sine, exponential,
// back, elastic). Grouped in one header because each is a formula.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace ke {

/**
 * Runs an inner action over the same duration with its progress passed through ease(t).
 * Every ease maps 0 to 0 and 1 exactly to 1, so the inner action still ends at its end value.
 */
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner; }
    /** The reshaped progress for t in [0, 1]. */
    virtual float ease(float t) const = 0;

protected:
    explicit ActionEase(ActionInterval* inner);
    ActionInterval* m_inner;
};

/** The kinds of ease, for the one class that implements them all. */
enum class EaseKind {
    In,    // t^rate
    Out,   // t^(1/rate)
    InOut, // t^rate on each half
    BounceIn,
    BounceOut,
    BounceInOut,
    SineIn,
    SineOut,
    SineInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn, // parameter: period (default 0.3)
    ElasticOut,
    ElasticInOut,
};

/** An ease of a given kind and parameter (rate or period). */
class Ease : public ActionEase {
public:
    static Ease* create(EaseKind kind, ActionInterval* inner, float parameter = 0.0f);
    Ease* clone() const override;
    float ease(float t) const override;
    EaseKind getKind() const { return m_kind; }
    float getParameter() const { return m_parameter; }

protected:
    Ease(EaseKind kind, ActionInterval* inner, float parameter);
    EaseKind m_kind;
    float m_parameter;
};

/** The named forms the game uses: EaseIn::create(action, rate), EaseBounceOut::create(action) ... */
#define KE_DECLARE_RATE_EASE(Name, Kind)                                                                     \
    struct Name {                                                                                            \
        static Ease* create(ActionInterval* inner, float rate) { return Ease::create(Kind, inner, rate); }   \
    };
#define KE_DECLARE_EASE(Name, Kind)                                                                          \
    struct Name {                                                                                            \
        static Ease* create(ActionInterval* inner) { return Ease::create(Kind, inner); }                     \
    };
#define KE_DECLARE_PERIOD_EASE(Name, Kind)                                                                   \
    struct Name {                                                                                            \
        static Ease* create(ActionInterval* inner, float period = 0.3f)                                      \
        {                                                                                                    \
            return Ease::create(Kind, inner, period);                                                        \
        }                                                                                                    \
    };

KE_DECLARE_RATE_EASE(EaseIn, EaseKind::In)
KE_DECLARE_RATE_EASE(EaseOut, EaseKind::Out)
KE_DECLARE_RATE_EASE(EaseInOut, EaseKind::InOut)
KE_DECLARE_EASE(EaseBounceIn, EaseKind::BounceIn)
KE_DECLARE_EASE(EaseBounceOut, EaseKind::BounceOut)
KE_DECLARE_EASE(EaseBounceInOut, EaseKind::BounceInOut)
KE_DECLARE_EASE(EaseSineIn, EaseKind::SineIn)
KE_DECLARE_EASE(EaseSineOut, EaseKind::SineOut)
KE_DECLARE_EASE(EaseSineInOut, EaseKind::SineInOut)
KE_DECLARE_EASE(EaseExponentialIn, EaseKind::ExponentialIn)
KE_DECLARE_EASE(EaseExponentialOut, EaseKind::ExponentialOut)
KE_DECLARE_EASE(EaseExponentialInOut, EaseKind::ExponentialInOut)
KE_DECLARE_EASE(EaseBackIn, EaseKind::BackIn)
KE_DECLARE_EASE(EaseBackOut, EaseKind::BackOut)
KE_DECLARE_EASE(EaseBackInOut, EaseKind::BackInOut)
KE_DECLARE_PERIOD_EASE(EaseElasticIn, EaseKind::ElasticIn)
KE_DECLARE_PERIOD_EASE(EaseElasticOut, EaseKind::ElasticOut)
KE_DECLARE_PERIOD_EASE(EaseElasticInOut, EaseKind::ElasticInOut)

#undef KE_DECLARE_RATE_EASE
#undef KE_DECLARE_EASE
#undef KE_DECLARE_PERIOD_EASE

} // namespace ke
