// The assists of one round (see foundation/Assists.h): the found counter beside the level label,
// the miss marker with the pictures' shake, the review of the missed differences after a round
// lost by time, the zoom (wheel, pinch, dragging to pan) and the tap slack.
#pragma once

#include "gameplay/PictureZoom.h"

#include "engine/base/Vec2.h"

#include <functional>

class GameScene;

namespace ke {
class Touch;
}

/**
 * Owned by the play scene, made once its pictures, records and restored finds stand. The scene
 * calls in at a few fixed points (touches, gestures, finds, misses, the loss, every frame); what a
 * play mode changes (whether a drag pans, where its sprites go when zoomed) is asked of its rules.
 * Every assist reads the switches when it acts, so the pause dialog's switch counts at once.
 */
class RoundAssists final {
public:
    /** The header's counter, right of the score. */
    static constexpr int kCounterTag = 1002;
    /** The cross where a wrong tap landed (a child of the scene). */
    static constexpr int kMissMarkerTag = 3210;
    /** The review's outline of difference i on each picture: kFirstReviewTag + i. */
    static constexpr int kFirstReviewTag = 3300;
    static constexpr float kReviewTime = 5.0f; ///< at most: a tap goes on at once
    static constexpr float kMissFadeTime = 0.5f;
    /** A finger that moves farther than this (design points, either way) pans instead of tapping. */
    static constexpr int kPanThreshold = 10;

    /** `zoomChanged` runs whenever the pictures' view changes (the play mode's hook). */
    RoundAssists(GameScene& scene, std::function<void()> zoomChanged);
    RoundAssists(const RoundAssists&) = delete;
    RoundAssists& operator=(const RoundAssists&) = delete;

    PictureZoom& zoom() { return m_zoom; }
    const PictureZoom& zoom() const { return m_zoom; }

    /** The counter as the switch stands: made, updated to the round's finds, or taken away. */
    void refreshCounter();
    /** A wrong tap at screen point p: the fading cross and the shake. */
    void showMiss(const ke::Vec2& p);

    /**
     * The round was lost by time (the revive offer, if any, is behind): outlines the unfound
     * differences on both pictures for kReviewTime, then calls `done`; a tap calls it at once.
     * False (and `done` not called) when there is no review: assists off or nothing unfound.
     */
    bool startReview(std::function<void()> done);
    bool reviewing() const { return static_cast<bool>(m_reviewDone); }

    /** The 1x layout point under screen point p (what the difference test uses). */
    ke::Vec2 layoutPoint(const ke::Vec2& p) const { return m_zoom.toLayout(p); }
    /** How far (design points) a tap may miss a rectangle and still find it: 0 while the slack is off. */
    static int tapSlack();

    // ---- touches and gestures (the scene passes them on; true: the assists took it) -----------
    /** A claimed touch began: the review skipped, or (zoomed) the tap held until the finger lifts. */
    bool touchBegan(ke::Touch* touch);
    /** A held finger that moved past kPanThreshold pans the view. */
    bool touchMoved(ke::Touch* touch);
    /** A held finger lifted: `tap` tells whether it was a tap (the scene tests it now) or a pan. */
    bool touchEnded(ke::Touch* touch, bool& tap);
    void touchCancelled(ke::Touch* touch);
    bool wheel(const ke::Vec2& location, float steps);
    bool pinch(const ke::Vec2& centre, float factor);

    /** Every frame: the zoom goes back to 1x once the round is not in play; the shake runs. */
    void update(float dt);
    /** The switches changed (the pause dialog): the counter follows, the zoom goes when off. */
    void switchesChanged();

private:
    void endReview();
    bool mayZoom() const;

    GameScene& m_scene;
    PictureZoom m_zoom;
    std::function<void()> m_reviewDone;
    int m_heldTouch = -1;
    bool m_panning = false;
};
