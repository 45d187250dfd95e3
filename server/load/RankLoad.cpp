// Rank update load: one thread per client, each with a keep-alive connection.
#include "server/load/RankLoad.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace kserver {

// Drives many client threads that post random scores over HTTP to one or more local server
// processes, then judges a stored ranking against what was sent. Each thread keeps its own
// counters and per-player maps of the highest score sent and confirmed, and merges them into one
// shared Result under a mutex as its last step. The caller hands that Result to check() with an
// export of the store. An update may be stored although its answer was lost, so the check allows a
// range per player, from highest confirmed to highest sent.
std::string RankLoad::playerId(int n)
{
    return "player-" + std::to_string(n);
}

// Blocks until every client has finished. `ports` needs at least one entry, since clients choose a
// server modulo its size, and both callbacks run on the client threads, several at once, so they
// must be thread-safe.
RankLoad::Result RankLoad::run(const std::vector<int>& ports, const std::function<void(int64_t)>& onProgress,
                               const std::function<bool(int)>& isDown)
{
    Result result;
    std::mutex mutex;
    std::atomic<int64_t> answered{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    const int n = static_cast<int>(ports.size());
    for (int c = 0; c < m_options.clients; ++c) {
        threads.emplace_back([&, c] {
            // The same seed gives each client the same players and scores again. The factor keeps
            // runs apart: seed 1 with client 3 gives 1000006, seed 2 with client 0 gives 2000006.
            std::mt19937_64 random(m_options.seed * 1000003ull + static_cast<unsigned>(c));
            std::uniform_int_distribution<int> pickPlayer(0, m_options.players - 1);
            std::uniform_int_distribution<int64_t> pickScore(0, m_options.maxScore);
            std::map<std::string, int64_t> sent;
            std::map<std::string, int64_t> confirmed;
            int64_t localSent = 0, localAnswered = 0, localFailed = 0, localRetried = 0, localWrong = 0,
                    localSurvivor = 0;
            std::vector<std::string> localErrors;
            int server = c % n;
            auto client = std::make_unique<httplib::Client>("127.0.0.1", ports[static_cast<size_t>(server)]);
            auto configure = [&] {
                client->set_keep_alive(true);
                // Generous: under a sanitizer build on a busy machine a connect can wait seconds.
                client->set_connection_timeout(10, 0);
                client->set_read_timeout(20, 0);
                client->set_write_timeout(20, 0);
            };
            configure();
            for (int u = 0; u < m_options.updatesPerClient; ++u) {
                const std::string id = playerId(m_options.firstPlayer + pickPlayer(random));
                const int64_t score = pickScore(random);
                const std::string path = "/service/setusernews.php?id=" + id + "&name=" + id +
                                         "&top=" + std::to_string(score) +
                                         "&difficulty=" + std::to_string(m_options.difficulty) +
                                         "&game=" + m_options.game + "&sort=desc";
                ++localSent;
                // Recorded before the post, because a request whose answer never arrives may still
                // have been stored. A new entry starts at 0, which no score is below.
                int64_t& best = sent[id];
                best = std::max(best, score);
                // One deadline covers all servers tried for this update. It is looked at only
                // after a failed attempt, so a slow attempt can run past it.
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.retryMillis);
                bool done = false;
                bool freshRetry = false;
                // Each update leaves this loop counted once, as answered or as failed, so sent
                // equals answered plus failed.
                while (!done) {
                    auto res = client->Post(path.c_str());
                    if (res && res->status == 200) {
                        // Parsing without exceptions turns a malformed body into a value that is
                        // no object, which counts as a wrong best instead of ending the thread
                        // with an exception.
                        const nlohmann::json j = nlohmann::json::parse(res->body, nullptr, false);
                        if (!j.is_object() || !j.contains("best") || !j["best"].is_number_integer() ||
                            j["best"].get<int64_t>() < score) {
                            ++localWrong;
                        }
                        // Any 200 counts as confirmed, even with a wrong best, so check() still
                        // demands that the score was stored.
                        int64_t& ok = confirmed[id];
                        ok = std::max(ok, score);
                        ++localAnswered;
                        const int64_t total = ++answered;
                        if (onProgress) {
                            onProgress(total);
                        }
                        done = true;
                        break;
                    }
                    // A kept-alive connection the server closed just as the request went out fails
                    // without an answer; HTTP clients send such a request again on a new connection
                    // (curl does), and so does this one, once, before it counts as an error.
                    if (!res && !freshRetry) {
                        // Set once per update, not per server: after moving on, a failure at the
                        // next server is counted at once.
                        freshRetry = true;
                        client = std::make_unique<httplib::Client>("127.0.0.1", ports[static_cast<size_t>(server)]);
                        configure();
                        continue;
                    }
                    // Without an `isDown` callback, every failure that gets here counts as a
                    // survivor error.
                    const bool down = isDown && isDown(server);
                    if (res) {
                        // A real answer other than 200 is a failure, never retried.
                        ++localFailed;
                        if (!down) {
                            ++localSurvivor;
                        }
                        if (localErrors.size() < 3) {
                            localErrors.push_back("status " + std::to_string(res->status) + ": " + res->body);
                        }
                        done = true;
                        break;
                    }
                    if (!down) {
                        ++localSurvivor;
                        if (localErrors.size() < 3) {
                            localErrors.push_back("server " + std::to_string(server) + ": " +
                                                  httplib::to_string(res.error()));
                        }
                    }
                    if (std::chrono::steady_clock::now() >= deadline) {
                        ++localFailed;
                        done = true;
                        break;
                    }
                    ++localRetried;
                    // With 3 servers, 2 is followed by 0. With one server the index stays 0, so
                    // the client keeps reconnecting to the same port until it answers or the
                    // deadline passes.
                    server = (server + 1) % n;
                    client = std::make_unique<httplib::Client>("127.0.0.1", ports[static_cast<size_t>(server)]);
                    configure();
                    std::this_thread::sleep_for(std::chrono::milliseconds(n > 1 ? 1 : 10));
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            result.sent += localSent;
            result.answered += localAnswered;
            result.failed += localFailed;
            result.retried += localRetried;
            result.wrongBest += localWrong;
            result.survivorErrors += localSurvivor;
            // Clients share the players, so the maps merge by maximum: 300 from one client and 700
            // from another give 700.
            for (auto& [id, v] : sent) {
                int64_t& m = result.maxSent[id];
                m = std::max(m, v);
            }
            for (auto& [id, v] : confirmed) {
                int64_t& m = result.maxAnswered[id];
                m = std::max(m, v);
            }
            for (auto& e : localErrors) {
                if (result.errors.size() < 10) {
                    result.errors.push_back(e);
                }
            }
        });
    }
    // The threads hold references to locals of this function, so all must be joined before the
    // result is read or returned.
    for (auto& t : threads) {
        t.join();
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// With 500 confirmed and 700 sent, a stored 500 to 700 passes, while 450 or 800 is a problem; with
// `exact` only 700 passes.
std::vector<std::string> RankLoad::check(const Result& result, const std::map<std::string, int64_t>& stored, bool exact)
{
    std::vector<std::string> problems;
    for (const auto& [id, sentMax] : result.maxSent) {
        auto it = stored.find(id);
        auto ok = result.maxAnswered.find(id);
        // Zero is a possible score, so -1 stands for a player with no confirmed update. Such a
        // player may be absent from the store unless `exact` is set.
        const int64_t confirmed = ok == result.maxAnswered.end() ? -1 : ok->second;
        if (it == stored.end()) {
            if (confirmed >= 0 || exact) {
                problems.push_back(id + ": not stored (sent up to " + std::to_string(sentMax) + ", confirmed " +
                                   std::to_string(confirmed) + ")");
            }
            continue;
        }
        if (it->second < confirmed || it->second > sentMax || (exact && it->second != sentMax)) {
            problems.push_back(id + ": stored " + std::to_string(it->second) + ", confirmed up to " +
                               std::to_string(confirmed) + ", sent up to " + std::to_string(sentMax));
        }
    }
    // Every stored id must come from this load, so `stored` must not include players from
    // elsewhere.
    for (const auto& [id, score] : stored) {
        if (!result.maxSent.count(id)) {
            problems.push_back(id + ": stored " + std::to_string(score) + " but never sent");
        }
    }
    return problems;
}

} // namespace kserver
