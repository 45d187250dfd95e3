// Random places of the special modes' sprites.
#include "gameplay/modes/ModeRandom.h"

#include "foundation/GameRandom.h"

// Draws whole-number places as a remainder of a fresh random number, so a result runs from low to
// low + range - 1; the sprite and offset helpers share this one guard against an empty range.
int ModeRandom::within(int low, int range, int fallback)
{
    if (range <= 0) {
        return fallback;
    }
    return low + static_cast<int>(GameRandom::next() % static_cast<unsigned>(range));
}

int ModeRandom::spriteX(int viewWidth, int spriteWidth)
{
    // A sprite 40 wide in a view 320 wide gives low 15 and high 305, so x runs from 15 to 304.
    const int low = spriteWidth / 2 - 5;
    const int high = viewWidth - spriteWidth / 2 + 5;
    return within(low, high - low, viewWidth / 2);
}

int ModeRandom::offset(int range)
{
    return within(0, range, 0);
}
