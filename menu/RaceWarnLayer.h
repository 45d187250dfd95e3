// The notice shown when the player taps a race mode that was cleared and is still locked: how long
// until it opens again, following the race clock live.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

namespace ke {
class Ref;
class Touch;
} // namespace ke

/**
 * Added by the race scene at z-order 5 with tag 1009. While on stage it takes every touch (priority
 * -128; only its own button, at -129, comes first) and rewrites its text on each tick of the race
 * clock ("UPDATE_TIME_WEEK_RACE") while the mode's time left is 1 s or more.
 */
class RaceWarnLayer : public ke::Layer {
public:
    static constexpr int kPanelTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kTipTag = 1011;
    static constexpr int kOkTag = 1010;
    static constexpr const char* kTickNotification = "UPDATE_TIME_WEEK_RACE";

    static RaceWarnLayer* createWithIndex(int mode);

    /** "race_warn_tip" filled with hours, minutes and seconds of `seconds` (0 or less shows 0 0 0). */
    static std::string tipText(int seconds);
    /** The time left of the notice's mode in the current slot. */
    int timeLeft() const;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    /** The tick of the race clock: the text follows while time is left. */
    void updateWarnTimer(ke::Ref* sender = nullptr);
    /** Its button: the notice goes. */
    void doMenu(ke::Ref* sender);

    int mode() const { return m_mode; }

protected:
    RaceWarnLayer() = default;
    bool initWithIndex(int mode);

private:
    int m_mode = 0;
};
