// The read-only folder of an installed program: <prefix>/share/kelvane/<name> beside <prefix>/bin.
// Header-only, so that the server and the content tools, which link no engine code, use it too.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace ke {

/** `binDir`/../share/kelvane/`name` (without "..") when it is a folder, else empty. */
inline std::string installShareDir(const std::string& binDir, const std::string& name)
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
