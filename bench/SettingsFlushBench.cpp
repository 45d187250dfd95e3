// The settings store's commit: the CPU of serialising and writing 300 keys, and the guarded writes of
// a won round's result evaluation committed durably once (a journal record, and now and then a whole
// write when the journal is full), next to the same writes as SQLite transactions (WAL,
// synchronous=FULL, one transaction per write), alternating in the same run.
#include "engine/base/Log.h"
#include "engine/io/PlistWriter.h"
#include "engine/io/UserDefault.h"
#include "foundation/SecureUserDefaults.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Must be even: storeOf300Keys adds keys in pairs and would overshoot an odd number by one.
constexpr int kKeys = 300;

// Somewhere on the real disk (the build tree), not a memory file system, so fsync costs what it costs.
std::string benchFolder(const char* name)
{
    std::string dir = std::string(KELVANE_BINARY_DIR) + "/bench-data/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// 150 logical entries with their guards: 300 keys, like a slot played for a while.
std::map<std::string, std::string> storeOf300Keys()
{
    std::map<std::string, std::string> values;
    // The map's size ends the loop, not i. Each pass adds a value and its guard, so 150 passes
    // give 300 keys.
    for (int i = 0; values.size() < kKeys; ++i) {
        const std::string key = "mission_1_" + std::to_string(i);
        values[key] = "1";
        values["Tarvex_" + key] = SecureUserDefaults::guardDigest(key, "1");
    }
    return values;
}

// CPU time of the calling thread alone: waiting for the disk and work done on other threads do not
// show in it. 2 s and 500,000 ns give 2,000,500.
double cpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Gives 0 for no samples, as median does, so a benchmark that did not run yields a figure instead
// of a division by zero.
double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v) {
        sum += x;
    }
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. For an
// even count it returns the upper of the two middle values: 3 for 1, 2, 3, 4.
double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What a won round's result evaluation writes (progression/ResultScene.cpp): inside a chapter the
// unfinished-round time, the level, the best level and the score; at a chapter's end the time, the
// banked score twice, the chapter, the level and the best level.
struct Write {
    std::string key;
    int value;
};
// The round number varies the values from one iteration to the next. Levels run from 1 to 9 (round
// 8 gives 9, round 9 gives 1) and chapters from 1 to 60. The lists hold 4 and 6 writes, numbers
// that main repeats in its printed labels.
std::vector<Write> wonRound(bool chapterEnd, int round)
{
    if (!chapterEnd) {
        return {{"PLAY_TIME_1", 0},
                {"currentlevle_1", round % 9 + 1},
                {"highest_level_1", round % 9 + 1},
                {"score_1", 1000 * round}};
    }
    return {{"PLAY_TIME_1", 0},           {"old_score_1", 1000 * round}, {"score_1", 1000 * round},
            {"iStart_1", round % 60 + 1}, {"currentlevle_1", 0},         {"highest_level_1", 0}};
}

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
};
// The benchmarks leave their samples in these globals, and main prints them once all runs are
// over. In the arrays, index 0 is a round inside a chapter and index 1 a round that ends one.
Figures g_serialise;
std::vector<double> g_serialiseOnly;
Figures g_store[2];
Figures g_sqlite[2];
double g_ratio[2] = {0, 0};
// Whole writes of the file among the measured commits (the journal was full).
unsigned long long g_wholeWrites[2] = {0, 0};

void BM_Serialise300KeysAndWrite(benchmark::State& state)
{
    const std::string dir = benchFolder("serialise");
    const std::map<std::string, std::string> values = storeOf300Keys();
    std::string xml;
    // The library may call this function several times while it looks for a suitable iteration
    // count. Clearing here keeps the samples of the last call only.
    g_serialise = {};
    g_serialiseOnly.clear();
    const std::string path = dir + "/settings.plist.tmp";
    for (auto _ : state) {
        // As in a commit, the temporary file is new each time (the last one was renamed away).
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = cpuMicros();
        ke::PlistWriter::writeXml(values, xml);
        // This reading covers the serialising alone; the one after the close, from the same
        // starting point, adds opening, writing and closing the file.
        g_serialiseOnly.push_back(cpuMicros() - cpu);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as a failure too, and a descriptor that did not open is never
        // written to.
        const bool ok = fd >= 0 && ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
        if (fd >= 0) {
            ::close(fd);
        }
        g_serialise.cpu.push_back(cpuMicros() - cpu);
        g_serialise.wall.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
    state.counters["median_cpu_us"] = median(g_serialise.cpu);
}

// One test for several kinds of call: exec and prepare report success as SQLITE_OK, while a step
// reports SQLITE_ROW or SQLITE_DONE.
bool sqliteOk(int rc)
{
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// The same writes through both stores, alternating in every iteration, so that whatever else the
// machine does at the time weighs on both alike.
void BM_WonRoundCommitVsSqlite(benchmark::State& state)
{
    // The argument, 0 or 1, picks the list of writes and also serves as the index into the global
    // arrays.
    const bool chapterEnd = state.range(0) != 0;
    const std::string dir = benchFolder(chapterEnd ? "chapter-end" : "won");

    // The directory is set before the instance is first asked for, so that the store works in this
    // run's empty folder.
    ke::UserDefault::setDataDirectory(dir + "/store");
    ke::UserDefault* store = ke::UserDefault::getInstance();
    const std::map<std::string, std::string> initial = storeOf300Keys();
    for (const auto& [key, value] : initial) {
        store->setStringForKey(key, value);
    }
    // Commits the 300 starting keys now, so that the first timed commit does not carry them.
    ke::UserDefault::commitNow();
    SecureUserDefaults* secure = SecureUserDefaults::sharedUserDefault();

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::filesystem::create_directories(dir + "/sqlite");
    // The chain stops at the first step that fails. CREATE TABLE has no IF NOT EXISTS and relies
    // on benchFolder having emptied the folder. The prepared statement updates the row when the
    // key is already there, as it is for any key written in an earlier round.
    if (sqlite3_open((dir + "/sqlite/settings.db").c_str(), &db) != SQLITE_OK ||
        !sqliteOk(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                               nullptr)) ||
        !sqliteOk(sqlite3_exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                               nullptr, nullptr, nullptr)) ||
        !sqliteOk(sqlite3_prepare_v2(db,
                                     "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                     -1, &upsert, nullptr))) {
        // sqlite3_open normally hands back a handle even when it fails, which supplies the message
        // and still has to be closed. It is null only when memory ran out, and closing null does
        // nothing.
        state.SkipWithError(db ? sqlite3_errmsg(db) : "cannot open the database");
        sqlite3_close(db);
        return;
    }
    auto put = [&](const std::string& key, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so callers may pass temporary strings.
        sqlite3_bind_text(upsert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(upsert);
        // A statement that has been stepped must be reset before new values can be bound, so this
        // runs whether or not the step succeeded.
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    };
    // The starting keys go in as one transaction, which costs one synced commit instead of 300.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [key, value] : initial) {
        put(key, value);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    // References into the globals, emptied for each call so that only the last call's samples are
    // printed.
    Figures& storeFigures = g_store[chapterEnd];
    Figures& sqliteFigures = g_sqlite[chapterEnd];
    storeFigures = {};
    sqliteFigures = {};
    std::vector<double> ratios;
    int round = 1;
    // The counter runs on for the life of the store, so the measured part is the difference from
    // this value.
    const unsigned long long flushesBefore = store->flushCount();
    for (auto _ : state) {
        const std::vector<Write> writes = wonRound(chapterEnd, round++);

        // The wall time takes in the guarded sets and the commit. The CPU clock starts after the
        // sets, so the store's CPU figure is the commit's alone, while SQLite's also covers the
        // digests and every statement.
        auto start = std::chrono::steady_clock::now();
        for (const Write& w : writes) {
            secure->setSecureIntForKey(w.key, w.value);
        }
        double cpu = cpuMicros();
        bool ok = ke::UserDefault::commitNow();
        storeFigures.cpu.push_back(cpuMicros() - cpu);
        const double storeWall =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        storeFigures.wall.push_back(storeWall);

        start = std::chrono::steady_clock::now();
        cpu = cpuMicros();
        // One transaction per guarded write: the value and its guard together.
        for (const Write& w : writes) {
            const std::string text = std::to_string(w.value);
            // The call stands to the left of && ok, so each step runs even after an earlier
            // failure; a BEGIN is still followed by its COMMIT, and the failure is remembered.
            ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
            ok = put("Tarvex_" + w.key, SecureUserDefaults::guardDigest(w.key, text)) && ok;
            ok = put(w.key, text) && ok;
            ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        }
        sqliteFigures.cpu.push_back(cpuMicros() - cpu);
        const double sqliteWall =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        sqliteFigures.wall.push_back(sqliteWall);
        // Both times come from the same iteration, so a slow moment of the machine tends to cancel
        // out. Below 1 the settings store was faster: 500 against 1000 gives 0.5.
        ratios.push_back(storeWall / sqliteWall);
        if (!ok) {
            state.SkipWithError("a write failed");
            break;
        }
    }
    g_ratio[chapterEnd] = median(ratios);
    g_wholeWrites[chapterEnd] = store->flushCount() - flushesBefore;
    state.counters["store_us"] = median(storeFigures.wall);
    state.counters["commit_cpu_us"] = median(storeFigures.cpu);
    state.counters["sqlite_us"] = median(sqliteFigures.wall);
    state.counters["ratio"] = g_ratio[chapterEnd];
    // The statement is finalised first, because sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    // Drops the instance bound to this folder, so the run with the other argument opens a store of
    // its own.
    ke::UserDefault::destroyInstance();
}

BENCHMARK(BM_Serialise300KeysAndWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WonRoundCommitVsSqlite)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

// Written out instead of BENCHMARK_MAIN, because the comparison table is printed after all
// benchmarks have finished.
int main(int argc, char** argv)
{
    ke::Log::setLevel(ke::Log::Level::Warning);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nmedians (microseconds):\n");
    // A filter on the command line can leave a benchmark out; its samples are then empty and its
    // part of the table is skipped.
    if (!g_serialise.wall.empty()) {
        std::printf("  300 keys serialised (CPU):                  %.1f\n", median(g_serialiseOnly));
        std::printf("  300 keys serialised and written (no sync):  %.1f wall, %.1f CPU\n",
                    median(g_serialise.wall), median(g_serialise.cpu));
    }
    const char* names[2] = {"won round inside a chapter (4 writes)", "won round ending a chapter (6 writes)"};
    for (int i = 0; i < 2; ++i) {
        const double store = median(g_store[i].wall);
        const double sqlite = median(g_sqlite[i].wall);
        // A median of 0 means no samples. The test also keeps the ratio of the means below from
        // dividing by zero.
        if (store > 0 && sqlite > 0) {
            // The two ratios answer different questions: a few slow commits, such as whole writes,
            // raise the mean but hardly move the median.
            std::printf(
                "  %s:\n"
                "    settings store, one durable commit:     %.1f (commit CPU %.1f); mean %.1f\n"
                "    SQLite WAL FULL, one transaction each:  %.1f (CPU %.1f); mean %.1f\n"
                "    ratio settings store / SQLite:          %.2f (median of the per-iteration ratios); "
                "of the means %.2f\n"
                "    whole writes among %zu commits:        %llu (the journal was full)\n",
                names[i], store, median(g_store[i].cpu), mean(g_store[i].wall), sqlite,
                median(g_sqlite[i].cpu), mean(g_sqlite[i].wall), g_ratio[i],
                mean(g_store[i].wall) / mean(g_sqlite[i].wall), g_store[i].wall.size(), g_wholeWrites[i]);
        }
    }
    // Removes the whole bench-data folder, which the download and start-up benchmarks also use, so
    // they must not run from the same build tree at the same time.
    std::filesystem::remove_all(std::string(KELVANE_BINARY_DIR) + "/bench-data");
    return 0;
}
