// The single process-wide game state that every scene reads and writes directly. Start-up
// (KelvaneApplication::initSystem) gives every field its start value.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

class updateNode;

/**
 * Fields are public and named as the game design names them. Scenes read and write them on the
 * game thread. The fields the host bridge stores from its own threads are atomics: an entry point
 * that stores a value and a flag stores the value first, so a screen that sees the flag also sees
 * the value (sequentially consistent stores and loads).
 */
struct AppState final {
    /** The one instance, kept by the application for the whole process. */
    static AppState& shared();

    /** Global one-second timers; a child of the always-on node, not owned here. */
    updateNode* getTimeNode() const { return timeNode; }
    void setTimeNode(updateNode* node) { timeNode = node; }

    updateNode* timeNode = nullptr;
    /** Tools of the current slot: 0 add time, 1 reveal one, 2 freeze, 3 skip (mirror of "tool_num_%d_%d"). */
    std::array<int, 4> toolNum{};
    /** The pictures' scale, the same for both axes: the 800 x 480 layout fitted whole into the
     *  visible size (ScreenShape::fitScale); never change after start. */
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    /** The level about to be played carries a mission not yet done. */
    bool hasMission = false;
    /** Countdown tick (ms) of normal levels per chapter. */
    std::array<float, 61> timeStepArr{};
    /** Levels in each chapter of normal levels. */
    std::array<int, 61> startSizeArr{};
    /** Countdown tick (ms) in the special modes. */
    float modeTimeStep = 37.0f;
    /** Main scene on stage: 1000 main menu, 1001 level select, 1002 play scene. */
    int curSceneTag = 0;
    /** Levels per chapter of a special-mode pack. */
    int modeStartSize = 10;
    /** Absolute normal levels whose completion can raise the rate-us prompt. */
    std::array<int, 51> evaluateLevelArr{};
    /** Seconds until the timed lucky draw is available again (below 1: no wait). */
    int blessLimitTime = 0;
    /** Per slot (row = slot - 1) and race mode: seconds left on that race level's clock. */
    std::array<std::array<int, 9>, 3> raceLvTime{};
    /** Seconds left in the weekly race. */
    int iWeekRaceSce = 0;
    /** The host reported a working network (stored before netStateReady). */
    std::atomic<bool> isConnectNetWork{false};
    /** A network-state report from the host arrived and is not yet consumed. */
    std::atomic<bool> netStateReady{false};
    /** Number of the weekly-race package played offline; completes the "_local" keys. */
    int levelNum = 0;
    std::atomic<bool> savePicDone{false};
    /** The host asks the play scene to resume after sharing. */
    std::atomic<bool> restartAfterShare{false};
    std::atomic<bool> showAdFlag{false};
    /** The host reported a finished rewarded video. */
    std::atomic<bool> videoFinished{false};
    /** The host reported a video that failed to load. */
    std::atomic<bool> videoLoadFail{false};
    /** The save-slot list must be rebuilt. */
    bool slotsDirty = false;
    /** The host granted a revive. */
    std::atomic<bool> fuhuoBought{false};
    /** The host granted the tool daojuIndex (stored after daojuIndex). */
    std::atomic<bool> daojuBought{false};
    std::atomic<int> daojuIndex{-1};
    /** Absolute number of the current normal level of the slot. */
    int m_curLevel = 0;
    /** Address of the race package to download. */
    std::string packZipUrl;
    /** The host's payment availability: tool purchases only when 1, the revive only when not 0. */
    int payType = 0;
    /** 1 while the weekly-race activity runs. */
    int duringActivity = 0;
    /** Mirror of "updown_is_sucess". */
    bool updownSuccess = false;
    /** true: online play, per-mode keys; false: offline race package, "_local" keys. */
    bool isConnect = true;
    /** Current save slot, 1 to 3. */
    int cundangIndex = 1;
    /** -1 normal levels, 0..8 the special modes, 9 head-to-head. */
    int iCurMode = -1;
    std::string packName;
    std::string plistUrl;
    std::string plistName;
    /** Directory under the writable path of the mode pack being played. */
    std::string packDir;
    /** Address of the pack archive on the help server. */
    std::string packUrl;
    /** Bitmap fonts chosen by the device language. */
    std::string fontZs9;
    std::string font1Zn;
    std::string font14;
    std::string fontZs11;
    std::string fontZs13;
    std::string fontZs31;
    /** Race package in use per special mode 0 to 8 (a picture's number is the level + 10 x this). */
    int imode_ballon = 0;
    int imode_tanqiu = 0;
    int imode_xpc = 0;
    int imode_mirror = 0;
    int imode_tzd = 0;
    int imode_fruite = 0;
    int imode_ddg = 0;
    int imode_zbt = 0;
    int imode_mhd = 0;
    /** Race button i plays the mode in entry i. */
    std::array<int, 9> mode_num_arr{};
    /** Number of modes in the race. */
    int modeCount = 0;
    /** The nine package numbers as the activity reply gave them. */
    std::array<int, 9> imodeBeginArr{};
    /** Analytics event per mode. */
    std::array<int, 9> modeEventIdArr{};
    /** Uses of tools 0 to 3 in the current round and a fifth counter; cleared after the round report. */
    std::array<int, 5> toolUseArr{};
    /** Absolute number of the level in play. */
    int playLevelNo = 0;
    /** The "collect_rewards" text of "data/mission.plist" split at vertical bars. */
    std::vector<std::string> collectRewards;
    /** The rate-us prompt is due. */
    bool showEvaluate = false;
    /** The rate prompt was already handled today. */
    bool evaluatedToday = false;
    /** Developer switch: activity requests go to the test path of the activity API. */
    bool useTestApi = false;

    /** The package number in force for special mode 0..8 (imode_ballon ... imode_mhd); 0 otherwise. */
    int modePackage(int mode) const;
    /** Sets the package number of special mode 0..8; other modes are ignored. */
    void setModePackage(int mode, int package);
};
