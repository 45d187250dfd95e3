// The help page of the weekly race (opened by its help button) and of each race mode (shown over
// the play scene before a mode's first level; the first touch starts the round).
#pragma once

#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

#include <string>

namespace ke {
class Ref;
class Touch;
} // namespace ke

/**
 * Full screen; while on stage it takes every touch (priority -128). The page is built when the
 * layer enters the stage. Race help closes with its back button (tag 100) or the race scene's
 * back key; mode help calls the parent play scene's helpCallBack on the first touch and goes.
 */
class CycleHelpLayer : public ke::Layer {
public:
    static constexpr int kBackTag = 100;
    static constexpr int kMenuTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kBodyTag = 3;
    static constexpr int kPictureTag = 4;
    static constexpr int kStartTag = 5;

    /** `raceHelp` true: the race's help; false: the help of the mode in AppState::iCurMode. */
    static CycleHelpLayer* createWithType(bool raceHelp);

    /** Where and how large the body of mode help stands for `mode` in language `lang` ("cn", "ja", "en"). */
    struct BodyPlacement {
        float offset = 60; ///< left of the window centre
        float scale = 1;
        std::string font = "fonts/font_zs_3.fnt";
    };
    static BodyPlacement bodyPlacement(int mode, const std::string& lang);
    /** The title and body keys of mode help; nothing (false) for a mode outside 0..8. */
    static bool modeTexts(int mode, const char*& title, const char*& body);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    /** The race help's back button. */
    void doMenu(ke::Ref* sender);

    bool isRaceHelp() const { return m_raceHelp; }

protected:
    CycleHelpLayer() = default;
    bool initWithType(bool raceHelp);

private:
    void initUI();

    bool m_raceHelp = true;
    bool m_built = false;
    bool m_started = false;
};
