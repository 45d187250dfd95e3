// The game's colours: one warm, candy-like palette shared by every picture and font.
#pragma once

#include "Rgba.h"

namespace palette {
// Holds the shared colours as compile-time constants, so that drawing code picks a shade by name
// instead of repeating its number. Because they are inline, files that include the header share
// one object per colour.
inline constexpr Rgba kOrange = Rgba::hex(0xFF8A1F);
inline constexpr Rgba kYellow = Rgba::hex(0xFFD23F);
inline constexpr Rgba kGold = Rgba::hex(0xFFB400);
inline constexpr Rgba kGreen = Rgba::hex(0x52C234);
inline constexpr Rgba kTeal = Rgba::hex(0x22B8A8);
inline constexpr Rgba kBlue = Rgba::hex(0x2F9BEA);
inline constexpr Rgba kSky = Rgba::hex(0x8FD8FF);
inline constexpr Rgba kPurple = Rgba::hex(0x8E5BE8);
inline constexpr Rgba kPink = Rgba::hex(0xFF5C8A);
inline constexpr Rgba kRed = Rgba::hex(0xEF4036);
inline constexpr Rgba kCream = Rgba::hex(0xFFF4DC);
inline constexpr Rgba kPaper = Rgba::hex(0xFFE9B8);
inline constexpr Rgba kWood = Rgba::hex(0xC9782E);
inline constexpr Rgba kBrown = Rgba::hex(0x7A4A1E);
// Painter::icon repeats this value and that of kWhite as literals in its default arguments, so a
// change here does not reach icons drawn with those defaults.
inline constexpr Rgba kOutline = Rgba::hex(0x4A2A10);
inline constexpr Rgba kNavy = Rgba::hex(0x1E3A6E);
inline constexpr Rgba kWhite = Rgba::hex(0xFFFFFF);
inline constexpr Rgba kBlack = Rgba::hex(0x000000);
inline constexpr Rgba kGrey = Rgba::hex(0x9AA0A8);
inline constexpr Rgba kIce = Rgba::hex(0xBFEFFF);
} // namespace palette
