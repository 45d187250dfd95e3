// The director: runs frames, owns the running scene, the clock and the input dispatchers.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <memory>

namespace ke {

class ActionManager;
class GestureDispatcher;
class KeypadDispatcher;
class Node;
class RenderBackend;
class Scene;
class Scheduler;
class TouchDispatcher;

/**
 * One frame (tick) is: advance the scheduler (actions first, then per-frame updates and timers) by
 * the frame time unless paused; switch to the next scene if one was asked for; draw if drawing every
 * frame; commit the settings store's changes of the frame; release the autoreleased objects of the
 * frame.
 *
 * Game time is a virtual clock: it advances only by the frame times given to tick(), so headless
 * runs are exact and repeatable and nothing reads the wall clock.
 */
class Director final {
public:
    static Director* getInstance();

    // ---------------------------------------------------------------- scenes

    /** Runs the first scene at once (it enters the stage now). */
    void runWithScene(Scene* scene);
    /**
     * Replaces the running scene when the current frame ends: the old scene exits and is cleaned up,
     * the new one enters. A transition scene (TransitionSlideInT ...) slides the new one in first.
     * Safe from any callback; a second request in the same frame wins.
     */
    void replaceScene(Scene* scene);
    /** The running scene (a transition while one runs), or null. */
    Scene* getRunningScene() const { return m_runningScene; }
    /** The scene that replaceScene() asked for, until the switch happens. */
    Scene* getNextScene() const { return m_nextScene; }

    /**
     * Whether pictures that no node holds are dropped after a scene has left the stage (on by
     * default; reset() turns it on again). At the end of the frame in which the old scene went, the
     * sprite sheets and the textures read from files that nothing shows and that nobody asked for
     * during this scene change and the two before leave their caches
     * (SpriteFrameCache::removeUnusedSheets, TextureCache::removeUnusedFileTextures), and of the
     * unused textures asked for more lately at most 12 MB stay (the largest go first): a long session keeps
     * what the screens on stage and the last few screens use, not every picture it ever showed. A
     * screen loads the sheets it uses when it is built: a dropped sheet is loaded again then.
     */
    void setDropsUnusedPictures(bool drop) { m_dropsUnusedPictures = drop; }
    bool dropsUnusedPictures() const { return m_dropsUnusedPictures; }

    /**
     * The always-on node: updated and drawn above every scene, kept across scene changes. The
     * director does not make it enter the stage: call its onEnter() and onEnterTransitionDidFinish()
     * once so that its timers run. Pass null to drop it (it exits if it was running).
     */
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notificationNode; }

    // ---------------------------------------------------------------- time

    /** Stops timers and actions (drawing goes on) until resume(). */
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /**
     * Ends the main loop: the next frame makes the scenes leave the stage and runs nothing else.
     * Commits the settings store's pending changes at once.
     */
    void end();
    bool isEnded() const { return m_ended; }
    /** While stopped (e.g. in the background) the platform loop does not run frames. */
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    /** Seconds per frame (1/60 by default). */
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }

    /** Runs one frame of `dt` seconds. */
    void tick(double dt);
    /** Runs one frame of the animation interval (the platform loop calls this). */
    void mainLoop();
    /** Game time so far, in seconds (sum of the frame times, pauses included). */
    double getTotalTime() const { return m_totalTime; }
    std::uint64_t getTotalFrames() const { return m_totalFrames; }
    /** The time of the frame being run. */
    float getDeltaTime() const { return m_deltaTime; }

    // ---------------------------------------------------------------- sizes

    /** The size the game lays out in (800 x 480 unless set): the design size seen as the window. */
    Size getWinSize() const { return m_winSize; }
    /** Sets the visible size (a setting may ask for another size than the design size). */
    void setWinSize(const Size& size) { m_winSize = size; }
    /**
     * The visible size asked for by a setting (the app's --size): it becomes the win size and stays
     * so when the game later sets its design resolution. reset() forgets it.
     */
    void setVisibleSizeSetting(const Size& size)
    {
        m_visibleSetting = size;
        m_hasVisibleSetting = true;
        m_winSize = size;
    }
    Size getVisibleSize() const { return m_winSize; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    /**
     * The visible size the game lays out in for a window (or screen) of the given shape: always
     * 480 points high, as wide as the shape makes it (rounded to whole points), from 640 (4:3) to
     * 1120 (21:9). A window narrower than 4:3 or wider than 21:9 shows that size letter-boxed.
     */
    static Size visibleSizeForWindow(const Size& window);
    /** The design resolution (the window shows all of it, letter-boxed). Also sets the win size. */
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return m_designSize; }

    // ---------------------------------------------------------------- parts

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher.get(); }
    /** The mouse wheel and the pinch (zoom gestures). */
    GestureDispatcher* getGestureDispatcher() const { return m_gestureDispatcher.get(); }

    // ---------------------------------------------------------------- drawing

    /** Installs what draws frames (not owned; null: nothing is drawn). */
    void setRenderBackend(RenderBackend* backend) { m_renderBackend = backend; }
    RenderBackend* getRenderBackend() const { return m_renderBackend; }
    /** Whether every tick draws (a window: yes; headless: only when a picture is asked for). */
    void setRendersEveryFrame(bool every) { m_rendersEveryFrame = every; }
    bool isRendersEveryFrame() const { return m_rendersEveryFrame; }
    /** Draws the current frame now through the render backend. */
    void renderFrame();

    /**
     * Back to the state of a fresh start: scenes and the always-on node leave the stage and are
     * released, every timer, action and handler is dropped, the clock restarts at 0 and the sizes
     * and frame rate return to their defaults. Tests and the headless driver use this.
     */
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();
    void purgeScenes();
    void releaseScene(Scene*& scene, bool wasRunning);
    void dropUnusedPictures();
    /** Before a large picture is read: the unused pictures of earlier scenes go at once. */
    void dropPicturesBeforeLargeRead();

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::unique_ptr<KeypadDispatcher> m_keypadDispatcher;
    std::unique_ptr<GestureDispatcher> m_gestureDispatcher;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    Node* m_notificationNode = nullptr;
    RenderBackend* m_renderBackend = nullptr;
    Size m_designSize;
    Size m_winSize;
    Size m_visibleSetting;
    bool m_hasVisibleSetting = false;
    double m_animationInterval;
    double m_totalTime = 0.0;
    std::uint64_t m_totalFrames = 0;
    float m_deltaTime = 0.0f;
    bool m_paused = false;
    bool m_ended = false;
    bool m_animating = true;
    bool m_rendersEveryFrame = true;
    bool m_dropsUnusedPictures = true;
    bool m_sceneLeftThisFrame = false;
};

} // namespace ke
