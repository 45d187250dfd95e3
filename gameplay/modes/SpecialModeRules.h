// What the nine special modes of the weekly race share: the mode's keys (online or "_local"),
// chapters of modeStartSize levels, the mode clock and the rank button.
#pragma once

#include "gameplay/modes/PlayModeRules.h"

class SpecialModeRules : public PlayModeRules {
public:
    /** The mode's stored progress; isConnect stays as the race left it (it picks the key form). */
    void readRound(GameScene& scene) override;
    void initMenu(GameScene& scene) override;
    /** One tick per `modeTimeStep` ms (37 s a level). */
    float tickInterval(const GameScene& scene) const override;
    /** The rank button. */
    bool doMenu(GameScene& scene, int tag) override;
    /** The race modes explain themselves before their first level. */
    bool showsModeHelp() const override { return true; }

protected:
    SpecialModeRules() = default;
    /** Every chapter of a mode holds modeStartSize levels. */
    int levelsBefore(int chapter) const override;
};
