// A host for tests that answers with the app key and device id it was given, pays with Google Pay
// and does nothing else (what the game asked of it is in MyShare's call log).
#pragma once

#include "host/HostBridge.h"

#include <string>
#include <utility>

namespace kt {

class AnsweringHost final : public HostBridge {
public:
    AnsweringHost(std::string appKey, std::string deviceId) : m_appKey(std::move(appKey)), m_deviceId(std::move(deviceId))
    {
    }

    void showShare(int) override {}
    void doRanking(int, int) override {}
    void doOpenUrl(int) override {}
    void doReactive(int) override {}
    void transDoReactive(int) override {}
    void umStatistics(int) override {}
    void resultInfo(const std::string&) override {}
    void toQuitGame() override {}
    void doOpenMark() override {}
    std::string getAPPKEY() override { return m_appKey; }
    std::string getUDID() override { return m_deviceId; }
    int getGooglePay() override { return 1; }

private:
    std::string m_appKey;
    std::string m_deviceId;
};

} // namespace kt
