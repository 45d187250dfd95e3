// The install layout: <prefix>/bin for programs, <prefix>/share/kelvane for what they read.
#include "engine/app/InstallLayout.h"

#include "engine/base/ShareFolder.h"

#include <SDL.h> // Required for: SDL_GetBasePath() (the running executable's folder)

namespace ke {

std::string InstallLayout::packageDir()
{
    char* base = SDL_GetBasePath();
    if (!base)
        return {};
    const std::string binDir = base;
    SDL_free(base);
    return shareDir(binDir, "package");
}

std::string InstallLayout::shareDir(const std::string& binDir, const std::string& name)
{
    return installShareDir(binDir, name);
}

} // namespace ke
