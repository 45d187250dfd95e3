// The interface of a targeted touch handler (layers, menus and any node that takes touches).
#pragma once

namespace ke {

class Touch;

/**
 * A targeted touch handler. onTouchBegan is asked for each new touch; returning true claims the
 * touch, and then only this handler (and other claimers asked before a swallowing one) receives
 * its moved, ended and cancelled events. Register with TouchDispatcher::addTargetedDelegate.
 */
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

} // namespace ke
