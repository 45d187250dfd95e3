// Butterfly mode (8): butterflies sit on differences of the right picture and fly off when
// touched. Until they are built the round is the special modes' round over the mode's pictures.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class ButterflyRules final : public SpecialModeRules {
public:
    ButterflyRules() = default;

    PlayMode mode() const override { return PlayMode::kButterfly; }
};
