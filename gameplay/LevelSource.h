// Where a level's two pictures and its difference record come from, by play mode and level index:
// the packaged and downloaded picture folders, the race packages and the record lists. A studio's
// pack opened with CustomPack takes the place of the normal levels' pictures and records.
#pragma once

#include <string>

struct AppState;

class LevelSource final {
public:
    LevelSource() = delete;

    /** File code of special mode 0..8 ("qq", "tq", ... "mhd"); "" for any other mode. */
    static const char* modeCode(int mode);

    /** Folder of a normal level's pictures: "zhaocha", "test", "png_120_140" ... "png_560_600". */
    static std::string normalFolder(int level);

    /**
     * The picture file of a level: `suffix` 0 is the base picture, 1..3 the altered versions.
     * Normal levels and head-to-head by level index; special modes from the mode's package folder
     * (`packDir`) with picture number level + 10 x the mode's package number.
     */
    static std::string pictureFile(int mode, int level, int suffix, const AppState& state);

    /** The property list holding the records: "data/game.plist", or `plistName` under the writable "tmpDir/". */
    static std::string recordFile(int mode, const AppState& state);

    /** "game_%d_%d": level (special modes: level + 10 x imodeBeginArr[mode]) and variant. */
    static std::string recordKey(int mode, int level, int variant, const AppState& state);

    /**
     * The race pack of special mode 0..8 with package number p: "png_<code>_1_10" for p = 0, else
     * "png_<code>_<10p>_<10p + 10>" (its folder under "tmpDir/" and its archive's name); "" for
     * other modes.
     */
    static std::string racePackName(int mode, int package);
    /** The difference list of special mode 0..8: "game_<code>.plist"; "" for other modes. */
    static std::string racePlistName(int mode);

    /** True when the level index lies beyond the packaged pictures (its pack is downloaded into "tmpDir/"). */
    static bool needsDownloadFolder(int level) { return level > 99; }
};
