// The catalogue of downloadable picture packs: which folder, archive and entry count each pack of
// the normal game has, which levels and chapters it serves, and how race packs are named. Only the
// table: finding a pack on the device and fetching it is the download side's job.
#pragma once

#include <string>

class PackCatalog final {
public:
    PackCatalog() = delete;

    /** One pack of the normal game: its folder under "tmpDir/", its archive and what it serves. */
    struct Pack {
        const char* folder;
        /** Path of the archive on the resource server. */
        const char* archive;
        /** Level indices firstLevel .. endLevel - 1 (the last pack also serves every level beyond). */
        int firstLevel;
        int endLevel;
        /** Chapters firstChapter .. lastChapter (the last pack also serves every chapter beyond). */
        int firstChapter;
        int lastChapter;
        /** Entries a listing of the complete folder yields, "." and ".." counted. */
        int entriesNeeded;
    };

    /** The pack a chapter is played from; nullptr for chapters 0..10 (shipped with the game). */
    static const Pack* forChapter(int chapter);
    /** The pack a level index is played from; nullptr for levels 0..99 (shipped with the game). */
    static const Pack* forLevel(int level);
    /** The pack whose first chapter is `chapter`, or nullptr. */
    static const Pack* startingAt(int chapter);
    /** The pack that opens after chapter `chapter` is finished (chapter + 1 starts it), or nullptr. */
    static const Pack* after(int chapter) { return startingAt(chapter + 1); }
    /** The pack with this folder name, or nullptr. */
    static const Pack* byFolder(const std::string& folder);
    /**
     * The folder an archive address unpacks into: the catalogue pack's folder when the address ends
     * in its archive ("/quillbrook/text.zip" is "test"), else the archive's name without ".zip"
     * (every race pack); "" for an address that names no zip archive.
     */
    static std::string folderOfArchive(const std::string& address);

    /** Entries a complete folder of the pack serving chapter `chapter` lists: 160 above chapter 20, else 80. */
    static int entriesNeeded(int chapter) { return chapter > 20 ? 160 : 80; }

    // ---- race packs -------------------------------------------------------------------------------

    /** Entries a listing of a complete race pack folder yields, "." and ".." included. */
    static constexpr int kRaceEntriesNeeded = 40;

    /** File code of race mode 0..8 ("qq", "tq", ... "mhd"); "" for any other mode. */
    static const char* modeCode(int mode);
    /**
     * The race pack of mode 0..8 with package number p: "png_<code>_1_10" for p = 0, else
     * "png_<code>_<10p>_<10p + 10>" (a negative p reads 0); "" for any other mode.
     */
    static std::string racePackName(int mode, int package);
    /** The difference list of race mode 0..8: "game_<code>.plist"; "" for any other mode. */
    static std::string racePlistName(int mode);
    /** "/quillbrook/<pack>.zip" on the resource server. */
    static std::string racePackPath(int mode, int package);
    /** "/quillbrook/game_<code>.plist" on the resource server. */
    static std::string racePlistPath(int mode);
};
