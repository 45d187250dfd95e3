// Where mode sprites hide the right picture at fixed places (see ModeObstacles.h).
#include "tools/levelkit/ModeObstacles.h"

#include "tools/levelkit/ContentLayout.h"

#include <array>
#include <cmath>

namespace levelkit {

namespace {

constexpr int kW = ContentLayout::kPictureWidth;
constexpr int kH = ContentLayout::kPictureHeight;

// The troublemaker starts with its box in the bottom-left corner and walks right and up; it is
// slow enough to stand over the same place for seconds, so its box over the first seconds of the
// path counts as covered. (Balloons, fruit, the pinball and the free butterflies start at random
// places or cross the picture quickly.)
ChangeMask troublemakerPath() {
    ChangeMask m(Rect{0, 0, kW, kH});
    const int frames = static_cast<int>(ModeObstacles::kTroublemakerSeconds * 60);
    const double half = ModeObstacles::kTroublemakerSize / 2.0;
    for (int f = 0; f <= frames; ++f) {
        const double cx = half + ModeObstacles::kTroublemakerSpeedX * f;
        const double cyFromBottom = half + ModeObstacles::kTroublemakerSpeedY * f;
        const int x0 = static_cast<int>(std::floor(cx - half)), x1 = static_cast<int>(std::ceil(cx + half));
        const int y0 = static_cast<int>(std::floor(kH - cyFromBottom - half));
        const int y1 = static_cast<int>(std::ceil(kH - cyFromBottom + half));
        for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kW, x1); ++x)
                m.set(x, y);
    }
    return m;
}

} // namespace

const ChangeMask& ModeObstacles::covered(int mode) {
    static const ChangeMask none;
    static const ChangeMask troublemaker = troublemakerPath();
    return mode == kTroublemakerMode ? troublemaker : none;
}

} // namespace levelkit
