// Resource reads for drawing and audio.
#include "engine/ResourceBytes.h"

#include <fstream>
#include <iterator>

namespace ke {

std::vector<unsigned char> readResourceBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ke
