// The Java host: every outgoing call as a JNI call into the host application's classes.
#pragma once

#include "host/HostBridge.h"

/**
 * Calls the static methods of "cn/tarvex/game/kelvanehd/Kelvane" and "cn/tarvex/game/kelvanehd/TransJNI"
 * (and two instance methods of the Kelvane singleton). A missing class or method makes the call a
 * no-op; results then read "" or 0. Every local reference made for a call is released before it
 * returns, which matters because the whole core runs inside one native call (runCore).
 */
class JniHost final : public HostBridge {
public:
    static constexpr const char* kMainClass = "cn/tarvex/game/kelvanehd/Kelvane";
    static constexpr const char* kTransClass = "cn/tarvex/game/kelvanehd/TransJNI";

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
};
