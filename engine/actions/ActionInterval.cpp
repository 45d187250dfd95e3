// Actions that take time, and the composites that chain, overlap and repeat them.
#include "engine/actions/ActionInterval.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace ke {

namespace {
// Frame times like 1/60 do not add up exactly in binary; an action whose duration has elapsed up to
// this tolerance is over, so it never lasts a frame longer than its duration says.
constexpr double kTimeEpsilon = 1e-6;

// The caller gets no reference of its own: whoever keeps the action must retain it, as the
// composites below do with their parts.
template <typename T> T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}

uint8_t clampByte(float v)
{
    // Clamping comes before the cast, because a cast to uint8_t wraps: 260 would turn into 4
    // instead of 255. lround rounds halves away from zero, so 127.5 gives 128.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Overshooting eases pass t outside [0, 1]; channels stay within 0..255.
uint8_t lerpByte(uint8_t from, uint8_t to, float t)
{
    return clampByte(from + (static_cast<float>(to) - from) * t);
}

// Takes one reference for each entry kept, which the destructor of the owning composite gives
// back. Nulls are dropped here, so the loops over m_actions need no null test.
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : actions) {
        if (a) {
            a->retain();
            kept.push_back(a);
        } else {
            Log::error("composite action: null part ignored");
        }
    }
    return kept;
}

// The copies are autoreleased and stay alive only until the new composite retains them, so they go
// straight into its create().
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions) {
        copies.push_back(a->clone());
    }
    return copies;
}
} // namespace

// ---------------------------------------------------------------- ActionInterval

ActionInterval::ActionInterval(float duration)
{
    // A negative duration becomes 0. Sequence and Spawn pass 0 and set the real length in their
    // own constructors, once their parts are known.
    m_duration = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    // Restarting the clock lets Repeat and RepeatForever run the same instance round after round.
    m_elapsed = 0.0;
}

void ActionInterval::step(float dt)
{
    m_elapsed += dt;
    float t = 1.0f;
    // At the end, or with a duration of 0, t stays exactly 1.0, which many update() methods
    // compare with == to set their exact end value. With a duration of 2, an elapsed time of 0.5
    // gives 0.25, and 1.9999995 already counts as 2 and gives 1. The duration test also prevents a
    // division by zero.
    if (m_duration > 0.0f && m_elapsed + kTimeEpsilon < m_duration) {
        t = static_cast<float>(m_elapsed / m_duration);
    }
    update(t);
}

bool ActionInterval::isDone() const
{
    // Must use the same tolerance as step(), so that the action is over exactly when update() has
    // been given 1. An action of duration 0 reports done as soon as it starts.
    return m_elapsed + kTimeEpsilon >= m_duration;
}

// ---------------------------------------------------------------- moves

MoveBy::MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), m_delta(delta) {}

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return autoreleased(new MoveBy(duration, delta));
}

MoveBy* MoveBy::clone() const
{
    return create(m_duration, m_delta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startPosition = m_previousPosition = target->getPosition();
}

// For example, a move by (100, 0) from the origin puts the node at (50, 0) at t = 0.5. If
// something else then lifts it to (50, 10), the start becomes (0, 10) and the move ends at (100,
// 10).
void MoveBy::update(float t)
{
    if (!m_target) {
        return;
    }
    // Whatever else moved the node since the last step shifts the path, so moves add up.
    m_startPosition += m_target->getPosition() - m_previousPosition;
    Vec2 p = t == 1.0f ? m_startPosition + m_delta : m_startPosition + m_delta * t;
    m_target->setPosition(p);
    // Remembers where this action left the node. Without it, the next step would take the action's
    // own movement for an outside push and add it to the start again.
    m_previousPosition = p;
}

MoveTo::MoveTo(float duration, const Vec2& position) : ActionInterval(duration), m_end(position) {}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return autoreleased(new MoveTo(duration, position));
}

MoveTo* MoveTo::clone() const
{
    return create(m_duration, m_end);
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read at the start and not at creation, so inside a Sequence the move sets off from wherever
    // the earlier parts left the node.
    m_start = target->getPosition();
}

void MoveTo::update(float t)
{
    if (m_target) {
        // The end is set directly, as start + (end - start) can miss it by a rounding error. The
        // position is computed from the fixed start, so unlike MoveBy this overwrites what other
        // movers did since the last step.
        m_target->setPosition(t == 1.0f ? m_end : m_start + (m_end - m_start) * t);
    }
}

// ---------------------------------------------------------------- scales

ScaleTo::ScaleTo(float duration, float scaleX, float scaleY)
    : ActionInterval(duration), m_endX(scaleX), m_endY(scaleY)
{
}

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

ScaleTo* ScaleTo::clone() const
{
    return create(m_duration, m_endX, m_endY);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (!m_target) {
        return;
    }
    // An ease that overshoots goes through the other branch: scaling from 1 to 2 with t = 1.1
    // gives 2.1 for that moment, and the final t = 1 settles on 2.
    if (t == 1.0f) {
        m_target->setScaleX(m_endX);
        m_target->setScaleY(m_endY);
    } else {
        m_target->setScaleX(m_startX + (m_endX - m_startX) * t);
        m_target->setScaleY(m_startY + (m_endY - m_startY) * t);
    }
}

ScaleBy::ScaleBy(float duration, float scaleX, float scaleY)
    : ScaleTo(duration, scaleX, scaleY), m_factorX(scaleX), m_factorY(scaleY)
{
}

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return autoreleased(new ScaleBy(duration, scaleX, scaleY));
}

ScaleBy* ScaleBy::clone() const
{
    // Passes the factors and not m_endX and m_endY, which hold absolute scales once the action has
    // been started.
    return create(m_duration, m_factorX, m_factorY);
}

void ScaleBy::startWithTarget(Node* target)
{
    // The base call must come first, as it reads the start scales that the ends are computed from.
    // With a factor of 1.5, a node at scale 2 grows to 3, and a second run takes it from 3 to 4.5.
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

// ---------------------------------------------------------------- rotations

RotateTo::RotateTo(float duration, float degrees) : ActionInterval(duration), m_end(degrees) {}

RotateTo* RotateTo::create(float duration, float degrees)
{
    return autoreleased(new RotateTo(duration, degrees));
}

RotateTo* RotateTo::clone() const
{
    return create(m_duration, m_end);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // The short way round: a difference in (-180, 180].
    float diff = std::fmod(m_end - m_start, 360.0f);
    // fmod keeps the sign of its first operand and stays within 360 either way, so one correction
    // is enough. From 350 to 10 the difference is -340, which becomes 20: the node turns forward
    // by 20 degrees and not back by 340.
    if (diff > 180.0f) {
        diff -= 360.0f;
    } else if (diff <= -180.0f) {
        diff += 360.0f;
    }
    m_diff = diff;
}

void RotateTo::update(float t)
{
    if (m_target) {
        // The last step sets the requested angle itself. Going from 350 to 10, the steps approach
        // 370 and the end is stored as 10, the same direction on screen.
        m_target->setRotation(t == 1.0f ? m_end : m_start + m_diff * t);
    }
}

RotateBy::RotateBy(float duration, float degrees) : ActionInterval(duration), m_angle(degrees) {}

RotateBy* RotateBy::create(float duration, float degrees)
{
    return autoreleased(new RotateBy(duration, degrees));
}

RotateBy* RotateBy::clone() const
{
    return create(m_duration, m_angle);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_target) {
        // The angle is not reduced to the short way as in RotateTo, so 720 makes two full turns
        // and a negative angle turns backwards.
        m_target->setRotation(m_start + m_angle * t);
    }
}

// ---------------------------------------------------------------- fades and tints

FadeTo::FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), m_to(opacity) {}

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return autoreleased(new FadeTo(duration, opacity));
}

FadeTo* FadeTo::clone() const
{
    return create(m_duration, m_to);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The fade begins at the current opacity, so one that follows an interrupted fade continues
    // without a jump.
    m_from = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target) {
        m_target->setOpacity(t == 1.0f ? m_to : lerpByte(m_from, m_to, t));
    }
}

FadeIn* FadeIn::create(float duration)
{
    return autoreleased(new FadeIn(duration));
}

FadeIn* FadeIn::clone() const
{
    return create(m_duration);
}

FadeOut* FadeOut::create(float duration)
{
    return autoreleased(new FadeOut(duration));
}

FadeOut* FadeOut::clone() const
{
    return create(m_duration);
}

TintTo::TintTo(float duration, const Color3B& to) : ActionInterval(duration), m_to(to) {}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b)
{
    return autoreleased(new TintTo(duration, Color3B(r, g, b)));
}

TintTo* TintTo::clone() const
{
    return create(m_duration, m_to.r, m_to.g, m_to.b);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t)
{
    if (!m_target) {
        return;
    }
    if (t == 1.0f) {
        m_target->setColor(m_to);
    } else {
        // Each channel is blended on its own: halfway from (255, 0, 0) to (0, 0, 255) the color is
        // (128, 0, 128).
        m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                                   lerpByte(m_from.b, m_to.b, t)));
    }
}

TintBy::TintBy(float duration, int16_t dr, int16_t dg, int16_t db)
    : ActionInterval(duration), m_dr(dr), m_dg(dg), m_db(db)
{
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db)
{
    return autoreleased(new TintBy(duration, dr, dg, db));
}

TintBy* TintBy::clone() const
{
    return create(m_duration, m_dr, m_dg, m_db);
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintBy::update(float t)
{
    if (m_target) {
        // Computed from the starting color on each step, so neither rounding nor clamping builds
        // up. A channel at 200 with a change of 100 reaches 250 at t = 0.5 and then stays at 255
        // from about t = 0.55.
        m_target->setColor(Color3B(clampByte(m_from.r + m_dr * t), clampByte(m_from.g + m_dg * t),
                                   clampByte(m_from.b + m_db * t)));
    }
}

// ---------------------------------------------------------------- jumps

JumpBy::JumpBy(float duration, const Vec2& delta, float height, int jumps)
    : ActionInterval(duration), m_delta(delta), m_height(height), m_jumps(std::max(1, jumps))
{
}

// The constructor raises a jump count below 1 to 1, so there is at least one arc.
JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

JumpBy* JumpBy::clone() const
{
    return create(m_duration, m_delta, m_height, m_jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startPosition = m_previousPosition = target->getPosition();
}

void JumpBy::update(float t)
{
    if (!m_target) {
        return;
    }
    // Takes in outside movement the same way as MoveBy::update(), so a jump can be combined with
    // other relative moves.
    m_startPosition += m_target->getPosition() - m_previousPosition;
    Vec2 p;
    if (t == 1.0f) {
        p = m_startPosition + m_delta;
    } else {
        // frac is the progress within the current jump. With 2 jumps, t = 0.25 gives 0.5, the top
        // of the first arc, and t = 0.5 gives 0, the landing between the two.
        float frac = std::fmod(t * m_jumps, 1.0f);
        // 4 * frac * (1 - frac) is a parabola that is 0 at both ends and 1 in the middle, so
        // m_height is the peak above the straight line to the end point.
        float y = m_height * 4.0f * frac * (1.0f - frac) + m_delta.y * t;
        p = m_startPosition + Vec2(m_delta.x * t, y);
    }
    m_target->setPosition(p);
    m_previousPosition = p;
}

JumpTo::JumpTo(float duration, const Vec2& position, float height, int jumps)
    : JumpBy(duration, Vec2(), height, jumps), m_end(position)
{
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return autoreleased(new JumpTo(duration, position, height, jumps));
}

JumpTo* JumpTo::clone() const
{
    // Passes m_end, since m_delta depends on where this instance last started.
    return create(m_duration, m_end, m_height, m_jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    // Possible only after the base call has recorded m_startPosition. The distance is then fixed,
    // so if something else moves the node during the jump, the landing point shifts by the same
    // amount.
    m_delta = m_end - m_startPosition;
}

// ---------------------------------------------------------------- Bézier curves

namespace {
// One coordinate of a cubic Bézier curve from a to d, pulled towards b and c. The four weights add
// up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t)
{
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}
} // namespace

BezierBy::BezierBy(float duration, const BezierConfig& config) : ActionInterval(duration), m_config(config) {}

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    return autoreleased(new BezierBy(duration, config));
}

BezierBy* BezierBy::clone() const
{
    return create(m_duration, m_config);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startPosition = m_previousPosition = target->getPosition();
}

void BezierBy::update(float t)
{
    if (!m_target) {
        return;
    }
    m_startPosition += m_target->getPosition() - m_previousPosition;
    Vec2 offset = m_config.endPosition;
    if (t != 1.0f) {
        // The curve starts at 0 because the configured points are offsets from the node's start
        // position, which is added below.
        offset =
            Vec2(bezierAt(0, m_config.controlPoint1.x, m_config.controlPoint2.x, m_config.endPosition.x, t),
                 bezierAt(0, m_config.controlPoint1.y, m_config.controlPoint2.y, m_config.endPosition.y, t));
    }
    Vec2 p = m_startPosition + offset;
    m_target->setPosition(p);
    m_previousPosition = p;
}

BezierTo::BezierTo(float duration, const BezierConfig& config)
    : BezierBy(duration, config), m_absolute(config)
{
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return autoreleased(new BezierTo(duration, config));
}

BezierTo* BezierTo::clone() const
{
    return create(m_duration, m_absolute);
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    Vec2 s = m_startPosition;
    // Turns the absolute points into the offsets that BezierBy::update() expects. They are derived
    // from m_absolute on each start, so a second run from another place still ends at the same
    // point; subtracting from m_config itself would shift the points again with each run.
    m_config =
        BezierConfig{m_absolute.endPosition - s, m_absolute.controlPoint1 - s, m_absolute.controlPoint2 - s};
}

// ---------------------------------------------------------------- delay

DelayTime* DelayTime::create(float duration)
{
    return autoreleased(new DelayTime(duration));
}

DelayTime* DelayTime::clone() const
{
    return create(m_duration);
}

// ---------------------------------------------------------------- sequence

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(0.0f), m_actions(retainAll(actions))
{
    // Each part's start is the sum of the durations before it: lengths 1, 0 and 2 give starts 0, 1
    // and 1 and a total of 3. An empty list gives a sequence of length 0.
    double total = 0.0;
    for (FiniteTimeAction* a : m_actions) {
        m_starts.push_back(total);
        total += a->getDuration();
    }
    m_duration = static_cast<float>(total);
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    return autoreleased(new Sequence(actions));
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* a : m_actions) {
        a->release();
    }
}

Sequence* Sequence::clone() const
{
    // Copies the parts too, because each part holds its own target and progress and so cannot
    // serve two running sequences.
    return create(cloneAll(m_actions));
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No part is started yet. update() starts each one when its turn comes, so that it reads the
    // node's state as the earlier parts left it.
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop()
{
    // Only the current part can be running: update() has stopped the earlier ones and the later
    // ones have not been started.
    if (m_current < m_actions.size() && m_currentStarted && m_actions[m_current]->getTarget()) {
        m_actions[m_current]->stop();
    }
    // Moving past the last part makes further update() calls do nothing until the next start.
    m_current = m_actions.size();
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    // Converts progress back to seconds, to compare it with m_starts. The index only moves
    // forward, so if an ease lets t fall back, parts already finished are not run again.
    double elapsed = static_cast<double>(t) * m_duration;
    while (m_current < m_actions.size() && m_target) {
        FiniteTimeAction* part = m_actions[m_current];
        Node* target = m_target;
        if (!m_currentStarted) {
            part->startWithTarget(target);
            m_currentStarted = true;
        }
        double start = m_starts[m_current];
        double d = part->getDuration();
        // One call may finish several parts. With lengths 1 and 2, a step that lands on 1.5 gives
        // the first part its final 1, then starts the second and gives it 0.25. A t of 1 ends all
        // remaining parts whatever the rounding of the sums.
        if (t >= 1.0f || elapsed + kTimeEpsilon >= start + d) {
            part->update(1.0f);
            // The part may have stopped this sequence (a callback that stops the node's actions).
            if (!m_target) {
                return;
            }
            // The part may have lost its target during its own update, and then it must not be
            // stopped a second time.
            if (part->getTarget()) {
                part->stop();
            }
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        // d is above 0 here, since a part of length 0 has already been ended by the test above.
        part->update(static_cast<float>((elapsed - start) / d));
        return;
    }
}

// ---------------------------------------------------------------- spawn

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(0.0f), m_actions(retainAll(actions))
{
    // The spawn lasts as long as its longest part; shorter parts end early, each at its own time.
    float longest = 0.0f;
    for (FiniteTimeAction* a : m_actions) {
        longest = std::max(longest, a->getDuration());
    }
    m_duration = longest;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    return autoreleased(new Spawn(actions));
}

Spawn::~Spawn()
{
    for (FiniteTimeAction* a : m_actions) {
        a->release();
    }
}

Spawn* Spawn::clone() const
{
    return create(cloneAll(m_actions));
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Sized and cleared before the parts start, since update() and stop() index it alongside
    // m_actions. Unlike in a Sequence, all parts start together and read the same initial state.
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* a : m_actions) {
        a->startWithTarget(target);
    }
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i] && m_actions[i]->getTarget()) {
            m_actions[i]->stop();
        }
        // Marking every part as finished keeps later update() calls from touching them after the
        // stop.
        m_finished[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    double elapsed = static_cast<double>(t) * m_duration;
    // m_target is tested on each pass because a part's effect may stop this spawn, and the
    // remaining parts must then not run.
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) {
            continue;
        }
        FiniteTimeAction* part = m_actions[i];
        double d = part->getDuration();
        // In a spawn of 4 seconds, a part of 1 second is at 0.5 when t = 0.125 and over from t =
        // 0.25. A part of length 0 ends on the first update and so never reaches the division.
        bool ends = t >= 1.0f || elapsed + kTimeEpsilon >= d;
        part->update(ends ? 1.0f : static_cast<float>(elapsed / d));
        // If the part's update stopped the spawn, stop() has already dealt with the parts and
        // nothing is left to do for this one.
        if (ends && m_target) {
            m_finished[i] = true;
            if (part->getTarget()) {
                part->stop();
            }
        }
    }
}

// ---------------------------------------------------------------- repeat

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), m_inner(action), m_times(times)
{
    m_inner->retain();
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    // Must be tested before construction, because the constructor already asks the action for its
    // duration in its initializer list.
    if (!action) {
        Log::error("Repeat::create: null action");
        return nullptr;
    }
    return autoreleased(new Repeat(action, times));
}

Repeat::~Repeat()
{
    m_inner->release();
}

Repeat* Repeat::clone() const
{
    return create(m_inner->clone(), m_times);
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    // With 0 rounds the inner action is never started, and the loop in update() has nothing to do.
    if (m_times > 0) {
        m_inner->startWithTarget(target);
    }
}

void Repeat::stop()
{
    if (m_completed < m_times && m_inner->getTarget()) {
        m_inner->stop();
    }
    // Counts all rounds as done, which ends the loop in update().
    m_completed = m_times;
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    double d = m_inner->getDuration();
    double elapsed = static_cast<double>(t) * m_duration;
    // Finish every round that this step has passed, so each one reaches its exact end.
    while (m_completed < m_times && m_target) {
        double roundEnd = d * (m_completed + 1);
        // With 4 rounds of 0.5 seconds, a step that lands on t = 0.6 means 1.2 seconds: the rounds
        // ending at 0.5 and 1.0 are finished if they were still open, and the third gets progress
        // 0.4.
        if (t >= 1.0f || elapsed + kTimeEpsilon >= roundEnd) {
            m_inner->update(1.0f);
            if (!m_target) {
                return;
            }
            if (m_inner->getTarget()) {
                m_inner->stop();
            }
            ++m_completed;
            if (m_completed < m_times) {
                // Starting again makes the inner action read the node's present state, so a
                // repeated MoveBy goes on from where the last round ended. After the last round it
                // stays stopped.
                m_inner->startWithTarget(m_target);
            }
            // A round of length 0 is over at once, so the loop would run through all of them in
            // one call. Below t = 1 it does one round per update; t = 1 runs all that are left.
            if (d <= 0.0 && t < 1.0f) {
                return;
            }
            continue;
        }
        m_inner->update(static_cast<float>((elapsed - d * m_completed) / d));
        return;
    }
}

RepeatForever::RepeatForever(ActionInterval* action) : ActionInterval(0.0f), m_inner(action)
{
    // The looping is done in step(), while Sequence, Spawn and Repeat drive their parts through
    // update(). It therefore repeats only when it is stepped itself.
    m_inner->retain();
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action) {
        Log::error("RepeatForever::create: null action");
        return nullptr;
    }
    return autoreleased(new RepeatForever(action));
}

RepeatForever::~RepeatForever()
{
    m_inner->release();
}

RepeatForever* RepeatForever::clone() const
{
    return create(m_inner->clone());
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    if (m_inner->getTarget()) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    if (!m_target) {
        return;
    }
    // Calls step() and not update(), so the inner action keeps its own elapsed time, from which
    // the overflow below is taken.
    m_inner->step(dt);
    // Carry the time past the end of a round into the next, so the rhythm does not drift.
    while (m_target && m_inner->isDone()) {
        // Must be read before the restart, which sets the elapsed time back to 0. A round of 0.5
        // seconds that has reached 0.52 passes 0.02 on to the next.
        double overflow = m_inner->getElapsed() - m_inner->getDuration();
        if (m_inner->getTarget()) {
            m_inner->stop();
        }
        if (!m_target) {
            return;
        }
        m_inner->startWithTarget(m_target);
        // An inner action of length 0 is done again right after its start, so without this return
        // the loop would never end. It gets one round per step instead.
        if (m_inner->getDuration() <= 0.0f || overflow <= kTimeEpsilon) {
            return;
        }
        // The overflow may itself span more than one round: 1.3 seconds with rounds of 0.5 leaves
        // 0.8, then 0.3, and the loop ends with the third round 0.3 seconds in.
        m_inner->step(static_cast<float>(overflow));
    }
}

} // namespace ke
