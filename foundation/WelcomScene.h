// The splash screen shown at start-up while the game state is set up.
#pragma once

#include "engine/scene/Layer.h"

#include <functional>

namespace ke {
class Scene;
}

/**
 * A white full-window backdrop with the logo "welcome.png" (tag 1000) at the window centre. When
 * it enters the stage the logo fades in over 0.2 s; then the game state is set up (the set-up
 * step, KelvaneApplication::initSystem) and 1 s later the next screen takes over without a
 * transition (SceneRouter::leaveWelcome).
 */
class WelcomScene : public ke::Layer {
public:
    static constexpr int kLogoTag = 1000;

    /** The first scene of the application: a new scene holding one welcome screen. */
    static ke::Scene* scene();
    static WelcomScene* create();

    /**
     * The game's set-up step run after the logo has faded in: the application installs
     * KelvaneApplication::initSystem before it shows the welcome screen. Without one the start
     * goes on with a log line and the game state stays as it is.
     */
    static void setSetUpStep(std::function<void()> step);

    void onEnter() override;

protected:
    WelcomScene() = default;
    bool init();

private:
    void setUpGame();
    void handOver();
};
