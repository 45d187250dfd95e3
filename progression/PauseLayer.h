// The pause dialog over a running round: resume it or leave for the menu.
#pragma once

#include "engine/scene/Layer.h"

namespace ke {
class Node;
class Ref;
} // namespace ke

class GameScene;

/**
 * Added by the play scene at z-order 1000 with tag 7109 over its dim layer (90000). The dialog
 * swallows every touch below it; the back key does nothing while it is open.
 */
class PauseLayer : public ke::Layer {
public:
    static constexpr int kResumeTag = 7001;
    static constexpr int kMenuTag = 7004;
    static constexpr int kButtonsTag = 2;

    static PauseLayer* create();

    void doClick(ke::Ref* sender);
    void clickCallBack(ke::Node* sender);
    /** Closes the dialog and sets the round running again. */
    void PauseRemove();
    /** Closes the dialog without touching the round state (leaving the play scene). */
    void PsuseRemoveBack();
    void PauseRemoveCallback();

protected:
    PauseLayer() = default;
    bool init();

private:
    void close(bool resume);
    bool m_closing = false;
};
