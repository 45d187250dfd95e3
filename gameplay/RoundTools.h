// The four tools of a normal round: add time, reveal one difference, freeze the clock and skip
// the level, their buttons with stock labels, and their purchase through the host.
#pragma once

#include <array>

class PlayRound;

namespace ke {
class MenuItem;
class Node;
class Sprite;
} // namespace ke

/**
 * Made by the normal levels' rules when the play scene builds its menu; lives with the scene. The
 * scene's menu (tag 2000) holds the buttons (tags 4100 + tool). At most one tool is applied at a
 * time (iChooseToolIndex); every use is written to the slot's stock at once.
 */
class RoundTools final {
public:
    static constexpr int kAddTime = 0;
    static constexpr int kReveal = 1;
    static constexpr int kFreeze = 2;
    static constexpr int kSkip = 3;
    static constexpr int kTools = 4;
    static constexpr int kButtonTag = 4100;
    static constexpr int kCountTag = 5100;        ///< on the normal image, + tool
    static constexpr int kPressedCountTag = 5200; ///< on the pressed image, + tool
    static constexpr int kIceTag = 5300;
    static constexpr int kFreezeCoverTag = 5301;
    static constexpr int kPurchaseUnits = 4;
    static constexpr float kFreezeSeconds = 10.0f;
    static constexpr float kSkipStepSeconds = 0.5f;

    explicit RoundTools(PlayRound& round);
    RoundTools(const RoundTools&) = delete;
    RoundTools& operator=(const RoundTools&) = delete;

    /** Adds the four buttons to the scene's menu, placed under the picture frame. */
    void initMenu();
    /** A tool button was pressed (tool 0..3). */
    void press(int tool, ke::Node* button);
    /** Applies the chosen tool: reveal and skip at once, add time and freeze after the icon's flight. */
    void doUseTools(ke::Node* button);
    /** The flying icon arrived: the effect, the stock, the burst. */
    void PopStar(ke::Node* icon);
    /** The chosen tool's effect; false when it had none (add time with no time left). */
    bool toolsEffect();
    /** Saves the chosen tool's stock and redraws the labels of `tool`. */
    void refreshToolNum(int tool);
    /** A purchase answer: `granted` adds four units of `tool` (0..3); the round's state is left alone. */
    void buyResult(int tool, bool granted);
    /** Per frame from the round's start: the host's purchase answer. */
    void update_buyDaoJu(float dt);
    /** Every 4 s one random button hops. */
    void toolsAnim(float dt);
    /** The freeze's end. */
    void disFrozen();
    /** Starts the hop timer (the round started). */
    void roundStart();

    ke::MenuItem* button(int tool) const;
    /** The tool being applied, -1 when none. */
    int iChooseToolIndex() const { return m_chosen; }
    /** A tool was used in this round. */
    bool toolUsed() const { return m_used; }

private:
    void freeze();
    void skip();
    bool reveal();
    void takeUnit();
    void release(float delay);

    PlayRound& m_round;
    int m_chosen = -1;
    bool m_used = false;
    std::array<ke::MenuItem*, kTools> m_buttons{};
};
