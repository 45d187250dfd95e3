// Eraser mode (2): the right picture lies under a scratch-off cover; only taps are tested, where
// the finger lifts, and a tap on a part of the cover not yet scratched free counts for nothing.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include "engine/base/Vec2.h"

class EraserSprite;

class EraserRules final : public SpecialModeRules {
public:
    /** The cover's tag in the scene. */
    static constexpr int kCoverTag = 3200;
    /** The cover picture. */
    static constexpr const char* kCoverPicture = "race/zc_xpc.png";

    EraserRules() = default;

    PlayMode mode() const override { return PlayMode::kEraser; }
    /** The cover, laid over the right picture once per round. */
    void selectMode(PlayRound& round) override;
    /** The test waits for the release. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /**
     * A release that moved more than 10 points from its start was a scratch stroke, not a tap; a tap
     * on the right picture where the cover still lies is neither a find nor a wrong tap.
     */
    bool touchEnded(PlayRound& round, ke::Touch* touch) override;
    /** A drag scratches: it never pans the zoomed pictures. */
    bool dragPansZoom() const override { return false; }
    /** The cover lies over the right picture: it is drawn where that picture is. */
    void zoomChanged(PlayRound& round) override;

    /** The round's cover, or nullptr before play started. */
    static EraserSprite* cover(const PlayRound& round);
    /** Where the cover's centre lies at 1x: the right picture's centre. */
    static ke::Vec2 coverHome(const PlayRound& round);
};
