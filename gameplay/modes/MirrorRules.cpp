// Mirror mode's rules.
#include "gameplay/modes/MirrorRules.h"

// Reflects the record's span about the width: 10 to 30 of 100 is hit from 70 to 90, both edges
// included.
bool MirrorRules::hitsRight(float dx, float width, int x0s, int x1s) const
{
    return dx >= width - static_cast<float>(x1s) && dx <= width - static_cast<float>(x0s);
}
