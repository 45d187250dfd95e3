// Scene changes that slide the new scene in from a side of the window, blocking touches meanwhile.
#pragma once

#include "engine/scene/Scene.h"

namespace ke {

/**
 * A transition is run like a scene (Director::replaceScene(TransitionSlideInT::create(0.6f, next))).
 * When it starts, touches stop being dispatched, the old scene gets onExitTransitionDidStart and the
 * new scene enters the stage; both are drawn while they slide. When the time is up the old scene
 * exits, the new one gets onEnterTransitionDidFinish, touches flow again and the new scene becomes
 * the running scene. Replacing the scene during a transition ends it: both scenes leave the stage.
 */
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }
    bool isFinished() const { return m_finished; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionScene(float duration, Scene* inScene);
    /** Starts the slide (actions on the two scenes); must end by calling finish(). */
    virtual void startAnimation() = 0;
    /** Hands over to the in-scene. */
    void finish();

    float m_duration;
    Scene* m_inScene;
    Scene* m_outScene = nullptr;
    bool m_finished = false;
    bool m_blocksTouches = false;
};

/** The sides a slide-in starts from. */
enum class SlideFrom { Top, Bottom, Left, Right };

/**
 * The new scene slides in from one side while the old one is pushed out the other way, easing out
 * (fast first, slowing down at the end).
 */
class TransitionSlideIn : public TransitionScene {
public:
    static TransitionSlideIn* create(float duration, Scene* scene, SlideFrom from);

protected:
    TransitionSlideIn(float duration, Scene* scene, SlideFrom from);
    void startAnimation() override;
    SlideFrom m_from;
};

/** Slides in from the top. */
struct TransitionSlideInT {
    static TransitionSlideIn* create(float duration, Scene* scene)
    {
        return TransitionSlideIn::create(duration, scene, SlideFrom::Top);
    }
};
/** Slides in from the bottom. */
struct TransitionSlideInB {
    static TransitionSlideIn* create(float duration, Scene* scene)
    {
        return TransitionSlideIn::create(duration, scene, SlideFrom::Bottom);
    }
};
/** Slides in from the left. */
struct TransitionSlideInL {
    static TransitionSlideIn* create(float duration, Scene* scene)
    {
        return TransitionSlideIn::create(duration, scene, SlideFrom::Left);
    }
};
/** Slides in from the right. */
struct TransitionSlideInR {
    static TransitionSlideIn* create(float duration, Scene* scene)
    {
        return TransitionSlideIn::create(duration, scene, SlideFrom::Right);
    }
};

} // namespace ke
