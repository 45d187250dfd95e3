// Troublemaker mode (6): a figure wanders over the right picture and splits when tapped. Its
// figures live in the view clipped to the right picture; the rest is the special modes' round.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class TroublemakerRules final : public SpecialModeRules {
public:
    TroublemakerRules() = default;

    PlayMode mode() const override { return PlayMode::kTroublemaker; }
    bool usesClipView() const override { return true; }
};
