// The game's change to the engine's file loader: the resource pack first, then the search paths,
// with masked "kpz" pictures turned back into PNG bytes on the way.
#pragma once

#include <optional>
#include <string>
#include <vector>

class PackFileLoader final {
public:
    PackFileLoader() = delete;

    /** Installs readFileData as the engine loader's file hook (and the pack on its first read). */
    static void install();
    /** Removes the hook: the loader reads plain files again. */
    static void uninstall();

    /**
     * The changed file-data read. A name in the pack's index is served from the pack unchanged.
     * Otherwise the name is resolved with the search paths and read; a file of the file system
     * whose name ends in "kpz" is XOR-unmasked, and content longer than 8 bytes that starts with
     * the marker gets the PNG signature back (package files get only this). Nothing, with a log
     * line, when there is no content.
     */
    static std::optional<std::vector<unsigned char>> readFileData(const std::string& name, const char* mode);
};
