// Find-same mode (7): its own picture package and records, no sprites and no rules of its own.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class FindSameRules final : public SpecialModeRules {
public:
    FindSameRules() = default;

    PlayMode mode() const override { return PlayMode::kFindSame; }
};
