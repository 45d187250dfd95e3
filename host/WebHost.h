// The host of the browser build: plays the host application's part with what a browser offers,
// through the page's web/host.js.
#pragma once

#include "host/HostBridge.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DesktopHost;

/**
 * Sharing goes through the Web Share API where the browser has it, else the game's link is copied;
 * web pages and the store's rating page open in a new tab; network checks answer what the browser
 * knows (navigator.onLine) on the next frame. There is no store and no advertising: a purchase
 * shows the game's own "not available here" text and grants nothing, the rewarded video fails to
 * load, and getGooglePay answers 0. The device identifier is kept in <data-dir>/udid as on a
 * desktop (the data folder lives in the browser's storage). A browser tab is closed by its player,
 * so leaving from the main menu is not granted.
 */
class WebHost final : public HostBridge {
public:
    struct Config {
        std::string dataDir;
        std::string appKey;
        /** Base address of the ranking server, whose ranking page "doOpenUrl" page 1 opens. */
        std::string rankServer;
        /** Every network check answers "offline" (--offline). */
        bool offline = false;
    };

    /** The text key a purchase shows. */
    static constexpr const char* kNoPurchaseText = "web_no_purchase";

    explicit WebHost(Config config);
    ~WebHost() override;

    void showShare(int origin) override;
    void doRanking(int score, int board) override;
    void doOpenUrl(int page) override;
    void doReactive(int code) override;
    void transDoReactive(int code) override;
    void umStatistics(int event) override;
    void resultInfo(const std::string& report) override;
    void toQuitGame() override;
    void doOpenMark() override;
    std::string getAPPKEY() override;
    std::string getUDID() override;
    int getGooglePay() override;

    /** Delivers the answers of the requests made before this frame. */
    void frame() override;

private:
    Config m_config;
    std::unique_ptr<DesktopHost> m_ids; // keeps the device identifier as the desktop does
    std::vector<std::function<void()>> m_answers;
};
