// The host of the `kelvane` executable: plays the part of the Java host on a desktop.
#pragma once

#include "host/HostBridge.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NetworkProbe;

/**
 * Network checks are answered through the asking screen's entry point on the next frame (online when
 * one of the configured servers accepts a connection); purchases and the rewarded video are granted
 * or refused by a setting; a share copies the screenshot into <data-dir>/shares/; the device
 * identifier is made once and kept in <data-dir>/udid; everything else is logged.
 */
class DesktopHost final : public HostBridge {
public:
    /** What the purchase requests (and the rewarded video) get. */
    enum class Purchases {
        Grant,  // purchases go through (getGooglePay 1)
        Refuse, // purchases are refused (getGooglePay 1)
        Off,    // no store (getGooglePay 0)
    };

    struct Config {
        /** The game's data folder (the writable folder). */
        std::string dataDir;
        /** Every network check answers "offline" without probing. */
        bool offline = false;
        Purchases purchases = Purchases::Grant;
        std::string appKey;
        /** Server addresses probed by the network checks. */
        std::vector<std::string> probeUrls;
        long probeTimeoutMs = 1500;
        /** Where the share screenshot is saved before "showShare". */
        std::string screenshotPath;
        /** Base address of the ranking server, whose ranking page "doOpenUrl" page 1 names. */
        std::string rankServer;
    };

    explicit DesktopHost(Config config);
    ~DesktopHost() override;

    /** Parses "grant", "refuse" or "off"; false for anything else. */
    static bool parsePurchases(const std::string& text, Purchases* out);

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
    bool isDesktop() const override { return true; }

    const Config& config() const { return m_config; }
    /** The weekly race's ranking page with this device's place; "" without a ranking server. */
    std::string racePageAddress();
    /** Number of answers waiting for the next frame. */
    size_t pendingAnswers() const;

private:
    struct Answer {
        std::shared_ptr<NetworkProbe> probe; // a network check waits for its probe
        std::function<void(bool online)> deliver;
    };

    void answerNextFrame(std::function<void(bool online)> deliver, std::shared_ptr<NetworkProbe> probe = {});

    Config m_config;
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers;
    std::string m_udid;
    int m_shareCount = 0;
};
