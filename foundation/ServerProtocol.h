// The game's web-service protocol: the server date, the weekly activity and the race modes'
// countdowns. Every screen that talks to these services (main menu, lucky draw, weekly race) sends
// its requests and reads their replies here, so each path, field, default and failure rule is in one place.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ke {
class HttpClient;
class HttpRequest;
class HttpResponse;
class Ref;
} // namespace ke

/**
 * Requests go through the engine's asynchronous HTTP client; the handlers run on the main thread.
 * Replies are untrusted: every value read from one is checked before it reaches AppState or the
 * settings store, and a reply that makes no sense changes nothing.
 */
class ServerProtocol final {
public:
    ServerProtocol() = delete;

    // ---- servers ----------------------------------------------------------------------------

    /** The services the game talks to; their base addresses are build settings. */
    enum class Server { Rank, ActivityApi, GameActivity, Resource, Help };

    /**
     * Scheme, host and port of a service, no trailing slash: the one address of a run when one was
     * given (ServerAddress, --server), else the build's address of that service.
     */
    static std::string baseAddress(Server server);

    /**
     * Time-outs of every request: connecting must succeed within 10 s, and a transfer fails when no
     * byte arrives for 30 s, so an unreachable server never holds a screen for long.
     */
    static constexpr int kConnectTimeoutSeconds = 10;
    static constexpr int kReadTimeoutSeconds = 30;

    static constexpr const char* kServerDateTag = "requesetServerDate";

    // ---- addresses --------------------------------------------------------------------------

    // Every value in a path or a query is percent-encoded (ke::urlEncode).

    /** GET on the ranking server: "/app/nowtime.php". */
    static std::string serverDateUrl();
    /** POST on the activity API: "/activity/<app key>/newyear", or ".../newyeartest" on the test path. */
    static std::string activityUrl(const std::string& appKey, bool testApi);
    /**
     * POST on the game-activity server:
     * "/index.php?action=<action>&game=<app key>&id=<device id>&level=<mode>&cundang=<slot>"
     * (action "Kelvane.getCoundown" for the countdowns, "Kelvane.notify" for the clear notice).
     */
    static std::string gameActivityUrl(const char* action, const std::string& appKey, const std::string& deviceId,
                                       int mode, int slot);

    // ---- sending ----------------------------------------------------------------------------

    using Handler = std::function<void(ke::HttpClient* client, ke::HttpResponse* response)>;

    /** Sends a request with the protocol's time-outs; the reply goes to its handler. */
    static void send(std::shared_ptr<ke::HttpRequest> request);

    /** The server date (tag "requesetServerDate"); `target` is kept alive until the reply is handled. */
    static void requestServerDate(ke::Ref* target, Handler handler);
    /** The activity state, on the test path while AppState::useTestApi is set (no tag). */
    static void requestActivityState(ke::Ref* target, Handler handler);

    /** What a countdown request was sent for: its reply is stored under these, whatever is current then. */
    struct CountdownRequest {
        int tag = 0;     ///< the race button
        int mode = 0;    ///< the mode of that button when the request was sent
        int slot = 1;    ///< the save slot when the request was sent
        int buttons = 0; ///< race buttons asked for in this round of requests
    };
    using CountdownHandler = std::function<void(const CountdownRequest& request, ke::HttpResponse* response)>;

    /**
     * One countdown request per race button 0 .. AppState::modeCount - 1, all sent at once, tagged
     * with the button. Returns the number sent.
     */
    static int requestServerRemainTime(ke::Ref* target, CountdownHandler handler);

    // ---- replies ----------------------------------------------------------------------------

    /**
     * The handling every reply gets first: logs the tag and the status, and hands back the body of a
     * successful reply; nothing (logged) for no reply or a failed one.
     */
    static std::optional<std::string> replyBody(ke::HttpResponse* response);

    // Server date.

    /** "Y-M-D" with a real calendar day (month 1-12, day within the month); text after the day digits is ignored. */
    static bool isValidServerDate(const std::string& text);
    /**
     * A server-date reply: on a day other than the one stored in "KEY_DATE_SERVER" (which then
     * takes the new day) the lucky draw's daily allowance starts afresh ("key_of_time_bless" 3,
     * "key_of_login_bless" 1, "bless_cur_limit_time" 0, AppState::blessLimitTime 0). Returns
     * whether it was a new day; a text that is no valid date changes nothing.
     */
    static bool applyServerDate(const std::string& text);

    // Activity.

    /** The fields of an activity reply, each already checked (absent or unusable fields take their defaults). */
    struct Activity {
        std::string beginTime;
        std::string endTime;
        std::string title;
        std::string content;
        std::string desc;
        std::string id;
        /** Race buttons, 0 .. min(9, modeNum.size()). */
        int modeCount = 8;
        /** The mode (0-8) of each race button; entries outside 0-8 are dropped. */
        std::vector<int> modeNum{0, 1, 2, 3, 4, 5, 6, 7};
        /** Race package number of each mode 0-8, never negative. */
        std::array<int, 9> packages{};
        /** 1 while the activity runs. */
        int inTime = 0;
    };

    /**
     * Reads the body of a successful activity reply; nothing when it counts as no activity (3 bytes
     * or less, not JSON, or not a JSON object).
     */
    static std::optional<Activity> parseActivity(const std::string& body);
    /** Stores an activity in AppState: modeCount, mode_num_arr, the nine package numbers, imodeBeginArr, duringActivity. */
    static void storeActivity(const Activity& activity);

    // Countdowns.

    struct Countdown {
        /** Seconds until the mode can be played again (10 when the reply has none). */
        int countdown = 10;
        /** Seconds until the weekly race ends, when the reply has it. */
        std::optional<int> leftTime;
    };
    /** Reads a countdown reply; nothing when it is not a JSON object with an object "data". */
    static std::optional<Countdown> parseCountdown(const std::string& body);

    enum class CountdownResult { Stored, Ignored, Failed };
    /**
     * The whole handling of one countdown reply: stores "leftTime" in AppState::iWeekRaceSce and
     * "countdown" in AppState::raceLvTime for the request's slot and mode; the reply for the last
     * race button starts the race clocks of the timer node. A failed reply shows the toast
     * "bless_not_net"; a reply that is no countdown is ignored (logged).
     */
    static CountdownResult handleCountdownReply(const CountdownRequest& request, ke::HttpResponse* response);

    // ---- value reading ----------------------------------------------------------------------

    /**
     * The decimal reading of reply texts: leading white space skipped, an optional sign, digits up
     * to the first non-digit. Nothing when there are no digits or the value does not fit an int.
     */
    static std::optional<int> readDecimal(std::string_view text);
};
