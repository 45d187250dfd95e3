// The outgoing host calls: what reaches the installed host, what the call log keeps, the defaults
// without a host, and the round report clearing the tool counters.
#include "HostFlagsFixture.h"

#include "host/HostBridge.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A host that writes down every call as "method args".
class RecordingHost final : public HostBridge {
public:
    // Filled in call order, so a test can check both what arrived and that it arrived once.
    std::vector<std::string> calls;
    std::string appKey = "key-1";
    std::string udid = "udid-1";
    // Differs from the 0 that MyShare returns without a host, so the two cases can't be mixed up.
    int pay = 1;

    void showShare(int origin) override { add("showShare " + std::to_string(origin)); }
    void doRanking(int score, int board) override
    {
        add("doRanking " + std::to_string(score) + " " + std::to_string(board));
    }
    void doOpenUrl(int page) override { add("doOpenUrl " + std::to_string(page)); }
    void doReactive(int code) override { add("doReactive " + std::to_string(code)); }
    // The prefix keeps this call apart from the plain doReactive(), which also takes one code.
    void transDoReactive(int code) override { add("TransJNI.doReactive " + std::to_string(code)); }
    void umStatistics(int event) override { add("UMStatistics " + std::to_string(event)); }
    void resultInfo(const std::string& report) override
    {
        // The counters are still those of the round while the host reads the report.
        add("resultInfo " + report + " tools0=" + std::to_string(AppState::shared().toolUseArr[0]));
    }
    void toQuitGame() override { add("toQuitGame"); }
    void doOpenMark() override { add("doOpenMark"); }
    // The comma operator records the call first and then returns the value; the other two getters
    // do the same.
    std::string getAPPKEY() override { return add("getAPPKEY"), appKey; }
    std::string getUDID() override { return add("getUDID"), udid; }
    int getGooglePay() override { return add("getGooglePay"), pay; }

private:
    void add(const std::string& call) { calls.push_back(call); }
};

// One outgoing call with the text the host must record and, separately, the method and arguments
// the log must keep. The two differ for the report, where the host adds a counter.
struct CallCase {
    const char* what;
    std::function<void()> call;
    const char* hostSees;  // what the host receives
    const char* logMethod; // what the call log keeps
    const char* logArgs;
};

// Built on the first call and then shared by the tests. The getter rows check the values of
// RecordingHost inside the call, so they pass only while that host is installed.
const std::vector<CallCase>& callCases()
{
    // The device id and udid rows both end in getUDID. In the report row tools0=1 comes from the
    // counters the test sets just before the call: the host must see them before they are cleared.
    static const std::vector<CallCase> cases = {
        {"share", [] { MyShare::sendMsgToShowShare(500); }, "showShare 500", "showShare", "500"},
        {"ranking", [] { MyShare::sendMsgToRanking(12345, 1); }, "doRanking 12345 1", "doRanking", "12345 1"},
        {"open url", [] { MyShare::sendMsgToOpenUrl(1); }, "doOpenUrl 1", "doOpenUrl", "1"},
        {"buy tool", [] { MyShare::doReactive(3); }, "doReactive 3", "doReactive", "3"},
        {"ad", [] { MyShare::doReactive(2000); }, "doReactive 2000", "doReactive", "2000"},
        {"net check", [] { MyShare::doTransReactive(252); }, "TransJNI.doReactive 252", "TransJNI.doReactive",
         "252"},
        {"analytics", [] { MyShare::UMTongJi(999107); }, "UMStatistics 999107", "UMStatistics", "999107"},
        {"report", [] { MyShare::sendData("101|0|0|37|1|1|2|0|0|0|0|0"); },
         "resultInfo 101|0|0|37|1|1|2|0|0|0|0|0 tools0=1", "resultInfo", "101|0|0|37|1|1|2|0|0|0|0|0"},
        {"quit", [] { MyShare::toQuitGame(); }, "toQuitGame", "toQuitGame", ""},
        {"rate", [] { MyShare::doOpenMark(); }, "doOpenMark", "doOpenMark", ""},
        {"app key", [] { EXPECT_EQ(MyShare::getAPPKEY(), "key-1"); }, "getAPPKEY", "getAPPKEY", ""},
        {"device id", [] { EXPECT_EQ(MyShare::getDeviceId(), "udid-1"); }, "getUDID", "getUDID", ""},
        {"udid", [] { EXPECT_EQ(MyShare::getUDID(), "udid-1"); }, "getUDID", "getUDID", ""},
        {"pay", [] { EXPECT_EQ(MyShare::getGooglePay(), 1); }, "getGooglePay", "getGooglePay", ""},
    };
    return cases;
}

} // namespace

TEST_F(HostFlagsTest, EveryCallReachesTheHostAndTheLog)
{
    for (const CallCase& c : callCases()) {
        // Empties the log, so that a count of 1 below belongs to this case alone. It also removes
        // the host, so the new one has to be installed afterwards.
        resetHostFields();
        auto host = std::make_shared<RecordingHost>();
        MyShare::setHost(host);
        AppState::shared().toolUseArr = {1, 2, 0, 0, 0};
        c.call();
        // Stops the test if nothing arrived, because the first element is read next.
        ASSERT_EQ(host->calls.size(), 1u) << c.what;
        EXPECT_EQ(host->calls[0], c.hostSees) << c.what;
        EXPECT_EQ(HostCallLog::last(c.logMethod), std::optional<std::string>(c.logArgs)) << c.what;
        EXPECT_EQ(HostCallLog::count(c.logMethod), 1u) << c.what;
    }
}

TEST_F(HostFlagsTest, WithoutAHostCallsAreLoggedAndResultsAreEmpty)
{
    for (const CallCase& c : callCases()) {
        std::string method = c.logMethod;
        if (method == "getAPPKEY" || method == "getUDID" || method == "getGooglePay") {
            continue; // their expectations name the fake host's values
        }
        c.call();
        // There is no reset between rows; last() returns the newest call of a method, so earlier
        // rows with the same method don't disturb the check.
        EXPECT_EQ(HostCallLog::last(c.logMethod), std::optional<std::string>(c.logArgs)) << c.what;
    }
    // Without a host the getters fall back to an empty text and 0.
    EXPECT_EQ(MyShare::getAPPKEY(), "");
    EXPECT_EQ(MyShare::getDeviceId(), "");
    EXPECT_EQ(MyShare::getGooglePay(), 0);
}

TEST_F(HostFlagsTest, TheRoundReportAlwaysClearsTheToolCounters)
{
    // The null entry stands for no installed host: the counters must be cleared even when nobody
    // receives the report.
    const std::vector<std::shared_ptr<HostBridge>> hosts = {nullptr, std::make_shared<RecordingHost>()};
    for (const auto& host : hosts) {
        MyShare::setHost(host);
        AppState::shared().toolUseArr = {1, 2, 3, 4, 5};
        MyShare::sendData("101|0|0|1|1|1|2|3|4|0|0|0");
        EXPECT_EQ(AppState::shared().toolUseArr, (std::array<int, 5>{0, 0, 0, 0, 0}))
            << (host ? "with a host" : "without a host");
        // The first report left zeros, so a counter is set again; otherwise the check after the
        // null report would pass without any clearing.
        AppState::shared().toolUseArr = {1, 0, 0, 0, 0};
        MyShare::sendData(nullptr);
        EXPECT_EQ(AppState::shared().toolUseArr[0], 0);
    }
}

TEST_F(HostFlagsTest, TheLogKeepsTheMostRecentCallOfEachMethod)
{
    MyShare::doReactive(2001);
    MyShare::UMTongJi(9000);
    MyShare::doReactive(4);
    // The log must also take calls from other threads. Joining before the checks fixes the order,
    // so getUDID is the fourth entry.
    std::thread worker([] { MyShare::getDeviceId(); });
    worker.join();
    EXPECT_EQ(HostCallLog::last("doReactive"), std::optional<std::string>("4"));
    EXPECT_EQ(HostCallLog::count("doReactive"), 2u);
    EXPECT_EQ(HostCallLog::last("UMStatistics"), std::optional<std::string>("9000"));
    EXPECT_EQ(HostCallLog::count("getUDID"), 1u);
    // A method that was never called gives no value, which differs from a call without arguments,
    // logged with an empty text.
    EXPECT_EQ(HostCallLog::last("showShare"), std::nullopt);
    const auto recent = HostCallLog::recent();
    ASSERT_EQ(recent.size(), 4u);
    // The history runs from oldest to newest: doReactive 2001, UMStatistics 9000, doReactive 4,
    // getUDID.
    EXPECT_EQ(recent[0].method, "doReactive");
    EXPECT_EQ(recent[3].method, "getUDID");
    // Together with the four calls above this makes 204, enough to fill the history. It must stay
    // at kHistory entries, while last() still finds the newest call, 199.
    for (int i = 0; i < 200; ++i) {
        MyShare::doReactive(i);
    }
    EXPECT_EQ(HostCallLog::recent().size(), HostCallLog::kHistory);
    EXPECT_EQ(HostCallLog::last("doReactive"), std::optional<std::string>("199"));
}
