// Where an installed kelvane-server finds the content it serves by default: beside its executable
// (<prefix>/bin/kelvane-server serves <prefix>/share/kelvane/server).
#pragma once

#include <string>

namespace kserver {

class InstallLayout final {
public:
    /**
     * "../share/kelvane/server" from the running executable's folder when that folder exists;
     * empty otherwise (a build tree: no content unless --content names it).
     */
    static std::string contentDir();

    /** `binDir`/../share/kelvane/`name` (without "..") when it is a folder, else empty. */
    static std::string shareDir(const std::string& binDir, const std::string& name);
};

} // namespace kserver
