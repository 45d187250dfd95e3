// Fuzz target of the skeletal-figure reader: any JSON is read or refused, never thrown on.
#include "FuzzQuiet.h"

#include "engine/render/SkeletonData.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    std::string error;
    std::optional<ke::SkeletonData> figure =
        ke::SkeletonData::parse(std::string(reinterpret_cast<const char*>(data), size), error);
    if (figure) {
        for (const ke::SkeletonBone& bone : figure->bones) {
            if (bone.parent >= static_cast<int>(figure->bones.size())) __builtin_trap();
        }
    }
    return 0;
}
