// Resource reads for drawing and audio go through the file loader (search paths, package, hook).
#include "engine/ResourceBytes.h"

#include "engine/FileUtils.h"

namespace ke {

std::vector<unsigned char> readResourceBytes(const std::string& name)
{
    return FileUtils::getInstance()->readAll(name);
}

} // namespace ke
