// Opening a special mode's round from the command line.
#include "gameplay/ModeRoundStart.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/LevelSource.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Turns a mode, package and level number into the shared state and saved progress that a round is
// built from. The numbers are checked first, so a refused call changes nothing. AppState is then
// filled, tmpDir goes to the front of the search paths, and the slot's chapter and level are
// written last. The progress keys are made from AppState, so its mode must be set before them.
bool ModeRoundStart::prepare(int mode, int package, int levelNo)
{
    if (!KeyScheme::isSpecialMode(mode) || package < 0 || levelNo < 1 || levelNo > kLevelsPerPack) {
        ke::Log::warning("mode round: no round of mode %d, package %d, level %d", mode, package, levelNo);
        return false;
    }
    AppState& state = AppState::shared();
    state.iCurMode = mode;
    state.isConnect = true;
    state.setModePackage(mode, package);
    state.imodeBeginArr[static_cast<std::size_t>(mode)] = package;
    state.packName = LevelSource::racePackName(mode, 0);
    state.packDir = LevelSource::racePackName(mode, package);
    state.plistName = LevelSource::racePlistName(mode);

    ke::FileUtils* files = ke::FileUtils::getInstance();
    const std::string tmpDir = files->getWritablePath() + "tmpDir/";
    std::vector<std::string> paths = files->getSearchPaths();
    // Taking out an earlier entry first means repeated calls leave tmpDir in the list once, at the
    // front.
    paths.erase(std::remove(paths.begin(), paths.end(), tmpDir), paths.end());
    paths.insert(paths.begin(), tmpDir);
    files->setSearchPaths(paths);
    std::error_code error;
    // With an error_code the check yields false instead of throwing when the path can't be read.
    if (!std::filesystem::is_directory(tmpDir + state.packDir, error)) {
        ke::Log::warning("mode round: the pack \"%s\" is not unpacked in \"%s\"", state.packDir.c_str(), tmpDir.c_str());
    }
    if (!std::filesystem::is_regular_file(tmpDir + state.plistName, error)) {
        ke::Log::warning("mode round: the difference list \"%s\" is not in \"%s\"", state.plistName.c_str(),
                         tmpDir.c_str());
    }

    using Family = KeyScheme::Family;
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    // Levels count from 1, chapters and positions from 0: with a modeStartSize of 5, level 7 gives
    // chapter 1, position 1. modeStartSize must not be 0.
    const int chapter = (levelNo - 1) / state.modeStartSize;
    const int position = (levelNo - 1) % state.modeStartSize;
    const std::string chapterKey = KeyScheme::progress(Family::iStart, state);
    const std::string levelKey = KeyScheme::progress(Family::currentlevle, state);
    // This must come before the two writes below, or the stored values would always match. When
    // both match, the saved round is kept.
    if (store->getSecureIntForKey(chapterKey) != chapter || store->getSecureIntForKey(levelKey) != position) {
        // A saved unfinished round belongs to the level it was played on.
        store->setSecureIntForKey(KeyScheme::progress(Family::hasfound, state), 0);
        store->setSecureIntForKey(KeyScheme::progress(Family::PLAY_TIME, state), 0);
        store->setSecureStringForKey(KeyScheme::progress(Family::key_point_arr, state), "");
    }
    store->setSecureIntForKey(chapterKey, chapter);
    store->setSecureIntForKey(levelKey, position);
    ke::Log::info("mode round: mode %d, pack \"%s\", level %d (chapter %d, position %d) of slot %d", mode,
                  state.packDir.c_str(), levelNo, chapter, position, state.cundangIndex);
    return true;
}
