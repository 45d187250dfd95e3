// Conversion of floating-point colours to 8-bit channels.
#include "engine/base/Color4F.h"

#include <algorithm>
#include <cmath>

namespace ke {

static uint8_t toByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Color4B Color4F::toColor4B() const
{
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

} // namespace ke
