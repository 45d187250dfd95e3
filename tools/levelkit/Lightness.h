// CIE lightness (L*) of picture colours as people with normal colour vision and with the three
// dichromacies see them: sRGB is linearised, the dichromat's view is simulated with the matrices of
// Machado, Oliveira and Fernandes (2009, severity 1) and L* follows from the relative luminance.
#pragma once

#include <array>
#include <cstdint>

namespace levelkit {

enum class Vision { Normal, Deuteranopia, Protanopia, Tritanopia };

class Lightness final {
public:
    static constexpr int kVisions = 4;
    static constexpr std::array<Vision, kVisions> kAllVisions = {Vision::Normal, Vision::Deuteranopia,
                                                                 Vision::Protanopia, Vision::Tritanopia};
    static const char* name(Vision v);

    /** L* (0..100) of a 0x00RRGGBB colour as seen with the given vision. */
    static double of(std::uint32_t rgb, Vision v);
    /** L* of the colour for every vision, in the order of kAllVisions. */
    static std::array<double, kVisions> all(std::uint32_t rgb);
};

} // namespace levelkit
