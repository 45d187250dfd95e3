// Encoding and decoding of level pictures: PNG through libpng and Cairo, JPEG through libjpeg, and the masking
// of PNG data into "kpz" files (marker in place of the signature, every byte XORed).
#pragma once

#include "tools/levelkit/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace levelkit {

using Bytes = std::vector<std::uint8_t>;

class PictureCodec final {
public:
    static Bytes encodePng(const Image& image);
    /** Baseline JPEG without chroma subsampling, so a change never bleeds past its 8 x 8 block. */
    static Bytes encodeJpeg(const Image& image, int quality);
    /** Decodes PNG or JPEG data (told apart by their signatures); false with a reason on failure. */
    static bool decode(const Bytes& data, Image& out, std::string* error = nullptr);

    /** A "kpz" file as it lies in the file system: marker + PNG data after its signature, XORed. */
    static Bytes maskKpz(const Bytes& png);
    /** Reverses maskKpz; false when the data is too short or does not start with the marker. */
    static bool unmaskKpz(const Bytes& kpz, Bytes& png, std::string* error = nullptr);
};

} // namespace levelkit
