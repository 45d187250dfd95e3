// The round report text.
#include "host/RoundReport.h"

#include "foundation/AppState.h"

#include <cstdio>

// Builds the report text from plain values; fromState only supplies them from AppState. A won
// normal round on level 12 with tool counts 2, 0, 1, 0 and no revive gives
// "101|0|0|12|1|2|0|1|0|0|0|0".
std::string RoundReport::format(int iCurMode, int playLevelNo, bool won, const std::array<int, 5>& toolUseArr,
                                bool revived)
{
    const bool normal = iCurMode < 0;
    const int mode = normal ? 0 : iCurMode + 1;
    // Tool counters are reported for the normal levels only.
    const auto tool = [&](int i) { return normal ? toolUseArr[static_cast<size_t>(i)] : 0; };
    // Even with every int at its longest, 11 characters, the text needs 85 characters, so it is
    // not cut.
    char text[160];
    std::snprintf(text, sizeof text, "%d|%d|0|%d|%d|%d|%d|%d|%d|%d|0|0", kKind, mode, playLevelNo, won ? 1 : 0,
                  tool(0), tool(1), tool(2), tool(3), revived ? 1 : 0);
    return text;
}

std::string RoundReport::fromState(const AppState& state, bool won, bool revived)
{
    return format(state.iCurMode, state.playLevelNo, won, state.toolUseArr, revived);
}
