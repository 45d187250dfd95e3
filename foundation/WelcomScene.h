// The splash screen shown at start-up while the game state is set up.
#pragma once

#include "engine/Layer.h"

namespace ke {
class Scene;
}

/**
 * A white full-window backdrop with the logo "welcome.png" (tag 1000) at the window centre. When
 * it enters the stage the logo fades in over 0.2 s; then the game state is set up
 * (KelvaneApplication::initSystem) and 1 s later the next screen takes over without a transition
 * (SceneRouter::leaveWelcome).
 */
class WelcomScene : public ke::Layer {
public:
    static constexpr int kLogoTag = 1000;

    /** The first scene of the application: a new scene holding one welcome screen. */
    static ke::Scene* scene();
    static WelcomScene* create();

    void onEnter() override;

protected:
    WelcomScene() = default;
    bool init();

private:
    void setUpGame();
    void handOver();
};
