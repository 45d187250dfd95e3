// Endpoints of the game's web services. Every parameter is checked before anything is stored; a
// refused request stores nothing and is answered 400 with its reason on one line.
#include "server/KelvaneServer.h"

#include "server/CloudCodes.h"
#include "server/RankPage.h"
#include "server/RequestParams.h"
#include "server/ServerLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace kserver {

namespace {

using Form = RequestParams::Form;

// Answers the game's HTTP requests: handle picks a handler by path, and each handler with a route
// of its own runs only after allow has accepted the method. A handler reads its parameters through
// RequestParams, asks the store or the activity settings, and replies with JSON, plain text or
// HTML. Clear notices, rank posts and slot saves also pass withinLimits before the store is
// written, while a slot fetch has a separate limiter for wrong codes. A store failure is counted
// and answered 503. start must come before run, since run listens on the port that start has
// bound.
void replyJson(httplib::Response& res, const nlohmann::ordered_json& j)
{
    res.status = 200;
    res.set_content(j.dump(), "application/json; charset=utf-8");
}

// The race-mode clear a notice or a countdown is about.
struct ClearKey {
    std::string game;
    std::string id;
    int64_t mode = 0;
    int64_t slot = 0;
};

// Reads the clear's parameters; false after refusing the request when one is missing or bad.
bool readClearKey(const httplib::Request& req, httplib::Response& res, ClearKey* key)
{
    RequestParams params(req);
    // The tests stop at the first one that fails, so later fields keep their defaults and the key
    // must not be used after a false return. The parameter "level" fills mode, from 0 to
    // kModeCount - 1, and "cundang" fills slot, from 1 to 3; these ranges make the callers' casts
    // to int harmless.
    if (!params.text("game", Form::Key, &key->game) || !params.text("id", Form::Id, &key->id) ||
        !params.integer("level", 0, ActivityConfig::kModeCount - 1, &key->mode) ||
        !params.integer("cundang", 1, 3, &key->slot)) {
        HttpServer::refuse(res, 400, params.reason());
        return false;
    }
    return true;
}

} // namespace

// Members are built in the order the class declares them, not the order of this list. m_config has
// to come first because the others read it after the argument was moved from, and m_content has to
// precede m_races, which takes its root. m_http is last, so the objects its handler reaches
// through this exist before it and are destroyed after it.
KelvaneServer::KelvaneServer(Store& store, Config config)
    : m_store(store),
      m_config(std::move(config)),
      m_limiter(m_config.posts),
      m_guesses(m_config.guesses),
      m_content(m_config.contentDir),
      m_web(m_config.webDir),
      m_races(m_content.root()),
      m_activity(store, m_config.dataDir),
      m_http(withCloudBodies(m_config.limits), m_metrics, [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); })
{
}

HttpServer::Limits KelvaneServer::withCloudBodies(HttpServer::Limits limits)
{
    // The limits are held per path, so a new endpoint that reads a body of its own needs an entry
    // here. A save may bring 64 * 1024 = 65536 bytes, a load only 64.
    limits.bodyPaths["/cloud/save"] = kMaxCloudSlotBytes;
    limits.bodyPaths["/cloud/load"] = kMaxCodeBodyBytes;
    return limits;
}

int KelvaneServer::start(const std::string& host, int port)
{
    // A folder that was named but cannot be used is logged and does not stop the start; the other
    // endpoints still work without it. An empty setting means that none was wanted and logs
    // nothing.
    if (!m_config.contentDir.empty() && !m_content.enabled()) {
        ServerLog::error("content: cannot use " + m_config.contentDir + " as the content folder; no files are served");
    }
    if (!m_config.webDir.empty() && !m_web.enabled()) {
        ServerLog::error("web: cannot use " + m_config.webDir + " as the site folder; nothing is served under /play/");
    }
    // The activity settings are started before the port is bound, so no request can reach them
    // earlier.
    m_activity.start();
    return m_http.bindTo(host, port);
}

bool KelvaneServer::run()
{
    return m_http.listen_after_bind();
}

void KelvaneServer::stop()
{
    m_http.stop();
}

bool KelvaneServer::allow(const httplib::Request& req, httplib::Response& res, const char* methods)
{
    // Commas are put round both the list and the method so that only whole names match:
    // ",GET,HEAD," contains ",GET," but not ",HEA,". The list must therefore be written without
    // spaces.
    const std::string list = std::string(",") + methods + ",";
    if (list.find("," + req.method + ",") != std::string::npos) {
        return true;
    }
    res.set_header("Allow", methods);
    HttpServer::refuse(res, 405, std::string("method not allowed (use ") + methods + ")");
    return false;
}

void KelvaneServer::storeFailed(httplib::Response& res)
{
    // Counting and refusing are kept together here, so a handler calls this once and returns
    // without writing anything else to the reply.
    m_metrics.storeError();
    HttpServer::refuse(res, 503, "the database is not available");
}

bool KelvaneServer::withinLimits(const httplib::Request& req, httplib::Response& res, const std::string& device)
{
    using namespace std::chrono;
    // The limiter is given steady time rather than the server's clock, so setting the system time
    // forwards or backwards neither frees nor blocks a client.
    const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const RateLimiter::Verdict v = m_limiter.admit(HttpServer::addressKey(req.remote_addr), device, now);
    if (!v.limit) {
        return true;
    }
    m_metrics.rateLimited(v.limit);
    res.set_header("Retry-After", std::to_string(v.retryAfterSeconds));
    // The limit's name is compared as a std::string because comparing the pointers would compare
    // addresses. Any name other than the two tested gets the text about new ids, so a further
    // limit needs its own case here.
    const std::string what = std::string(v.limit) == "posts_per_device"    ? "too many posts for this device"
                             : std::string(v.limit) == "posts_per_address" ? "too many posts from this address"
                                                                           : "too many new ids from this address";
    HttpServer::refuse(res, 429, what + "; retry in " + std::to_string(v.retryAfterSeconds) + " s");
    return false;
}

void KelvaneServer::handle(const httplib::Request& req, httplib::Response& res)
{
    // Routes are tried from top to bottom and the first match returns, even when allow has refused
    // the method. The content tree has to stay last, since it takes every GET or HEAD that is
    // left, and a route placed below it would see only other methods.
    const std::string& path = req.path;
    if (path == "/metrics") {
        HttpServer::endpoint("metrics");
        if (allow(req, res, "GET,HEAD")) {
            metrics(req, res);
        }
        return;
    }
    if (path == "/healthz") {
        HttpServer::endpoint("healthz");
        if (allow(req, res, "GET,HEAD")) {
            health(req, res);
        }
        return;
    }
    if (path == "/app/nowtime.php") {
        HttpServer::endpoint("date");
        if (allow(req, res, "GET,HEAD")) {
            serverDate(req, res);
        }
        return;
    }
    static const std::string kActivity = "/activity/";
    if (path.compare(0, kActivity.size(), kActivity) == 0) {
        // The key is one segment of the address as sent: split before decoding, so an encoded '/'
        // in a key is part of the (then malformed) key rather than a separator.
        const std::string raw = req.target.substr(0, req.target.find('?'));
        // For "/activity/abc/newyear" the search starts at index 10, just after the prefix, and
        // finds the slash at 13, which leaves "abc" as the key and "/newyear" as the tail. Without
        // a second slash the tail is empty and matches neither name, so the subtraction below
        // never works with npos.
        const size_t slash = raw.find('/', kActivity.size());
        const std::string tail = slash == std::string::npos ? std::string() : raw.substr(slash);
        // The prefix is compared again on the undecoded address, because the decoded path may
        // match where the raw one has an escape in the prefix, and the offsets would then be
        // wrong. Such a request goes on to the routes below.
        if (raw.compare(0, kActivity.size(), kActivity) == 0 && (tail == "/newyear" || tail == "/newyeartest")) {
            HttpServer::endpoint(tail == "/newyear" ? "activity" : "activity_test");
            // The false argument keeps a '+' in the key as it is instead of turning it into a
            // space. The key is validated after decoding, so escapes cannot carry a forbidden
            // character past the check.
            const std::string key = httplib::detail::decode_url(raw.substr(kActivity.size(), slash - kActivity.size()), false);
            if (!RequestParams::valid(key, Form::Key)) {
                HttpServer::refuse(res, 400, "malformed application key in the path");
            } else if (allow(req, res, "POST")) {
                activity(req, res, key, tail == "/newyeartest");
            }
            return;
        }
    }
    if (path == "/index.php") {
        HttpServer::endpoint("index");
        if (allow(req, res, "POST")) {
            index(req, res);
        }
        return;
    }
    if (path == "/service/setusernews.php") {
        HttpServer::endpoint("rank_post");
        if (allow(req, res, "POST")) {
            rankPost(req, res);
        }
        return;
    }
    if (path == "/rank") {
        HttpServer::endpoint("rank_page");
        if (allow(req, res, "GET,HEAD")) {
            rankPage(req, res);
        }
        return;
    }
    if (path == "/cloud/save" || path == "/cloud/load") {
        const bool save = path == "/cloud/save";
        HttpServer::endpoint(save ? "cloud_save" : "cloud_load");
        if (allow(req, res, "POST")) {
            save ? cloudSave(req, res) : cloudLoad(req, res);
        }
        return;
    }
    // The site is asked only when its folder is usable; otherwise its paths fall through to the
    // content tree like any other.
    if (m_web.enabled() && WebSite::claims(path)) {
        HttpServer::endpoint("web");
        if (allow(req, res, "GET,HEAD")) {
            m_web.serve(req, res);
        }
        return;
    }
    if (req.method == "GET" || req.method == "HEAD") {
        HttpServer::endpoint("content");
        m_content.serve(req, res);
        return;
    }
    HttpServer::refuse(res, 404, "not found");
}

void KelvaneServer::serverDate(const httplib::Request&, httplib::Response& res)
{
    res.status = 200;
    res.set_content(ServerClock::localDate(m_config.clock.now()), "text/plain; charset=utf-8");
}

void KelvaneServer::activity(const httplib::Request&, httplib::Response& res, const std::string& appKey, bool test)
{
    const ActivityConfig c = m_activity.current(test);
    const int64_t now = m_config.clock.now();
    int64_t begin = 0;
    int64_t end = 0;
    // The window is half open: a request at begin is in time, one at end is not. countdown applies
    // the same test, and the two must agree or the game would be told of an open event with no
    // time left.
    c.window(now, &begin, &end);
    const bool inTime = c.enabled && now >= begin && now < end;
    const int64_t week = ServerClock::weekNumber(now);

    std::string modeNum;
    for (int mode : c.modes) {
        modeNum += (modeNum.empty() ? "" : ",") + std::to_string(mode);
    }
    nlohmann::ordered_json j;
    // Without a configured id the window's first day serves as one, with its dashes removed:
    // 2031-02-04 becomes 20310204. The id thus stays the same throughout a window and changes with
    // its begin date.
    std::string windowDay = ServerClock::localDate(begin);
    windowDay.erase(std::remove(windowDay.begin(), windowDay.end(), '-'), windowDay.end());
    j["id"] = c.id.empty() ? windowDay : c.id;
    j["title"] = c.title;
    j["content"] = c.content;
    j["desc"] = c.desc;
    j["beginTime"] = ServerClock::localDateTime(begin);
    j["endTime"] = ServerClock::localDateTime(end);
    j["mode_count"] = std::to_string(c.modes.size());
    j["mode_num"] = modeNum;
    for (int mode = 0; mode < ActivityConfig::kModeCount; ++mode) {
        int package = 0;
        // A package fixed in the settings wins over the rotation, and it is not checked against
        // what the content holds. A mode with neither a fixed package nor any in the content
        // reports 0.
        auto fixed = c.packages.find(mode);
        if (fixed != c.packages.end()) {
            package = fixed->second;
        } else {
            // One step per week through the packages the content holds.
            const std::vector<int> have = m_races.packages(mode);
            if (!have.empty()) {
                // The double remainder keeps the index in range for a negative week too. With
                // three packages, week 10 gives index 1, and week -1 gives -1, then 2, then 2. The
                // number sent is the entry at that index, not the index itself, and adding a pack
                // to the content can shift the current week's choice.
                const int64_t n = static_cast<int64_t>(have.size());
                package = have[static_cast<size_t>(((week % n) + n) % n)];
            }
        }
        j[ActivityConfig::packageField(mode)] = std::to_string(package);
    }
    j["inTime"] = inTime ? 1 : 0;
    replyJson(res, j);
    HttpServer::note(std::string(test ? "test activity" : "activity") + " app=" + appKey +
                     " inTime=" + (inTime ? "1" : "0"));
}

void KelvaneServer::index(const httplib::Request& req, httplib::Response& res)
{
    RequestParams params(req);
    std::string action;
    if (!params.text("action", Form::Key, &action)) {
        HttpServer::refuse(res, 400, params.reason());
        return;
    }
    // Both actions share this path, so each sets its own endpoint name before its handler runs.
    // The action strings are matched exactly, and "getCoundown" is the spelling requests must use.
    if (action == "Kelvane.notify") {
        HttpServer::endpoint("notify");
        notify(req, res);
    } else if (action == "Kelvane.getCoundown") {
        HttpServer::endpoint("countdown");
        countdown(req, res);
    } else {
        HttpServer::refuse(res, 400, "unknown action");
    }
}

void KelvaneServer::notify(const httplib::Request& req, httplib::Response& res)
{
    ClearKey key;
    // The parameters are read first, so a malformed notice is refused before the limiter sees it,
    // and the id handed to the limiter has already been checked.
    if (!readClearKey(req, res, &key) || !withinLimits(req, res, key.id)) {
        return;
    }
    if (!m_store.recordClear(key.game, key.id, static_cast<int>(key.mode), static_cast<int>(key.slot),
                             m_config.clock.now())) {
        storeFailed(res);
        return;
    }
    replyJson(res, {{"result", "ok"}});
    HttpServer::note("clear game=" + key.game + " mode=" + std::to_string(key.mode) +
                     " slot=" + std::to_string(key.slot));
}

void KelvaneServer::countdown(const httplib::Request& req, httplib::Response& res)
{
    ClearKey key;
    if (!readClearKey(req, res, &key)) {
        return;
    }
    int64_t clearedAt = 0;
    bool found = false;
    if (!m_store.lastClear(key.game, key.id, static_cast<int>(key.mode), static_cast<int>(key.slot), &clearedAt,
                           &found)) {
        storeFailed(res);
        return;
    }
    const ActivityConfig c = m_activity.current(false);
    const int64_t now = m_config.clock.now();
    // The lock runs for lockSeconds from the last clear. With a clear at 1000 and a lock of 600, a
    // request at 1200 gets 400 and one at 2000 gets 0 instead of -400. No recorded clear also
    // means 0, which is why found is tested and clearedAt alone is not trusted.
    const int64_t wait = found ? std::max<int64_t>(0, clearedAt + c.lockSeconds - now) : 0;
    int64_t begin = 0;
    int64_t end = 0;
    c.window(now, &begin, &end);
    const int64_t left = c.enabled && now >= begin && now < end ? end - now : 0;
    nlohmann::ordered_json data;
    // The two values differ in type: countdown goes out as a number and leftTime as a string. Both
    // are in seconds.
    data["countdown"] = wait;
    data["leftTime"] = std::to_string(left);
    replyJson(res, {{"data", data}});
    HttpServer::note("countdown game=" + key.game + " mode=" + std::to_string(key.mode) +
                     " slot=" + std::to_string(key.slot));
}

void KelvaneServer::rankPost(const httplib::Request& req, httplib::Response& res)
{
    RequestParams params(req);
    std::string id;
    std::string name;
    std::string game;
    std::string sort = "desc";
    int64_t difficulty = 0;
    int64_t top = 0;
    // The order matters: difficulty must have passed its range check of 0 to 1 before it indexes
    // kMaxScore. A total of 90001 is accepted for difficulty 0, whose bound is 600000, and refused
    // for difficulty 1, whose bound is 90000.
    if (!params.text("id", Form::Id, &id) || !params.text("name", Form::Name, &name) ||
        !params.text("game", Form::Key, &game) || !params.integer("difficulty", 0, 1, &difficulty) ||
        !params.integer("top", 0, kMaxScore[difficulty], &top) || !params.choice("sort", "desc", &sort)) {
        HttpServer::refuse(res, 400, params.reason());
        return;
    }
    if (!withinLimits(req, res, id)) {
        return;
    }
    int64_t best = 0;
    if (!m_store.postScore(game, static_cast<int>(difficulty), id, name, top, m_config.clock.nowMillis(), &best)) {
        storeFailed(res);
        return;
    }
    replyJson(res, {{"result", "ok"}, {"best", best}});
    HttpServer::note("rank game=" + game + " difficulty=" + std::to_string(difficulty));
}

void KelvaneServer::rankPage(const httplib::Request& req, httplib::Response& res)
{
    RequestParams params(req);
    std::string game;
    std::string id;
    std::string format = "html";
    int64_t difficulty = 0;
    if (!params.text("game", Form::Key, &game) || !params.integer("difficulty", 0, 1, &difficulty) ||
        !params.choice("format", "html,json", &format)) {
        HttpServer::refuse(res, 400, params.reason());
        return;
    }
    // The id is optional, so it is validated only when present; an id that is present but
    // malformed refuses the whole page. Without one, asking stays empty.
    if (params.has("id") && !params.text("id", Form::Id, &id)) {
        HttpServer::refuse(res, 400, params.reason());
        return;
    }
    RankPage page;
    page.game = game;
    page.difficulty = static_cast<int>(difficulty);
    page.asking = id;
    if (!m_store.rankPage(game, page.difficulty, kRankPageSize, id, &page.top, &page.players, &page.you,
                          &page.ranked)) {
        storeFailed(res);
        return;
    }
    res.status = 200;
    if (format == "json") {
        res.set_content(page.json(), "application/json; charset=utf-8");
    } else {
        res.set_content(page.html(), "text/html; charset=utf-8");
    }
    HttpServer::note("ranking game=" + game + " difficulty=" + std::to_string(difficulty) + " format=" + format);
}

void KelvaneServer::cloudSave(const httplib::Request& req, httplib::Response& res)
{
    // The server keeps the slot as it came: the game checks every guard of it before it replaces
    // anything. Here only its kind, so nothing but a save slot takes up room.
    const nlohmann::json doc = nlohmann::json::parse(req.body, nullptr, false);
    // Each contains test must stand before the access to its key, because operator[] on a const
    // json object does not tolerate a missing key. The parse is told not to throw and marks bad
    // input as discarded instead. The version has to be an integer: 1 passes, while 1.0 and "1" do
    // not.
    if (req.body.empty() || doc.is_discarded() || !doc.is_object() || !doc.contains("format") ||
        doc["format"] != "kelvane save slot" || !doc.contains("version") || !doc["version"].is_number_integer()) {
        HttpServer::refuse(res, 400, "the body is not a save slot");
        return;
    }
    // Saves count as posts of the address (its own device bucket), as rank posts do.
    if (!withinLimits(req, res, "cloud:" + HttpServer::addressKey(req.remote_addr))) {
        return;
    }
    const int64_t now = m_config.clock.now();
    int64_t removed = 0;
    // Expired slots are cleared on each accepted save, before the new one is stored. A failure
    // here refuses the save as well.
    if (!m_store.removeExpiredCloudSlots(now, &removed)) {
        storeFailed(res);
        return;
    }
    // Two codes alike are all but impossible; should one come, a fresh one is drawn.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string code = CloudCodes::generate();
        // The store receives only the keyed hash, while the plain code goes back in the reply. An
        // empty code or hash ends the request, so no slot is filed under an empty key.
        const std::string hash = code.empty() ? std::string() : CloudCodes::keyedHash(m_config.cloudKey, code);
        if (hash.empty()) {
            HttpServer::refuse(res, 500, "no code could be made");
            return;
        }
        bool stored = false;
        if (!m_store.putCloudSlot(hash, req.body, now, now + kCloudSlotSeconds, &stored)) {
            storeFailed(res);
            return;
        }
        if (stored) {
            nlohmann::ordered_json j;
            j["code"] = CloudCodes::display(code);
            j["expires"] = ServerClock::localDateTime(now + kCloudSlotSeconds);
            j["expiresAt"] = now + kCloudSlotSeconds;
            replyJson(res, j);
            HttpServer::note("cloud save " + std::to_string(req.body.size()) + "B" +
                             (removed > 0 ? " expired=" + std::to_string(removed) : std::string()));
            return;
        }
    }
    HttpServer::refuse(res, 500, "no free code could be made");
}

void KelvaneServer::cloudLoad(const httplib::Request& req, httplib::Response& res)
{
    using namespace std::chrono;
    const std::string address = HttpServer::addressKey(req.remote_addr);
    const int64_t steady = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Once admit has let a request through, every way out below calls settle exactly once for the
    // same address. A new early return has to do so too.
    if (const int wait = m_guesses.admit(address, steady); wait > 0) {
        m_metrics.rateLimited("cloud_wrong_codes");
        res.set_header("Retry-After", std::to_string(wait));
        HttpServer::refuse(res, 429, "too many wrong codes from this address; retry in " + std::to_string(wait) + " s");
        return;
    }
    std::string code;
    if (!CloudCodes::normalise(req.body, &code)) {
        // A body that is no code at all counts as a wrong guess, just like a code that finds
        // nothing.
        m_guesses.settle(address, false);
        HttpServer::refuse(res, 400, "the body is not a code");
        return;
    }
    std::string slot;
    bool found = false;
    if (!m_store.cloudSlot(CloudCodes::keyedHash(m_config.cloudKey, code), m_config.clock.now(), &slot, &found)) {
        // The database's trouble is not the client's guess.
        m_guesses.settle(address, true);
        storeFailed(res);
        return;
    }
    m_guesses.settle(address, found);
    if (!found) {
        // The 30 days in this text are written out by hand and have to be changed together with
        // kCloudSlotSeconds.
        HttpServer::refuse(res, 404, "no save slot under this code (mistyped, or older than 30 days)");
        return;
    }
    res.status = 200;
    res.set_content(slot, "application/json; charset=utf-8");
    HttpServer::note("cloud load " + std::to_string(slot.size()) + "B");
}

void KelvaneServer::metrics(const httplib::Request&, httplib::Response& res)
{
    res.status = 200;
    // These gauges are read at the moment of the request and handed over, since the counters
    // object knows nothing of the configuration or the workers.
    res.set_content(m_metrics.text({{"kelvane_workers", static_cast<double>(m_config.limits.threads)},
                                    {"kelvane_workers_busy", static_cast<double>(m_http.workersBusy())},
                                    {"kelvane_requests_waiting_for_worker",
                                     static_cast<double>(m_http.requestsWaiting())}}),
                    "text/plain; version=0.0.4; charset=utf-8");
}

void KelvaneServer::health(const httplib::Request&, httplib::Response& res)
{
    // The cheapest question the store can answer: how many players a game nobody plays has.
    int64_t players = 0;
    if (!m_store.playerCount("healthz", 0, &players)) {
        m_metrics.storeError();
        HttpServer::refuse(res, 503, "the database is not available");
        return;
    }
    res.status = 200;
    res.set_content("ok\n", "text/plain; charset=utf-8");
}

} // namespace kserver
