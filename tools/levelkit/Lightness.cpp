// CIE lightness under normal and simulated dichromatic vision (see Lightness.h).
#include "tools/levelkit/Lightness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace levelkit {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado et al. 2009, severity 1.0, applied to linear RGB.
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
// Each row sums to about 1, so greys pass through almost unchanged. The negative weights can push
// saturated colours out of 0..1, which simulatedLuminance clamps.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                 {-0.078411, 0.930809, 0.147602},
                                 {0.004733, 0.691367, 0.303900}}};
// Relative luminance of linear sRGB (D65).
constexpr std::array<double, 3> kLuminance = {0.2126, 0.7152, 0.0722};

// Holds the sRGB decoding curve for the 256 possible channel values, so pow runs only while the
// table is built, on first use.
const std::array<double, 256>& linearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            // The curve has a straight part near black: channel values up to 10 (10 / 255 = 0.039)
            // use the division, 11 and above the power.
            t[static_cast<std::size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double lightnessOfLuminance(double y) {
    // L* through a fine table of the cube root curve, linearly interpolated: the checks call this for
    // every changed pixel of every picture, under four visions.
    constexpr int kSteps = 8192;
    static const std::vector<double> table = [] {
        std::vector<double> t(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i) {
            const double v = static_cast<double>(i) / kSteps;
            constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
            // The cube root is too steep near zero, so L* is linear up to e, about 0.00886. That
            // covers the first 73 entries, 0 to 72; k makes both parts meet at L* = 8.
            t[static_cast<std::size_t>(i)] = v > e ? 116.0 * std::cbrt(v) - 16.0 : k * v;
        }
        return t;
    }();
    y = std::clamp(y, 0.0, 1.0);
    const double pos = y * kSteps;
    // At y = 1 pos is 8192, and the cap keeps i at 8191 so that i + 1 is still the last entry. f
    // is then 1 and the result is 100.
    const int i = std::min(kSteps - 1, static_cast<int>(pos));
    const double f = pos - i;
    return table[static_cast<std::size_t>(i)] * (1 - f) + table[static_cast<std::size_t>(i) + 1] * f;
}

// Each simulated channel is clamped before it is weighted, as a display could show no more. Pure
// red under protanopia becomes about (0.152, 0.115, -0.004); the last is raised to 0 and the
// luminance is about 0.114, against 0.2126 in normal vision.
double simulatedLuminance(const Matrix& m, const std::array<double, 3>& lin) {
    double y = 0;
    for (int row = 0; row < 3; ++row) {
        const double c = m[row][0] * lin[0] + m[row][1] * lin[1] + m[row][2] * lin[2];
        y += kLuminance[static_cast<std::size_t>(row)] * std::clamp(c, 0.0, 1.0);
    }
    return y;
}

std::array<double, 3> linear(std::uint32_t rgb) {
    const auto& t = linearTable();
    return {t[(rgb >> 16) & 0xFF], t[(rgb >> 8) & 0xFF], t[rgb & 0xFF]};
}

} // namespace

const char* Lightness::name(Vision v) {
    switch (v) {
    case Vision::Normal: return "normal";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Protanopia: return "protanopia";
    case Vision::Tritanopia: return "tritanopia";
    }
    return "";
}

// Computes one vision directly, without the cache that all uses; the formulas in both must stay
// the same for their results to agree.
double Lightness::of(std::uint32_t rgb, Vision v) {
    const auto lin = linear(rgb);
    switch (v) {
    case Vision::Normal: return lightnessOfLuminance(kLuminance[0] * lin[0] + kLuminance[1] * lin[1] + kLuminance[2] * lin[2]);
    case Vision::Deuteranopia: return lightnessOfLuminance(simulatedLuminance(kDeuteranopia, lin));
    case Vision::Protanopia: return lightnessOfLuminance(simulatedLuminance(kProtanopia, lin));
    case Vision::Tritanopia: return lightnessOfLuminance(simulatedLuminance(kTritanopia, lin));
    }
    return 0;
}

std::array<double, Lightness::kVisions> Lightness::all(std::uint32_t rgb) {
    // The checks weigh every changed pixel of every picture, and pictures repeat their colours a
    // lot: a small direct-mapped cache per thread saves most of the work.
    struct Slot {
        // No masked colour can equal this key, so an unused slot never passes for a hit.
        std::uint32_t key = 0xFFFFFFFFu;
        std::array<double, kVisions> value{};
    };
    constexpr std::size_t kSlots = 4096;
    thread_local std::vector<Slot> cache(kSlots);
    // Drops the top byte, so colours that differ only there share one entry and the empty key
    // stays out of reach.
    rgb &= 0x00FFFFFFu;
    // The product wraps at 32 bits and the shift keeps its top 12, giving 0..4095, exactly kSlots;
    // colour 1 lands in slot 2531. Changing kSlots means changing the shift too.
    Slot& slot = cache[(rgb * 2654435761u) >> 20];
    if (slot.key == rgb)
        return slot.value;
    const auto lin = linear(rgb);
    // A different colour in the slot is simply overwritten, so a collision costs a new calculation
    // but never returns a wrong value.
    slot.key = rgb;
    // The order must match kAllVisions, because callers index the result by position.
    slot.value = {lightnessOfLuminance(kLuminance[0] * lin[0] + kLuminance[1] * lin[1] + kLuminance[2] * lin[2]),
                  lightnessOfLuminance(simulatedLuminance(kDeuteranopia, lin)),
                  lightnessOfLuminance(simulatedLuminance(kProtanopia, lin)),
                  lightnessOfLuminance(simulatedLuminance(kTritanopia, lin))};
    return slot.value;
}

} // namespace levelkit
