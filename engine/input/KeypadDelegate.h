// The interface of a back-key (and menu-key) handler.
#pragma once

namespace ke {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    /** The back key (Escape or Backspace on a desktop). */
    virtual void keyBackClicked() {}
    /** The menu key, where a device has one. */
    virtual void keyMenuClicked() {}
};

} // namespace ke
