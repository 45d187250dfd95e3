// A pack's archive unpacked into a folder as the downloader does, for the tests that run the game
// on a downloaded pack.
#pragma once

#include "tools/levelkit/PackArchive.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kt {

/** Unpacks `archive` into `folder`: folders as listed, files with their parent folders; false with
 *  `error` set when the archive cannot be read or a file cannot be written. */
inline bool unpack(const std::string& archive, const std::string& folder, std::string& error)
{
    levelkit::PackArchive pack;
    if (!pack.load(archive, &error))
        return false;
    for (const std::string& name : pack.names()) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        if (name.back() == '/') {
            std::filesystem::create_directories(path);
            continue;
        }
        std::filesystem::create_directories(path.parent_path());
        const levelkit::Bytes* data = pack.file(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace kt
