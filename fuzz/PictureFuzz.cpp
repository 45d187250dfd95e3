// Fuzz target of the picture decoder: only PNG and JPEG are decoded, never more than the size limit.
#include "FuzzQuiet.h"

#include "engine/render/Image.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    ke::Image image = ke::Image::decode(data, size);
    if (image.width() > ke::Image::kMaxSide || image.height() > ke::Image::kMaxSide) std::abort();
    return 0;
}
