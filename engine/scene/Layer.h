// A full-window node that can take touches and the back key.
#pragma once

#include "engine/input/KeypadDelegate.h"
#include "engine/scene/Node.h"
#include "engine/input/TouchDelegate.h"

namespace ke {

/**
 * A layer covers the window (content size = window size, origin at its position) and can receive
 * touches as a targeted handler and the back key. Registration follows the stage: a touch- or
 * keypad-enabled layer registers when it enters the stage and unregisters when it leaves.
 */
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    ~Layer() override;

    /** Enables touches; the layer registers through registerWithTouchDispatcher() while on stage. */
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /** Priority for registerWithTouchDispatcher (default 0; lower numbers are asked first). */
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    /** Whether a claimed touch is hidden from later handlers (default true). */
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    /** Registers this layer as targeted handler with its priority and swallow flag; may be overridden. */
    virtual void registerWithTouchDispatcher();

    /** Enables the back key while the layer is on stage. */
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void onEnter() override;
    void onExit() override;

protected:
    Layer();

private:
    void unregisterTouches();
    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    bool m_touchRegistered = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
};

} // namespace ke
