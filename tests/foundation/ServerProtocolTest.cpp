// The web-service protocol: addresses and escaping, the reading of every reply field with its
// default and its checks, the server-date rule, and the requests as a loopback server sees them
// (countdowns stored for the slot and mode they were asked for, in whatever order they come back).
#include "FoundationStage.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerProtocol.h"
#include "foundation/updateNode.h"
#include "host/HostBridge.h"
#include "host/MyShare.h"

#include "support/AnsweringHost.h"
#include "support/LoopbackHttpServer.h"
#include "support/StageSetup.h"

#include "KelvaneBuildSettings.h"

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/UrlEncode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using Activity = ServerProtocol::Activity;

// The comma is added only once out has content, so {3, 1} gives "3,1" and an empty list gives an
// empty text. The tests compare lists in this form, which keeps failure messages readable.
std::string join(const std::vector<int>& values)
{
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

std::string packages(const std::array<int, 9>& values)
{
    return join(std::vector<int>(values.begin(), values.end()));
}

// ---- addresses ------------------------------------------------------------------------------

TEST(ServerProtocolAddresses, EveryValueIsPercentEncodedAndThePathsAreTheProtocols)
{
    // The trailing slash is dropped: the addresses expected below have one slash between port and
    // path. The override is shared by the whole process, so the test has to clear it at the end.
    ServerAddress::setOverride("http://127.0.0.1:9/");
    // The values go into paths and queries through the engine's percent-encoding.
    struct Case {
        const char* value;
        // Letters, digits and - _ . ~ pass unchanged, and other bytes become % with two upper-case
        // hex digits. The encoding goes byte by byte, so "ü", two bytes in UTF-8, gives two
        // groups.
        const char* encoded;
    } cases[] = {
        {"kelvanehd", "kelvanehd"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"a b", "a%20b"},
        {"x&level=8", "x%26level%3D8"},
        {"../etc/passwd", "..%2Fetc%2Fpasswd"},
        {"?#%", "%3F%23%25"},
        {"ü", "%C3%BC"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ke::urlEncode(c.value), c.encoded) << "value \"" << c.value << "\"";
    }
    EXPECT_EQ(ServerProtocol::serverDateUrl(), "http://127.0.0.1:9/app/nowtime.php");
    EXPECT_EQ(ServerProtocol::activityUrl("kelvanehd", false), "http://127.0.0.1:9/activity/kelvanehd/newyear");
    // The slash inside the value becomes %2F, so the value stays a single path segment. The flag
    // picks the last segment, "newyear" or "newyeartest".
    EXPECT_EQ(ServerProtocol::activityUrl("a/b c", true), "http://127.0.0.1:9/activity/a%2Fb%20c/newyeartest");
    // An & or = inside a value is encoded as well, so "k&1" stays the one value of game and does
    // not start another parameter.
    EXPECT_EQ(ServerProtocol::gameActivityUrl("Kelvane.getCoundown", "k&1", "id=2", 3, 2),
              "http://127.0.0.1:9/index.php?action=Kelvane.getCoundown&game=k%261&id=id%3D2&level=3&cundang=2");
    ServerAddress::setOverride("");
    EXPECT_EQ(ServerProtocol::baseAddress(ServerProtocol::Server::Rank), KELVANE_RANK_SERVER);
}

// Differs from SecureUserDefaults::parseInt(), which clamps and falls back to 0. Here 2147483648
// and "abc" both give no value, so a caller can tell a missing number from a real 0 and choose its
// own default.
TEST(ServerProtocolValues, DecimalReadingSkipsSpaceStopsAtTheFirstNonDigitAndRefusesOverflow)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12},          {"  7", 7},           {"\t+3", 3},           {"-4", -4},
        {"12abc", 12},       {"abc", std::nullopt}, {"", std::nullopt},    {"-", std::nullopt},
        {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerProtocol::readDecimal(c.text), c.value) << "text \"" << c.text << "\"";
    }
}

// ---- the activity reply ---------------------------------------------------------------------

struct ActivityCase {
    const char* name;
    const char* body;
    bool activity; // false: counts as no activity
    int modeCount;
    // The count can be lower than mode_count asked for: "5" with two listed modes gives 2 buttons,
    // and "12" with eleven listed modes stops at 9.
    const char* modeNum;  // the buttons' modes, the first modeCount entries
    const char* packages; // the nine package numbers
    int inTime;
};

// Each row states the whole result, so a field that its reply leaves out shows its default: eight
// buttons with modes 0 to 7, packages of 0 and inTime 0. The JSON type matters: mode_count and the
// packages count only as strings, inTime only as a number. The largest package number kept is
// 214748363; 214748364 already reads 0.
TEST(ServerProtocolActivity, EveryFieldTakesItsDefaultOrIsCheckedBeforeUse)
{
    const char* zero = "0,0,0,0,0,0,0,0,0";
    const ActivityCase cases[] = {
        {"two buttons: mirror and pinball", R"({"mode_count":"2","mode_num":"3,1","inTime":1})", true, 2, "3,1", zero,
         1},
        {"no mode fields: eight buttons, butterfly left out", R"({"beginTime":"2015-03-02"})", true, 8,
         "0,1,2,3,4,5,6,7", zero, 0},
        {"inTime sent as a string does not count", R"({"inTime":"1"})", true, 8, "0,1,2,3,4,5,6,7", zero, 0},
        {"inTime is truncated", R"({"inTime":1.9})", true, 8, "0,1,2,3,4,5,6,7", zero, 1},
        {"package numbers in mode order", R"({"mode_ballon":"1","mode_tanqiu":"2","mode_xpc":"3","mode_mirror":"4",
          "mode_tzd":"5","mode_fruite":"6","mode_ddg":"7","mode_zxt":"8","mode_mhd":"9"})",
         true, 8, "0,1,2,3,4,5,6,7", "1,2,3,4,5,6,7,8,9", 0},
        {"more buttons asked than modes listed", R"({"mode_count":"5","mode_num":"3,1"})", true, 2, "3,1", zero, 0},
        {"more than nine buttons", R"({"mode_count":"12","mode_num":"0,1,2,3,4,5,6,7,8,0,1"})", true, 9,
         "0,1,2,3,4,5,6,7,8", zero, 0},
        {"modes outside 0-8 and non-numbers are dropped", R"({"mode_count":"3","mode_num":"3,9,-1,x,8,2"})", true, 3,
         "3,8,2", zero, 0},
        {"a negative mode_count takes the default", R"({"mode_count":"-2"})", true, 8, "0,1,2,3,4,5,6,7", zero, 0},
        {"mode_count sent as a number takes the default", R"({"mode_count":2,"mode_num":"4,5,6"})", true, 3,
         "4,5,6", zero, 0},
        {"negative, overflowing and non-numeric packages read 0",
         R"({"mode_ballon":"-3","mode_tanqiu":"99999999999","mode_xpc":"abc","mode_mirror":" 12x","mode_tzd":7,
           "mode_fruite":"214748363","mode_ddg":"214748364"})",
         true, 8, "0,1,2,3,4,5,6,7", "0,0,0,12,0,214748363,0,0,0", 0},
        {"three bytes", "{ }", false, 0, "", zero, 0},
        {"not JSON", "<html>502 Bad Gateway</html>", false, 0, "", zero, 0},
        {"JSON but no object", R"([1,2,3,4])", false, 0, "", zero, 0},
    };
    for (const ActivityCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.body);
        const std::optional<Activity> a = ServerProtocol::parseActivity(c.body);
        // Has to be an ASSERT: if an activity was expected and none came, or the other way round,
        // comparing fields makes no sense.
        ASSERT_EQ(a.has_value(), c.activity);
        if (!a) continue;
        EXPECT_EQ(a->modeCount, c.modeCount);
        // Only the first modeCount entries are buttons, so what the array holds behind them is
        // left out of the comparison.
        EXPECT_EQ(join(std::vector<int>(a->modeNum.begin(), a->modeNum.begin() + a->modeCount)), c.modeNum);
        EXPECT_EQ(packages(a->packages), c.packages);
        EXPECT_EQ(a->inTime, c.inTime);
    }
}

TEST(ServerProtocolActivity, StoringFillsTheRaceFieldsOfTheGameState)
{
    const std::optional<Activity> a = ServerProtocol::parseActivity(
        R"({"beginTime":"2015-03-02 00:00:00","mode_count":"2","mode_num":"3,1","mode_mirror":"2","mode_tanqiu":"5","inTime":1})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->beginTime, "2015-03-02 00:00:00");
    AppState& st = AppState::shared();
    // Fills the array with a mode the reply does not use. After storing, the entries behind the
    // two buttons must read 0, which shows that the whole array is replaced and no old button is
    // left.
    st.mode_num_arr.fill(7);
    ServerProtocol::storeActivity(*a);
    EXPECT_EQ(st.modeCount, 2);
    EXPECT_EQ(packages(st.mode_num_arr), "3,1,0,0,0,0,0,0,0");
    EXPECT_EQ(st.imode_mirror, 2);
    EXPECT_EQ(st.imode_tanqiu, 5);
    // Package numbers are indexed by mode and not by button: the 5 for mode 1 lands at index 1 and
    // the 2 for mode 3 at index 3, although the buttons are listed as 3, 1.
    EXPECT_EQ(packages(st.imodeBeginArr), "0,5,0,2,0,0,0,0,0");
    EXPECT_EQ(st.duringActivity, 1);
    // AppState is shared by the tests of this process, so a default Activity replaces what this
    // one stored.
    ServerProtocol::storeActivity(Activity{});
}

// ---- the countdown reply --------------------------------------------------------------------

TEST(ServerProtocolCountdown, MissingAndNegativeValuesAndRepliesThatAreNoCountdown)
{
    // The two fields are read from different JSON types: countdown counts only as a number,
    // leftTime only as a string. A countdown that is missing, a string or too large for int gives
    // 10, a negative one gives 0, and 12.8 is cut to 12. Without a "data" object the reply is no
    // countdown at all.
    struct Case {
        const char* body;
        bool countdown; // false: ignored
        int seconds;
        // No value means that the reply had no leftTime string. A string that is negative or
        // overflows gives 0 instead, so the two cases stay apart.
        std::optional<int> left;
    } cases[] = {
        {R"({"data":{"countdown":41400,"leftTime":"86400"}})", true, 41400, 86400},
        {R"({"data":{"leftTime":"60"}})", true, 10, 60},
        {R"({"data":{"countdown":12.8}})", true, 12, std::nullopt},
        {R"({"data":{"countdown":-5,"leftTime":"-3"}})", true, 0, 0},
        {R"({"data":{"countdown":"30","leftTime":60}})", true, 10, std::nullopt},
        {R"({"data":{"countdown":1e30,"leftTime":"99999999999"}})", true, 10, 0},
        {R"({"data":{}})", true, 10, std::nullopt},
        {R"({"countdown":5})", false, 0, std::nullopt},
        {R"({"data":"5"})", false, 0, std::nullopt},
        {"not json", false, 0, std::nullopt},
        {"", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto reply = ServerProtocol::parseCountdown(c.body);
        ASSERT_EQ(reply.has_value(), c.countdown);
        if (!reply) continue;
        EXPECT_EQ(reply->countdown, c.seconds);
        EXPECT_EQ(reply->leftTime, c.left);
    }
}

// ---- the server date ------------------------------------------------------------------------

class ServerDateTest : public ::testing::Test {
protected:
    // A new stage for each test brings a fresh settings store, so no date or count is left from
    // the test before.
    void SetUp() override { m_stage = std::make_unique<FoundationStage>(); }
    void TearDown() override { m_stage.reset(); }
    static SecureUserDefaults* store() { return SecureUserDefaults::sharedUserDefault(); }
    std::unique_ptr<FoundationStage> m_stage;
};

// Every reply meets a stored date of 2015-03-07. The date has to exist in the calendar, so 29
// February passes for 2016 but not for 2015, and what follows it, such as a time or a line break,
// is ignored. A reply that is refused leaves the stored date and the counts as they were.
TEST_F(ServerDateTest, OnlyAValidDateOfAnotherDayRefillsTheLuckyDraw)
{
    struct Case {
        const char* reply;
        bool newDay;
        // Stored with month and day padded to two digits. "2015-3-7" therefore becomes
        // "2015-03-07" and counts as the same day, not as a new one.
        const char* storedAfter;
    } cases[] = {
        {"2015-3-7", false, "2015-03-07"},     {"2015-03-07\n", false, "2015-03-07"},
        {"2015-03-08", true, "2015-03-08"},    {"2016-02-29", true, "2016-02-29"},
        {"2015-02-29", false, "2015-03-07"},   {"2015-13-01", false, "2015-03-07"},
        {"2015-04-31", false, "2015-03-07"},   {"2015-00-10", false, "2015-03-07"},
        {"<html>", false, "2015-03-07"},       {"", false, "2015-03-07"},
        {"2015/03/08", false, "2015-03-07"},   {"99999-03-08", false, "2015-03-07"},
        {"2015-03-08 10:00:00", true, "2015-03-08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        // All four entries are set again for each case, because a case with a new day changes
        // every one of them.
        store()->setSecureStringForKey(KeyScheme::kDateServer, "2015-03-07");
        store()->setSecureIntForKey(KeyScheme::kTimeBless, 0);
        store()->setSecureIntForKey(KeyScheme::kLoginBless, 0);
        store()->setSecureIntForKey(KeyScheme::kBlessCurLimitTime, 500);
        // The limit is kept in the settings and in AppState, and a new day must clear both.
        // Starting each at 500 shows if one of them is forgotten.
        AppState::shared().blessLimitTime = 500;
        EXPECT_EQ(ServerProtocol::applyServerDate(c.reply), c.newDay);
        EXPECT_EQ(store()->getSecureStringForKey(KeyScheme::kDateServer), c.storedAfter);
        EXPECT_EQ(store()->getSecureIntForKey(KeyScheme::kTimeBless), c.newDay ? 3 : 0);
        EXPECT_EQ(store()->getSecureIntForKey(KeyScheme::kLoginBless), c.newDay ? 1 : 0);
        EXPECT_EQ(store()->getSecureIntForKey(KeyScheme::kBlessCurLimitTime), c.newDay ? 0 : 500);
        EXPECT_EQ(AppState::shared().blessLimitTime, c.newDay ? 0 : 500);
    }
    AppState::shared().blessLimitTime = 0;
}

// ---- requests through a loopback server -----------------------------------------------------

// A reply of the loopback server with a status and a body, the rest as the server's defaults.
LoopbackHttpServer::Reply replyOf(int status, std::string body)
{
    LoopbackHttpServer::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Sends real requests to a loopback server whose answers each test sets with reply(), then waits
// with pumpUntil(), which runs frames until the callbacks have come. AppState, the server address,
// the share host and the HTTP client are shared by the process, so TearDown() has to put each of
// them back.
class ServerProtocolRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<FoundationStage>();
        m_stage->runEmptyScene();
        // Name and id contain a space, a slash, & and = as well as a non-ASCII letter, so the
        // targets checked below show whether each value was encoded on its way into the path or
        // query.
        MyShare::setHost(std::make_shared<kt::AnsweringHost>("kelvane hd/1", "dev&id=7 ü"));
        m_server = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request& r) {
            // Guards m_reply against reply() replacing it while a request is being answered. The
            // lock is held while the handler runs, so a handler must not call reply() itself.
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_reply ? m_reply(r) : LoopbackHttpServer::Reply{};
        });
        ServerAddress::setOverride(m_server->url(""));
        m_timer = updateNode::create();
        // The node hangs in no scene, so the fixture does what a scene would: it holds a reference
        // until TearDown() and calls onEnter() and onExit() by hand.
        m_timer->retain();
        m_timer->onEnter();
        AppState& st = AppState::shared();
        st.setTimeNode(m_timer);
        st.raceLvTime = {};
        st.iWeekRaceSce = 0;
        // Slots count from 1 and the rows of raceLvTime from 0, so countdowns asked for now belong
        // in raceLvTime[1].
        st.cundangIndex = 2;
    }
    void TearDown() override
    {
        // Ended first, before the node, the server and the state that its callbacks work with are
        // taken down.
        ke::HttpClient::destroyInstance();
        AppState& st = AppState::shared();
        // Cleared before the release() below, so that the shared state does not keep pointing at a
        // node that may be gone.
        st.setTimeNode(nullptr);
        m_timer->onExit();
        m_timer->release();
        m_server.reset();
        ServerAddress::setOverride("");
        MyShare::setHost(nullptr);
        st.cundangIndex = 1;
        st.modeCount = 0;
        st.mode_num_arr = {};
        st.raceLvTime = {};
        st.useTestApi = false;
        m_stage.reset();
    }
    void reply(LoopbackHttpServer::Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(handler);
    }
    // Returns whether done() came true within the given seconds. Callers assert on it, so a reply
    // that never comes fails the test and does not hang it.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 5.0)
    {
        return kt::pumpUntil(m_stage->driver(), done, seconds);
    }

    std::unique_ptr<FoundationStage> m_stage;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::mutex m_mutex;
    LoopbackHttpServer::Handler m_reply;
    updateNode* m_timer = nullptr;
};

TEST_F(ServerProtocolRequests, DateAndActivityGoOutAsTheServicesExpectThemWithTheProtocolsTimeOuts)
{
    // The same answer serves all three requests, since this test looks at how they go out and
    // parses no reply.
    reply([](const LoopbackHttpServer::Request&) { return replyOf(200, "2015-03-07"); });
    std::vector<std::string> tags;
    ServerProtocol::requestServerDate(nullptr, [&tags](ke::HttpClient*, ke::HttpResponse* r) {
        tags.push_back(r->getHttpRequest()->getTag());
    });
    // The time-outs belong to the shared client and not to a single request, so they are read from
    // there.
    EXPECT_EQ(ke::HttpClient::getInstance()->getTimeoutForConnect(), 10);
    EXPECT_EQ(ke::HttpClient::getInstance()->getTimeoutForRead(), 30);
    ServerProtocol::requestActivityState(nullptr, [&tags](ke::HttpClient*, ke::HttpResponse* r) {
        tags.push_back("activity:" + r->getHttpRequest()->getTag());
    });
    // Changed between two otherwise equal calls. The address is chosen when the request is made,
    // so the first one still goes to "newyear" although its reply comes after the switch.
    AppState::shared().useTestApi = true;
    ServerProtocol::requestActivityState(nullptr, [&tags](ke::HttpClient*, ke::HttpResponse*) { tags.push_back("test"); });
    ASSERT_TRUE(pumpUntil([&] { return tags.size() == 3; }));

    std::vector<std::string> seen;
    for (const auto& r : m_server->requests()) seen.push_back(r.method + " " + r.target + " [" + r.body + "]");
    // The requests may reach the server in any order, so the lines are sorted before they are
    // compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"GET /app/nowtime.php []", "POST /activity/kelvane%20hd%2F1/newyear []",
                                              "POST /activity/kelvane%20hd%2F1/newyeartest []"}));
    EXPECT_NE(std::find(tags.begin(), tags.end(), "requesetServerDate"), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), "activity:"), tags.end());
}

// Asks for three countdowns and then changes the slot and the buttons before the replies are
// handled. Each reply has to be stored by what its CountdownRequest remembers; a handler that
// looked at the current AppState would write to slot 3 and mode 0.
TEST_F(ServerProtocolRequests, CountdownsAreStoredForTheSlotAndModeTheyWereAskedForInWhateverOrderTheyCome)
{
    AppState& st = AppState::shared();
    st.modeCount = 3;
    // No button has the number of its mode except button 1, so mixing up tag and mode would show
    // in the results.
    st.mode_num_arr = {3, 1, 8};
    // Button 2 answers at once, button 0 after 150 ms, button 1 after 300 ms.
    reply([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply out;
        const std::size_t at = r.target.find("&level=");
        // Skips the 7 characters of "&level=", and atoi() stops at the & that follows the number.
        const int mode = std::atoi(r.target.c_str() + at + 7);
        out.delayMs = mode == 8 ? 0 : mode == 3 ? 150 : 300;
        // The mode is added to both numbers, so each stored value tells which reply it came from:
        // mode 3 gets 103 and 5003.
        out.body = R"({"data":{"countdown":)" + std::to_string(100 + mode) + R"(,"leftTime":")" +
                   std::to_string(5000 + mode) + R"("}})";
        return out;
    });
    std::vector<int> order;
    std::vector<bool> timerRunningAfter;
    // What each reply stored, read as it is handled (the race clocks tick down afterwards).
    std::map<int, int> stored;
    std::vector<std::array<int, 9>> slotThree;
    const int sent = ServerProtocol::requestServerRemainTime(
        nullptr, [&](const ServerProtocol::CountdownRequest& request, ke::HttpResponse* response) {
            EXPECT_EQ(ServerProtocol::handleCountdownReply(request, response),
                      ServerProtocol::CountdownResult::Stored);
            order.push_back(request.tag);
            timerRunningAfter.push_back(m_timer->isWeekRateRunning());
            stored[request.mode] = st.raceLvTime[1][static_cast<std::size_t>(request.mode)];
            slotThree.push_back(st.raceLvTime[2]);
            // -1 is no mode, so that key is free to hold iWeekRaceSce. It is read at button 1, the
            // last to answer, whose mode is 1, hence the expected 5000 + 1 = 5001.
            if (request.tag == 1) stored[-1] = st.iWeekRaceSce;
        });
    EXPECT_EQ(sent, 3);
    // The player moves to slot 3 and the race changes its buttons while the replies are on their way.
    st.cundangIndex = 3;
    st.mode_num_arr = {0, 0, 0};
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));

    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(timerRunningAfter, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(stored, (std::map<int, int>{{-1, 5001}, {1, 101}, {3, 103}, {8, 108}}));
    // Slot 3's clocks only tick down from 0 (an expired clock reads -1): no countdown landed there.
    for (const auto& row : slotThree)
        for (int seconds : row) EXPECT_LE(seconds, 0) << "nothing lands in slot 3";

    std::vector<std::string> targets;
    for (const auto& r : m_server->requests()) targets.push_back(r.method + " " + r.target);
    std::sort(targets.begin(), targets.end());
    const std::string q = "POST /index.php?action=Kelvane.getCoundown&game=kelvane%20hd%2F1&id=dev%26id%3D7%20%C3%BC";
    // level carries the mode and not the button number, and cundang is still 2, the slot that was
    // current when the requests were made.
    EXPECT_EQ(targets, (std::vector<std::string>{q + "&level=1&cundang=2", q + "&level=3&cundang=2",
                                                 q + "&level=8&cundang=2"}));
}

// Covers two ways of getting no countdown. Mode 4 gets status 500, which counts as Failed and
// tells the player; mode 5 gets status 200 with a body that cannot be parsed, which is Ignored.
// Neither may touch the race clocks.
TEST_F(ServerProtocolRequests, AFailedCountdownSaysSoAndOneThatIsNoCountdownChangesNothing)
{
    AppState& st = AppState::shared();
    st.modeCount = 2;
    st.mode_num_arr = {4, 5};
    reply([](const LoopbackHttpServer::Request& r) {
        if (r.target.find("level=4") != std::string::npos) return replyOf(500, "oops");
        return replyOf(200, "<html>not a countdown</html>");
    });
    std::vector<ServerProtocol::CountdownResult> results;
    ServerProtocol::requestServerRemainTime(nullptr, [&](const ServerProtocol::CountdownRequest& request,
                                                        ke::HttpResponse* response) {
        results.push_back(ServerProtocol::handleCountdownReply(request, response));
    });
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 2; }));
    // The replies can come in either order. Sorting goes by the order of the enum, in which
    // Ignored stands before Failed.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<ServerProtocol::CountdownResult>{ServerProtocol::CountdownResult::Ignored,
                                                                     ServerProtocol::CountdownResult::Failed}));
    EXPECT_EQ(st.raceLvTime[1], (std::array<int, 9>{}));
    // In the test above the timer was running after each stored reply. Here nothing was stored, so
    // it must not have been started.
    EXPECT_FALSE(m_timer->isWeekRateRunning());
    bool toast = false;
    // The toast is added directly to the running scene, which is why SetUp() runs an empty one. It
    // is recognised by its type, as dynamic_cast gives null for other nodes.
    for (ke::Node* child : ke::Director::getInstance()->getRunningScene()->getChildren()) {
        toast = toast || dynamic_cast<MyToast*>(child) != nullptr;
    }
    EXPECT_TRUE(toast) << "the failed countdown shows the \"bless_not_net\" toast";
}

} // namespace
