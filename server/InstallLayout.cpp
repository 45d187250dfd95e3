// The install layout: <prefix>/bin for programs, <prefix>/share/kelvane for what they read.
#include "server/InstallLayout.h"

#include <filesystem>
#include <system_error>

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

} // namespace kserver
