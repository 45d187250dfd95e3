// The one place that names every settings key of the game and forms every key family (per slot,
// per mode, offline "_local"), so no screen formats a key by hand.
#pragma once

#include <array>
#include <string>

struct AppState;

/**
 * Key families follow three forms:
 * - per slot ("score_%d" with the slot) for the normal levels (mode -1) and head-to-head (9);
 * - per mode ("score_mode_%d_%d" with mode and slot) for the special modes 0..8 while online;
 * - offline ("score_mode_%d_%d_%d_local" with mode, slot and the race package) for the special
 *   modes while offline, for the families that have that form; the others keep the per-mode form.
 * Functions without an AppState argument take every number explicitly; the overloads taking an
 * AppState fill in its current slot (cundangIndex), mode (iCurMode), isConnect and levelNum.
 */
class KeyScheme final {
public:
    KeyScheme() = delete;

    /** Families of progress keys that exist per slot and per mode. */
    enum class Family {
        iStart,        ///< current chapter
        currentlevle,  ///< current level inside the chapter
        highest_level, ///< highest level reached
        score,         ///< score total
        old_score,     ///< score banked at the last chapter end (no offline form)
        PLAY_TIME,     ///< time bar of an unfinished round (mode form "PLAY_TIME_MODE_...")
        hasfound,      ///< differences found in an unfinished round (no offline form)
        key_point_arr, ///< indices of those differences (no offline form)
    };

    // ---- global keys ------------------------------------------------------------------------
    static constexpr const char* kFirst = "first";
    static constexpr const char* kMusic = "music";
    static constexpr const char* kDataYear = "key_data_year";
    static constexpr const char* kDataMonth = "key_data_month";
    static constexpr const char* kDataDay = "key_data_day";
    static constexpr const char* kAdNum = "key_ad_num";
    static constexpr const char* kYearMonthDay = "year_month_day";
    static constexpr const char* kDateServer = "KEY_DATE_SERVER";
    static constexpr const char* kBeginTime = "beginTime";
    static constexpr const char* kRaceModel = "race_model";
    static constexpr const char* kRaceLevel = "race_level";
    static constexpr const char* kLoginBless = "key_of_login_bless";
    static constexpr const char* kTimeBless = "key_of_time_bless";
    static constexpr const char* kBlessCurLimitTime = "bless_cur_limit_time";
    static constexpr const char* kTimeBlessBtnCanClick = "bTimeBlessBtnCanClick";
    static constexpr const char* kUpdownIsSucess = "updown_is_sucess";
    static constexpr const char* kFirstPlay = "first_play";
    static constexpr const char* kStartLevelCount = "start_level_count";
    static constexpr const char* kStartCundangIndex = "key_start_cundang_index";
    static constexpr const char* kStartCundangCount = "key_start_cundang_count";
    static constexpr const char* kUserHasEvalute = "user_key_has_evalute";
    static constexpr const char* kUserCountForEnterGame = "user_count_for_enter_game";
    static constexpr const char* kGotReword2 = "gotreword2";
    static constexpr const char* kTagQiqiu = "tag_qiqiu";
    static constexpr const char* kTagFruite = "tag_fruite";
    /** Written for the host only, never read back by the game. */
    static constexpr const char* kCategory = "Category";
    static constexpr const char* kQuanNum = "QUAN_NUM";
    static constexpr const char* kBoolMission = "Key_Bool_Mission";
    /** The assists' switches (see Assists): every assist off ("classic"), and the tap slack on. */
    static constexpr const char* kAssistsClassic = "assists_classic";
    static constexpr const char* kAssistTapSlack = "assist_tap_slack";
    /** Per special mode 0..8, written as 0 on the first run for the host. */
    static constexpr std::array<const char*, 9> kModeHostKeys = {
        "mode_ballon", "mode_tanqiu", "mode_xpc", "mode_mirror", "mode_tzd",
        "mode_fruite", "mode_ddg",    "mode_zxt", "mode_mhd"};

    /** The picture packs with a clearance key pair, by their last level. */
    static constexpr std::array<int, 16> kPicturePacks = {100, 120, 140, 160, 180, 200, 240, 280,
                                                          320, 360, 400, 440, 480, 520, 560, 600};

    // ---- guard entries ----------------------------------------------------------------------
    /** The key of the guard entry of a logical key: "Tarvex_" + key. */
    static std::string guardKey(const std::string& key);

    // ---- progress families ------------------------------------------------------------------
    /** True for the special modes 0..8, which use the per-mode (or offline) forms. */
    static bool isSpecialMode(int mode) { return mode >= 0 && mode <= 8; }
    /** True when the family has an offline "_local" form. */
    static bool hasOfflineForm(Family family);

    static std::string progress(Family family, int mode, int slot, bool isConnect, int levelNum);
    static std::string progress(Family family, const AppState& state);
    /** The per-mode online form whatever isConnect says (for example "old_score_mode_%d_%d"). */
    static std::string modeProgress(Family family, int mode, int slot);
    /** The per-slot form whatever the mode (for example "score_%d"). */
    static std::string slotProgress(Family family, int slot);

    /** "lastindex_%d" (slot) when online, "lastindex_%d_%d_local" (slot, levelNum) when offline. */
    static std::string lastindex(int slot, bool isConnect, int levelNum);
    static std::string lastindex(const AppState& state);

    // ---- weekly race ------------------------------------------------------------------------
    /** "user_%d_key_race_cur" (slot) or "user_%d_key_race_cur_%d_local" (slot, levelNum). */
    static std::string raceCur(int slot, bool isConnect, int levelNum);
    /** "user_%d_key_race_%d_over" (slot, entry) or "user_%d_key_race_%d_over_%d_local". */
    static std::string raceOver(int slot, int entry, bool isConnect, int levelNum);

    // ---- other per-slot keys ----------------------------------------------------------------
    /** "tool_num_%d_%d" (tool 0..3, slot). */
    static std::string toolNum(int tool, int slot);
    /** "key_start_cundang_bool_%d" (slot): the slot is in use. */
    static std::string cundangInUse(int slot);
    /** "collected_%d_%d" (slot, item). */
    static std::string collected(int slot, int item);
    /** "mission_%d_%d" (slot, level). */
    static std::string mission(int slot, int level);
    /** "bool_manguan_%d" and "game_manguan_%d" (slot): clearance of the whole game. */
    static std::string boolManguan(int slot);
    static std::string gameManguan(int slot);
    /** "game_manguan_%d_%d" and "key_game_manguan_%d_%d" (pack's last level, slot). */
    static std::string packManguan(int pack, int slot);
    static std::string keyPackManguan(int pack, int slot);

    // ---- keys that belong to one slot -------------------------------------------------------
    /**
     * The save slot (1..3) a key carries when it is one of the per-slot, per-mode or offline keys
     * above (its guard entry not included); 0 for every other key. A slot number outside 1..3
     * counts as none.
     */
    static int slotOfKey(const std::string& key);
    /** The same key with its slot number replaced by `slot`; empty when the key carries none. */
    static std::string withSlot(const std::string& key, int slot);
};
