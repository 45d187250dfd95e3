// The centred crop and the area-averaging resize (see PictureFit.h).
#include "tools/levelkit/PictureFit.h"

#include "tools/levelkit/ContentLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace levelkit {

namespace {

constexpr int kW = ContentLayout::kPictureWidth;
constexpr int kH = ContentLayout::kPictureHeight;

// For every output index, the source indices it covers and their weights (summing to 1).
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // count[i] entries from offset[i]
    std::vector<int> offset;
};

Taps taps(int from, int to) {
    Taps t;
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = (i + 1) * step;
        const int s0 = static_cast<int>(std::floor(a));
        const int s1 = std::min(from, static_cast<int>(std::ceil(b)));
        t.first.push_back(s0);
        t.count.push_back(s1 - s0);
        t.offset.push_back(static_cast<int>(t.weights.size()));
        for (int s = s0; s < s1; ++s) {
            const double w = (std::min<double>(b, s + 1) - std::max<double>(a, s)) / step;
            t.weights.push_back(static_cast<float>(w));
        }
    }
    return t;
}

} // namespace

Rect PictureFit::centreCrop(int width, int height) {
    // Width over height of the game picture: keep the full height when the picture is wider.
    int w = width, h = height;
    if (static_cast<long long>(width) * kH > static_cast<long long>(height) * kW)
        w = static_cast<int>(std::lround(static_cast<double>(height) * kW / kH));
    else
        h = static_cast<int>(std::lround(static_cast<double>(width) * kH / kW));
    w = std::clamp(w, 1, width);
    h = std::clamp(h, 1, height);
    const int x0 = (width - w) / 2, y0 = (height - h) / 2;
    return Rect{x0, y0, x0 + w, y0 + h};
}

bool PictureFit::hasGameShape(int width, int height) {
    const Rect r = centreCrop(width, height);
    return width - r.width() <= 1 && height - r.height() <= 1;
}

Image PictureFit::crop(const Image& picture, const Rect& box) {
    const int x0 = std::clamp(box.x0, 0, picture.width), x1 = std::clamp(box.x1, x0, picture.width);
    const int y0 = std::clamp(box.y0, 0, picture.height), y1 = std::clamp(box.y1, y0, picture.height);
    Image out(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width + x0, out.width,
                    out.pixels.begin() + static_cast<std::ptrdiff_t>(y - y0) * out.width);
    return out;
}

Image PictureFit::resize(const Image& picture, int width, int height) {
    if (picture.width == width && picture.height == height)
        return picture;
    Image out(width, height);
    if (picture.empty() || width <= 0 || height <= 0)
        return out;
    const Taps tx = taps(picture.width, width), ty = taps(picture.height, height);
    // Rows first, into three float planes of width x source height.
    std::vector<float> rows(static_cast<std::size_t>(width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* src = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        float* dst = rows.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0;
            const float* w = tx.weights.data() + tx.offset[static_cast<std::size_t>(x)];
            const int s0 = tx.first[static_cast<std::size_t>(x)], n = tx.count[static_cast<std::size_t>(x)];
            for (int k = 0; k < n; ++k) {
                const std::uint32_t p = src[s0 + k];
                r += w[k] * static_cast<float>((p >> 16) & 0xFF);
                g += w[k] * static_cast<float>((p >> 8) & 0xFF);
                b += w[k] * static_cast<float>(p & 0xFF);
            }
            dst[3 * x] = r;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = b;
        }
    }
    std::vector<float> acc(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = ty.weights.data() + ty.offset[static_cast<std::size_t>(y)];
        const int s0 = ty.first[static_cast<std::size_t>(y)], n = ty.count[static_cast<std::size_t>(y)];
        for (int k = 0; k < n; ++k) {
            const float* row = rows.data() + static_cast<std::size_t>(s0 + k) * width * 3;
            for (int i = 0; i < width * 3; ++i)
                acc[static_cast<std::size_t>(i)] += w[k] * row[i];
        }
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            auto channel = [&](int c) {
                return static_cast<std::uint32_t>(std::clamp(std::lround(acc[static_cast<std::size_t>(3 * x + c)]), 0L, 255L));
            };
            dst[x] = (channel(0) << 16) | (channel(1) << 8) | channel(2);
        }
    }
    return out;
}

} // namespace levelkit
