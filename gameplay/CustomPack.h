// A studio's own level pack, played in place of the normal levels' pictures (--custom-pack): the
// folder kelvane-pack writes, as the downloader unpacks its archive. Level n (1-based) shows
// "zc_<n-1>_0.kpz" and "zc_<n-1>_1.kpz" with the record "game_<n-1>_0" of the folder's
// "game.plist"; every picture variant of a round shows that one changed picture.
#pragma once

#include <string>

class CustomPack final {
public:
    CustomPack() = delete;

    static constexpr const char* kRecordList = "game.plist";

    /**
     * Checks the folder as a downloaded pack is checked (its pictures present pair by pair from
     * level 1, its listing complete, a record for every level) and, when it holds `levelNo`, makes
     * it the source of the normal levels' pictures and records. False, with the reason logged and
     * in `why`, otherwise; the normal sources then stay.
     */
    static bool open(const std::string& folder, int levelNo, std::string* why = nullptr);
    /** Back to the normal sources. */
    static void close();

    static bool active();
    /** The pack folder, absolute, with a trailing '/'; empty when none is open. */
    static const std::string& folder();
    /** Levels of the open pack. */
    static int levels();

    /** The picture of level index `level`: suffix 0 the original, any other the changed picture. */
    static std::string pictureFile(int level, int suffix);
    static std::string recordFile();
    /** Every variant of a level reads the pack's one record. */
    static std::string recordKey(int level);
};
