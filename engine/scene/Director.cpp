// The director: frames, scenes, the virtual clock and the input dispatchers.
#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/input/GestureDispatcher.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cmath>

namespace ke {

namespace {
constexpr Size kDefaultDesignSize{800.0f, 480.0f};
constexpr double kDefaultAnimationInterval = 1.0 / 60.0;
// A picture that nothing shows goes at the third scene change after the one it was last asked for
// in, so the screens of a cycle of three (play, result, level select) find theirs again without
// reading them. Of such pictures at most 12 MB are kept, the largest going first: a cycle's own
// pictures are a few small ones, while a dialog's large font pages need not linger for a round.
constexpr unsigned kUnusedPictureGrace = 3;
constexpr std::size_t kUnusedPictureBytes = 12u << 20;
// Before a large picture is read, the pictures that nothing shows and that were last asked for
// before the scene change before last go at once, so that they and the new picture are not in
// memory together: the main menu after the last level would otherwise read its large pictures
// while the play screen's sheet is still kept for a round that does not come. A screen built
// before the last scene change keeps what it asked for, as with the grace at scene changes.
constexpr unsigned kBeforeLargeReadGrace = 2;
} // namespace

Director* Director::getInstance()
{
    // Never destroyed: nodes may still reach the director while static objects are torn down.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()), m_actionManager(std::make_unique<ActionManager>()),
      m_touchDispatcher(std::make_unique<TouchDispatcher>()),
      m_keypadDispatcher(std::make_unique<KeypadDispatcher>()),
      m_gestureDispatcher(std::make_unique<GestureDispatcher>()), m_designSize(kDefaultDesignSize),
      m_winSize(kDefaultDesignSize), m_animationInterval(kDefaultAnimationInterval)
{
    ActionManager* am = m_actionManager.get();
    m_scheduler->scheduleUpdate([am](float dt) { am->update(dt); }, am, Scheduler::kPrioritySystem, false);
    TextureCache::getInstance()->setBeforeLargeRead([this] {
        if (m_dropsUnusedPictures)
            dropPicturesBeforeLargeRead();
    });
}

Director::~Director() = default;

void Director::runWithScene(Scene* scene)
{
    if (!scene) {
        Log::error("Director::runWithScene: null scene");
        return;
    }
    if (m_runningScene) {
        Log::warning("Director::runWithScene: a scene is running already; replacing it");
        replaceScene(scene);
        return;
    }
    assignRetained(m_nextScene, static_cast<Scene*>(scene));
    setNextScene();
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        Log::error("Director::replaceScene: null scene");
        return;
    }
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    assignRetained(m_nextScene, scene);
}

void Director::releaseScene(Scene*& scene, bool wasRunning)
{
    if (!scene) {
        return;
    }
    if (wasRunning && scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    scene->cleanup();
    Scene* s = scene;
    scene = nullptr;
    s->release();
}

void Director::setNextScene()
{
    Scene* next = m_nextScene;
    m_nextScene = nullptr; // the reference moves to m_runningScene
    Scene* old = m_runningScene;
    auto* transition = dynamic_cast<TransitionScene*>(next);
    bool oldIsOutOfTransition = transition && transition->getOutScene() == old;

    m_runningScene = next;
    if (old && !oldIsOutOfTransition) {
        // A finished transition hands over its in-scene, which is already on stage.
        releaseScene(old, true);
        m_sceneLeftThisFrame = true;
    } else if (old) {
        // The transition keeps the old scene (retained) until it has slid out.
        old->release();
    }
    if (!next->isRunning()) {
        next->onEnter();
        if (m_runningScene == next) {
            next->onEnterTransitionDidFinish();
        }
    }
}

void Director::setNotificationNode(Node* node)
{
    if (m_notificationNode && m_notificationNode != node && m_notificationNode->isRunning()) {
        m_notificationNode->onExit();
    }
    assignRetained(m_notificationNode, node);
}

void Director::pause()
{
    m_paused = true;
}

void Director::resume()
{
    m_paused = false;
}

void Director::end()
{
    m_ended = true;
    // The process may end before another frame runs.
    UserDefault::commitNow();
}

void Director::purgeScenes()
{
    releaseScene(m_nextScene, false);
    releaseScene(m_runningScene, true);
    if (m_notificationNode) {
        Node* n = m_notificationNode;
        m_notificationNode = nullptr;
        if (n->isRunning()) {
            n->onExit();
        }
        n->cleanup();
        n->release();
    }
}

void Director::setAnimationInterval(double seconds)
{
    if (seconds > 0.0) {
        m_animationInterval = seconds;
    }
}

Size Director::visibleSizeForWindow(const Size& window)
{
    constexpr float kHeight = 480.0f;
    constexpr float kNarrowest = 640.0f; // 4:3
    constexpr float kWidest = 1120.0f;   // 21:9
    if (window.width <= 0 || window.height <= 0)
        return kDefaultDesignSize;
    const float width = std::round(kHeight * window.width / window.height);
    return Size(std::clamp(width, kNarrowest, kWidest), kHeight);
}

void Director::setDesignResolutionSize(float width, float height)
{
    m_designSize = Size(width, height);
    m_winSize = m_hasVisibleSetting ? m_visibleSetting : m_designSize;
}

void Director::tick(double dt)
{
    if (m_ended) {
        // The frame after end(): the scenes leave the stage; no more frames run.
        if (m_runningScene || m_nextScene || m_notificationNode) {
            purgeScenes();
            UserDefault::commitAtFrameEnd();
            AutoreleasePool::current().drain();
        }
        return;
    }
    m_deltaTime = static_cast<float>(dt);
    if (!m_paused) {
        m_scheduler->update(m_deltaTime);
    }
    if (m_nextScene) {
        setNextScene();
    }
    if (m_rendersEveryFrame) {
        renderFrame();
    }
    m_totalTime += dt;
    ++m_totalFrames;
    // Every settings change of this frame reaches the file in one atomic write.
    UserDefault::commitAtFrameEnd();
    AutoreleasePool::current().drain();
    // After the drain, what the old scene held has been released.
    if (m_sceneLeftThisFrame) {
        m_sceneLeftThisFrame = false;
        if (m_dropsUnusedPictures)
            dropUnusedPictures();
    }
}

void Director::dropUnusedPictures()
{
    // Sheets first: their frames hold their textures.
    const std::size_t sheets = SpriteFrameCache::getInstance()->removeUnusedSheets(kUnusedPictureGrace);
    const std::size_t textures =
        TextureCache::getInstance()->removeUnusedFileTextures(kUnusedPictureGrace, kUnusedPictureBytes);
    if (sheets != 0 || textures != 0)
        Log::debug("director: the scene change dropped %zu unused sheets and %zu unused textures", sheets, textures);
}

void Director::dropPicturesBeforeLargeRead()
{
    // Sheets first: their frames hold their textures.
    const std::size_t sheets = SpriteFrameCache::getInstance()->removeUnusedSheetsBetweenCalls(kBeforeLargeReadGrace);
    const std::size_t textures =
        TextureCache::getInstance()->removeUnusedFileTexturesBetweenCalls(kBeforeLargeReadGrace);
    if (sheets != 0 || textures != 0)
        Log::debug("director: a large picture to read dropped %zu unused sheets and %zu unused textures", sheets,
                   textures);
}

void Director::mainLoop()
{
    if (!m_animating) {
        return;
    }
    tick(m_animationInterval);
}

void Director::renderFrame()
{
    if (m_renderBackend) {
        m_renderBackend->renderFrame(m_runningScene, m_notificationNode);
    }
}

void Director::reset()
{
    purgeScenes();
    m_touchDispatcher->cancelAllTouches();
    m_touchDispatcher->removeAllDelegates();
    m_touchDispatcher->setDispatchEvents(true);
    m_keypadDispatcher->removeAllDelegates();
    m_gestureDispatcher->removeAllDelegates();
    m_scheduler->unscheduleAll();
    m_scheduler->setTimeScale(1.0f);
    m_actionManager->removeAllActions();
    AutoreleasePool::current().drain();
    m_designSize = kDefaultDesignSize;
    m_winSize = kDefaultDesignSize;
    m_hasVisibleSetting = false;
    m_animationInterval = kDefaultAnimationInterval;
    m_totalTime = 0.0;
    m_totalFrames = 0;
    m_deltaTime = 0.0f;
    m_paused = false;
    m_ended = false;
    m_animating = true;
    m_rendersEveryFrame = true;
    m_dropsUnusedPictures = true;
    m_sceneLeftThisFrame = false;
}

} // namespace ke
