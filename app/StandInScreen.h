// What a route shows while the screen behind it is not part of the game yet: the screen's name on
// a plain backdrop, and a way back, so every route of the game can be followed and left again.
#pragma once

#include "engine/scene/Layer.h"

#include <functional>
#include <string>

namespace ke {
class Scene;
class Touch;
} // namespace ke

/**
 * Two forms. As a scene (`scene`), a tap or the back key goes to the main menu. As a panel
 * (`panel`), added by the opener over its own screen, it swallows every touch below it and a tap
 * or the back key closes it (`doClose`), which removes it from its parent.
 */
class StandInScreen : public ke::Layer {
public:
    static constexpr int kCaptionTag = 1;

    /** A scene holding a stand-in named `name`, logged once when it is made. */
    static ke::Scene* scene(const std::string& name);
    /** A panel stand-in named `name`. */
    static StandInScreen* panel(const std::string& name);

    const std::string& name() const { return m_name; }
    /** Leaves: back to the main menu (scene form) or removed from its parent (panel form). */
    void doClose();

    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void keyBackClicked() override;

protected:
    StandInScreen() = default;
    bool init(const std::string& name, bool asPanel);

private:
    std::string m_name;
    bool m_panel = false;
    bool m_closed = false;
};
