// The play modes of a round by the numbers AppState::iCurMode and the key scheme keep: normal
// levels, the nine special modes of the weekly race and the two-player match.
#pragma once

enum class PlayMode : int {
    kNormal = -1,
    kBalloon = 0,
    kPinball = 1,
    kEraser = 2,
    kMirror = 3,
    kSpotlight = 4,
    kFruit = 5,
    kTroublemaker = 6,
    kFindSame = 7,
    kButterfly = 8,
    kHeadToHead = 9,
};

/** The number of a mode as AppState::iCurMode, the key scheme and the picture catalogue take it. */
constexpr int modeNumber(PlayMode mode)
{
    return static_cast<int>(mode);
}

/** True for the nine special modes of the weekly race (balloon .. butterfly). */
constexpr bool isSpecialMode(PlayMode mode)
{
    return mode >= PlayMode::kBalloon && mode <= PlayMode::kButterfly;
}
