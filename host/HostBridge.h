// The outgoing side of the host bridge: every call the core makes into the host application.
#pragma once

#include <string>

/**
 * One implementation per kind of host: JniHost (the Java host, through JNI) and DesktopHost (the
 * `kelvane` executable). MyShare forwards to the installed one. Methods are named after the host's
 * own methods. Calls come from the game thread except getAPPKEY/getUDID, which ranking posts may
 * also make from a worker thread.
 */
class HostBridge {
public:
    virtual ~HostBridge() = default;

    /** "showShare": share the saved screenshot; `origin` tells the screen (300 ... 700). */
    virtual void showShare(int origin) = 0;
    /** "doRanking": submit a score to a leaderboard. */
    virtual void doRanking(int score, int board) = 0;
    /** "doOpenUrl": open a web page (1: the weekly-race ranking page). */
    virtual void doOpenUrl(int page) = 0;
    /** "doReactive" of the main class: purchases (0..4) and the advertising/video codes (2000..2006). */
    virtual void doReactive(int code) = 0;
    /** "doReactive" of the second class: network checks (250..253) and the gift/more buttons (700, 800). */
    virtual void transDoReactive(int code) = 0;
    /** "UMStatistics": one analytics event. */
    virtual void umStatistics(int event) = 0;
    /** "resultInfo" on the host singleton: the round report text. */
    virtual void resultInfo(const std::string& report) = 0;
    /** "toQuitGame" on the host singleton: the player asks to leave; the host may answer quitGame. */
    virtual void toQuitGame() = 0;
    /** "doOpenMark": open the store's rating page. */
    virtual void doOpenMark() = 0;
    /** "getAPPKEY": the application key, "" when the host has none. */
    virtual std::string getAPPKEY() = 0;
    /** "getUDID": the device identifier, "" when unavailable. */
    virtual std::string getUDID() = 0;
    /** "getGooglePay": purchase availability (0 when the host cannot say). */
    virtual int getGooglePay() = 0;

    /** Called once per frame on the game thread; a host that answers later does it here. */
    virtual void frame() {}
    /** True for the desktop host, where the player reaches the data folder's files (slot files). */
    virtual bool isDesktop() const { return false; }
};
