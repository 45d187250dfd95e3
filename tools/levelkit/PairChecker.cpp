// The check of one picture pair against its difference record (see PairChecker.h).
#include "tools/levelkit/PairChecker.h"

#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/ModeObstacles.h"

#include <cstdlib>
#include <sstream>

namespace levelkit {

namespace {

// Compares two decoded pictures of one fixed size and reports, as readable lines, where they break
// the rules of their difference record. The options fix the thresholds first. The check then
// refuses pictures of the wrong size, tests the rectangles one by one with FairnessRules measuring
// each, and last scans the whole picture for changes that no rectangle accounts for. Apart from a
// wrong size, problems are collected without stopping, so one run can report several. The code
// keeps no state between calls.
std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
    return s.str();
}

} // namespace

PairCheckOptions PairChecker::optionsFor(bool jpeg, int expectedCount, int mode) {
    PairCheckOptions o;
    o.noiseThreshold = jpeg ? kJpegNoiseThreshold : 0;
    o.changeThreshold = jpeg ? FairnessRules::kJpegChangeThreshold : FairnessRules::kLosslessChangeThreshold;
    o.expectedCount = expectedCount;
    // The options store the address of this mask and not a copy, so the mask must outlive them. An
    // empty mask becomes null, the value that stands for a mode whose sprites cover nothing.
    const ChangeMask& covered = ModeObstacles::covered(mode);
    o.covered = covered.empty() ? nullptr : &covered;
    return o;
}

// The comparison is strict: with a threshold of 40, a channel difference of 40 is unchanged and 41
// is changed. One channel over the limit is enough; differences are not added up across channels.
bool PairChecker::changed(const Image& base, const Image& altered, int x, int y, int threshold) {
    const std::uint32_t a = base.at(x, y);
    const std::uint32_t b = altered.at(x, y);
    if (a == b)
        return false;
    return std::abs(Image::red(a) - Image::red(b)) > threshold ||
           std::abs(Image::green(a) - Image::green(b)) > threshold ||
           std::abs(Image::blue(a) - Image::blue(b)) > threshold;
}

// The rectangle is clipped to the size of base alone, so altered must be at least as large. x1 and
// y1 are exclusive, and an empty or fully outside rectangle gives 0.
int PairChecker::changedPixels(const Image& base, const Image& altered, const Rect& rect, int threshold) {
    int count = 0;
    for (int y = std::max(rect.y0, 0); y < std::min(rect.y1, base.height); ++y)
        for (int x = std::max(rect.x0, 0); x < std::min(rect.x1, base.width); ++x)
            if (changed(base, altered, x, y, threshold))
                ++count;
    return count;
}

std::vector<std::string> PairChecker::check(const Image& base, const Image& altered, const std::vector<Rect>& rects,
                                            const PairCheckOptions& o, const std::vector<ChangeMask>* footprints,
                                            std::vector<DifferenceFigures>* figures) {
    std::vector<std::string> problems;
    if (figures)
        figures->clear();
    const int w = ContentLayout::kPictureWidth;
    const int h = ContentLayout::kPictureHeight;
    // A wrong size ends the check at once because the scan below indexes both pixel arrays with w
    // and h. Figures, already cleared, then stay empty.
    if (base.width != w || base.height != h || altered.width != w || altered.height != h) {
        std::ostringstream s;
        s << "pictures are " << base.width << "x" << base.height << " and " << altered.width << "x"
          << altered.height << ", both must be " << w << "x" << h;
        problems.push_back(s.str());
        return problems;
    }
    if (o.expectedCount > 0 && static_cast<int>(rects.size()) != o.expectedCount)
        problems.push_back("record holds " + std::to_string(rects.size()) + " differences, " +
                           std::to_string(o.expectedCount) + " expected");
    if (footprints && footprints->size() != rects.size())
        problems.push_back("the facts hold " + std::to_string(footprints->size()) + " footprints for " +
                           std::to_string(rects.size()) + " differences");

    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const std::string name = "difference " + std::to_string(i) + " " + describe(r);
        // x1 and y1 lie one past the last pixel, so a rectangle ending exactly at w or h is still
        // inside.
        if (r.x0 < 0 || r.y0 < 0 || r.x1 > w || r.y1 > h)
            problems.push_back(name + " leaves the picture");
        if (r.width() > o.maxSide || r.height() > o.maxSide)
            problems.push_back(name + " is " + std::to_string(r.width()) + "x" + std::to_string(r.height()) +
                               ", sides must be at most " + std::to_string(o.maxSide));
        // Starting at i + 1 tests each pair once and reports it under the lower index.
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (r.gapTo(rects[j]) < o.minGap)
                problems.push_back(name + " is closer than " + std::to_string(o.minGap) + " px to difference " +
                                   std::to_string(j) + " " + describe(rects[j]));
        // When there are fewer footprints than rectangles, the surplus rectangles are measured
        // without one.
        const ChangeMask* footprint =
            footprints && i < footprints->size() ? &(*footprints)[i] : nullptr;
        const DifferenceFigures f = FairnessRules::measure(base, altered, r, o.changeThreshold, footprint, o.covered);
        for (const auto& p : FairnessRules::problems(f))
            problems.push_back(name + " " + p);
        // Figures are stored even for a rectangle with problems, so figures[i] belongs to
        // rects[i].
        if (figures)
            figures->push_back(f);
    }

    // Changed pixels outside every rectangle (with the allowance), over a mask of the covered pixels.
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(w) * h, 0);
    // Each rectangle is widened by the allowance and clipped to the picture. With an allowance of
    // 2, x0 = 10 and x1 = 20 mark columns 8 to 21. This mask is separate from o.covered, which
    // plays no part in the stray search.
    for (const Rect& r : rects)
        for (int y = std::max(0, r.y0 - o.allowance); y < std::min(h, r.y1 + o.allowance); ++y)
            for (int x = std::max(0, r.x0 - o.allowance); x < std::min(w, r.x1 + o.allowance); ++x)
                covered[static_cast<std::size_t>(y) * w + x] = 1;
    int stray = 0;
    int firstX = -1, firstY = -1;
    // The box starts inside out, so the first stray pixel sets all four sides through min and max.
    Rect strayBox{w, h, 0, 0};
    const std::uint32_t* a = base.pixels.data();
    const std::uint32_t* b = altered.pixels.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            // The two cheap tests come first, so channels are compared only for pixels that differ
            // and lie outside the mask. The noise threshold applies here, not the change threshold
            // used for the fairness figures.
            if (a[i] == b[i] || covered[i] || !changed(base, altered, x, y, o.noiseThreshold))
                continue;
            if (stray++ == 0) {
                firstX = x;
                firstY = y;
            }
            strayBox.x0 = std::min(strayBox.x0, x);
            strayBox.y0 = std::min(strayBox.y0, y);
            strayBox.x1 = std::max(strayBox.x1, x + 1);
            strayBox.y1 = std::max(strayBox.y1, y + 1);
        }
    }
    if (stray > 0) {
        std::ostringstream s;
        s << stray << " changed pixels lie outside every difference (first at " << firstX << "," << firstY
          << ", all within " << describe(strayBox) << ")";
        problems.push_back(s.str());
    }
    return problems;
}

} // namespace levelkit
