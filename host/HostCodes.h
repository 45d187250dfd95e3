// The numbers the core and the host agree on: share origins, action codes and analytics events.
#pragma once

#include <optional>

/** Codes passed to the host; see docs/host.md for when each is sent. */
struct HostCodes final {
    HostCodes() = delete;

    // Share origins ("showShare").
    static constexpr int kShareLevelSelect = 300;
    static constexpr int kShareMainMenu = 400; // also the collection album opened from the main menu
    static constexpr int kSharePlay = 500;
    static constexpr int kShareSaveSlots = 600;
    static constexpr int kShareWeekRace = 700;

    // Action codes of the main class's "doReactive". 0..3 buy the tool of that index.
    static constexpr int kBuyToolFirst = 0;
    static constexpr int kBuyToolLast = 3;
    static constexpr int kBuyRevive = 4;
    static constexpr int kShowAd = 2000;
    static constexpr int kScreenShown = 2001;
    static constexpr int kLevelSelectAdA = 2002;
    static constexpr int kLevelSelectAdB = 2003;
    static constexpr int kLevelSelectAdC = 2004;
    static constexpr int kMainMenuEntered = 2005;
    static constexpr int kPlayVideo = 2006;

    // Action codes of the second class's "doReactive": network checks and two menu buttons.
    static constexpr int kNetCheckBless = 250;    // answered by netWorkState
    static constexpr int kNetCheckResult = 251;   // answered by netWorkStaters
    static constexpr int kNetCheckDownload = 252; // answered by netWorkStateDL
    static constexpr int kNetCheckRace = 253;     // answered by netWorkStateZS
    static constexpr int kGiftButton = 700;
    static constexpr int kMoreButton = 800;

    // Web pages ("doOpenUrl") and leaderboards ("doRanking").
    static constexpr int kPageRaceRanking = 1;
    static constexpr int kBoardRace = 1;

    // Analytics events ("UMStatistics").
    static constexpr int kEventLostFirstLevel = 0;
    static constexpr int kEventWeekRaceShown = 9000;
    static constexpr int kEventModeFirst = 9001; // 9001 + mode, kept in AppState::modeEventIdArr
    static constexpr int kEventBlessShown = 10000;
    static constexpr int kEventLoginDraw = 10001;
    static constexpr int kEventTimedDraw = 10002;
    static constexpr int kEventMissionsShown = 11000;
    static constexpr int kEventAlbumShown = 12000;
    static constexpr int kEventMoreButton = 14000;
    static constexpr int kEventSaveSlotButton = 15000;
    static constexpr int kEventTwoPlayers = 17000;
    static constexpr int kEventSpecialWinBase = 999100;

    /** True for the network-check codes 250..253. */
    static constexpr bool isNetCheck(int code) { return code >= kNetCheckBless && code <= kNetCheckRace; }

    /**
     * The analytics event of a result screen, or nothing: a lost round of level 1 sends 0, a won round
     * sends the level in the normal levels (`iCurMode` -1) and 999100 + 100 x mode + level in a special
     * mode; other lost rounds send nothing.
     */
    static std::optional<int> resultEvent(int iCurMode, int levelNo, bool won);
};
