// The runs with nginx: the many-machine layout behind it, and the side-by-side comparison with it.
#include "server/load/LoadScenarios.h"

#include "server/load/NginxFront.h"
#include "server/load/ServerFleet.h"
#include "server/store/StoreFactory.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace kserver {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds to `digits` decimals, so fixed(1234.6) gives "1235". snprintf cuts a text that would not
// fit the 64 bytes instead of writing past them.
std::string fixed(double v, int digits = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

const std::vector<std::string> kUnlimited = {"--connections-per-address", "0", "--posts-per-device", "0",
                                             "--posts-per-address",       "0", "--ids-per-address",  "0"};

// What one measure gave on one server in one round.
struct Sample {
    double rate = 0; // requests/s or MB/s
    double p50 = 0;  // reply times, ms
    double p99 = 0;
    // Requests without a reply, with a status other than 200 or with an unexpected body size. They
    // still count in the rate and the reply times, so the other figures mean little when this is
    // not 0.
    int failed = 0;
    double load = 0; // the machine's one-minute load average when it started
    // Text of the first failure recorded, empty when none failed.
    std::string error;
};

// The one-minute load average (/proc/loadavg), 0 where there is none.
double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    // Without the file the read fails and leaves this 0.
    double one = 0;
    in >> one;
    return one;
}

// Picks a value by rank, without interpolating. It reorders the caller's vector but keeps the same
// values, so it can be called again on it for another percentile. An empty vector gives 0.
double percentile(std::vector<double>& v, double p)
{
    if (v.empty()) {
        return 0;
    }
    // With 24 values and p = 0.99, 23.76 is cut to index 23, the largest; 10 values and p = 0.5
    // give index 5, the sixth smallest. The min keeps p = 1 inside the vector.
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    // Puts only the k-th smallest value in its final place, which is cheaper than sorting every
    // reply time.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// `clients` keep-alive clients each sending `perClient` requests made by `path(client, i)` (POST
// when `post`), every reply timed; rate in requests/s, or MB/s when `megabytes`.
Sample timedLoad(int port, int clients, int perClient, bool post, bool megabytes, size_t expectSize,
                 const std::function<std::string(int, int)>& path)
{
    // One list per client, sized before the threads start and not resized while they run, so each
    // thread appends to its own list without a lock.
    std::vector<std::vector<double>> times(static_cast<size_t>(clients));
    std::atomic<int64_t> bytes{0};
    std::atomic<int> failed{0};
    std::mutex errorMutex;
    std::string firstError;
    // `ready` and `go` form a starting gate: each thread reports in and then spins until all of
    // them are there, so thread creation stays out of the measured time.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    Clock::time_point start;
    // Read before the client threads exist, so the figure shows how busy the machine was
    // beforehand and not the load this run makes.
    const double load = loadAverage();
    for (int c = 0; c < clients; ++c) {
        // `c` is copied because the loop goes on changing it. Everything else is taken by
        // reference, which holds because all threads are joined before this function returns.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_connection_timeout(10, 0);
            client.set_read_timeout(60, 0);
            auto& mine = times[static_cast<size_t>(c)];
            mine.reserve(static_cast<size_t>(perClient));
            // The client object is set up by now, but httplib connects on the first request, so
            // each client's first reply time includes opening the connection.
            ++ready;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < perClient; ++i) {
                const std::string p = path(c, i);
                size_t got = 0;
                // The path is built before the clock is read; the time then runs until the whole
                // body has arrived. The GET receiver only counts bytes, so large downloads are not
                // collected in memory.
                const auto t0 = Clock::now();
                httplib::Result r =
                    post ? client.Post(p.c_str()) : client.Get(p.c_str(), [&](const char*, size_t n) {
                        got += n;
                        return true;
                    });
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // A POST has no receiver, so its size comes from the stored body, and only when
                // there was a reply at all.
                if (post && r) {
                    got = r->body.size();
                }
                bytes += static_cast<int64_t>(got);
                // An expectSize of 0 turns the size check off, as the rank posts need, having no
                // fixed reply size to compare with.
                if (!r || r->status != 200 || (expectSize && got != expectSize)) {
                    ++failed;
                    std::lock_guard<std::mutex> lock(errorMutex);
                    if (firstError.empty()) {
                        firstError =
                            r ? "status " + std::to_string(r->status) + ", " + std::to_string(got) + " bytes"
                              : httplib::to_string(r.error());
                    }
                }
            }
        });
    }
    while (ready.load() < clients) {
        std::this_thread::yield();
    }
    // Taken before the gate opens, so no request can begin ahead of the clock. The end is read
    // after the joins, so the slowest client sets the duration.
    start = Clock::now();
    go.store(true);
    for (auto& t : threads) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& v : times) {
        all.insert(all.end(), v.begin(), v.end());
    }
    Sample s;
    s.load = load;
    s.failed = failed.load();
    s.error = firstError;
    // A megabyte is 1e6 bytes here. For requests, 3200 reply times in 2 s give 1600 requests/s.
    s.rate = megabytes ? bytes.load() / 1e6 / seconds : static_cast<double>(all.size()) / seconds;
    s.p50 = percentile(all, 0.50);
    s.p99 = percentile(all, 0.99);
    return s;
}

// min / median / max of one figure over the rounds.
struct Spread {
    double min = 0, median = 0, max = 0;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the two middle
// values: {1, 2, 4, 9} gives min 1, median 3, max 9. No values give all zeros.
Spread spread(std::vector<double> v)
{
    Spread s;
    if (v.empty()) {
        return s;
    }
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

std::string show(const Spread& s, int digits)
{
    return fixed(s.min, digits) + " / " + fixed(s.median, digits) + " / " + fixed(s.max, digits);
}

// Binary mode keeps the bytes as they are on disk, for comparing with what was served. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Starts three servers on one database with nginx in front, checks nginx's routing, then runs the
// rank load through nginx while one server is killed. Afterwards the stored scores are read
// straight from the database and compared with what the clients sent. A failed start returns at
// once; later problems are collected, so one run can report several.
LoadScenarios::Report LoadScenarios::cluster(const Setup& setup, RankLoad::Options rank,
                                             const std::string& db)
{
    Report report;
    ServerFleet::Options fo;
    fo.serverBin = setup.serverBin;
    fo.contentDir = setup.contentDir;
    fo.workDir = setup.workDir + "/servers";
    fo.db = db;
    fo.processes = 3;
    // nginx keeps up to 64 idle connections to each process, and opens more under load.
    fo.extraArgs = {"--threads",        std::to_string(rank.clients + 72),
                    "--db-connections", "16",
                    "--trusted-proxy",  "127.0.0.1"};
    fo.extraArgs.insert(fo.extraArgs.end(), kUnlimited.begin(), kUnlimited.end());
    ServerFleet fleet(fo);
    std::string error;
    if (!fleet.start(&error)) {
        report.problems.push_back(error);
        return report;
    }
    NginxFront nginx;
    NginxFront::Options no;
    no.templateFile = setup.nginxTemplate;
    no.contentDir = setup.contentDir;
    // The servers must be running first, as their ports go into nginx's configuration.
    no.upstreamPorts = fleet.ports();
    no.workDir = setup.workDir + "/nginx";
    if (!nginx.start(no, &error)) {
        report.problems.push_back(error);
        return report;
    }

    // nginx serves the tree itself, and keeps the operators' pages to the private side.
    {
        httplib::Client client("127.0.0.1", nginx.port());
        const std::string version = readFile(setup.contentDir + "/kelvane/file.txt");
        auto file = client.Get("/kelvane/file.txt");
        if (!file || file->status != 200 || file->body != version) {
            report.problems.push_back("nginx did not serve /kelvane/file.txt from the content tree");
        }
        // Both pages must answer 404 through nginx; any other status, or no reply, is reported.
        for (const char* privatePath : {"/metrics", "/healthz"}) {
            auto r = client.Get(privatePath);
            if (!r || r->status != 404) {
                report.problems.push_back(std::string("nginx passed ") + privatePath + " on (status " +
                                          (r ? std::to_string(r->status) : std::string("none")) + ")");
            }
        }
        auto date = client.Get("/app/nowtime.php");
        if (!date || date->status != 200 || date->body.size() != 10) {
            report.problems.push_back("nginx did not pass /app/nowtime.php to the servers");
        }
    }

    // One process is killed half-way; the clients only ever talk to nginx and retry as the game
    // does (once, on a fresh connection): nothing is allowed beyond that.
    const int victim = 1;
    // Widened before multiplying, so a large load cannot overflow int. With 200 clients and 50
    // updates each, the kill comes at 5000 answers.
    const int64_t half = static_cast<int64_t>(rank.clients) * rank.updatesPerClient / 2;
    std::atomic<bool> killed{false};
    std::mutex killMutex;
    rank.retryMillis = 0;
    const RankLoad::Result r = RankLoad(rank).run(
        {nginx.port()},
        [&](int64_t answered) {
            // The size test comes first, so early answers leave the flag alone. After that
            // exchange() lets exactly one caller through, even if several clients pass the
            // half-way mark together, and the process is killed once.
            if (answered >= half && !killed.exchange(true)) {
                std::lock_guard<std::mutex> lock(killMutex);
                fleet.kill(victim);
            }
        },
        [](int) { return false; });
    const std::string victimLog = fleet.logTail(victim);
    nginx.stop();
    fleet.stop();
    // Without the kill the run proves nothing about losing a process, so this counts as a problem
    // even when every update succeeded.
    if (!killed.load()) {
        report.problems.push_back("the load ended before the kill");
    }
    if (r.survivorErrors > 0 || r.failed > 0) {
        report.problems.push_back("clients saw " + std::to_string(r.failed) + " failed updates (" +
                                  std::to_string(r.survivorErrors) + " transport errors or error replies)");
    }
    if (r.wrongBest > 0) {
        report.problems.push_back(std::to_string(r.wrongBest) + " replies named a best below the score sent");
    }
    for (const std::string& e : r.errors) {
        report.problems.push_back("client: " + e);
    }
    // The killed process served its share before it died (else the kill tested nothing).
    if (victimLog.find("/service/setusernews.php 200") == std::string::npos) {
        report.problems.push_back("the killed process had served no rank post");
    }
    // Behind the trusted proxy the servers log the client's address, not nginx's.
    StoreOptions so;
    so.db = db;
    so.dataDir = fleet.dataDir(0);
    so.pgConnections = 1;
    std::unique_ptr<Store> store = StoreFactory::open(so, &error);
    std::map<std::string, int64_t> stored;
    if (!store || !store->allScores(rank.game, rank.difficulty, &stored)) {
        report.problems.push_back("cannot read the database: " + error);
        return report;
    }
    const std::vector<std::string> diff = RankLoad::check(r, stored, true);
    // Lists at most 20 differences, so a badly failed run stays readable.
    for (size_t i = 0; i < diff.size() && i < 20; ++i) {
        report.problems.push_back(diff[i]);
    }
    report.lines.push_back("nginx in front of 3 processes on PostgreSQL, process " + std::to_string(victim) +
                           " killed half-way: " + std::to_string(r.answered) + " rank updates in " +
                           fixed(r.seconds, 2) +
                           " s = " + fixed(r.answered / (r.seconds > 0 ? r.seconds : 1)) + " requests/s, " +
                           std::to_string(r.maxSent.size()) + " players, " + std::to_string(r.failed) +
                           " errors seen by clients, every best stored");
    return report;
}

// Runs the same measures on one server process and on nginx, round by round, then reduces each
// figure to its spread over the rounds. Downloads and small GETs run on both sides, rank posts
// only on the server. Slow results become problems only when `targets` is set; failed requests do
// so regardless.
LoadScenarios::Report LoadScenarios::compare(const Setup& setup, const CompareOptions& options)
{
    Report report;
    std::string packPath;
    std::string packBytes;
    if (!largestPack(setup.contentDir, &packPath, &packBytes)) {
        report.problems.push_back("no pack in " + setup.contentDir + "/quillbrook");
        return report;
    }
    const std::string smallPath = "/kelvane/file.txt";
    const size_t smallSize = readFile(setup.contentDir + smallPath).size();

    ServerFleet::Options fo;
    fo.serverBin = setup.serverBin;
    fo.contentDir = setup.contentDir;
    fo.workDir = setup.workDir + "/server";
    // Room for every post client plus 72 more, capped at 1024: 256 clients give 328 threads, 2000
    // give 1024.
    fo.extraArgs = {"--threads", std::to_string(std::min(1024, options.postClients + 72))};
    fo.extraArgs.insert(fo.extraArgs.end(), kUnlimited.begin(), kUnlimited.end());
    ServerFleet fleet(fo);
    std::string error;
    if (!fleet.start(&error)) {
        report.problems.push_back(error);
        return report;
    }
    NginxFront nginx;
    NginxFront::Options no;
    no.templateFile = setup.nginxTemplate;
    no.contentDir = setup.contentDir;
    no.upstreamPorts = fleet.ports();
    no.workDir = setup.workDir + "/nginx";
    no.workers = 0; // one per core, as a machine of its own would run it
    // Like with like: both write a line per request, or (off) nginx writes none as shipped.
    no.accessLog = options.nginxAccessLog;
    if (!nginx.start(no, &error)) {
        report.problems.push_back(error);
        return report;
    }

    struct Measure {
        std::string name;
        bool both; // nginx too (files), or the server's own endpoint only
        bool megabytes;
        std::function<Sample(int port, int round)> run;
    };
    const size_t packSize = packBytes.size();
    std::vector<Measure> measures;
    for (int clients : {1, 16, 64}) {
        // About 150-300 MB a run: long enough for a steady rate, short enough for several rounds.
        const int each = std::max(1, (clients == 1 ? 24 : clients == 16 ? 3 : 1));
        // Makes 24, 48 and 64 downloads for 1, 16 and 64 clients. With so few values the p99 is
        // simply the slowest download. The outer lambda must copy what it uses, since `clients`
        // and `each` are gone when it runs; the inner one may use references because timedLoad
        // joins its threads before returning.
        measures.push_back(
            {"pack downloads, " + std::to_string(clients) + " client" + (clients > 1 ? "s" : ""), true, true,
             [=](int port, int) {
                 return timedLoad(port, clients, each, false, true, packSize,
                                  [&](int, int) { return packPath; });
             }});
    }
    measures.push_back({"small GETs (" + smallPath + "), 16 clients", true, false, [=](int port, int) {
                            return timedLoad(port, 16, options.smallGets, false, false, smallSize,
                                             [&](int, int) { return smallPath; });
                        }});
    // Each client cycles through 50 ids of its own while the score rises: round 3, client 2, i =
    // 53 posts score 53 for "cmp-3-2-3", which had 3 before in that run. The round in the id gives
    // every round new players.
    auto postPath = [](int round, int client, int i) {
        const std::string id =
            "cmp-" + std::to_string(round) + "-" + std::to_string(client) + "-" + std::to_string(i % 50);
        return "/service/setusernews.php?id=" + id + "&name=" + id + "&top=" + std::to_string(i) +
               "&difficulty=0&game=compare&sort=desc";
    };
    measures.push_back({"rank posts, 1 client", false, false, [=](int port, int round) {
                            return timedLoad(port, 1, options.onePosts, true, false, 0,
                                             [=](int c, int i) { return postPath(round, c, i); });
                        }});
    measures.push_back({"rank posts, " + std::to_string(options.postClients) + " clients", false, false,
                        [=](int port, int round) {
                            return timedLoad(port, options.postClients, options.manyPosts, true, false, 0,
                                             [=](int c, int i) { return postPath(round, c, i); });
                        }});

    // samples[measure][0: server, 1: nginx] over the rounds
    std::vector<std::array<std::vector<Sample>, 2>> samples(measures.size());
    for (int round = 0; round < options.rounds; ++round) {
        for (size_t m = 0; m < measures.size(); ++m) {
            // Even rounds run the server first and odd rounds nginx, so neither side always gets
            // the machine in the state the other left behind.
            const bool nginxFirst = round % 2 == 1;
            for (int k = 0; k < 2; ++k) {
                const int which = nginxFirst ? 1 - k : k;
                if (which == 1 && !measures[m].both) {
                    continue;
                }
                Sample s = measures[m].run(which == 0 ? fleet.port(0) : nginx.port(), round);
                if (s.failed > 0) {
                    report.problems.push_back(measures[m].name + (which ? " (nginx)" : " (server)") + ": " +
                                              std::to_string(s.failed) + " failed, " + s.error);
                }
                // Stored even when requests failed, which keeps index r on both sides pointing at
                // the same round; the ratios per round rely on that.
                samples[m][static_cast<size_t>(which)].push_back(s);
            }
        }
    }
    // Stopped before the server it forwards to.
    nginx.stop();
    if (!fleet.stop()) {
        report.problems.push_back("the server did not stop cleanly");
    }

    report.lines.push_back(std::to_string(options.rounds) +
                           " rounds, each measure on both in turn; min / median / max over the rounds; nginx " +
                           (options.nginxAccessLog ? "with" : "without") + " an access log");
    // The member pointer selects which figure to gather, so rate, p50 and p99 share this one loop.
    auto figures = [](const std::vector<Sample>& v, double Sample::*field) {
        std::vector<double> out;
        for (const Sample& s : v) {
            out.push_back(s.*field);
        }
        return spread(out);
    };
    for (size_t m = 0; m < measures.size(); ++m) {
        const Measure& me = measures[m];
        const char* unit = me.megabytes ? " MB/s" : " requests/s";
        const Spread rate = figures(samples[m][0], &Sample::rate);
        const Spread p50 = figures(samples[m][0], &Sample::p50);
        const Spread p99 = figures(samples[m][0], &Sample::p99);
        std::string line = me.name + ": server " + show(rate, 0) + unit + ", p50 " + show(p50, 2) +
                           " ms, p99 " + show(p99, 2) + " ms";
        if (me.both) {
            const Spread nrate = figures(samples[m][1], &Sample::rate);
            const Spread np99 = figures(samples[m][1], &Sample::p99);
            const Spread np50 = figures(samples[m][1], &Sample::p50);
            // The ratio of each round (the two ran a moment apart, under nearly the same load).
            std::vector<double> rateRatios;
            std::vector<double> p99Ratios;
            for (size_t r = 0; r < samples[m][0].size() && r < samples[m][1].size(); ++r) {
                const Sample& a = samples[m][0][r];
                const Sample& b = samples[m][1][r];
                // A rate of 0 on nginx's side is replaced by 1, so a failed round cannot divide by
                // zero. 1200 against 1000 requests/s gives 1.2, and above 1 the server was faster;
                // for p99 below, above 1 means it was slower.
                rateRatios.push_back(a.rate / (b.rate > 0 ? b.rate : 1));
                p99Ratios.push_back(a.p99 / (b.p99 > 0 ? b.p99 : 1));
            }
            line += "; nginx " + show(nrate, 0) + unit + ", p50 " + show(np50, 2) + " ms, p99 " +
                    show(np99, 2) + " ms; server/nginx median rate " +
                    fixed(rate.median / (nrate.median > 0 ? nrate.median : 1), 2) + "x, p99 " +
                    fixed(p99.median / (np99.median > 0 ? np99.median : 1), 2) + "x; per round rate " +
                    show(spread(rateRatios), 2) + "x, p99 " + show(spread(p99Ratios), 2) + "x";
            // Compares medians, so a single disturbed round does not decide. The p99 target after
            // it covers only the pack downloads; small GETs are held to the rate alone.
            if (options.targets && rate.median < nrate.median) {
                report.problems.push_back(me.name + ": the server's median rate is below nginx's");
            }
            if (options.targets && me.megabytes && p99.median > np99.median) {
                report.problems.push_back(me.name + ": the server's median p99 is above nginx's");
            }
        } else if (options.targets) {
            // Matches the name given where the measure was added. If only one of the two texts is
            // changed, the single-client run falls under the many-client rule below.
            if (me.name == "rank posts, 1 client" && p99.median > 1.0) {
                report.problems.push_back(me.name + ": median p99 over 1 ms");
            }
            // With many clients the limit scales with the typical reply: a median p50 of 2.5 ms
            // allows a median p99 of up to 25 ms.
            if (me.name != "rank posts, 1 client" && p99.median > 10 * p50.median) {
                report.problems.push_back(me.name + ": median p99 over 10 x median p50");
            }
        }
        // Covers the samples of both sides, so a reader can tell whether other work on the machine
        // may have affected the figures.
        std::vector<double> loads;
        for (const auto& side : samples[m]) {
            for (const Sample& smp : side) {
                loads.push_back(smp.load);
            }
        }
        line += "; load average " + show(spread(loads), 1);
        report.lines.push_back(line);
    }
    return report;
}

} // namespace kserver
