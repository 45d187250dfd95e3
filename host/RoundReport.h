// The round report: the text the core gives the host at the end of every round.
#pragma once

#include <array>
#include <string>

struct AppState;

/**
 * Twelve decimal integers joined by "|": kind 101, mode (0 normal, iCurMode + 1 special), 0, level,
 * won, the four tool-use counters (normal levels only), revived, 0, 0.
 */
class RoundReport final {
public:
    RoundReport() = delete;

    static constexpr int kKind = 101;

    /** The report of a round of mode `iCurMode` (-1 normal) on absolute level `playLevelNo`. */
    static std::string format(int iCurMode, int playLevelNo, bool won, const std::array<int, 5>& toolUseArr,
                              bool revived);
    /** The same, taking mode, level and counters from `state`. */
    static std::string fromState(const AppState& state, bool won, bool revived);
};
