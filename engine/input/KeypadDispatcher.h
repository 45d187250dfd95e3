// Delivers the back key to every registered handler, in the order they registered.
#pragma once

#include "engine/input/DelegateList.h"

namespace ke {

class KeypadDelegate;

/**
 * Every registered handler receives each key press, in the order of registration. Changes made
 * during a dispatch take effect after it; a handler removed during a dispatch is not called in it.
 */
class KeypadDispatcher final {
public:
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;

    void dispatchBackClicked();
    void dispatchMenuClicked();

private:
    DelegateList<KeypadDelegate> m_delegates;
};

} // namespace ke
