// What the nine special modes of the weekly race share: the mode's keys (online or "_local"),
// chapters of modeStartSize levels, the mode clock and the rank button; and the small tools their
// sprites are built with (the clipped view's size, frame animations, the states that feed sprites).
#pragma once

#include "gameplay/modes/PlayModeRules.h"

#include "engine/base/Size.h"

namespace ke {
class Animation;
}

class SpecialModeRules : public PlayModeRules {
public:
    /** The mode's stored progress; isConnect stays as the race left it (it picks the key form). */
    RoundPlace readRound() override;
    void initMenu(PlayRound& round) override;
    /** One tick per `modeTimeStep` ms (37 s a level). */
    float tickInterval(const PlayRound& round) const override;
    /** The rank button. */
    bool doMenu(PlayRound& round, int tag) override;
    /** The race modes explain themselves before their first level. */
    bool showsModeHelp() const override { return true; }

    /**
     * Whether the mode's sprites may be created or continued: playing, frozen or auto-solving. The
     * sprites' completion callbacks ask this, so a paused or finished round feeds no new sprites.
     */
    static bool feedsSprites(const PlayRound& round);
    /** W x H of the view clipped to the right picture: 360 x scaleX + 4 by 340 x scaleY + 2. */
    static ke::Size clipViewSize();
    /**
     * The frame animation `name` from frames `format` filled with first .. first + count - 1,
     * `delay` seconds a frame; made once and kept in the animation cache.
     */
    static ke::Animation* frameAnimation(const char* name, const char* format, int first, int count, float delay);

protected:
    SpecialModeRules() = default;
    /** Every chapter of a mode holds modeStartSize levels. */
    int levelsBefore(int chapter) const override;
};
