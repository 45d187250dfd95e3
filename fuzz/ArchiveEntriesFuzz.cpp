// Fuzz target of the package downloader's unpacking: the bytes are an entry name (checked against
// what it would make of the staging folder) and, when they look like a zip archive, an archive that
// is unpacked into a fresh folder; nothing may ever be written beside that folder.
#include "FuzzQuiet.h"

#include "download/MyAssetsManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of this process with one folder "storage/" inside: everything else in it is a finding.
const fs::path& root()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("kelvane-fuzz-zip-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (MyAssetsManager::isSafeEntryName(name)) {
        const fs::path staging = "/staging";
        const fs::path inside = (staging / name).lexically_normal();
        const std::string text = inside.string();
        if (text.rfind("/staging/", 0) != 0) {
            std::fprintf(stderr, "entry name \"%s\" leaves the folder: %s\n", name.c_str(), text.c_str());
            std::abort();
        }
    }
    if (size < 4 || data[0] != 'P' || data[1] != 'K') return 0;

    const fs::path storage = root() / "storage";
    const fs::path zip = root() / "package.zip";
    std::error_code ec;
    fs::remove_all(storage, ec);
    fs::create_directories(storage);
    std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    MyAssetsManager::uncompressArchive(zip.string(), storage.string() + "/");
    for (const auto& entry : fs::directory_iterator(root())) {
        const std::string leaf = entry.path().filename().string();
        if (leaf != "storage" && leaf != "package.zip") {
            std::fprintf(stderr, "unpacking wrote beside its folder: %s\n", entry.path().c_str());
            std::abort();
        }
    }
    return 0;
}
