// Picture and record names of every level range and play mode.
#include "gameplay/LevelSource.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"

#include "engine/io/FileUtils.h"

#include <array>
#include <cstdio>

namespace {

// Indexed by the special mode's number, so the order matters: moving an entry changes the picture,
// pack and list names of the modes involved.
constexpr std::array<const char*, 9> kModeCodes = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};

// `fmt` must take exactly two ints. Results longer than 63 characters are cut.
std::string format(const char* fmt, int a, int b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, a, b);
    return buffer;
}

} // namespace

const char* LevelSource::modeCode(int mode)
{
    return KeyScheme::isSpecialMode(mode) ? kModeCodes[static_cast<std::size_t>(mode)] : "";
}

std::string LevelSource::normalFolder(int level)
{
    if (level < 100) {
        return "zhaocha";
    }
    if (level < 120) {
        return "test";
    }
    // Packs of 20 levels up to 200, then of 40 up to 560; everything above lies in the last one.
    int first = 0;
    int size = 0;
    if (level < 200) {
        // Integer division rounds down to the start of the pack: level 157 gives 120 + 37 / 20 *
        // 20 = 140, hence "png_140_160".
        first = 120 + (level - 120) / 20 * 20;
        size = 20;
    } else if (level < 560) {
        // The same rounding in steps of 40: level 250 gives 200 + 50 / 40 * 40 = 240, hence
        // "png_240_280".
        first = 200 + (level - 200) / 40 * 40;
        size = 40;
    } else {
        first = 560;
        size = 40;
    }
    return format("png_%d_%d", first, first + size);
}

std::string LevelSource::pictureFile(int mode, int level, int suffix, const AppState& state)
{
    if (KeyScheme::isSpecialMode(mode)) {
        // Picture numbers run on across a mode's packages, ten apart: level 3 of package 2 is
        // picture 23.
        const int number = level + 10 * state.modePackage(mode);
        return state.packDir + "/zc_" + modeCode(mode) + format("_%d_%d.kpz", number, suffix);
    }
    // The extension changes at level 100, the same level at which normalFolder leaves "zhaocha".
    const char* extension = level < 100 ? ".jpg" : ".kpz";
    return normalFolder(level) + format("/zc_%d_%d", level, suffix) + extension;
}

std::string LevelSource::recordFile(int mode, const AppState& state)
{
    if (KeyScheme::isSpecialMode(mode)) {
        return ke::FileUtils::getInstance()->getWritablePath() + "tmpDir/" + state.plistName;
    }
    return "data/game.plist";
}

std::string LevelSource::recordKey(int mode, int level, int variant, const AppState& state)
{
    int number = level;
    if (KeyScheme::isSpecialMode(mode)) {
        // The offset comes from imodeBeginArr, whereas pictureFile takes its own from
        // modePackage(). With an entry of 2, level 3 and variant 1 read "game_23_1".
        number += 10 * state.imodeBeginArr[static_cast<std::size_t>(mode)];
    }
    return format("game_%d_%d", number, variant);
}

std::string LevelSource::racePackName(int mode, int package)
{
    if (!KeyScheme::isSpecialMode(mode)) {
        return "";
    }
    // Package 0 starts at 1 instead of 0, giving "_1_10"; package 1 gives "_10_20" and package 2
    // "_20_30".
    const int first = package == 0 ? 1 : 10 * package;
    return std::string("png_") + modeCode(mode) + format("_%d_%d", first, 10 * package + 10);
}

std::string LevelSource::racePlistName(int mode)
{
    return KeyScheme::isSpecialMode(mode) ? std::string("game_") + modeCode(mode) + ".plist" : "";
}
