// The revive offer over a lost round: buy a revive from the host and replay the level as if the
// loss had not happened, or decline and take the loss.
#pragma once

#include "engine/scene/Layer.h"

namespace ke {
class Node;
class Ref;
} // namespace ke

/**
 * Added by the play scene at z-order 10 with tag 7109 over its dim layer (90000) while the round
 * waits (state 3). It polls AppState::fuhuoBought every frame while it is on stage.
 */
class FuhuoLayer : public ke::Layer {
public:
    static constexpr int kReviveTag = 6001;
    static constexpr int kCloseTag = 6004;
    static constexpr int kBackgroundTag = 1;
    static constexpr int kButtonsTag = 2;
    static constexpr int kOfferTextTag = 3; ///< English: lines 3, 103, 203
    static constexpr int kTitleTag = 4;      ///< the title picture, a child of the background

    static FuhuoLayer* create();

    void onEnter() override;
    void onExit() override;

    void doClick(ke::Ref* sender);
    void clickCallBack(ke::Node* sender);
    /** The outcome: granted replays the level from level select, declined takes the loss. */
    void fuhuoBack(bool granted);
    void update_fuhuo(float dt);
    void PauseRemove();
    void PauseRemoveCallback();

protected:
    FuhuoLayer() = default;
    bool init();

private:
    bool m_done = false;
};
