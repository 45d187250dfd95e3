// Spotlight mode (4): the right picture is dark but for a light that the finger moves; a tap inside
// the light is tested where the finger lifts, a touch elsewhere only brings the light there, and an
// idle light goes dark again.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include "engine/base/Vec2.h"

namespace ke {
class DrawNode;
class Node;
} // namespace ke

class SpotlightRules final : public SpecialModeRules {
public:
    /** Tags in the clipped view: the dark cover with the light cut out, the darkening square, the hint, the figure. */
    static constexpr int kClipTag = 3300;
    static constexpr int kDarkSquareTag = 3400;
    static constexpr int kHintTag = 3600;
    static constexpr int kFigureTag = 3700;
    /** The light's radius, and how far from its centre a touch still lies in it (each axis). */
    static constexpr float kLightRadius = 100.0f;

    SpotlightRules() = default;
    ~SpotlightRules() override;

    PlayMode mode() const override { return PlayMode::kSpotlight; }
    bool usesClipView() const override { return true; }
    /** Once per round: the dark cover with its (hidden) light, the hint and the figure. */
    void selectMode(PlayRound& round) override;
    /** A touch on the right picture notes whether it began inside the light; the test waits for the release. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /** The light follows a finger that did not begin inside it (or left its start by more than 9 units). */
    void touchMoved(PlayRound& round, ke::Touch* touch) override;
    /** On the right picture: a tap inside the light is tested, any other release moves the light there. */
    bool touchEnded(PlayRound& round, ke::Touch* touch) override;
    /** A release on the right picture more than 100 units from the light's centre costs nothing. */
    void missed(PlayRound& round, const ke::Vec2& p) override;
    /** The dark cover stays through pauses. */
    void removeModeSp(PlayRound&) override {}
    /** A drag moves the light: it never pans the zoomed pictures. */
    bool dragPansZoom() const override { return false; }

    /** The light (the stencil of the dark cover), or nullptr before play started. */
    ke::DrawNode* light() const { return m_light; }

private:
    bool onRightPicture(const PlayRound& round, const ke::Vec2& p) const;
    /** The light's place under a screen point (the clipped view's space); false too near its left or bottom edge. */
    bool lightPlace(const PlayRound& round, const ke::Vec2& p, ke::Vec2& place) const;
    /** The black square over the light that fades in after 3 s idle. */
    void setVisibleCallBack(PlayRound& round);
    void removeHints(PlayRound& round);
    /** The 1x layout point under a screen point (the zoom assist's mapping; the point itself at 1x). */
    static ke::Vec2 layoutPoint(const PlayRound& round, const ke::Vec2& screen);

    ke::DrawNode* m_light = nullptr; // retained
    ke::Vec2 m_touchStart;            // screen space
    bool m_inLight = false;
};
