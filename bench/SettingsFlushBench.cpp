// Set one key and flush a settings store of 300 keys, next to SQLite doing the same upsert durably
// (WAL, synchronous=FULL). Prints the median time of one operation of each and their ratio.
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 300;

// Somewhere on the real disk (the build tree), not a memory file system, so fsync costs what it costs.
std::string benchFolder(const char* name)
{
    std::string dir = std::string(KELVANE_BINARY_DIR) + "/bench-data/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string keyFor(int i) { return "user_1_key_" + std::to_string(i % kKeys); }
std::string valueFor(int i) { return "0123456789abcdef0123456789abcdef0123" + std::to_string(i); }

double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Per-operation times of the last run of each benchmark, in microseconds.
std::vector<double> g_storeTimes;
std::vector<double> g_sqliteTimes;

void BM_SettingsStoreSetOneKeyAndFlush(benchmark::State& state)
{
    std::string dir = benchFolder("settings");
    ke::UserDefault store(dir + "/settings.plist");
    for (int i = 0; i < kKeys; ++i) {
        store.setStringForKey(keyFor(i), valueFor(i));
    }
    store.flush();
    g_storeTimes.clear();
    int i = kKeys;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        store.setStringForKey(keyFor(i), valueFor(i));
        bool ok = store.flush();
        auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("flush failed");
            break;
        }
        g_storeTimes.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++i;
    }
    state.counters["median_us"] = median(g_storeTimes);
}

void check(benchmark::State& state, int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        state.SkipWithError((std::string(what) + ": " + sqlite3_errmsg(db)).c_str());
    }
}

void BM_SqliteUpsertWalFull(benchmark::State& state)
{
    std::string dir = benchFolder("sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/settings.db").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    check(state, sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr),
          db, "pragmas");
    check(state,
          sqlite3_exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)", nullptr, nullptr,
                       nullptr),
          db, "create");
    sqlite3_stmt* upsert = nullptr;
    check(state,
          sqlite3_prepare_v2(db,
                             "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             -1, &upsert, nullptr),
          db, "prepare");
    auto run = [&](int i) {
        std::string key = keyFor(i);
        std::string value = valueFor(i);
        sqlite3_bind_text(upsert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    };
    for (int i = 0; i < kKeys; ++i) {
        run(i);
    }
    g_sqliteTimes.clear();
    int i = kKeys;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool ok = run(i);
        auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("upsert failed");
            break;
        }
        g_sqliteTimes.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++i;
    }
    state.counters["median_us"] = median(g_sqliteTimes);
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

BENCHMARK(BM_SettingsStoreSetOneKeyAndFlush)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SqliteUpsertWalFull)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    ke::Log::setLevel(ke::Log::Level::Warning);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double store = median(g_storeTimes);
    double sqlite = median(g_sqliteTimes);
    if (store > 0 && sqlite > 0) {
        std::printf("\nmedian of one operation (%zu and %zu samples):\n"
                    "  settings store, set one key + flush of %d keys: %.1f us\n"
                    "  SQLite upsert, WAL + synchronous=FULL:           %.1f us\n"
                    "  ratio settings store / SQLite:                   %.2f\n",
                    g_storeTimes.size(), g_sqliteTimes.size(), kKeys, store, sqlite, store / sqlite);
    }
    std::filesystem::remove_all(std::string(KELVANE_BINARY_DIR) + "/bench-data");
    return 0;
}
