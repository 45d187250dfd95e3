// Reading a whole file into memory (see FileBytes.h).
#include "tools/levelkit/FileBytes.h"

#include <fstream>
#include <iterator>

namespace levelkit {

bool FileBytes::read(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace levelkit
