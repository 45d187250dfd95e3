// The start-up splash screen (see WelcomScene.h).
#include "foundation/WelcomScene.h"

#include "foundation/SceneRouter.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"

namespace {

// The step sits in a function-local static, so it exists from its first use, whichever code asks
// first. setSetUpStep writes it and setUpGame reads it through this same reference.
std::function<void()>& setUpStep()
{
    static std::function<void()> step;
    return step;
}

} // namespace

void WelcomScene::setSetUpStep(std::function<void()> step) { setUpStep() = std::move(step); }

ke::Scene* WelcomScene::scene()
{
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(WelcomScene::create());
    return scene;
}

WelcomScene* WelcomScene::create()
{
    auto* layer = new WelcomScene();
    layer->init();
    layer->autorelease();
    return layer;
}

bool WelcomScene::init()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    addChild(ke::LayerColor::create(ke::Color4B(255, 255, 255, 255), win.width, win.height), 0);
    ke::Sprite* logo = ke::Sprite::create("welcome.png");
    if (logo == nullptr) {
        // The start-up goes on without its picture (a log line says which file is missing).
        logo = ke::Sprite::create();
    }
    logo->setPosition(win.width / 2.0f, win.height / 2.0f);
    addChild(logo, 1, kLogoTag);
    return true;
}

void WelcomScene::onEnter()
{
    ke::Layer::onEnter();
    // init adds a logo under this tag even when the picture is missing, so the lookup has a node
    // to return.
    ke::Node* logo = getChildByTag(kLogoTag);
    // Entering the stage again must not leave an earlier sequence running, or the set-up and the
    // hand-over would run twice.
    logo->stopAllActions();
    logo->setOpacity(0);
    // The set-up comes after the 0.2 s fade and before the 1 s delay, so the next screen starts on
    // a finished game state.
    logo->runAction(ke::Sequence::createWith(ke::FadeIn::create(0.2f), ke::CallFunc::create(this, &WelcomScene::setUpGame),
                                             ke::DelayTime::create(1.0f),
                                             ke::CallFunc::create(this, &WelcomScene::handOver)));
}

void WelcomScene::setUpGame()
{
    // An empty std::function tests false; calling it would throw. The sequence goes on to handOver
    // either way.
    if (const auto& step = setUpStep()) {
        step();
    } else {
        ke::Log::error("welcome: no set-up step installed, the game state is not initialised");
    }
}

void WelcomScene::handOver() { SceneRouter::leaveWelcome(); }
