// Where the sprites of a special mode hide parts of the right picture at fixed places: a change
// there would sit under a mode sprite when the round starts, so it does not count as visible.
#pragma once

#include "tools/levelkit/ChangeMask.h"

namespace levelkit {

class ModeObstacles final {
public:
    static constexpr int kTroublemakerMode = 6;
    /** The troublemaker's sprite box (picture units) and its speed (units per frame, 60 frames a second). */
    static constexpr int kTroublemakerSize = 84;
    static constexpr double kTroublemakerSpeedX = 0.5;
    static constexpr double kTroublemakerSpeedY = 0.2;
    /** The stretch of its path counted as covered: the first seconds of every round. */
    static constexpr double kTroublemakerSeconds = 3.0;

    /**
     * The covered pixels of mode m (-1 normal levels) over the whole picture, in picture coordinates
     * (origin top left). Empty for the modes whose sprites start at random places.
     */
    static const ChangeMask& covered(int mode);
};

} // namespace levelkit
