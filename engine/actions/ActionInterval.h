// Actions that take time: moves, scales, rotations, fades, tints, jumps, Béziers, delays and the
// composites (sequence, spawn, repeat). Grouped in one header because each is a few lines.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ke {

/**
 * An action of fixed duration d. Each step adds dt to the elapsed time and applies update(t) with
 * t = elapsed / d; the action ends on the first step at which d has elapsed, and that step applies
 * exactly t = 1, so every action ends at its exact end value.
 */
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return m_elapsed; }
    ActionInterval* clone() const override = 0;

protected:
    explicit ActionInterval(float duration);
    double m_elapsed = 0.0;
};

/** Moves by a vector; moves of other actions on the same node add up. */
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta);
    Vec2 m_delta;
    Vec2 m_startPosition;
    Vec2 m_previousPosition;
};

/** Moves to a position. */
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, const Vec2& position);
    Vec2 m_end;
    Vec2 m_start;
};

/** Scales to the given factors. */
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY);
    float m_endX, m_endY;
    float m_startX = 1.0f, m_startY = 1.0f;
};

/** Multiplies the scale by the given factors. */
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float scaleX, float scaleY);
    float m_factorX, m_factorY;
};

/** Rotates to an angle (degrees, clockwise) the short way round; ends exactly at the angle. */
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees);
    float m_end;
    float m_start = 0.0f;
    float m_diff = 0.0f;
};

/** Rotates by an angle (degrees, clockwise). */
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float degrees);
    float m_angle;
    float m_start = 0.0f;
};

/** Changes the opacity to a value (0-255). */
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity);
    uint8_t m_to;
    uint8_t m_from = 255;
};

/** Fades to fully opaque. */
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

/** Fades to fully transparent. */
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

/** Changes the colour to a value. */
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, const Color3B& to);
    Color3B m_to;
    Color3B m_from;
};

/** Changes each colour channel by a signed amount. */
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintBy(float duration, int16_t dr, int16_t dg, int16_t db);
    int16_t m_dr, m_dg, m_db;
    Color3B m_from;
};

/** Moves by a vector in `jumps` parabolic hops of the given height; adds up with other moves. */
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps);
    Vec2 m_delta;
    float m_height;
    int m_jumps;
    Vec2 m_startPosition;
    Vec2 m_previousPosition;
};

/** Jumps to a position. */
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    JumpTo(float duration, const Vec2& position, float height, int jumps);
    Vec2 m_end;
};

/** End point and two control points of a cubic Bézier curve. */
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

/** Moves along a cubic Bézier curve given relative to the start; adds up with other moves. */
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy(float duration, const BezierConfig& config);
    BezierConfig m_config;
    Vec2 m_startPosition;
    Vec2 m_previousPosition;
};

/** Moves along a cubic Bézier curve given in the parent's space. */
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    BezierTo(float duration, const BezierConfig& config);
    BezierConfig m_absolute;
};

/** Does nothing for a while. */
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

/**
 * Runs its actions one after the other; lasts the sum of their durations. Each part starts on the
 * node as it is when the part before it has ended. Stops early when a part removes the action.
 */
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    /** Variadic form: Sequence::createWith(a, b, c). */
    template <typename... A> static Sequence* createWith(A*... actions)
    {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<double> m_starts;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

/** Runs its actions together; lasts as long as the longest. */
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A> static Spawn* createWith(A*... actions)
    {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<bool> m_finished;
};

/** Runs an action `times` times in a row. */
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* m_inner;
    unsigned m_times;
    unsigned m_completed = 0;
};

/** Runs an action again and again until it is stopped (never done). */
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    explicit RepeatForever(ActionInterval* action);
    ActionInterval* m_inner;
};

} // namespace ke
