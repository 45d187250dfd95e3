// The game's web services in one process: server date, weekly activity (and its test twin), mode
// countdowns and clear notices, rank posts and the ranking page, and the content tree for every
// other path; save slots kept under a code for a player moving to another device; /metrics and
// /healthz for its operators. State lives in the store; the process keeps
// only caches that follow their source, its counters and the post limits' counts.
#pragma once

#include "server/ActivitySettings.h"
#include "server/ContentTree.h"
#include "server/GuessLimiter.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/RaceCatalogue.h"
#include "server/RateLimiter.h"
#include "server/ServerClock.h"
#include "server/WebSite.h"
#include "server/store/Store.h"

#include <httplib.h>

#include <string>

namespace kserver {

class KelvaneServer final {
public:
    struct Config {
        std::string contentDir;
        std::string webDir; // the browser build, served under /play/ ("": none)
        std::string dataDir;
        ServerClock clock;
        HttpServer::Limits limits;
        RateLimiter::Limits posts;
        /** The secret the codes of saved slots are hashed with (never logged). */
        std::string cloudKey;
        GuessLimiter::Limits guesses;
    };

    KelvaneServer(Store& store, Config config);

    /** Writes or publishes the activity files; then binds. The port, or -1. */
    int start(const std::string& host, int port);
    /** Serves until stop(); false when the server could not run. */
    bool run();
    void stop();
    bool running() const { return m_http.is_running(); }

    /** Highest total a rank post may carry: normal levels (difficulty 0) and the race (1). */
    static constexpr int64_t kMaxScore[2] = {600 * 1000, 9 * 10 * 1000};
    /** Entries of the ranking page. */
    static constexpr int kRankPageSize = 100;
    /** The largest save slot kept, and how long it is kept. */
    static constexpr size_t kMaxCloudSlotBytes = 64 * 1024;
    static constexpr int64_t kCloudSlotSeconds = 30LL * 24 * 3600;
    /** The largest body of a fetch (a code, perhaps with separators and spaces). */
    static constexpr size_t kMaxCodeBodyBytes = 64;
    /** The HTTP limits with the bodies of the slot endpoints read. */
    static HttpServer::Limits withCloudBodies(HttpServer::Limits limits);

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    // False (answered 405) when the method is not one of `methods` (comma-separated).
    bool allow(const httplib::Request& req, httplib::Response& res, const char* methods);

    void serverDate(const httplib::Request& req, httplib::Response& res);
    void activity(const httplib::Request& req, httplib::Response& res, const std::string& appKey, bool test);
    void index(const httplib::Request& req, httplib::Response& res);
    void notify(const httplib::Request& req, httplib::Response& res);
    void countdown(const httplib::Request& req, httplib::Response& res);
    void rankPost(const httplib::Request& req, httplib::Response& res);
    void rankPage(const httplib::Request& req, httplib::Response& res);
    void cloudSave(const httplib::Request& req, httplib::Response& res);
    void cloudLoad(const httplib::Request& req, httplib::Response& res);
    void metrics(const httplib::Request& req, httplib::Response& res);
    void health(const httplib::Request& req, httplib::Response& res);
    // False (answered 429 with Retry-After) when a post of `device` from this address is over a limit.
    bool withinLimits(const httplib::Request& req, httplib::Response& res, const std::string& device);
    void storeFailed(httplib::Response& res);

    Store& m_store;
    Config m_config;
    Metrics m_metrics;
    RateLimiter m_limiter;
    GuessLimiter m_guesses;
    ContentTree m_content;
    WebSite m_web;
    RaceCatalogue m_races;
    ActivitySettings m_activity;
    HttpServer m_http;
};

} // namespace kserver
