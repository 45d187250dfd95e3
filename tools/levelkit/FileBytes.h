// Reading a whole file into memory, as the level content tools do with pictures, packs and records.
#pragma once

#include "tools/levelkit/PictureCodec.h"

#include <string>

namespace levelkit {

class FileBytes final {
public:
    /** The file's bytes in out; false (out untouched) when it cannot be opened. */
    static bool read(const std::string& path, Bytes& out);
};

} // namespace levelkit
