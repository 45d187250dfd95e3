// Pinball mode (1): a coloured ball bounces across the right picture. Until the ball is built the
// round is the special modes' round over the mode's pictures.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class PinballRules final : public SpecialModeRules {
public:
    PinballRules() = default;

    PlayMode mode() const override { return PlayMode::kPinball; }
};
