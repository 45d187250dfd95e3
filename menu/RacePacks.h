// The weekly race's packs: their names, archive and difference-list addresses, the presence test of
// an unpacked pack, the two stored lists of packs saved for offline play, and the safe write of a
// downloaded difference list. The race scene's operations are built on these rules.
#pragma once

#include "platform/PackCatalog.h"

#include <array>
#include <optional>
#include <string>

struct AppState;

class RacePacks final {
public:
    RacePacks() = delete;

    /** Saved packs at most, and the empty field of each stored list. */
    static constexpr int kSlots = 5;
    static constexpr int kEmptyMode = 100;
    static constexpr int kEmptyPackage = 0;
    /** Entries a listing of a complete pack folder yields, "." and ".." included. */
    static constexpr int kEntriesNeeded = PackCatalog::kRaceEntriesNeeded;

    // ---- names --------------------------------------------------------------------------------

    /** File code of race mode 0..8 ("qq" ... "mhd"); "" for any other mode. */
    static const char* modeCode(int mode);
    /** "png_<code>_<f>_<l>" with f = 1 for package 0, else 10p, and l = 10p + 10; "" for a mode outside 0..8. */
    static std::string packName(int mode, int package);
    /** "game_<code>.plist"; "" for a mode outside 0..8. */
    static std::string plistName(int mode);
    /** "/quillbrook/<pack>.zip" on the resource server. */
    static std::string packPath(int mode, int package);
    /** "/quillbrook/game_<code>.plist" on the resource server. */
    static std::string plistPath(int mode);

    /**
     * Sets AppState's pack fields for mode `mode` played from package `package`: packZipUrl and
     * packName (the mode's first pack), plistUrl and plistName, packDir and packUrl (this package).
     * Nothing changes for a mode outside 0..8.
     */
    static void setPackFields(AppState& state, int mode, int package);

    // ---- files --------------------------------------------------------------------------------

    /** The folder of unpacked race packs: the writable folder + "tmpDir" (no trailing slash). */
    static std::string folder();
    /** Whether "tmpDir/<pack>" can be opened and lists at least 40 entries. */
    static bool isPresent(const std::string& pack);
    /** Whether "tmpDir/<plist>" can be opened for reading. */
    static bool hasPlist(const std::string& plist);
    /**
     * Writes a difference list downloaded from the server to "tmpDir/<plist>": only a non-empty
     * body that reads as a property list whose top is a dictionary, through a temporary file in the
     * same folder and a rename, so an error page or a cut-off reply never counts as the list and a
     * reader never sees half a file. False (with a log line) when nothing was written.
     */
    static bool writePlist(const std::string& plist, const std::string& body);

    // ---- saved packs ("race_model", "race_level") ----------------------------------------------

    /**
     * The five saved entries, used ones first (newest first), each a mode 0..8 with its package,
     * or kEmptyMode with kEmptyPackage. Stored as two texts of five fields joined by "-".
     */
    struct Saved {
        std::array<int, kSlots> mode{kEmptyMode, kEmptyMode, kEmptyMode, kEmptyMode, kEmptyMode};
        std::array<int, kSlots> package{};

        /** Used entries (they come first). */
        int count() const;
        /** The position of (mode, package), or -1. */
        int find(int mode, int package) const;
        std::string modeText() const;
        std::string packageText() const;

        /**
         * Reads the two stored texts: fields beyond the fifth are ignored, missing ones are empty,
         * a mode that is not 0..8 makes its entry empty, a package that is no number (or negative)
         * reads 0; used entries are moved to the front in their order.
         */
        static Saved parse(const std::string& modes, const std::string& packages);
        /** The stored lists of the settings store, read as parse does. */
        static Saved load();
        /** Writes both texts to the settings store. */
        void store() const;

        /**
         * Puts (mode, package) first, the others after it in their order; the oldest drops out when
         * all five were used. Nothing changes (false) when the pair is saved already.
         */
        bool add(int mode, int package);
        /** Removes entry `index` and appends an empty one; false for an index outside the used entries. */
        bool remove(int index);
    };
};
