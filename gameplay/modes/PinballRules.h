// Pinball mode (1): a coloured ball bounces across the right picture, fading and changing colour; a
// tap on the ball is used up.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include "engine/base/Vec2.h"

namespace ke {
class Node;
class Sprite;
} // namespace ke

class PinballRules final : public SpecialModeRules {
public:
    /** The ball's tag in the scene. */
    static constexpr int kBallTag = 10;

    PinballRules() = default;

    PlayMode mode() const override { return PlayMode::kPinball; }
    /** One step of the ball: made when missing, shown, bounced off the picture's edges, moved by the
     *  velocity in 0.01 s, and the next step follows. */
    void selectMode(PlayRound& round) override;
    /** A touch on the ball is used up. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /** Pause, background and the round's end take the ball away (the next step makes a new one). */
    void removeModeSp(PlayRound& round) override;
    /** The ball moves in the right picture's 1x layout and is drawn where that picture is. */
    void zoomChanged(PlayRound& round) override;

    /** Units per step in x and y (2, 2 at the start; an edge negates one). */
    ke::Vec2 velocity() const { return {m_vx, m_vy}; }
    int colorIndex() const { return m_color; }

private:
    ke::Sprite* createBall(PlayRound& round);
    void nextColor(ke::Sprite* ball);
    /** Puts the ball where its place in the layout is drawn now. */
    void placeBall(PlayRound& round, ke::Node* ball) const;

    /** The ball's place in the 1x layout (scene space): what the bounces test. */
    ke::Vec2 m_at;
    float m_vx = 2.0f;
    float m_vy = 2.0f;
    int m_color = 0;
};
