// The stand-in of a screen not yet in the game (see StandInScreen.h).
#include "app/StandInScreen.h"

#include "foundation/SceneRouter.h"

#include "engine/base/Log.h"
#include "engine/render/LabelTTF.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

// Builds a placeholder for a route's screen, either as a whole scene or as a panel laid over an
// opener. Both factories go through init, whose flag sets the backdrop's opacity, the touch
// priority and whether the back key is heard. A finished tap or a heard back key ends in doClose,
// which reads the same flag to choose between removing the panel and sliding to the main menu.
ke::Scene* StandInScreen::scene(const std::string& name)
{
    ke::Scene* scene = ke::Scene::create();
    auto* layer = new StandInScreen();
    layer->init(name, false);
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

StandInScreen* StandInScreen::panel(const std::string& name)
{
    auto* layer = new StandInScreen();
    layer->init(name, true);
    layer->autorelease();
    return layer;
}

bool StandInScreen::init(const std::string& name, bool asPanel)
{
    m_name = name;
    m_panel = asPanel;
    ke::Log::info("router: %s is not part of this build; a stand-in is shown", name.c_str());
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    addChild(ke::LayerColor::create(ke::Color4B(20, 30, 60, asPanel ? 200 : 255), win.width, win.height));
    auto* caption = ke::LabelTTF::create(name, "Arial", 30);
    caption->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(caption, 1, kCaptionTag);
    // A panel lies over its opener's menus (priority -128) and must take their touches.
    setTouchPriority(asPanel ? -129 : 0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // A panel's back key is its opener's to handle.
    setKeypadEnabled(!asPanel);
    return true;
}

void StandInScreen::doClose()
{
    // The slide to the menu lasts 0.3 s, so a second tap or back key in that time must not start
    // another one.
    if (m_closed) return;
    m_closed = true;
    if (m_panel) {
        // Removal may drop the last reference to this panel, so no member is touched afterwards.
        removeFromParent();
        return;
    }
    ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.3f, SceneRouter::mainMenu()));
}

bool StandInScreen::onTouchBegan(ke::Touch*) { return true; }

void StandInScreen::onTouchEnded(ke::Touch*) { doClose(); }

void StandInScreen::keyBackClicked() { doClose(); }
