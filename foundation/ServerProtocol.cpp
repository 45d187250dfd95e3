// The web-service protocol (see ServerProtocol.h): addresses, requests and the reading of replies.
#include "foundation/ServerProtocol.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/HostServices.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "foundation/updateNode.h"

#include "KelvaneBuildSettings.h"

#include "engine/base/Log.h"
#include "engine/io/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/UrlEncode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// The race package number whose pack names (first level 10p, last 10p + 10) still fit an int.
constexpr int kMaxPackage = (INT_MAX - 10) / 10;

// The mode fields of the activity reply in mode order 0-8 (balloon ... butterfly).
constexpr std::array<const char*, 9> kPackageFields = {"mode_ballon", "mode_tanqiu", "mode_xpc",
                                                       "mode_mirror", "mode_tzd",    "mode_fruite",
                                                       "mode_ddg",    "mode_zxt",    "mode_mhd"};

// The defaults are texts because parseActivity puts them through the same splitting and
// readDecimal steps as a reply. An absent mode_num gives the eight modes 0 to 7; mode 8 gets a
// button only when the reply lists it.
constexpr const char* kDefaultModeCount = "8";
constexpr const char* kDefaultModeNum = "0,1,2,3,4,5,6,7";
constexpr int kDefaultCountdown = 10;

// A string field: its text, or the default when it is absent or sent as another JSON type.
std::string stringField(const ke::Json& object, const char* key, const char* fallback)
{
    // Only the JSON type decides: a count sent as the number 8 instead of the text "8" takes the
    // fallback, while an empty text is passed on as it is and left to the caller's check.
    const ke::Json value = object[key];
    return value.isString() ? value.asString() : std::string(fallback);
}

// A number field read the game's way (single precision, truncated); nothing when it is absent,
// sent as another type or outside the int range.
std::optional<int> numberField(const ke::Json& object, const char* key)
{
    const ke::Json value = object[key];
    if (!value.isNumber()) {
        return std::nullopt;
    }
    const float number = value.asFloat();
    // The range test must come before the cast, since converting a float outside the int range is
    // undefined. 2147483648.0f is 2 to the power 31 and is excluded, the largest float below it
    // being 2147483520; the lower limit fits an int exactly and is accepted.
    if (!std::isfinite(number) || number >= 2147483648.0f || number < -2147483648.0f) {
        ke::Log::warning("protocol: \"%s\" %g is out of range", key, static_cast<double>(number));
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// The month indexes the table directly, so it must already be 1 to 12; isValidServerDate checks
// that before it calls. Leap years follow the Gregorian rule: 2000 and 2024 have 29 days in
// February, 1900 has 28.
int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Digits of a date field: at least one, at most `maxDigits`; `pos` moves past them.
std::optional<int> dateDigits(const std::string& text, std::size_t& pos, std::size_t maxDigits)
{
    int value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Too many digits fail the whole field rather than ending it, so a five-digit year is
        // refused instead of being read as four digits and a leftover. The limits of 4 and 2
        // digits also keep the value far from int overflow.
        if (++digits > maxDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// ---- servers --------------------------------------------------------------------------------

std::string ServerProtocol::baseAddress(Server server)
{
    const std::string& one = ServerAddress::override();
    switch (server) {
    case Server::Rank:
        return ServerAddress::rankServer();
    case Server::ActivityApi:
        return one.empty() ? std::string(KELVANE_ACTIVITY_SERVER) : one;
    case Server::GameActivity:
        return one.empty() ? std::string(KELVANE_GAME_ACTIVITY_SERVER) : one;
    case Server::Resource:
        return ServerAddress::resourceServer();
    case Server::Help:
        return ServerAddress::helpServer();
    }
    return ServerAddress::rankServer();
}

// ---- addresses ------------------------------------------------------------------------------

std::string ServerProtocol::serverDateUrl() { return baseAddress(Server::Rank) + "/app/nowtime.php"; }

std::string ServerProtocol::activityUrl(const std::string& appKey, bool testApi)
{
    return baseAddress(Server::ActivityApi) + "/activity/" + ke::urlEncode(appKey) +
           (testApi ? "/newyeartest" : "/newyear");
}

std::string ServerProtocol::gameActivityUrl(const char* action, const std::string& appKey,
                                            const std::string& deviceId, int mode, int slot)
{
    return baseAddress(Server::GameActivity) + "/index.php?action=" + ke::urlEncode(action) +
           "&game=" + ke::urlEncode(appKey) + "&id=" + ke::urlEncode(deviceId) + "&level=" + std::to_string(mode) +
           "&cundang=" + std::to_string(slot);
}

// ---- sending --------------------------------------------------------------------------------

void ServerProtocol::send(std::shared_ptr<ke::HttpRequest> request)
{
    ke::HttpClient* client = ke::HttpClient::getInstance();
    // The time-outs are set on the shared client and not on the request, so a request gets them by
    // being sent through here.
    client->setTimeoutForConnect(kConnectTimeoutSeconds);
    client->setTimeoutForRead(kReadTimeoutSeconds);
    client->send(std::move(request));
}

void ServerProtocol::requestServerDate(ke::Ref* target, Handler handler)
{
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(serverDateUrl());
    request->setRequestType(ke::HttpRequest::Type::GET);
    request->setTag(kServerDateTag);
    request->setResponseCallback(target, std::move(handler));
    send(std::move(request));
}

void ServerProtocol::requestActivityState(ke::Ref* target, Handler handler)
{
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(activityUrl(HostServices::get()->getAppKey(), AppState::shared().useTestApi));
    request->setRequestType(ke::HttpRequest::Type::POST);
    request->setResponseCallback(target, std::move(handler));
    send(std::move(request));
}

int ServerProtocol::requestServerRemainTime(ke::Ref* target, CountdownHandler handler)
{
    const AppState& st = AppState::shared();
    // The count is limited to the array's size because the loop indexes mode_num_arr with it. A
    // count of 0 or less sends nothing and returns 0, and the handler then never runs.
    const int buttons = std::clamp(st.modeCount, 0, static_cast<int>(st.mode_num_arr.size()));
    const std::shared_ptr<HostServices> host = HostServices::get();
    const std::string appKey = host->getAppKey();
    const std::string deviceId = host->getDeviceId();
    auto shared = std::make_shared<CountdownHandler>(std::move(handler));
    for (int i = 0; i < buttons; ++i) {
        // The callback keeps this snapshot, so a reply that arrives after AppState has moved to
        // another slot is still stored under the slot it was asked for. The round's button count
        // goes along so that the last button's reply can be recognised.
        const CountdownRequest sent{i, st.mode_num_arr[static_cast<std::size_t>(i)], st.cundangIndex, buttons};
        auto request = std::make_shared<ke::HttpRequest>();
        request->setUrl(gameActivityUrl("Kelvane.getCoundown", appKey, deviceId, sent.mode, sent.slot));
        request->setRequestType(ke::HttpRequest::Type::POST);
        request->setTag(std::to_string(i));
        request->setResponseCallback(target, [shared, sent](ke::HttpClient*, ke::HttpResponse* response) {
            // Calling an empty std::function throws, so when the caller passed no handler the
            // reply is dropped instead.
            if (*shared) {
                (*shared)(sent, response);
            }
        });
        send(std::move(request));
    }
    return buttons;
}

// ---- replies --------------------------------------------------------------------------------

std::optional<std::string> ServerProtocol::replyBody(ke::HttpResponse* response)
{
    if (response == nullptr) {
        ke::Log::warning("protocol: no reply");
        return std::nullopt;
    }
    const ke::HttpRequest* request = response->getHttpRequest();
    if (request != nullptr && !request->getTag().empty()) {
        ke::Log::info("%s completed", request->getTag().c_str());
    }
    ke::Log::info("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        ke::Log::info("response failed");
        ke::Log::info("error buffer: %s", response->getErrorBuffer().c_str());
        return std::nullopt;
    }
    return response->getResponseDataString();
}

// Reads year, dash, month, dash and day from left to right with one shared position. "2024-2-29
// 08:00" passes, since the text after the day is not looked at; "2023-2-29" fails because that
// February has 28 days, and "2024-1-123" fails on its third day digit.
bool ServerProtocol::isValidServerDate(const std::string& text)
{
    std::size_t pos = 0;
    const std::optional<int> year = dateDigits(text, pos, 4);
    if (!year || *year < 1 || pos >= text.size() || text[pos++] != '-') {
        return false;
    }
    const std::optional<int> month = dateDigits(text, pos, 2);
    if (!month || *month < 1 || *month > 12 || pos >= text.size() || text[pos++] != '-') {
        return false;
    }
    const std::optional<int> day = dateDigits(text, pos, 2);
    return day && *day >= 1 && *day <= daysInMonth(*year, *month);
}

bool ServerProtocol::applyServerDate(const std::string& text)
{
    if (!isValidServerDate(text)) {
        ke::Log::warning("protocol: server date \"%.40s\" is not a date; nothing changes", text.c_str());
        return false;
    }
    // Validation comes first so that a malformed text never gets to this comparison, where it
    // could replace the stored day.
    if (CommFunc::isTheSameServerDate(KeyScheme::kDateServer, text, true)) {
        return false;
    }
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    store->setSecureIntForKey(KeyScheme::kTimeBless, 3);
    store->setSecureIntForKey(KeyScheme::kLoginBless, 1);
    store->setSecureIntForKey(KeyScheme::kBlessCurLimitTime, 0);
    // The copy in AppState is reset along with the stored entry so that memory and store agree.
    AppState::shared().blessLimitTime = 0;
    ke::Log::info("protocol: a new server day, the lucky draw starts afresh");
    return true;
}

std::optional<ServerProtocol::Activity> ServerProtocol::parseActivity(const std::string& body)
{
    if (body.size() <= 3) {
        return std::nullopt;
    }
    const ke::Json root = ke::Json::parse(body);
    if (!root.isObject()) {
        ke::Log::warning("protocol: the activity reply is not a JSON object; no activity");
        return std::nullopt;
    }
    Activity a;
    a.beginTime = stringField(root, "beginTime", "");
    a.endTime = stringField(root, "endTime", "");
    a.title = stringField(root, "title", "");
    a.content = stringField(root, "content", "");
    a.desc = stringField(root, "desc", "");
    a.id = stringField(root, "id", "");
    ke::Log::info("activity: endTime %s, title %s, content %s, desc %s, id %s", a.endTime.c_str(), a.title.c_str(),
                  a.content.c_str(), a.desc.c_str(), a.id.c_str());

    // Activity starts with the modes 0 to 7 filled in, so the list is emptied before the reply's
    // entries are appended; otherwise they would follow the defaults.
    a.modeNum.clear();
    for (const std::string& entry : CommFunc::stringSplit(stringField(root, "mode_num", kDefaultModeNum), ",")) {
        const std::optional<int> mode = readDecimal(entry);
        // Dropping an entry moves the later ones forward: "0,9,3" gives the list 0, 3, so the
        // second button gets mode 3. Duplicates are kept.
        if (mode && *mode >= 0 && *mode <= 8) {
            a.modeNum.push_back(*mode);
        } else {
            ke::Log::warning("protocol: \"mode_num\" entry \"%.20s\" is no mode; dropped", entry.c_str());
        }
    }
    const int listed = static_cast<int>(std::min<std::size_t>(a.modeNum.size(), 9));
    // A count that is no number, does not fit an int or is negative is a bad value: the default.
    const std::string countText = stringField(root, "mode_count", kDefaultModeCount);
    // readDecimal stops at the first non-digit, so "5 modes" counts as 5. "-3" and "many" fall
    // back to 8, which the list then still limits: with two modes listed the result is 2 buttons.
    std::optional<int> count = readDecimal(countText);
    if (!count || *count < 0) {
        ke::Log::warning("protocol: \"mode_count\" \"%.20s\" is no count; %s", countText.c_str(), kDefaultModeCount);
        count = readDecimal(kDefaultModeCount);
    }
    const int asked = count.value_or(0);
    a.modeCount = std::clamp(asked, 0, listed);
    if (a.modeCount != asked) {
        ke::Log::warning("protocol: \"mode_count\" %d with %d modes listed; %d race buttons", asked, listed,
                         a.modeCount);
    }

    for (std::size_t m = 0; m < kPackageFields.size(); ++m) {
        const std::string text = stringField(root, kPackageFields[m], "0");
        const std::optional<int> package = readDecimal(text);
        // The upper limit keeps 10 times the number plus 10 within an int: 214748363 gives
        // 2147483640 and passes, while 214748364 would give 2147483650 and becomes 0.
        if (package && *package >= 0 && *package <= kMaxPackage) {
            a.packages[m] = *package;
        } else {
            a.packages[m] = 0;
            ke::Log::warning("protocol: \"%s\" \"%.20s\" is no package number; 0", kPackageFields[m], text.c_str());
        }
    }
    a.inTime = numberField(root, "inTime").value_or(0);
    return a;
}

// Overwrites every element of the mode array, so no button of an earlier activity stays behind:
// those past the count are set to mode 0. Each package number goes to two places in AppState,
// which therefore start out equal.
void ServerProtocol::storeActivity(const Activity& a)
{
    AppState& st = AppState::shared();
    // An activity built by hand may list fewer modes than it counts: only listed modes count.
    const int count = std::clamp(a.modeCount, 0, static_cast<int>(std::min(a.modeNum.size(), st.mode_num_arr.size())));
    st.modeCount = count;
    for (std::size_t i = 0; i < st.mode_num_arr.size(); ++i) {
        const int mode = static_cast<int>(i) < count ? a.modeNum[i] : 0;
        st.mode_num_arr[i] = mode >= 0 && mode <= 8 ? mode : 0;
    }
    for (int m = 0; m < 9; ++m) {
        st.setModePackage(m, a.packages[static_cast<std::size_t>(m)]);
        st.imodeBeginArr[static_cast<std::size_t>(m)] = a.packages[static_cast<std::size_t>(m)];
    }
    st.duringActivity = a.inTime;
}

std::optional<ServerProtocol::Countdown> ServerProtocol::parseCountdown(const std::string& body)
{
    const ke::Json root = ke::Json::parse(body);
    const ke::Json data = root["data"];
    if (!root.isObject() || !data.isObject()) {
        ke::Log::warning("protocol: the countdown reply is no JSON object with \"data\"; ignored");
        return std::nullopt;
    }
    Countdown c;
    // A missing, non-numeric or out-of-range countdown becomes 10 seconds, whereas a negative one
    // becomes 0.
    c.countdown = std::max(0, numberField(data, "countdown").value_or(kDefaultCountdown));
    // leftTime is read as text, unlike countdown. When absent it stays empty, so
    // handleCountdownReply leaves the stored race time alone; when present but unreadable or
    // negative it becomes 0.
    if (data["leftTime"].isString()) {
        const std::optional<int> left = readDecimal(data["leftTime"].asString());
        c.leftTime = std::max(0, left.value_or(0));
    }
    return c;
}

ServerProtocol::CountdownResult ServerProtocol::handleCountdownReply(const CountdownRequest& request,
                                                                     ke::HttpResponse* response)
{
    const std::optional<std::string> body = replyBody(response);
    if (!body) {
        MyToast::createWithText("bless_not_net");
        return CountdownResult::Failed;
    }
    const std::optional<Countdown> reply = parseCountdown(*body);
    if (!reply) {
        return CountdownResult::Ignored;
    }
    AppState& st = AppState::shared();
    if (reply->leftTime) {
        st.iWeekRaceSce = *reply->leftTime;
    }
    // Slots count from 1 and the array from 0, so slot 2 with mode 5 goes to raceLvTime[1][5]. The
    // race time above belongs to no slot, so it is stored even when this test fails.
    if (request.slot >= 1 && request.slot <= static_cast<int>(st.raceLvTime.size()) && request.mode >= 0 &&
        request.mode < static_cast<int>(st.raceLvTime[0].size())) {
        st.raceLvTime[static_cast<std::size_t>(request.slot - 1)][static_cast<std::size_t>(request.mode)] =
            reply->countdown;
    } else {
        ke::Log::warning("protocol: countdown for slot %d, mode %d has no place; ignored", request.slot, request.mode);
    }
    // Buttons are tagged from 0, so in a round of 8 the reply tagged 7 starts the clocks. Without
    // a timer node the values are still stored, but no clock starts.
    if (request.tag == request.buttons - 1) {
        if (updateNode* timer = st.getTimeNode()) {
            timer->startWeekRateChronography();
        }
    }
    return CountdownResult::Stored;
}

// ---- value reading --------------------------------------------------------------------------

std::optional<int> ServerProtocol::readDecimal(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    bool digits = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        digits = true;
        value = value * 10 + (text[pos] - '0');
        // The limit lets 2147483648 through because with a minus sign it is a valid int; without
        // one the final range test refuses it. Stopping here also keeps a long run of digits from
        // overflowing the long long.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return std::nullopt;
        }
        ++pos;
    }
    // An empty text, a lone sign or "abc" ends here; without the flag they would read as 0 and
    // callers could not tell them from a real 0.
    if (!digits) {
        return std::nullopt;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX || value < INT_MIN) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}
