// Scene changes that slide the new scene in, blocking touches meanwhile.
#include "engine/scene/TransitionScene.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"

#include <vector>

namespace ke {

TransitionScene::TransitionScene(float duration, Scene* inScene) : m_duration(duration), m_inScene(inScene)
{
    m_inScene->retain();
    // The scene running now is the one that slides out.
    m_outScene = Director::getInstance()->getRunningScene();
    if (m_outScene == m_inScene) {
        m_outScene = nullptr;
    }
    if (m_outScene) {
        m_outScene->retain();
    }
}

TransitionScene::~TransitionScene()
{
    if (m_inScene) {
        m_inScene->release();
    }
    if (m_outScene) {
        m_outScene->release();
    }
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    m_blocksTouches = true;
    if (m_outScene) {
        m_outScene->onExitTransitionDidStart();
    }
    if (!m_inScene->isRunning()) {
        m_inScene->onEnter();
    }
    startAnimation();
}

void TransitionScene::finish()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_inScene->setPosition(Vec2());
    if (m_outScene) {
        m_outScene->setPosition(Vec2());
        if (m_outScene->isRunning()) {
            m_outScene->onExit();
        }
        m_outScene->cleanup();
    }
    if (m_blocksTouches) {
        Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
        m_blocksTouches = false;
    }
    m_inScene->onEnterTransitionDidFinish();
    // A scene change asked for during the slide wins over handing over to the in-scene.
    if (!Director::getInstance()->getNextScene()) {
        Director::getInstance()->replaceScene(m_inScene);
    }
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (m_blocksTouches) {
        Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
        m_blocksTouches = false;
    }
    m_finished = true;
    // Unless the director has taken the in-scene over as its running scene, neither scene stays
    // on stage (the transition was replaced before it ended, or by another scene).
    std::vector<Scene*> leaving;
    if (m_outScene && m_outScene->isRunning()) {
        leaving.push_back(m_outScene);
    }
    if (Director::getInstance()->getRunningScene() != m_inScene) {
        leaving.push_back(m_inScene);
    }
    for (Scene* s : leaving) {
        if (s->isRunning()) {
            s->onExit();
        }
        s->cleanup();
    }
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    Scene::visit(renderer, parentToWorld);
    if (m_outScene) {
        m_outScene->visit(renderer, parentToWorld);
    }
    m_inScene->visit(renderer, parentToWorld);
}

TransitionSlideIn::TransitionSlideIn(float duration, Scene* scene, SlideFrom from)
    : TransitionScene(duration, scene), m_from(from)
{
}

TransitionSlideIn* TransitionSlideIn::create(float duration, Scene* scene, SlideFrom from)
{
    if (!scene) {
        Log::error("TransitionSlideIn::create: null scene");
        return nullptr;
    }
    auto* t = new TransitionSlideIn(duration, scene, from);
    t->autorelease();
    return t;
}

void TransitionSlideIn::startAnimation()
{
    Size win = Director::getInstance()->getWinSize();
    Vec2 offset;
    switch (m_from) {
    case SlideFrom::Top:
        offset = Vec2(0, win.height);
        break;
    case SlideFrom::Bottom:
        offset = Vec2(0, -win.height);
        break;
    case SlideFrom::Left:
        offset = Vec2(-win.width, 0);
        break;
    case SlideFrom::Right:
        offset = Vec2(win.width, 0);
        break;
    }
    m_inScene->setPosition(offset);
    // The scenes slide by actions of their own; the transition's own action ends it.
    auto* slideIn = EaseOut::create(MoveTo::create(m_duration, Vec2()), 2.0f);
    m_inScene->runAction(slideIn);
    if (m_outScene) {
        m_outScene->runAction(EaseOut::create(MoveBy::create(m_duration, -offset), 2.0f));
    }
    runAction(Sequence::create({DelayTime::create(m_duration), CallFunc::create([this]() { finish(); })}));
}

} // namespace ke
