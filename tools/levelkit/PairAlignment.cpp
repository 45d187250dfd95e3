// Block matching and a robust fit of one similarity transform (see PairAlignment.h).
#include "tools/levelkit/PairAlignment.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace levelkit {

namespace {

using Complex = std::complex<double>;

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[static_cast<std::size_t>(y) * width + x]; }
};

Plane luma(const Image& picture) {
    Plane p{picture.width, picture.height, std::vector<float>(picture.pixels.size())};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t c = picture.pixels[i];
        p.v[i] = 0.299f * static_cast<float>((c >> 16) & 0xFF) + 0.587f * static_cast<float>((c >> 8) & 0xFF) +
                 0.114f * static_cast<float>(c & 0xFF);
    }
    return p;
}

Plane shrink(const Plane& p, int f) {
    Plane out{p.width / f, p.height / f, {}};
    out.v.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float s = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i)
                    s += p.at(x * f + i, y * f + j);
            out.v[static_cast<std::size_t>(y) * out.width + x] = s / static_cast<float>(f * f);
        }
    return out;
}

// Mean absolute difference of the planes with b shifted by (sx, sy), over the inner area.
double meanDifference(const Plane& a, const Plane& b, int sx, int sy, int margin) {
    double sum = 0;
    int n = 0;
    for (int y = margin; y < a.height - margin; ++y)
        for (int x = margin; x < a.width - margin; ++x) {
            sum += std::abs(a.at(x, y) - b.at(x + sx, y + sy));
            ++n;
        }
    return n > 0 ? sum / n : std::numeric_limits<double>::max();
}

// The vertex of the parabola through (-1, l), (0, c), (1, r), within half a step.
double vertex(double l, double c, double r) {
    const double d = l - 2 * c + r;
    if (d <= 1e-9)
        return 0;
    return std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
}

struct Match {
    Complex at;    // block centre in the base picture
    Complex moved; // where it lies in the altered picture
};

} // namespace

Alignment PairAlignment::measure(const Image& base, const Image& altered) {
    Alignment result;
    if (base.width != altered.width || base.height != altered.height || base.width < 64 || base.height < 64)
        return result;
    const Plane a = luma(base), b = luma(altered);

    // A first guess of the move on quarter-size pictures, over a wide range.
    constexpr int kCoarse = 4, kCoarseRange = 10;
    const Plane ca = shrink(a, kCoarse), cb = shrink(b, kCoarse);
    int gx = 0, gy = 0;
    double best = std::numeric_limits<double>::max();
    for (int sy = -kCoarseRange; sy <= kCoarseRange; ++sy)
        for (int sx = -kCoarseRange; sx <= kCoarseRange; ++sx) {
            const double d = meanDifference(ca, cb, sx, sy, kCoarseRange);
            if (d < best) {
                best = d;
                gx = sx;
                gy = sy;
            }
        }
    gx *= kCoarse;
    gy *= kCoarse;

    // Blocks on a grid, each matched around the guess at full size.
    constexpr int kGrid = 6, kRange = 6;
    const int side = std::max(16, std::min(a.width, a.height) / 10);
    const int reach = std::abs(gx) + std::abs(gy) + kRange + side / 2 + 1;
    std::vector<Match> matches;
    for (int gj = 0; gj < kGrid; ++gj)
        for (int gi = 0; gi < kGrid; ++gi) {
            const int cx = reach + (a.width - 2 * reach) * (2 * gi + 1) / (2 * kGrid);
            const int cy = reach + (a.height - 2 * reach) * (2 * gj + 1) / (2 * kGrid);
            const int x0 = cx - side / 2, y0 = cy - side / 2;
            if (x0 - std::abs(gx) - kRange < 0 || y0 - std::abs(gy) - kRange < 0 ||
                x0 + side + std::abs(gx) + kRange > a.width || y0 + side + std::abs(gy) + kRange > a.height)
                continue;
            // Only textured blocks tell a move.
            double mean = 0, var = 0;
            for (int y = y0; y < y0 + side; ++y)
                for (int x = x0; x < x0 + side; ++x)
                    mean += a.at(x, y);
            mean /= side * side;
            for (int y = y0; y < y0 + side; ++y)
                for (int x = x0; x < x0 + side; ++x)
                    var += (a.at(x, y) - mean) * (a.at(x, y) - mean);
            var /= side * side;
            if (var < 30)
                continue;
            constexpr int kSpan = 2 * kRange + 1;
            double cost[kSpan][kSpan];
            double low = std::numeric_limits<double>::max();
            int bx = 0, by = 0;
            for (int sy = -kRange; sy <= kRange; ++sy)
                for (int sx = -kRange; sx <= kRange; ++sx) {
                    double s = 0;
                    for (int y = y0; y < y0 + side; ++y) {
                        const float* pa = a.v.data() + static_cast<std::size_t>(y) * a.width + x0;
                        const float* pb = b.v.data() + static_cast<std::size_t>(y + gy + sy) * b.width + x0 + gx + sx;
                        for (int x = 0; x < side; ++x) {
                            const float d = pa[x] - pb[x];
                            s += d * d;
                        }
                    }
                    s /= side * side;
                    cost[sy + kRange][sx + kRange] = s;
                    if (s < low) {
                        low = s;
                        bx = sx;
                        by = sy;
                    }
                }
            ++result.blocks;
            // A best match at the edge of the range, or one that explains little of the block's
            // texture, is an edited block (or a wrong guess): it does not vote.
            if (std::abs(bx) == kRange || std::abs(by) == kRange || low > 0.25 * var)
                continue;
            const double fx = vertex(cost[by + kRange][bx + kRange - 1], low, cost[by + kRange][bx + kRange + 1]);
            const double fy = vertex(cost[by + kRange - 1][bx + kRange], low, cost[by + kRange + 1][bx + kRange]);
            const Complex at(cx, cy);
            matches.push_back({at, at + Complex(gx + bx + fx, gy + by + fy)});
        }
    if (matches.size() < 3)
        return result;

    // The similarity (moved = m * at + t) that most blocks agree with, from every pair of blocks
    // and every block alone (a pure move), then refitted on the blocks that agree.
    constexpr double kAgree = 0.6;
    auto agreeing = [&](Complex m, Complex t) {
        std::vector<const Match*> in;
        for (const Match& k : matches)
            if (std::abs(m * k.at + t - k.moved) < kAgree)
                in.push_back(&k);
        return in;
    };
    std::vector<const Match*> bestIn;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        auto in = agreeing(1.0, matches[i].moved - matches[i].at);
        if (in.size() > bestIn.size())
            bestIn = std::move(in);
        for (std::size_t j = i + 1; j < matches.size(); ++j) {
            const Complex span = matches[i].at - matches[j].at;
            if (std::abs(span) < side)
                continue;
            const Complex m = (matches[i].moved - matches[j].moved) / span;
            if (std::abs(std::abs(m) - 1) > 0.1)
                continue;
            auto pairIn = agreeing(m, matches[i].moved - m * matches[i].at);
            if (pairIn.size() > bestIn.size() + 1)
                bestIn = std::move(pairIn);
        }
    }
    if (bestIn.size() < 3)
        return result;
    // Least squares for m and t over the agreeing blocks, in coordinates about their mean.
    Complex meanAt = 0, meanMoved = 0;
    for (const Match* k : bestIn) {
        meanAt += k->at;
        meanMoved += k->moved;
    }
    meanAt /= static_cast<double>(bestIn.size());
    meanMoved /= static_cast<double>(bestIn.size());
    Complex num = 0;
    double den = 0;
    for (const Match* k : bestIn) {
        const Complex p = k->at - meanAt, q = k->moved - meanMoved;
        num += q * std::conj(p);
        den += std::norm(p);
    }
    const Complex m = den > 1e-9 ? num / den : Complex(1.0);
    const Complex t = meanMoved - m * meanAt;

    result.measured = true;
    result.agreeing = static_cast<int>(bestIn.size());
    const Complex centre(a.width / 2.0, a.height / 2.0);
    const Complex shift = m * centre + t - centre;
    result.dx = shift.real();
    result.dy = shift.imag();
    result.scale = std::abs(m);
    result.rotation = std::arg(m) * 180.0 / std::numbers::pi;
    for (const Complex corner : {Complex(0, 0), Complex(a.width, 0), Complex(0, a.height), Complex(a.width, a.height)})
        result.worst = std::max(result.worst, std::abs(m * corner + t - corner));
    return result;
}

} // namespace levelkit
