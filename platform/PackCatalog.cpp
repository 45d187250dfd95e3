// The pack table of the normal game and the names of the race packs.
#include "platform/PackCatalog.h"

#include <array>
#include <cstdio>

namespace {

// Two chapters of ten levels per pack up to level 200, four from there; "test" is the first pack's
// folder, its archive keeps the name "text.zip".
constexpr PackCatalog::Pack kPacks[] = {
    {"test", "/quillbrook/text.zip", 100, 120, 11, 12, 80},
    {"png_120_140", "/quillbrook/png_120_140.zip", 120, 140, 13, 14, 80},
    {"png_140_160", "/quillbrook/png_140_160.zip", 140, 160, 15, 16, 80},
    {"png_160_180", "/quillbrook/png_160_180.zip", 160, 180, 17, 18, 80},
    {"png_180_200", "/quillbrook/png_180_200.zip", 180, 200, 19, 20, 80},
    {"png_200_240", "/quillbrook/png_200_240.zip", 200, 240, 21, 24, 160},
    {"png_240_280", "/quillbrook/png_240_280.zip", 240, 280, 25, 28, 160},
    {"png_280_320", "/quillbrook/png_280_320.zip", 280, 320, 29, 32, 160},
    {"png_320_360", "/quillbrook/png_320_360.zip", 320, 360, 33, 36, 160},
    {"png_360_400", "/quillbrook/png_360_400.zip", 360, 400, 37, 40, 160},
    {"png_400_440", "/quillbrook/png_400_440.zip", 400, 440, 41, 44, 160},
    {"png_440_480", "/quillbrook/png_440_480.zip", 440, 480, 45, 48, 160},
    {"png_480_520", "/quillbrook/png_480_520.zip", 480, 520, 49, 52, 160},
    {"png_520_560", "/quillbrook/png_520_560.zip", 520, 560, 53, 56, 160},
    {"png_560_600", "/quillbrook/png_560_600.zip", 560, 600, 57, 60, 160},
};
// The two range lookups compare against this row before searching, so the pack with the highest
// levels and chapters has to stay last in the table.
constexpr const PackCatalog::Pack& kLastPack = kPacks[std::size(kPacks) - 1];

// The position is the mode number, and the code becomes part of pack and list names, so reordering
// would point modes at other files.
constexpr std::array<const char*, 9> kModeCodes = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};

bool isRaceMode(int mode) { return mode >= 0 && mode < static_cast<int>(kModeCodes.size()); }

} // namespace

const PackCatalog::Pack* PackCatalog::forChapter(int chapter)
{
    // Chapter 61 and up match no row, so the loop alone would end in nullptr for them.
    if (chapter > kLastPack.lastChapter) return &kLastPack;
    for (const Pack& pack : kPacks) {
        if (chapter >= pack.firstChapter && chapter <= pack.lastChapter) return &pack;
    }
    return nullptr;
}

const PackCatalog::Pack* PackCatalog::forLevel(int level)
{
    if (level >= kLastPack.endLevel) return &kLastPack;
    for (const Pack& pack : kPacks) {
        // The end is exclusive here, unlike the chapter range: level 120 belongs to "png_120_140",
        // not to "test".
        if (level >= pack.firstLevel && level < pack.endLevel) return &pack;
    }
    return nullptr;
}

const PackCatalog::Pack* PackCatalog::startingAt(int chapter)
{
    // Only an exact first chapter counts: 13 finds "png_120_140", 14 finds nothing, and there is
    // no fallback to the last pack, so after(60) is nullptr.
    for (const Pack& pack : kPacks) {
        if (pack.firstChapter == chapter) return &pack;
    }
    return nullptr;
}

const PackCatalog::Pack* PackCatalog::byFolder(const std::string& folder)
{
    for (const Pack& pack : kPacks) {
        if (folder == pack.folder) return &pack;
    }
    return nullptr;
}

std::string PackCatalog::folderOfArchive(const std::string& address)
{
    // A query or fragment is cut off first, because both tests below look at the end of the path;
    // without either, find_first_of gives npos and the whole address stays.
    const std::string path = address.substr(0, address.find_first_of("?#"));
    for (const Pack& pack : kPacks) {
        const std::string archive = pack.archive;
        // The size test comes first because the subtraction is unsigned and would wrap for a path
        // shorter than the archive.
        if (path.size() >= archive.size() && path.compare(path.size() - archive.size(), archive.size(), archive) == 0)
            return pack.folder;
    }
    const std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const std::string zip = ".zip";
    // A bare ".zip" is refused too, so the folder name returned below is never empty.
    if (name.size() <= zip.size() || name.compare(name.size() - zip.size(), zip.size(), zip) != 0) return "";
    return name.substr(0, name.size() - zip.size());
}

const char* PackCatalog::modeCode(int mode) { return isRaceMode(mode) ? kModeCodes[static_cast<std::size_t>(mode)] : ""; }

std::string PackCatalog::racePackName(int mode, int package)
{
    if (!isRaceMode(mode)) return "";
    // Package numbers come from the server; the level numbers of a pack must stay ints.
    const long long p = package < 0 ? 0 : package;
    // Package 0 gives 1_10, package 1 gives 10_20, package 3 gives 30_40. In int, 10 * p + 10
    // would overflow from package 214748364 on.
    const long long first = p == 0 ? 1 : 10 * p;
    char name[96];
    std::snprintf(name, sizeof name, "png_%s_%lld_%lld", modeCode(mode), first, 10 * p + 10);
    return name;
}

std::string PackCatalog::racePlistName(int mode)
{
    return isRaceMode(mode) ? std::string("game_") + modeCode(mode) + ".plist" : "";
}

// Expects a mode of 0..8, as an empty pack name would still be wrapped into a path.
// folderOfArchive turns the result back into the pack name.
std::string PackCatalog::racePackPath(int mode, int package) { return "/quillbrook/" + racePackName(mode, package) + ".zip"; }

std::string PackCatalog::racePlistPath(int mode) { return "/quillbrook/" + racePlistName(mode); }
