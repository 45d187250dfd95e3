// Analytics event of a result screen.
#include "host/HostCodes.h"

// Chooses the result event: winning level 7 in mode 2 gives 999100 + 200 + 7 = 999307.
std::optional<int> HostCodes::resultEvent(int iCurMode, int levelNo, bool won)
{
    if (!won) {
        return levelNo == 1 ? std::optional<int>(kEventLostFirstLevel) : std::nullopt;
    }
    if (iCurMode < 0) {
        return levelNo;
    }
    return kEventSpecialWinBase + 100 * iCurMode + levelNo;
}
