// Names and sizes of the level content: which folder, pack and file each level picture lives in,
// the race packs of the special modes, the record keys and the server paths.
#pragma once

#include <string>
#include <vector>

namespace levelkit {

/** One downloadable level pack: pictures of levels [firstLevel, endLevel). */
struct LevelPack {
    std::string folder;   // folder inside the download folder ("test", "png_120_140", ...)
    std::string zipName;  // archive name on the resource server ("text.zip", ...)
    int firstLevel;
    int endLevel;
    int entriesNeeded;    // directory entries the presence test wants, "." and ".." included
};

/** One race pack: pictures firstPicture .. firstPicture + 9 of a special mode. */
struct RacePack {
    int mode;             // 0 balloon .. 8 butterfly
    int package;          // package number 0..3
    std::string folder;   // "png_qq_1_10", "png_qq_10_20", ...
    std::string zipName;  // folder + ".zip"
    int firstPicture;     // 10 x package
    int entriesNeeded;    // 40
};

class ContentLayout final {
public:
    static constexpr int kPictureWidth = 360;
    static constexpr int kPictureHeight = 340;
    static constexpr int kNormalLevels = 600;
    /** Levels 0 .. kPackagedLevels - 1 ship with the application as JPEG files. */
    static constexpr int kPackagedLevels = 100;
    static constexpr int kVariants = 3;
    static constexpr int kModes = 9;
    static constexpr int kRacePackages = 4;
    static constexpr int kLevelsPerRacePack = 10;
    static constexpr int kButterflyMode = 8;
    static constexpr int kMirrorMode = 3;

    /** The fifteen level packs, in level order. */
    static const std::vector<LevelPack>& levelPacks();
    /** The pack holding level L, or nullptr for the packaged levels (and out-of-range L). */
    static const LevelPack* packForLevel(int level);
    /** Relative picture name of normal level L, suffix 0 = base, 1..3 = altered versions. */
    static std::string normalPicture(int level, int suffix);

    /** File code of a special mode ("qq", "tq", ... "mhd"). */
    static const char* modeCode(int mode);
    /** All race packs: for each mode, package numbers 0..3. */
    static const std::vector<RacePack>& racePacks();
    static RacePack racePack(int mode, int package);
    /** Relative picture name of picture number n of a race pack. */
    static std::string racePicture(const RacePack& pack, int picture, int suffix);
    /** Difference list of a mode ("game_qq.plist", ...). */
    static std::string racePlistName(int mode);

    /** Differences in each record: five, six for the butterfly mode (it hides the last one). */
    static int differencesFor(int mode);
    /** Record key of picture number n, variant v (0..2). */
    static std::string recordKey(int picture, int variant);

    /** Paths relative to the package and server folders. */
    static constexpr const char* kRecordPlist = "data/game.plist";
    static constexpr const char* kPackagedFolder = "zhaocha";
    static constexpr const char* kResourceFolder = "quillbrook";
    static constexpr const char* kHelpFolder = "kelvane";
    static constexpr const char* kVersionFile = "kelvane/file.txt";
};

} // namespace levelkit
