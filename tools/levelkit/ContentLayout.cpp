// Names and sizes of the level content (see ContentLayout.h).
#include "tools/levelkit/ContentLayout.h"

#include <cstdio>

namespace levelkit {

namespace {

// Maps level and picture numbers to the folder, archive and file names that hold them. The two
// pack tables are built once, on first use, and not changed afterwards, so pointers and references
// into them stay valid. A normal level finds its pack by range, while a race pack follows from
// mode and package number alone. Folder and archive names come from the same numbers, so changing
// a bound or a mode code renames both.
std::string format(const char* fmt, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

std::vector<LevelPack> makeLevelPacks() {
    std::vector<LevelPack> packs;
    packs.push_back({"test", "text.zip", 100, 120, 80});
    const int bounds[] = {120, 140, 160, 180, 200, 240, 280, 320, 360, 400, 440, 480, 520, 560, 600};
    // Neighbouring bounds make one pack: 120 and 140 give png_120_140 for levels 120 to 139. The
    // 15 bounds give 14 packs, which follow the test pack without a gap.
    for (std::size_t i = 0; i + 1 < std::size(bounds); ++i) {
        const int first = bounds[i];
        const int end = bounds[i + 1];
        // Packs of the chapters above 20 (levels 200 and up) must list 160 entries, the others 80.
        const int needed = first >= 200 ? 160 : 80;
        std::string folder = format("png_%d_%d", first, end);
        packs.push_back({folder, folder + ".zip", first, end, needed});
    }
    return packs;
}

std::vector<RacePack> makeRacePacks() {
    std::vector<RacePack> packs;
    // Mode m, package p lands at index 4 * m + p, so mode 2, package 1 is entry 9.
    for (int m = 0; m < ContentLayout::kModes; ++m)
        for (int p = 0; p < ContentLayout::kRacePackages; ++p)
            packs.push_back(ContentLayout::racePack(m, p));
    return packs;
}

} // namespace

const std::vector<LevelPack>& ContentLayout::levelPacks() {
    static const std::vector<LevelPack> packs = makeLevelPacks();
    return packs;
}

const LevelPack* ContentLayout::packForLevel(int level) {
    // Negative levels end here too; normalPicture turns this nullptr into a .jpg name under
    // zhaocha.
    if (level < kPackagedLevels)
        return nullptr;
    const auto& packs = levelPacks();
    for (const auto& p : packs)
        if (level >= p.firstLevel && level < p.endLevel)
            return &p;
    // The game reads every level from 560 on from the last pack.
    return &packs.back();
}

std::string ContentLayout::normalPicture(int level, int suffix) {
    const LevelPack* pack = packForLevel(level);
    if (!pack)
        return format("zhaocha/zc_%d_%d.jpg", level, suffix);
    return pack->folder + format("/zc_%d_%d.kpz", level, suffix);
}

const char* ContentLayout::modeCode(int mode) {
    static const char* const codes[kModes] = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};
    return mode >= 0 && mode < kModes ? codes[mode] : "";
}

RacePack ContentLayout::racePack(int mode, int package) {
    // Package 0 is named from 1 although its firstPicture is 0; package 1 has 10 in both places.
    const int first = package == 0 ? 1 : 10 * package;
    const int last = 10 * package + 10;
    std::string folder = std::string("png_") + modeCode(mode) + format("_%d_%d", first, last);
    return {mode, package, folder, folder + ".zip", 10 * package, 40};
}

const std::vector<RacePack>& ContentLayout::racePacks() {
    static const std::vector<RacePack> packs = makeRacePacks();
    return packs;
}

std::string ContentLayout::racePicture(const RacePack& pack, int picture, int suffix) {
    return pack.folder + "/zc_" + modeCode(pack.mode) + format("_%d_%d.kpz", picture, suffix);
}

std::string ContentLayout::racePlistName(int mode) {
    return std::string("game_") + modeCode(mode) + ".plist";
}

int ContentLayout::differencesFor(int mode) {
    return mode == kButterflyMode ? 6 : 5;
}

std::string ContentLayout::recordKey(int picture, int variant) {
    return format("game_%d_%d", picture, variant);
}

} // namespace levelkit
