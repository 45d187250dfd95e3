// The core's calls into the host application (share, rank, purchases, analytics, round report...).
#pragma once

#include <memory>
#include <optional>
#include <string>

class HostBridge;

/**
 * Static front of the outgoing host calls. Every call is recorded in HostCallLog and forwarded to
 * the installed HostBridge; without one it is skipped and functions with a result return their
 * default ("" or 0).
 */
class MyShare final {
public:
    MyShare() = delete;

    /** "showShare": after CommFunc::ScreenShootAndroid saved the screenshot; `code` is the origin. */
    static void sendMsgToShowShare(int code);
    /** "doRanking" with a score and a board (the weekly race: sum of its mode scores, board 1). */
    static void sendMsgToRanking(int score, int board);
    /** "doOpenUrl" (page 1: the weekly-race ranking page). */
    static void sendMsgToOpenUrl(int page);
    /** "doReactive" of the main class: tool (0..3) and revive (4) purchases, ad and video codes. */
    static void doReactive(int code);
    /** "doReactive" of the second class: network checks 250..253, gift 700, more 800. */
    static void doTransReactive(int code);
    /** "UMStatistics": one analytics event. */
    static void UMTongJi(int event);
    /**
     * The round report to the host singleton's "resultInfo"; then clears AppState::toolUseArr, whether
     * or not the host took the report, so every round starts its counters at zero.
     */
    static void sendData(const char* text);
    /** "toQuitGame" on the host singleton (the main menu's back key). */
    static void toQuitGame();
    /** "doOpenMark": the store's rating page. */
    static void doOpenMark();
    /** "getAPPKEY": the application key, "" when the host has none. */
    static std::string getAPPKEY();
    /** "getUDID" for the ranking posts, logged; "" when unavailable. */
    static std::string getDeviceId();
    /** "getUDID" without the log line (screens that ask the host directly). */
    static std::string getUDID();
    /** "getGooglePay": purchase availability, 0 when the host cannot say. */
    static int getGooglePay();
    /** True when the installed host is the desktop's (no host: false). */
    static bool isDesktop();

    /**
     * A screen's network check: when a network report arrived since the last check, consumes it and
     * returns whether the device is online; otherwise nothing. Several reports before one check are
     * seen as one, with the last state.
     */
    static std::optional<bool> takeNetState();

    /** Installs the host that receives the calls (nullptr: none). */
    static void setHost(std::shared_ptr<HostBridge> host);
    /** The installed host, or nullptr. */
    static std::shared_ptr<HostBridge> host();
    /** Runs the installed host's per-frame step (called once per frame on the game thread). */
    static void frame();
};
