// A full-window node that can take touches and the back key.
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"

namespace ke {

// Keeps the layer's registrations with the director's touch and keypad dispatchers in step with
// its time on stage. The setters record what is wanted and reach the dispatchers only while the
// layer runs; otherwise onEnter() applies the recorded values, and onExit() takes the
// registrations back.
Layer::Layer()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The size is read once, here; a later change of the win size does not resize the layer.
    setContentSize(Director::getInstance()->getWinSize());
}

Layer::~Layer()
{
    Director* d = Director::getInstance();
    // Runs for layers that never registered too, so both dispatchers must accept the removal of a
    // delegate they do not hold.
    d->getTouchDispatcher()->removeDelegate(this);
    d->getKeypadDispatcher()->removeDelegate(this);
}

Layer* Layer::create()
{
    Layer* l = new Layer();
    l->autorelease();
    return l;
}

// Does not set m_touchRegistered; each caller does so right afterwards.
void Layer::registerWithTouchDispatcher()
{
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                       m_swallowsTouches);
}

void Layer::unregisterTouches()
{
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_touchRegistered = false;
}

void Layer::setTouchEnabled(bool enabled)
{
    if (m_touchEnabled == enabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (isRunning()) {
        if (enabled) {
            registerWithTouchDispatcher();
            m_touchRegistered = true;
        } else {
            unregisterTouches();
        }
    }
}

void Layer::setTouchPriority(int priority)
{
    if (m_touchPriority == priority) {
        return;
    }
    m_touchPriority = priority;
    // Priority is handed over only on registration, so a running layer has to register again; off
    // stage the stored value waits for onEnter().
    if (m_touchEnabled && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    }
}

void Layer::setSwallowsTouches(bool swallows)
{
    if (m_swallowsTouches == swallows) {
        return;
    }
    m_swallowsTouches = swallows;
    if (m_touchEnabled && isRunning()) {
        unregisterTouches();
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    }
}

void Layer::setKeypadEnabled(bool enabled)
{
    if (m_keypadEnabled == enabled) {
        return;
    }
    m_keypadEnabled = enabled;
    if (isRunning()) {
        if (enabled) {
            Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
        } else {
            Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
        }
    }
}

void Layer::onEnter()
{
    if (m_touchEnabled) {
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    }
    if (m_keypadEnabled) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    }
    Node::onEnter();
}

void Layer::onExit()
{
    // Tests the registration, not the wish: setTouchEnabled(false) on stage has already
    // unregistered and cleared this flag.
    if (m_touchRegistered) {
        unregisterTouches();
    }
    if (m_keypadEnabled) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    }
    Node::onExit();
}

} // namespace ke
