// The fairness rules and their measures (see FairnessRules.h).
#include "tools/levelkit/FairnessRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace levelkit {

namespace {

// Measures how visible a difference is, judges the figures against the limits, and compares
// rectangles and whole scenes for repetition. measure gathers pixel counts, lightness changes and
// the visible share, and problems turns those figures into messages without looking at the
// pictures again. Both pixel scans in measure rely on the same per-channel test, so one threshold
// decides what counts as changed. Thumbnail is independent of this path: its constructor
// normalises a picture once, so that comparing two of them is a plain dot product.
bool differs(std::uint32_t a, std::uint32_t b, int threshold) {
    if (a == b)
        return false;
    // One channel over the threshold is enough, and the comparison is strict: at threshold 12 a
    // step of 12 is still unchanged and 13 counts.
    return std::abs(Image::red(a) - Image::red(b)) > threshold ||
           std::abs(Image::green(a) - Image::green(b)) > threshold ||
           std::abs(Image::blue(a) - Image::blue(b)) > threshold;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

// Both scans are clipped to the size of base only, and Image::at does no bounds check, so altered
// must be at least as large as base.
DifferenceFigures FairnessRules::measure(const Image& base, const Image& altered, const Rect& rect, int threshold,
                                         const ChangeMask* footprint, const ChangeMask* covered) {
    DifferenceFigures f;
    f.shortSide = std::min(rect.width(), rect.height());
    std::array<double, Lightness::kVisions> sum{};
    for (int y = std::max(rect.y0, 0); y < std::min(rect.y1, base.height); ++y)
        for (int x = std::max(rect.x0, 0); x < std::min(rect.x1, base.width); ++x) {
            const std::uint32_t a = base.at(x, y), b = altered.at(x, y);
            if (!differs(a, b, threshold))
                continue;
            ++f.changedPixels;
            const auto la = Lightness::all(a), lb = Lightness::all(b);
            for (int v = 0; v < Lightness::kVisions; ++v)
                sum[static_cast<std::size_t>(v)] += std::abs(la[static_cast<std::size_t>(v)] - lb[static_cast<std::size_t>(v)]);
        }
    // Without changed pixels the means stay 0, which avoids a division by zero and makes problems
    // report every vision as well as the pixel count.
    if (f.changedPixels > 0)
        for (int v = 0; v < Lightness::kVisions; ++v)
            f.lightness[static_cast<std::size_t>(v)] = sum[static_cast<std::size_t>(v)] / f.changedPixels;

    if (footprint) {
        // The share of the object's footprint where the pictures really differ and no mode sprite stands.
        const Rect& fb = footprint->bounds();
        int seen = 0;
        // This scan follows the footprint's own bounds, not rect. Footprint pixels that are
        // covered, unchanged or outside the picture add nothing to seen but are not taken out of
        // the divisor.
        for (int y = std::max(fb.y0, 0); y < std::min(fb.y1, base.height); ++y)
            for (int x = std::max(fb.x0, 0); x < std::min(fb.x1, base.width); ++x)
                if (footprint->at(x, y) && !(covered && covered->at(x, y)) &&
                    differs(base.at(x, y), altered.at(x, y), threshold))
                    ++seen;
        f.visibleShare = footprint->count() > 0 ? static_cast<double>(seen) / footprint->count() : 0;
    }
    return f;
}

std::vector<std::string> FairnessRules::problems(const DifferenceFigures& f) {
    std::vector<std::string> out;
    if (f.changedPixels < kMinChangedPixels)
        out.push_back("changes " + std::to_string(f.changedPixels) + " pixels, " + std::to_string(kMinChangedPixels) +
                      " needed");
    if (f.shortSide < kMinShortSide)
        out.push_back("has a shorter side of " + std::to_string(f.shortSide) + ", " + std::to_string(kMinShortSide) +
                      " needed");
    // A share of -1 means no footprint was given, so the rule is skipped; a measured 0 is still
    // judged.
    if (f.visibleShare >= 0 && f.visibleShare < kMinVisibleShare)
        out.push_back("shows " + number(100 * f.visibleShare) + " % of the changed object, " +
                      number(100 * kMinVisibleShare) + " % needed");
    // Index 0 is normal vision in kAllVisions and has the stricter limit; the simulated visions
    // share the lower one.
    for (int v = 0; v < Lightness::kVisions; ++v) {
        const double need = v == 0 ? kMinLightness : kMinSimulatedLightness;
        const double got = f.lightness[static_cast<std::size_t>(v)];
        if (got < need)
            out.push_back(std::string("changes lightness by |dL*| ") + number(got) + " under " +
                          Lightness::name(Lightness::kAllVisions[static_cast<std::size_t>(v)]) + " vision, " +
                          number(need) + " needed");
    }
    return out;
}

// Boxes {0,0,10,10} and {5,0,25,10} intersect in 5 x 10 pixels; the smaller area is 100, so the
// share is 0.5. Touching or separate boxes give 0.
double FairnessRules::overlapShare(const Rect& a, const Rect& b) {
    const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const int h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    if (w <= 0 || h <= 0)
        return 0;
    const int smaller = std::min(a.width() * a.height(), b.width() * b.height());
    return smaller > 0 ? static_cast<double>(w) * h / smaller : 0;
}

int FairnessRules::sharedRectangles(const std::vector<std::vector<Rect>>& variants) {
    int shared = 0;
    for (std::size_t i = 0; i < variants.size(); ++i)
        for (std::size_t j = i + 1; j < variants.size(); ++j)
            for (const Rect& a : variants[i])
                for (const Rect& b : variants[j])
                    if (overlapShare(a, b) > kSharedOverlap)
                        ++shared;
    return shared;
}

Thumbnail::Thumbnail(const Image& picture) : m_set(true) {
    // A smaller picture would leave some cells without pixels and divide by zero below. It stays
    // flat with mean 0, yet empty() is false because m_set is already true.
    if (picture.width < kSize || picture.height < kSize)
        return;
    // Box averages of luma over a 16 x 16 grid of cells.
    double sum = 0;
    for (int ty = 0; ty < kSize; ++ty)
        for (int tx = 0; tx < kSize; ++tx) {
            // Cell edges come from integer division, so neighbours meet without gap or overlap
            // even when the size is no multiple of 16: at width 360 the first cells span 0..22 and
            // 22..45.
            const int x0 = tx * picture.width / kSize, x1 = (tx + 1) * picture.width / kSize;
            const int y0 = ty * picture.height / kSize, y1 = (ty + 1) * picture.height / kSize;
            double cell = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    cell += Image::luma(picture.at(x, y));
            cell /= static_cast<double>((x1 - x0) * (y1 - y0));
            m_values[static_cast<std::size_t>(ty * kSize + tx)] = static_cast<float>(cell);
            sum += cell;
        }
    m_mean = static_cast<float>(sum / (kSize * kSize));
    double norm = 0;
    // Removing the mean and then dividing by the length cancels brightness and contrast, so only
    // the pattern of light and dark is compared.
    for (auto& v : m_values) {
        v -= m_mean;
        norm += static_cast<double>(v) * v;
    }
    norm = std::sqrt(norm);
    // Below a hundredth of a grey level per cell the picture is flat.
    m_flat = norm < 0.01 * kSize;
    if (!m_flat)
        for (auto& v : m_values)
            v = static_cast<float>(v / norm);
}

double Thumbnail::similarity(const Thumbnail& o) const {
    // A flat thumbnail has no pattern to correlate, so two flat ones are matched by mean grey,
    // within half a level.
    if (m_flat || o.m_flat)
        return m_flat && o.m_flat && std::abs(m_mean - o.m_mean) < 0.5f ? 1.0 : 0.0;
    double c = 0;
    for (std::size_t i = 0; i < m_values.size(); ++i)
        c += static_cast<double>(m_values[i]) * o.m_values[i];
    return c;
}

} // namespace levelkit
