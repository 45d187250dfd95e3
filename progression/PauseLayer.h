// The pause dialog over a running round: resume it or leave for the menu; below, the switches of
// the assists (all assists, and the tap slack).
#pragma once

#include "engine/scene/Layer.h"

namespace ke {
class Node;
struct Vec2;
class Ref;
} // namespace ke

class GameScene;

/**
 * Added by the play scene at z-order 1000 with tag 7109 over its dim layer (90000). The dialog
 * swallows every touch below it; the back key does nothing while it is open. The two small switch
 * buttons on a tray under the panel (tray 4, menu 3, buttons 7010 and 7011, their captions tag 100
 * on them) are not made in a --classic run, which shows the dialog exactly as designed; the slack
 * switch is disabled while the assists are off.
 */
class PauseLayer : public ke::Layer {
public:
    static constexpr int kResumeTag = 7001;
    static constexpr int kMenuTag = 7004;
    static constexpr int kButtonsTag = 2;
    static constexpr int kSwitchesTag = 3;
    static constexpr int kSwitchesTrayTag = 4;
    static constexpr int kAssistsSwitchTag = 7010;
    static constexpr int kSlackSwitchTag = 7011;
    /** The caption on each switch button. */
    static constexpr int kCaptionTag = 100;
    static constexpr float kSwitchScale = 0.62f;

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
    void addSwitches();
    /** The switches' captions and the slack switch's state as the stored switches stand. */
    void showSwitches();
    /** Keeps the switches at `centre` on the screen while the dialog drops in. */
    void holdSwitches(const ke::Vec2& centre);
    bool m_closing = false;
};
