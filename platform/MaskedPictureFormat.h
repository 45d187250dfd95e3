// Constants of the masked picture format ("kpz"), shared by the game's file loader and the content
// tools that prepare the picture packs. Changing them makes every existing pack unreadable.
#pragma once

#include <array>
#include <cstdint>

namespace kpz {

/** Replaces the 8-byte PNG signature at the start of a masked picture. */
inline constexpr std::array<std::uint8_t, 8> kMarker = {'K', 'V', 'P', 'Z', 0x0D, 0x0A, 0x1A, 0x0A};

/** The PNG signature that the loader puts back in place of the marker. */
inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

/** Every byte of a masked picture lying in the file system (marker included) is XORed with this. */
inline constexpr std::uint8_t kXorMask = 0x5A;

} // namespace kpz
