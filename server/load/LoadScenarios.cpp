// Load, crash and scaling runs.
#include "server/load/LoadScenarios.h"

#include "server/load/BulkLoad.h"
#include "server/load/ServerFleet.h"
#include "server/ServerOptions.h"
#include "server/store/StoreFactory.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <map>
#include <random>
#include <tuple>
#include <sstream>
#include <thread>

namespace kserver {

namespace {

// The value is rounded to `digits` decimals, so fixed(12.34, 1) gives "12.3" and the default of 0
// leaves a whole number. snprintf cuts a longer text off at the buffer's 63 characters instead of
// writing past it.
std::string fixed(double v, int digits = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// Reads every stored best of the run's game through the store the servers used.
bool exportScores(const std::string& db, const std::string& dataDir, const RankLoad::Options& rank,
                  std::map<std::string, int64_t>* out, std::string* error)
{
    StoreOptions o;
    o.db = db;
    o.dataDir = dataDir;
    // One connection is enough, as a single read is all that goes through this store.
    o.pgConnections = 1;
    std::unique_ptr<Store> store = StoreFactory::open(o, error);
    // If the open fails, the && skips the read, so a null store is not followed and `error` is
    // left as the open set it.
    return store && store->allScores(rank.game, rank.difficulty, out);
}

// Two kinds of evidence end up as problems: what the clients saw in the replies, and how the
// database differs from what the run recorded. The lists are cut short so one bad run cannot bury
// the rest of the report.
void checkRank(const RankLoad::Result& r, const std::map<std::string, int64_t>& stored, bool exact,
               const std::string& label, LoadScenarios::Report* report)
{
    if (r.failed > 0) {
        report->problems.push_back(label + ": " + std::to_string(r.failed) + " updates failed");
    }
    if (r.wrongBest > 0) {
        report->problems.push_back(label + ": " + std::to_string(r.wrongBest) + " replies named a best below the score sent");
    }
    for (const std::string& e : r.errors) {
        report->problems.push_back(label + ": " + e);
        // The limit counts the problems of the whole report, not just this run's, and is tested
        // after the push. A run with errors therefore gets at least one of them listed even when
        // earlier runs have filled the report.
        if (report->problems.size() > 40) {
            break;
        }
    }
    const std::vector<std::string> diff = RankLoad::check(r, stored, exact);
    // With 35 differences, the first 20 are listed and one more line gives the total of 35.
    for (size_t i = 0; i < diff.size() && i < 20; ++i) {
        report->problems.push_back(label + ": " + diff[i]);
    }
    if (diff.size() > 20) {
        report->problems.push_back(label + ": ... " + std::to_string(diff.size()) + " players differ in all");
    }
}

// The load's clients all post from one address, far faster than players: the post and connection
// limits are off.
const std::vector<std::string> kUnlimited = {"--connections-per-address", "0", "--posts-per-device", "0",
                                             "--posts-per-address", "0", "--ids-per-address", "0"};

// The --threads of a server process: a worker for every connection the run opens at once, but no
// more than a process takes (it refuses to start above that). Past it the connections wait their
// turn for a worker, which the report says once.
std::string workers(int wanted, LoadScenarios::Report* report)
{
    if (wanted <= ServerOptions::kMaxThreads) {
        return std::to_string(wanted);
    }
    const std::string note = "server workers: " + std::to_string(ServerOptions::kMaxThreads) + " per process, the most " +
                             "it takes, for " + std::to_string(wanted) + " connections at once (the rest wait for a worker)";
    // A scenario may call this once per server run with the same `wanted`. The note is looked up
    // by its exact text, so the same shortage is reported once and a different count gets a line
    // of its own.
    if (std::find(report->lines.begin(), report->lines.end(), note) == report->lines.end()) {
        report->lines.push_back(note);
    }
    return std::to_string(ServerOptions::kMaxThreads);
}

// One SQLite server process with `threads` workers in the run's folder.
ServerFleet::Options oneProcess(const LoadScenarios::Setup& setup, int threads, LoadScenarios::Report* report)
{
    // The database and the process count are left at the defaults of ServerFleet::Options, and
    // stopAndCheck() relies on that: it reads the store back from the data folder of process 0.
    ServerFleet::Options fo;
    fo.serverBin = setup.serverBin;
    fo.contentDir = setup.contentDir;
    fo.workDir = setup.workDir;
    fo.extraArgs = {"--threads", workers(threads, report)};
    fo.extraArgs.insert(fo.extraArgs.end(), kUnlimited.begin(), kUnlimited.end());
    return fo;
}

// Stops the one SQLite process and checks what it stored against what its clients were told.
void stopAndCheck(ServerFleet& fleet, const RankLoad::Options& rank, const RankLoad::Result& r, const std::string& label,
                  LoadScenarios::Report* report)
{
    // The process is stopped before its database is opened, so the check reads the final state and
    // not one that is still changing. An unclean stop is reported, but the scores are compared all
    // the same.
    if (!fleet.stop()) {
        report->problems.push_back("the server did not stop cleanly; its log:\n" + fleet.logTail(0));
    }
    std::map<std::string, int64_t> stored;
    std::string error;
    if (!exportScores("", fleet.dataDir(0), rank, &stored, &error)) {
        report->problems.push_back("cannot read the database: " + error);
    } else {
        checkRank(r, stored, true, label, report);
    }
}

// Builds the summary line of a rank run. 5000 answers in 2.5 s are shown as 2000 requests/s; a run
// with no measured time is divided by 1 instead of 0. The players are counted as the entries of
// maxSent.
std::string rankLine(const std::string& label, const RankLoad::Result& r)
{
    return label + ": " + std::to_string(r.answered) + " rank updates in " + fixed(r.seconds, 2) + " s = " +
           fixed(r.answered / (r.seconds > 0 ? r.seconds : 1)) + " requests/s (" + std::to_string(r.maxSent.size()) +
           " players, " + std::to_string(r.retried) + " retries)";
}

} // namespace

// The figures come first and the problems after them, each ending in a newline, so an empty report
// gives an empty text. A problem of several lines, such as one with a log tail, has the prefix on
// its first line only.
std::string LoadScenarios::Report::text() const
{
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    for (const std::string& p : problems) {
        out += "PROBLEM: " + p + "\n";
    }
    return out;
}

bool LoadScenarios::largestPack(const std::string& contentDir, std::string* path, std::string* bytes)
{
    namespace fs = std::filesystem;
    // With an error code the iterator does not throw: a folder that cannot be opened looks like an
    // empty one, `name` stays empty and the method returns false.
    std::error_code ec;
    uintmax_t best = 0;
    std::string name;
    for (const auto& e : fs::directory_iterator(contentDir + "/quillbrook", ec)) {
        // The comparison is strict and starts from 0, so a zip of no bytes is not chosen, and of
        // two equally large ones the first met stays.
        if (e.path().extension() == ".zip" && e.file_size(ec) > best) {
            best = e.file_size(ec);
            name = e.path().filename().string();
        }
    }
    if (name.empty()) {
        return false;
    }
    std::ifstream in(contentDir + "/quillbrook/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    *path = "/quillbrook/" + name;
    // The bytes read must match the size seen in the listing. A file that could not be opened or
    // was read short thus fails here, though both outputs have been written by then; callers must
    // look at the result before using them.
    return bytes->size() == best;
}

LoadScenarios::Report LoadScenarios::rankAndDownload(const Setup& setup, RankLoad::Options rank, int downloads)
{
    Report report;
    std::string packPath;
    std::string packBytes;
    // The pack is read before the server starts because its bytes are the reference that every
    // download is compared with, and without a pack there is nothing to run.
    if (!largestPack(setup.contentDir, &packPath, &packBytes)) {
        report.problems.push_back("no pack in " + setup.contentDir + "/quillbrook");
        return report;
    }
    // Enough workers that every rank client and every download is served at once.
    ServerFleet fleet(oneProcess(setup, rank.clients + downloads + 8, &report));
    std::string error;
    if (!fleet.start(&error)) {
        report.problems.push_back(error);
        return report;
    }
    // Each result is written by one thread and read here only after both joins, so neither needs a
    // lock.
    RankLoad::Result rankResult;
    DownloadLoad::Result downloadResult;
    std::thread rankThread([&] { rankResult = RankLoad(rank).run(fleet.ports()); });
    std::thread downloadThread([&] { downloadResult = DownloadLoad::run(fleet.port(0), packPath, packBytes, downloads); });
    rankThread.join();
    downloadThread.join();
    // The same downloads with nothing else going on, for the comparison with a plain copy.
    const DownloadLoad::Result alone = DownloadLoad::run(fleet.port(0), packPath, packBytes, downloads);
    if (alone.identical != downloads) {
        report.problems.push_back("downloads alone: " + std::to_string(downloads - alone.identical) +
                                  " were not identical");
    }
    // The server has to stay up until the second set of downloads is through, so the stop and the
    // database check come after it.
    stopAndCheck(fleet, rank, rankResult, "rank load", &report);
    if (downloadResult.identical != downloads) {
        report.problems.push_back(std::to_string(downloads - downloadResult.identical) + " of " +
                                  std::to_string(downloads) + " downloads were not identical");
        for (const std::string& e : downloadResult.errors) {
            report.problems.push_back("download: " + e);
        }
    }
    // This copy needs no server: it runs once the fleet has stopped and moves the same bytes over
    // as many sockets, as a yardstick for the two download figures.
    const DownloadLoad::Result copy = DownloadLoad::loopbackCopy(packBytes, downloads);
    if (copy.identical != downloads) {
        report.problems.push_back("the plain loopback copy failed");
    }
    report.lines.push_back(rankLine("SQLite, 1 process, " + std::to_string(rank.clients) + " clients x " +
                                        std::to_string(rank.updatesPerClient),
                                    rankResult));
    // A megabyte here is 1e6 bytes, for the pack size as for the totals: 12 full downloads of a 25
    // MB pack count as 300 MB.
    report.lines.push_back(std::to_string(downloads) + " downloads of " + packPath + " (" +
                           fixed(packBytes.size() / 1e6, 1) + " MB) during the rank load: " +
                           fixed(downloadResult.bytes / 1e6, 1) + " MB in " + fixed(downloadResult.seconds, 2) +
                           " s = " + fixed(downloadResult.megabytesPerSecond()) + " MB/s");
    report.lines.push_back(std::to_string(downloads) + " downloads of the same pack alone: " +
                           fixed(alone.bytes / 1e6, 1) + " MB in " + fixed(alone.seconds, 2) + " s = " +
                           fixed(alone.megabytesPerSecond()) + " MB/s");
    report.lines.push_back("plain loopback copy of the same bytes, " + std::to_string(downloads) + " sockets: " +
                           fixed(copy.bytes / 1e6, 1) + " MB in " + fixed(copy.seconds, 2) + " s = " +
                           fixed(copy.megabytesPerSecond()) + " MB/s");
    return report;
}

// Two threads work together here. The load reports its count of answered updates through
// `progress`, and the killer thread compares that with the next kill moment. Afterwards the
// database must still match what the clients were told.
LoadScenarios::Report LoadScenarios::crash(const Setup& setup, RankLoad::Options rank, int kills, unsigned seed)
{
    Report report;
    ServerFleet fleet(oneProcess(setup, rank.clients + 8, &report));
    std::string error;
    if (!fleet.start(&error)) {
        report.problems.push_back(error);
        return report;
    }
    // The kill moments: `kills` random counts of answered updates, spread over the run.
    const int64_t total = static_cast<int64_t>(rank.clients) * rank.updatesPerClient;
    // The same seed gives the same kill moments with the same library, so a run can be repeated,
    // though the exact update that a kill hits still depends on timing.
    std::mt19937 random(seed);
    // The first and last twentieth are left out: for 10000 updates the moments lie between 500 and
    // 9500. A kill thus has load before it and load left after it.
    std::uniform_int_distribution<int64_t> moment(total / 20, total - total / 20);
    std::vector<int64_t> moments;
    for (int k = 0; k < kills; ++k) {
        moments.push_back(moment(random));
    }
    // The killer goes through the moments by index and waits for one at a time, so they must
    // ascend; after a large one, a smaller one would already be past and fire at once.
    std::sort(moments.begin(), moments.end());
    std::atomic<size_t> next{0};
    std::atomic<int64_t> progress{0};
    std::mutex restartMutex;
    std::atomic<int> done{0};
    std::vector<std::string> restartErrors;
    // Tells the killer that the load is over. Without it, a moment that progress never reaches
    // would keep the thread polling and the join below waiting for good.
    std::atomic<bool> finished{false};
    // The killer waits for each moment, kills, and restarts the server on its port.
    std::thread killer([&] {
        while (next.load() < moments.size() && !finished.load()) {
            // Progress is polled every 200 microseconds, so a kill comes a little after its
            // moment. Moments that are equal, or that pass during a restart, are handled one after
            // the other without waiting.
            if (progress.load() < moments[next.load()]) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            // Kill and restart run in turn on this one thread, so a new kill cannot hit a server
            // that is still being restarted.
            fleet.kill(0);
            std::string e;
            // After a failed restart there is no server left to kill, so the thread gives up; the
            // remaining moments then also show up as missing kills in the report.
            if (!fleet.restart(0, &e)) {
                std::lock_guard<std::mutex> lock(restartMutex);
                restartErrors.push_back(e);
                return;
            }
            // A kill counts only once the server is up again, so the total stands for completed
            // kill and restart cycles.
            ++done;
            ++next;
        }
    });
    // Clients must keep trying for longer than a restart takes, so the retry time is raised to at
    // least 30 seconds; a longer one from the caller is kept. `rank` is a copy, so the caller's
    // options do not change.
    rank.retryMillis = std::max(rank.retryMillis, 30000);
    // The one process goes down again and again: a client that meets it down waits for the restart.
    const RankLoad::Result r = RankLoad(rank).run(
        fleet.ports(), [&](int64_t answered) { progress.store(answered); }, [](int) { return true; });
    // This has to come before the join, as the killer may still be waiting for a moment that will
    // not come.
    finished.store(true);
    killer.join();
    for (const std::string& e : restartErrors) {
        report.problems.push_back("restart failed: " + e);
    }
    // A load that ends early or a restart that fails leaves moments unused. The run then tested
    // less than was asked for, which counts as a problem.
    if (done.load() != kills) {
        report.problems.push_back("only " + std::to_string(done.load()) + " of " + std::to_string(kills) +
                                  " kills happened during the load");
    }
    // Retried updates are answered after the restart, so everything sent is confirmed in the end.
    stopAndCheck(fleet, rank, r, "crash load", &report);
    report.lines.push_back(rankLine("SQLite, 1 process killed " + std::to_string(done.load()) + " times", r));
    return report;
}

// Runs the same load on each process count over PostgreSQL, then on one SQLite process for
// comparison, and last on the largest PostgreSQL fleet with one process killed. Each run gets a
// folder of its own and each PostgreSQL run a fresh database, so no scores carry over.
LoadScenarios::Report LoadScenarios::scale(const Setup& setup, RankLoad::Options rank, const std::vector<int>& processes,
                                           const std::function<std::string(const std::string&, std::string*)>& createDb)
{
    Report report;
    int runIndex = 0;
    // One complete run: start a fleet, load it, stop it, compare the database. A failure in here
    // ends this run with a problem and the later runs still take place, whereas a database that
    // cannot be created ends the whole scenario.
    auto runOnce = [&](const std::string& db, int count, bool killOne, const std::string& label) {
        ServerFleet::Options fo;
        fo.serverBin = setup.serverBin;
        fo.contentDir = setup.contentDir;
        // The index moves on with every run, even one that fails to start, so two runs do not
        // share a folder. The database names below use it before it is advanced: the first run has
        // run-0 and a name ending in _0.
        fo.workDir = setup.workDir + "/run-" + std::to_string(runIndex++);
        fo.db = db;
        fo.processes = count;
        // Rounded up, so no client is left out: 100 clients on 3 processes make 34 each. The
        // connections are then held between 4 and 32, so 34 becomes 32, and 10 clients on 4
        // processes, 3 each, become 4.
        const int perProcess = (rank.clients + count - 1) / count;
        // The workers are sized for all clients and not for perProcess, so each process can take
        // on connections beyond its even share, up to the limit in workers().
        fo.extraArgs = {"--threads", workers(rank.clients + 8, &report), "--db-connections",
                        std::to_string(std::max(4, std::min(32, perProcess)))};
        fo.extraArgs.insert(fo.extraArgs.end(), kUnlimited.begin(), kUnlimited.end());
        ServerFleet fleet(fo);
        std::string error;
        if (!fleet.start(&error)) {
            report.problems.push_back(label + ": " + error);
            return;
        }
        // -1 matches no process, so isDown answers false for all of them until the kill.
        std::atomic<int> downIndex{-1};
        std::atomic<bool> killed{false};
        // Half of all updates, multiplied in 64 bits: 50 clients with 200 updates each give 5000.
        const int64_t half = static_cast<int64_t>(rank.clients) * rank.updatesPerClient / 2;
        std::mutex killMutex;
        auto onProgress = [&](int64_t answered) {
            // The exchange lets exactly one call through, however many report progress past the
            // half-way mark.
            if (killOne && answered >= half && !killed.exchange(true)) {
                std::lock_guard<std::mutex> lock(killMutex);
                // The index is published before the kill, so a client whose connection breaks
                // already finds the process marked as down.
                downIndex.store(count - 1);
                fleet.kill(count - 1);
            }
        };
        // Tells the load which process is expected to fail. In crash() the answer is true for the
        // one process there is; here it is true only for the one that was killed.
        auto isDown = [&](int i) { return downIndex.load() == i; };
        const RankLoad::Result r = RankLoad(rank).run(fleet.ports(), onProgress, isDown);
        fleet.stop();
        std::map<std::string, int64_t> stored;
        if (!exportScores(db, fleet.dataDir(0), rank, &stored, &error)) {
            report.problems.push_back(label + ": cannot read the database: " + error);
            return;
        }
        checkRank(r, stored, true, label, &report);
        // Losing one process must not disturb the clients of the others, so errors on their side
        // are a problem even when the stored scores are right.
        if (r.survivorErrors > 0) {
            report.problems.push_back(label + ": clients of the surviving processes saw " +
                                      std::to_string(r.survivorErrors) + " errors");
        }
        report.lines.push_back(rankLine(label, r));
    };

    const std::string shape = std::to_string(rank.clients) + " clients x " + std::to_string(rank.updatesPerClient);
    for (int count : processes) {
        std::string error;
        // The run index is part of the name, so a process count that is listed twice still gets
        // two databases.
        const std::string db = createDb("scale_" + std::to_string(count) + "_" + std::to_string(runIndex), &error);
        // createDb signals failure with an empty name and puts the reason in `error`.
        if (db.empty()) {
            report.problems.push_back("cannot create a database: " + error);
            return report;
        }
        runOnce(db, count, false, "PostgreSQL, " + std::to_string(count) + " process" + (count > 1 ? "es" : "") + ", " + shape);
    }
    runOnce("", 1, false, "SQLite, 1 process, " + shape);
    if (!processes.empty()) {
        const int most = *std::max_element(processes.begin(), processes.end());
        // The kill run needs a survivor to carry on, so it is left out when the largest fleet has
        // a single process.
        if (most > 1) {
            std::string error;
            const std::string db = createDb("scale_kill_" + std::to_string(runIndex), &error);
            if (db.empty()) {
                report.problems.push_back("cannot create a database: " + error);
                return report;
            }
            runOnce(db, most, true, "PostgreSQL, " + std::to_string(most) + " processes, one killed half-way, " + shape);
        }
    }
    return report;
}

namespace {

// Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
// 1234,567 and then 1,234,567. Stopping above 0 keeps 100 from turning into ",100". `n` must not
// be negative, as a sign would be counted like a digit.
std::string grouped(int64_t n)
{
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<size_t>(i), ",");
    }
    return digits;
}

// The machine's load average over the last minute, for the figures' context.
std::string loadAverage()
{
    // The first field of this Linux file is the one-minute average. Where the file cannot be read,
    // the string stays empty and "?" is returned.
    std::ifstream in("/proc/loadavg");
    std::string first;
    in >> first;
    return first.empty() ? "?" : first;
}

struct PageTimes {
    std::vector<double> millis; // every request's time, sorted
    int64_t errors = 0;
    std::vector<std::string> problems;
    // The value at a share of the sorted times, or 0 if there are none. Of 8 times, 0.5 picks
    // index 4; 1.0 would give index 8, which is held to the last one, 7. It needs `millis` sorted,
    // which timePages() does at its end.
    double at(double fraction) const
    {
        if (millis.empty()) {
            return 0;
        }
        const size_t i = std::min(millis.size() - 1, static_cast<size_t>(fraction * static_cast<double>(millis.size())));
        return millis[i];
    }
};

// The id goes into the query as it is, so it must hold no characters that a URL would need
// escaped.
std::string pagePath(const RankLoad::Options& board, const std::string& id)
{
    return "/rank?game=" + board.game + "&difficulty=" + std::to_string(board.difficulty) + "&id=" + id +
           "&format=json";
}

// `clients` clients, each asking `pages` times for the page of a random bulk player (of `players`).
PageTimes timePages(int port, const RankLoad::Options& board, int64_t players, int clients, int pages)
{
    PageTimes result;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // `c` is captured by value because the loop goes on changing it while the threads run; the
        // rest outlives them thanks to the joins below.
        threads.emplace_back([&, c] {
            // A fixed seed per client makes each one ask for a sequence of its own, and the same
            // one in every call with the same number of players, so rounds are comparable.
            std::mt19937_64 random(977u + static_cast<unsigned>(c));
            // On an empty board players - 1 would be -1 and the range invalid, so the upper end is
            // held at 0; the id used is then "nobody".
            std::uniform_int_distribution<int64_t> pick(0, std::max<int64_t>(0, players - 1));
            httplib::Client client("127.0.0.1", port);
            // Requests reuse the connection as long as the server keeps it open, so the times
            // mostly leave out the cost of connecting.
            client.set_keep_alive(true);
            client.set_read_timeout(20, 0);
            // Times and errors are gathered per thread and merged once at the end, so no client
            // waits for the lock between two measurements.
            std::vector<double> local;
            int64_t errors = 0;
            std::vector<std::string> problems;
            for (int i = 0; i < pages; ++i) {
                const std::string id = players > 0 ? BulkLoad::playerId(pick(random)) : "nobody";
                const auto start = std::chrono::steady_clock::now();
                auto res = client.Get(pagePath(board, id));
                // The time is taken before the reply is looked at, so failed requests are in the
                // list too, and its size is the number of requests made.
                local.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                if (!res || res->status != 200) {
                    ++errors;
                    continue;
                }
                // With exceptions off, a body that is not JSON gives a discarded value, which
                // fails the is_object() test below instead of ending the thread.
                const nlohmann::json j = nlohmann::json::parse(res->body, nullptr, false);
                // Posts may have added players, so the count may be above `players` but not below.
                // The length of the top list is checked only while the two are equal: a board of
                // 10 with 40 posted players rightly shows 50 entries, not 10.
                if (!j.is_object() || j.value("players", int64_t(-1)) < players ||
                    (players > 0 && !j["you"].is_object()) || (static_cast<int64_t>(j["top"].size()) != std::min<int64_t>(100, players) &&
                                                               j.value("players", int64_t(0)) == players)) {
                    // Three samples per client are enough to see what is wrong; a broken board
                    // would otherwise repeat the same message for every page.
                    if (problems.size() < 3) {
                        problems.push_back("page for " + id + ": " + res->body.substr(0, 200));
                    }
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            result.millis.insert(result.millis.end(), local.begin(), local.end());
            result.errors += errors;
            result.problems.insert(result.problems.end(), problems.begin(), problems.end());
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // The threads append in the order they finish, so the times have to be sorted before at() can
    // read a percentile or back() the slowest.
    std::sort(result.millis.begin(), result.millis.end());
    return result;
}

// The page's place of each of `ids` against a count over the players; problems to `report`.
void checkPlaces(int port, const RankLoad::Options& board, const BulkLoad::Options& db,
                 const std::vector<std::string>& ids, const std::string& label, LoadScenarios::Report* report)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    for (const std::string& id : ids) {
        auto res = client.Get(pagePath(board, id));
        // Without a reply the value is a JSON null, so the one test below covers a lost
        // connection, a bad status and a page without the player.
        const nlohmann::json j = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
        if (!res || res->status != 200 || !j.is_object() || !j["you"].is_object()) {
            report->problems.push_back(label + ": no place for " + id);
            continue;
        }
        const int64_t place = j["you"]["place"].get<int64_t>();
        const int64_t score = j["you"]["score"].get<int64_t>();
        int64_t above = -1;
        std::string error;
        // The count comes straight from the database and the place from the server. The two agree
        // only while nobody posts, so this must not run during a load.
        if (!BulkLoad::countAbove(db, score, &above, &error)) {
            report->problems.push_back(label + ": " + error);
        } else if (place != above + 1) {
            report->problems.push_back(label + ": " + id + " with " + std::to_string(score) + " is shown at place " +
                                       std::to_string(place) + ", " + std::to_string(above) + " players are above");
        }
    }
}

} // namespace

// Works on one store kind at a time, in three phases: fill and start a server for each size,
// measure pages and then posts on each in every round, then run both at once and check the places
// again. A board that cannot be loaded or started is reported and left out of the later phases.
LoadScenarios::Report LoadScenarios::ranking(const Setup& setup, const RankingOptions& options,
                                             const std::function<std::string(const std::string&, std::string*)>& createDb)
{
    Report report;
    std::vector<std::string> stores;
    if (options.sqlite) {
        stores.push_back("sqlite");
    }
    // PostgreSQL boards need createDb, so an empty function leaves them out even when they are
    // asked for.
    if (options.postgresql && createDb) {
        stores.push_back("postgresql");
    }
    // One board of each size, loaded first and served all at once; then every round measures each
    // of them in turn (the order changing from round to round), so a share like "posts on 10
    // million players against the empty board's" compares two figures taken a moment apart.
    struct Board {
        int64_t size = 0;
        std::string label;
        // The pointer lets a Board move into the vector while its server keeps running, and it
        // ends the fleet's life together with the board.
        std::unique_ptr<ServerFleet> fleet;
        BulkLoad::Options bulk;
        double loadSeconds = 0;
        // Ids of bulk players, drawn once and checked both before and after the posts.
        std::vector<std::string> sample;
        // One entry per round, later shown as min / median / max. `share` stays empty for the
        // empty board itself and when no such board was loaded.
        std::vector<double> p50, p99, slowest, posts, share, loads;
        std::vector<double> pageMillis; // every page of every round
        // Players whose posts were answered, gathered over the rounds; the places checked at the
        // end are drawn from these ids.
        std::map<std::string, int64_t> posted;
    };
    // Takes a copy to sort, so the figures keep their round order. An even count averages the
    // middle two: 4, 1, 3, 2 gives 1, 2.5 and 4. The list must not be empty, which show() sees to.
    auto spreadOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        return std::make_tuple(v.front(), median, v.back());
    };
    auto show = [&](const std::vector<double>& v, int digits) {
        if (v.empty()) {
            return std::string("-");
        }
        const auto [lo, mid, hi] = spreadOf(v);
        return fixed(lo, digits) + " / " + fixed(mid, digits) + " / " + fixed(hi, digits);
    };
    int runIndex = 0;
    for (const std::string& kind : stores) {
        const std::string name = kind == "sqlite" ? "SQLite" : "PostgreSQL";
        // Declared inside the loop, so the servers of one store kind are gone before the next kind
        // is loaded and measured.
        std::vector<Board> boards;
        for (int64_t size : options.sizes) {
            // Counted up for every size, including those that fail, so that folders and database
            // names stay distinct even when a size is listed twice.
            ++runIndex;
            Board board;
            board.size = size;
            board.label = name + ", " + grouped(size) + " players";
            ServerFleet::Options fo;
            fo.serverBin = setup.serverBin;
            fo.contentDir = setup.contentDir;
            fo.workDir = setup.workDir + "/ranking-" + std::to_string(runIndex) + "-" + kind + "-" + std::to_string(size);
            // Page clients and post clients are connected at the same time in the mixed phase, so
            // the workers must cover their sum.
            fo.extraArgs = {"--threads", std::to_string(options.posts.clients + options.pageClients + 8),
                            "--db-connections", "16"};
            fo.extraArgs.insert(fo.extraArgs.end(), kUnlimited.begin(), kUnlimited.end());
            std::string error;
            if (kind == "postgresql") {
                fo.db = createDb("ranking_" + std::to_string(size) + "_" + std::to_string(runIndex), &error);
                if (fo.db.empty()) {
                    report.problems.push_back(board.label + ": cannot create a database: " + error);
                    continue;
                }
            }
            board.fleet = std::make_unique<ServerFleet>(fo);
            board.bulk.db = fo.db;
            // The fleet has not started yet, but its data folder is already known; the bulk load
            // fills the very database that the server opens afterwards.
            board.bulk.dataDir = board.fleet->dataDir(0);
            board.bulk.game = options.posts.game;
            board.bulk.difficulty = options.posts.difficulty;
            board.bulk.players = size;
            board.bulk.maxScore = options.posts.maxScore;
            // The load comes before the server's start, so the folder has to be made here.
            std::filesystem::create_directories(board.bulk.dataDir);
            const auto loadStart = std::chrono::steady_clock::now();
            if (!BulkLoad::load(board.bulk, &error)) {
                report.problems.push_back(board.label + ": bulk load failed: " + error);
                continue;
            }
            board.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
            if (!board.fleet->start(&error)) {
                report.problems.push_back(board.label + ": " + error);
                continue;
            }
            std::mt19937_64 random(5);
            // The seed is fixed, so boards of the same size are checked with the same players on
            // both stores. The size test also keeps the remainder from dividing by zero on an
            // empty board.
            for (int i = 0; i < options.checks && size > 0; ++i) {
                board.sample.push_back(BulkLoad::playerId(static_cast<int64_t>(random() % static_cast<uint64_t>(size))));
            }
            checkPlaces(board.fleet->port(0), options.posts, board.bulk, board.sample,
                        board.label + " before the posts", &report);
            boards.push_back(std::move(board));
        }
        // Looks among the boards that were really loaded, not the sizes asked for. boards.size()
        // stands for "none", and the share calculation tests for it.
        const size_t emptyIndex = [&] {
            for (size_t i = 0; i < boards.size(); ++i) {
                if (boards[i].size == 0) {
                    return i;
                }
            }
            return boards.size();
        }();

        for (int round = 0; round < options.rounds; ++round) {
            // Each round posts for players of its own (new players, then their improvements).
            RankLoad::Options postOptions = options.posts;
            postOptions.seed = options.posts.seed + static_cast<unsigned>(round);
            // With 1000 players per round and a first player of 5000, the rounds begin at 5000,
            // 6000 and 7000, so none meets players of an earlier round.
            postOptions.firstPlayer = options.posts.firstPlayer + round * options.posts.players;
            // Filled by board index and not by position in the round, because the visiting order
            // changes.
            std::vector<double> roundPosts(boards.size(), 0);
            for (size_t k = 0; k < boards.size(); ++k) {
                // Rotated, and backwards every other round: no board is always first or last.
                const size_t shift = static_cast<size_t>(round) % boards.size();
                // Three boards are visited as 0 1 2, then 0 2 1, then 2 0 1. Each round meets
                // every board exactly once.
                const size_t i = round % 2 == 0 ? (k + shift) % boards.size()
                                                : (boards.size() - 1 - k + shift) % boards.size();
                Board& board = boards[i];
                // Read before this board's own work, so it shows the load that earlier
                // measurements left behind. atof turns the "?" of an unreadable average into 0.
                board.loads.push_back(std::atof(loadAverage().c_str()));
                // Pages are timed before this round's posts, and only for bulk players, as
                // board.size is the number loaded at the start.
                const PageTimes pages = timePages(board.fleet->port(0), options.posts, board.size, options.pageClients,
                                                  options.pagesPerClient);
                if (pages.errors > 0) {
                    report.problems.push_back(board.label + ": " + std::to_string(pages.errors) + " pages failed");
                }
                for (const std::string& problem : pages.problems) {
                    report.problems.push_back(board.label + ": " + problem);
                }
                board.p50.push_back(pages.at(0.50));
                board.p99.push_back(pages.at(0.99));
                board.slowest.push_back(pages.millis.empty() ? 0 : pages.millis.back());
                board.pageMillis.insert(board.pageMillis.end(), pages.millis.begin(), pages.millis.end());
                const RankLoad::Result posts = RankLoad(postOptions).run(board.fleet->ports());
                if (posts.failed > 0 || posts.wrongBest > 0) {
                    report.problems.push_back(board.label + ": " + std::to_string(posts.failed) + " posts failed, " +
                                              std::to_string(posts.wrongBest) + " with a wrong best");
                }
                roundPosts[i] = posts.answered / (posts.seconds > 0 ? posts.seconds : 1);
                board.posts.push_back(roundPosts[i]);
                for (const auto& [id, best] : posts.maxAnswered) {
                    board.posted[id] = best;
                }
            }
            // The shares wait until the round is through, since the empty board may come last in
            // the order. 800 posts/s against its 1000 give 80 %. It is empty only at first: it
            // keeps the posts of earlier rounds, as the others do.
            for (size_t i = 0; i < boards.size(); ++i) {
                if (emptyIndex < boards.size() && i != emptyIndex && roundPosts[emptyIndex] > 0) {
                    boards[i].share.push_back(100 * roundPosts[i] / roundPosts[emptyIndex]);
                }
            }
        }

        for (Board& board : boards) {
            // Mixed: posts again (improvements of the last round's players) with the page clients asking at once.
            RankLoad::Options postOptions = options.posts;
            // An offset well away from the rounds' seeds, so this load does not simply repeat the
            // posts of the last round.
            postOptions.seed = options.posts.seed + 1000;
            postOptions.firstPlayer = options.posts.firstPlayer + (options.rounds - 1) * options.posts.players;
            PageTimes mixedPages;
            const std::string mixedLoad = loadAverage();
            std::thread pageThread([&] {
                mixedPages = timePages(board.fleet->port(0), options.posts, board.size, options.pageClients,
                                       options.pagesPerClient);
            });
            // The clock runs until both loads are through, so the mixed rate covers the longer of
            // the two.
            const auto mixedStart = std::chrono::steady_clock::now();
            const RankLoad::Result mixedPosts = RankLoad(postOptions).run(board.fleet->ports());
            pageThread.join();
            const double mixedSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - mixedStart).count();
            if (mixedPosts.failed > 0 || mixedPages.errors > 0) {
                report.problems.push_back(board.label + ": " + std::to_string(mixedPosts.failed) + " posts and " +
                                          std::to_string(mixedPages.errors) + " pages failed in the mixed load");
            }
            // The check after the posts covers the bulk players of the first check, whose places
            // may have moved, and then random players who posted. The same player may be drawn
            // twice, which does no harm.
            std::vector<std::string> sample = board.sample;
            std::mt19937_64 random(7);
            std::vector<std::string> posted;
            for (const auto& [id, best] : board.posted) {
                posted.push_back(id);
            }
            for (int i = 0; i < options.checks && !posted.empty(); ++i) {
                sample.push_back(posted[random() % posted.size()]);
            }
            // Both loads have ended, so the server's places and the database count describe the
            // same state; the stop must wait until this is done, as the pages come from the
            // server.
            checkPlaces(board.fleet->port(0), options.posts, board.bulk, sample, board.label + " after the posts",
                        &report);
            if (!board.fleet->stop()) {
                report.problems.push_back(board.label + ": the server did not stop cleanly; its log:\n" +
                                          board.fleet->logTail(0));
            }
            // Each round was appended already sorted, but the whole is not, and the percentile
            // below needs it to be.
            std::sort(board.pageMillis.begin(), board.pageMillis.end());
            auto at = [&](double fraction) {
                const std::vector<double>& v = board.pageMillis;
                return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(fraction * v.size()))];
            };
            std::string line = board.label + ": loaded in " + fixed(board.loadSeconds, 1) + " s; " +
                               std::to_string(options.rounds) + " rounds, min / median / max; rank page with an id (" +
                               std::to_string(options.pageClients) + " clients x " +
                               std::to_string(options.pagesPerClient) + "): p50 " + show(board.p50, 2) + " ms, p99 " +
                               show(board.p99, 2) + " ms, slowest " + show(board.slowest, 1) +
                               " ms (all rounds' pages: p99 " + fixed(at(0.99), 2) + " ms); posts (" +
                               std::to_string(options.posts.clients) + " clients x " +
                               std::to_string(options.posts.updatesPerClient) + " on " +
                               std::to_string(options.posts.players) + " new players) " + show(board.posts, 0) +
                               " requests/s";
            if (!board.share.empty()) {
                line += ", " + show(board.share, 0) + " % of the empty store's in the same round";
            }
            line += "; load average " + show(board.loads, 1);
            // Posts and pages are added up over the shared time: 9000 posts and 1000 pages in 5 s
            // make 2000 requests/s. Pages that failed are in the count, as they have a time as
            // well.
            line += "; mixed: " + fixed((mixedPosts.answered + static_cast<double>(mixedPages.millis.size())) /
                                        (mixedSeconds > 0 ? mixedSeconds : 1)) +
                    " requests/s (pages p99 " + fixed(mixedPages.at(0.99), 2) + " ms, load average " + mixedLoad + ")";
            report.lines.push_back(line);
        }
    }
    return report;
}

} // namespace kserver
