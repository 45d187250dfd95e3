// Mirror mode (3): the right picture is shown flipped, so its differences lie at mirrored x.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class MirrorRules final : public SpecialModeRules {
public:
    MirrorRules() = default;

    PlayMode mode() const override { return PlayMode::kMirror; }
    bool mirrorsRight() const override { return true; }
    /** x0..x1 of the record lies at width - x1 .. width - x0 on the flipped picture. */
    bool hitsRight(float dx, float width, int x0s, int x1s) const override;
    bool rightFindIsLeft() const override { return true; }
};
