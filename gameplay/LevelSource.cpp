// Picture and record names of every level range and play mode.
#include "gameplay/LevelSource.h"

#include "gameplay/CustomPack.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "platform/PackCatalog.h"

#include "engine/io/FileUtils.h"

#include <cstdio>

namespace {

// fmt must take exactly two ints. The longest pattern used here, with two 11-character numbers,
// needs under 30 characters, so 64 bytes are enough.
std::string format(const char* fmt, int a, int b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, a, b);
    return buffer;
}

} // namespace

const char* LevelSource::modeCode(int mode)
{
    return PackCatalog::modeCode(mode);
}

std::string LevelSource::normalFolder(int level)
{
    // The first 100 levels come with the game; the rest from the pack serving the level.
    const PackCatalog::Pack* pack = PackCatalog::forLevel(level);
    return pack != nullptr ? pack->folder : "zhaocha";
}

std::string LevelSource::pictureFile(int mode, int level, int suffix, const AppState& state)
{
    // Special modes are tested before the custom pack, so an open custom pack does not affect
    // them. Level 3 with mode package 2 gives number 23, and suffix 0 then ends the name in
    // "_23_0.kpz".
    if (KeyScheme::isSpecialMode(mode)) {
        const int number = level + 10 * state.modePackage(mode);
        return state.packDir + "/zc_" + modeCode(mode) + format("_%d_%d.kpz", number, suffix);
    }
    if (CustomPack::active()) {
        return CustomPack::pictureFile(level, suffix);
    }
    // The extension changes at the same level as the packaged pictures end: level 99 is a .jpg,
    // level 100 a .kpz.
    const char* extension = level < 100 ? ".jpg" : ".kpz";
    return normalFolder(level) + format("/zc_%d_%d", level, suffix) + extension;
}

// Chooses between special mode, custom pack and normal levels in the same order of precedence as
// recordKey. The two must stay in step, or a key would be looked up in another source's list.
std::string LevelSource::recordFile(int mode, const AppState& state)
{
    if (KeyScheme::isSpecialMode(mode)) {
        return ke::FileUtils::getInstance()->getWritablePath() + "tmpDir/" + state.plistName;
    }
    if (CustomPack::active()) {
        return CustomPack::recordFile();
    }
    return "data/game.plist";
}

std::string LevelSource::recordKey(int mode, int level, int variant, const AppState& state)
{
    int number = level;
    if (!KeyScheme::isSpecialMode(mode) && CustomPack::active()) {
        return CustomPack::recordKey(level);
    }
    // The array is indexed only after the mode has proved special. Level 3 with a begin value of 2
    // and variant 1 gives "game_23_1"; a normal level 3 gives "game_3_1".
    if (KeyScheme::isSpecialMode(mode)) {
        number += 10 * state.imodeBeginArr[static_cast<std::size_t>(mode)];
    }
    return format("game_%d_%d", number, variant);
}

std::string LevelSource::racePackName(int mode, int package)
{
    return PackCatalog::racePackName(mode, package);
}

std::string LevelSource::racePlistName(int mode)
{
    return PackCatalog::racePlistName(mode);
}
