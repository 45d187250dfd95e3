// Actions that happen at once: callbacks, show, hide, place, remove from the parent.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

#include <functional>

namespace ke {

/** An action of duration 0: its effect happens on its first step (or when its sequence reaches it). */
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_done; }
    ActionInstant* clone() const override = 0;

protected:
    ActionInstant() = default;
    bool m_done = false;
};

/** Makes the node visible. */
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

/** Makes the node invisible. */
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

/** Flips the node's visibility. */
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

/** Puts the node at a position. */
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    explicit Place(const Vec2& p) : m_position(p) {}
    Vec2 m_position;
};

/** Removes the node from its parent (with cleanup by default: its actions and timers stop). */
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    explicit RemoveSelf(bool cleanup) : m_cleanup(cleanup) {}
    bool m_cleanup;
};

/** Calls a function. */
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> callback);
    /** Member-function form: CallFunc::create(this, &GameScene::roundOver). */
    template <typename T> static CallFunc* create(T* target, void (T::*fn)())
    {
        return create([target, fn]() { (target->*fn)(); });
    }
    CallFunc* clone() const override;
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> cb) : m_callback(std::move(cb)) {}
    std::function<void()> m_callback;
};

/** Calls a function with the node that runs the action. */
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> callback);
    /** Member-function form: CallFuncN::create(this, &GameScene::removeSprite). */
    template <typename T> static CallFuncN* create(T* target, void (T::*fn)(Node*))
    {
        return create([target, fn](Node* n) { (target->*fn)(n); });
    }
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> cb) : m_callback(std::move(cb)) {}
    std::function<void(Node*)> m_callback;
};

} // namespace ke
