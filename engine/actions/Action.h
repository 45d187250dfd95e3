// Base classes of actions: something a node runs over time (moves, fades, sequences, callbacks).
#pragma once

#include "engine/base/Ref.h"

namespace ke {

class Node;

/**
 * An action changes its target node over time. Node::runAction hands it to the action manager,
 * which retains it, calls startWithTarget() and then step(dt) once per frame until isDone(); then
 * it calls stop() and releases it. An action instance runs on one node at a time; use clone() to
 * run the same action on several nodes.
 */
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /** A fresh, not yet started copy (autoreleased). */
    virtual Action* clone() const = 0;
    /** Called before the first step; (re)starts the action on `target`. */
    virtual void startWithTarget(Node* target);
    /** Called when the action ends or is removed; the action forgets its target. */
    virtual void stop();
    virtual bool isDone() const;
    /** Advances the action by dt seconds of game time. */
    virtual void step(float dt) = 0;
    /** Applies the state at progress t (0 = start, 1 = end). */
    virtual void update(float t);

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

/** An action with a known duration (instant actions have duration 0). */
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    FiniteTimeAction* clone() const override = 0;

protected:
    FiniteTimeAction() = default;
    float m_duration = 0.0f;
};

} // namespace ke
