// The install layout: <prefix>/bin for programs, <prefix>/share/kelvane for what they read.
#include "server/InstallLayout.h"

#include "engine/base/ShareFolder.h"

#include <filesystem>

namespace kserver {

std::string InstallLayout::contentDir()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return shareDir(exe.parent_path().string(), "server");
}

std::string InstallLayout::shareDir(const std::string& binDir, const std::string& name)
{
    return ke::installShareDir(binDir, name);
}

} // namespace kserver
