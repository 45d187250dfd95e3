// The install layout: <prefix>/bin for programs, <prefix>/share/kelvane for what they read.
#include "engine/app/InstallLayout.h"

#include <SDL.h> // Required for: SDL_GetBasePath() (the running executable's folder)

#include <filesystem>
#include <system_error>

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
    if (binDir.empty())
        return {};
    namespace fs = std::filesystem;
    const fs::path dir = (fs::path(binDir) / ".." / "share" / "kelvane" / name).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return {};
    std::string out = dir.string();
    // lexically_normal keeps a trailing separator when the last part is empty.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace ke
