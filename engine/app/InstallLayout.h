// Where an installed program finds its read-only files: beside its executable, as games on Linux do
// (<prefix>/bin/kelvane reads <prefix>/share/kelvane/package).
#pragma once

#include <string>

namespace ke {

class InstallLayout final {
public:
    /**
     * The package folder of an installed game: "../share/kelvane/package" from the executable's
     * folder, when that folder exists; empty otherwise (a build tree, a JVM that loaded the game),
     * and the caller keeps its own default.
     */
    static std::string packageDir();

    /** `binDir`/../share/kelvane/`name` (without "..") when it is a folder, else empty. */
    static std::string shareDir(const std::string& binDir, const std::string& name);
};

} // namespace ke
