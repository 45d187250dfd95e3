// Resource reads for drawing and audio go through the file loader (search paths, package, hook).
#include "engine/io/ResourceBytes.h"

#include "engine/io/FileUtils.h"

namespace ke {

std::vector<unsigned char> readResourceBytes(const std::string& name)
{
    return FileUtils::getInstance()->readAll(name);
}

} // namespace ke
