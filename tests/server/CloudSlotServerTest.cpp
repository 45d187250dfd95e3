// Save slots kept under a code by the real server: what a save answers and how a load finds it,
// codes that were never given, the limit on wrong codes per address, what an upload must be, the
// expiry after 30 days, the secret key (made once, private, never logged, the only thing the codes
// are stored under) and a save that outlives a SIGKILL.
#include "ServerUnderTest.h"
#include "server/GuessLimiter.h"
#include "server/load/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

const std::string kSlot = R"({"format":"kelvane save slot","version":1,"slot":2,"keys":{},"shared":{},"guard":"x"})";

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Saves `slot`; the code the server gave ("" when it refused).
std::string save(ServerUnderTest& server, const std::string& slot = kSlot)
{
    const ServerUnderTest::Reply r = server.post("/cloud/save", slot);
    EXPECT_EQ(r.status, 200) << r.body;
    const nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
    return j.is_object() && j.contains("code") ? j["code"].get<std::string>() : std::string();
}

TEST(CloudSlotServerTest, ASaveAnswersACodeThatFetchesTheSlotAsItCame)
{
    ServerUnderTest::Options o;
    o.clockOffset = ServerUnderTest::offsetFor(ServerUnderTest::utc("2030-03-01 12:00:00"));
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    const ServerUnderTest::Reply r = server.post("/cloud/save", kSlot);
    ASSERT_EQ(r.status, 200) << r.body;
    const nlohmann::json j = nlohmann::json::parse(r.body);
    const std::string code = j["code"].get<std::string>();
    // Twelve characters without look-alikes, in groups of four; valid for 30 days.
    EXPECT_TRUE(std::regex_match(code, std::regex("[2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4}")))
        << code;
    // 30 days from the server's now (which has run on a little since it started).
    const int64_t kept = j["expiresAt"].get<int64_t>() - ServerUnderTest::utc("2030-03-01 12:00:00");
    EXPECT_GE(kept, 30 * 86400);
    EXPECT_LT(kept, 30 * 86400 + 120);
    EXPECT_EQ(j["expires"].get<std::string>().substr(0, 13), "2030-03-31 12") << j.dump();
    EXPECT_NE(save(server), code) << "every save has a code of its own";

    // The code as a player may type it: dashes or not, spaces, small letters.
    std::string bare = code;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& typed : {code, bare, lower, " " + bare.substr(0, 6) + " " + bare.substr(6) + " "}) {
        const ServerUnderTest::Reply got = server.post("/cloud/load", typed);
        EXPECT_EQ(got.status, 200) << "'" << typed << "': " << got.body;
        EXPECT_EQ(got.body, kSlot) << typed;
    }
    // By GET, or another method: 405 like every endpoint that changes or counts something.
    EXPECT_EQ(server.get("/cloud/load").status, 405);
    EXPECT_EQ(server.get("/cloud/save").status, 405);

    // The log names what was done, never the code.
    ASSERT_TRUE(server.stop());
    const std::string log = server.log();
    EXPECT_NE(log.find("POST /cloud/save 200"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /cloud/load 200"), std::string::npos) << log;
    EXPECT_EQ(log.find(bare.substr(0, 4) + "-" + bare.substr(4, 4)), std::string::npos) << log;
}

TEST(CloudSlotServerTest, OnlyASaveSlotOfAtMost64KBIsKept)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    // The largest slot that fits: the keys padded out to exactly 64 KB.
    std::string big = R"({"format":"kelvane save slot","version":1,"pad":")";
    big += std::string(64 * 1024 - big.size() - 2, 'a') + "\"}";
    ASSERT_EQ(big.size(), 64u * 1024);
    const std::string code = save(server, big);
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(server.post("/cloud/load", code).body, big);

    struct Case {
        const char* what;
        std::string body;
        const char* reason;
    };
    const Case cases[] = {
        {"one byte over 64 KB", big.substr(0, big.size() - 2) + "a\"}", "request body too large"},
        {"no body", "", "the body is not a save slot"},
        {"not JSON", "format=kelvane save slot", "the body is not a save slot"},
        {"JSON cut short", kSlot.substr(0, kSlot.size() - 5), "the body is not a save slot"},
        {"another format", R"({"format":"kelvane pack","version":1})", "the body is not a save slot"},
        {"no version", R"({"format":"kelvane save slot"})", "the body is not a save slot"},
        {"an array", R"([{"format":"kelvane save slot","version":1}])", "the body is not a save slot"},
    };
    for (const Case& c : cases) {
        const ServerUnderTest::Reply r = server.post("/cloud/save", c.body);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.what << ": " << r.body;
    }
    // A code is short: a fetch body over 64 bytes is refused unread.
    EXPECT_EQ(server.post("/cloud/load", std::string(65, 'A')).status, 400);
}

TEST(CloudSlotServerTest, TenWrongCodesFromOneAddressLockItOutRightCodeIncluded)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    const std::string code = save(server);
    ASSERT_FALSE(code.empty());
    // A right code does not count; made-up ones and what cannot be a code do.
    ASSERT_EQ(server.post("/cloud/load", code).status, 200);
    const std::string wrong[] = {"KF7M-3QXP-9TWD", "AAAA-AAAA-AAAA", "0000-OOOO-1111", "short", "KF7M-3QXP-9TWDX"};
    for (int i = 0; i < 10; ++i) {
        const std::string& typed = wrong[i % 5];
        const ServerUnderTest::Reply r = server.post("/cloud/load", typed);
        EXPECT_EQ(r.status, i % 5 >= 2 ? 400 : 404) << i << " " << typed << ": " << r.body;
        if (i == 9) {
            break;
        }
        EXPECT_EQ(server.post("/cloud/load", code).status, 200) << "after " << i + 1 << " wrong codes";
    }
    for (const std::string& typed : {code, std::string("KF7M-3QXP-9TWD")}) {
        const ServerUnderTest::Reply r = server.post("/cloud/load", typed);
        EXPECT_EQ(r.status, 429) << typed << ": " << r.body;
        EXPECT_NE(r.body.find("too many wrong codes"), std::string::npos) << r.body;
        const int retry = std::atoi(r.header("Retry-After").c_str());
        EXPECT_GT(retry, 500) << "the rest of the 10 minutes";
        EXPECT_LE(retry, 600);
    }
    // Saving is another matter: still served.
    EXPECT_FALSE(save(server).empty());
    EXPECT_NE(server.get("/metrics").body.find("kelvane_rate_limited_total{limit=\"cloud_wrong_codes\"} 2"),
              std::string::npos);
}

TEST(CloudSlotServerTest, TheWrongCodeWindowEndsTenMinutesAfterItsFirstWrongTry)
{
    kserver::GuessLimiter limiter({3, 600000});
    const int64_t t0 = 1000000;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(limiter.admit("a", t0 + i * 1000), 0) << i;
        limiter.settle("a", false);
    }
    EXPECT_EQ(limiter.admit("a", t0 + 3000), 597);
    EXPECT_EQ(limiter.admit("a", t0 + 599500), 1);
    EXPECT_EQ(limiter.admit("b", t0 + 3000), 0) << "another address has its own count";
    limiter.settle("b", true);
    // Over: a fresh window.
    EXPECT_EQ(limiter.admit("a", t0 + 600000), 0);
    limiter.settle("a", false);
    // Tries under way count as wrong until answered: three at once, the fourth waits.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(limiter.admit("c", t0), 0);
    }
    EXPECT_GT(limiter.admit("c", t0), 0);
    limiter.settle("c", true);
    EXPECT_EQ(limiter.admit("c", t0), 0) << "a right code is taken off the count";
    // Right codes alone never open a window.
    kserver::GuessLimiter right({2, 600000});
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(right.admit("a", t0), 0);
        right.settle("a", true);
    }
}

TEST(CloudSlotServerTest, ASlotIsGoneAfter30DaysAndExpiredSlotsAreRemoved)
{
    const int64_t start = ServerUnderTest::utc("2030-03-01 12:00:00");
    ServerUnderTest::Options o;
    o.clockOffset = ServerUnderTest::offsetFor(start);
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    const std::string code = save(server);
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(server.restart(ServerUnderTest::offsetFor(start + 30 * 86400 - 60)));
    EXPECT_EQ(server.post("/cloud/load", code).status, 200) << "a minute before the end";
    ASSERT_TRUE(server.restart(ServerUnderTest::offsetFor(start + 30 * 86400 + 60)));
    const ServerUnderTest::Reply r = server.post("/cloud/load", code);
    EXPECT_EQ(r.status, 404) << r.body;
    EXPECT_NE(r.body.find("older than 30 days"), std::string::npos) << r.body;
    // The next save clears the expired ones out of the database.
    EXPECT_FALSE(save(server).empty());
    ASSERT_TRUE(server.stop()); // the request's log line is written after its reply
    EXPECT_NE(server.log().find("expired=1"), std::string::npos) << server.log();
}

TEST(CloudSlotServerTest, TheKeyIsMadeOnceReadableByItsOwnerOnlyAndTheCodeIsStoredOnlyAsItsHash)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    const std::string keyFile = server.dataDir() + "/cloud.key";
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string key = readAll(keyFile);
    ASSERT_GE(key.size(), 32u);
    const std::string code = save(server);
    ASSERT_FALSE(code.empty());

    // A restart keeps the key: the code still works.
    ASSERT_TRUE(server.restart(0));
    EXPECT_EQ(readAll(keyFile), key);
    EXPECT_EQ(server.post("/cloud/load", code).status, 200);
    ASSERT_TRUE(server.stop());

    // Neither the code nor the key is anywhere in the database or the log.
    std::string bare = code;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    std::string stored;
    for (const char* file : {"/kelvane.db", "/kelvane.db-wal"}) {
        stored += readAll(server.dataDir() + file);
    }
    ASSERT_NE(stored.find("kelvane save slot"), std::string::npos) << "the slot is in the database";
    for (const std::string& secret : {code, bare, key.substr(0, 32)}) {
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
        EXPECT_EQ(server.log().find(secret), std::string::npos) << secret;
    }
}

TEST(CloudSlotServerTest, AKeyFileIsUsedAsGivenAndAnotherKeyFindsNoneOfTheCodes)
{
    ScopedTempDir keys("kelvane-cloud-keys");
    const std::string keyFile = keys.file("cloud.key");
    std::ofstream(keyFile) << "the studio's own secret of enough bytes\n";
    ServerUnderTest::Options o;
    o.extraArgs = {"--cloud-key-file", keyFile};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() + "/cloud.key")) << "none made beside a key file";
    EXPECT_NE(server.log().find("hashed with the key of " + keyFile), std::string::npos) << server.log();
    const std::string code = save(server);
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(server.post("/cloud/load", code).status, 200);
    // Processes with another key (a key replaced, a process not given the fleet's key) find nothing.
    std::ofstream(keyFile) << "another secret of enough bytes\n";
    ASSERT_TRUE(server.restart(0));
    EXPECT_EQ(server.post("/cloud/load", code).status, 404);
    ASSERT_TRUE(server.stop());

    // A key too short to be a secret stops the server at start.
    std::ofstream(keyFile) << "tiny\n";
    kserver::ChildProcess p;
    kserver::ChildProcess::Options run;
    run.argv = {KELVANE_SERVER_BIN, "--port", "0", "--data", keys.file("data"), "--cloud-key-file", keyFile};
    run.stderrFile = keys.file("stderr.txt");
    std::string error;
    ASSERT_TRUE(p.start(run, &error)) << error;
    std::string line;
    while (p.readLine(&line, 10000)) {
    }
    EXPECT_EQ(p.wait(10000), 1);
    const std::string err = keys.read("stderr.txt");
    EXPECT_NE(err.find("shorter than 16 bytes"), std::string::npos) << err;
    EXPECT_EQ(err.find("tiny"), std::string::npos) << "the key itself is never logged: " << err;
}

TEST(CloudSlotServerTest, AnAnsweredSaveOutlivesASigkill)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    std::vector<std::pair<std::string, std::string>> saved;
    for (int i = 0; i < 20; ++i) {
        const std::string slot = R"({"format":"kelvane save slot","version":1,"n":)" + std::to_string(i) + "}";
        saved.emplace_back(save(server, slot), slot);
    }
    server.kill();
    ASSERT_TRUE(server.start());
    for (const auto& [code, slot] : saved) {
        const ServerUnderTest::Reply r = server.post("/cloud/load", code);
        EXPECT_EQ(r.status, 200) << code;
        EXPECT_EQ(r.body, slot);
    }
}

} // namespace
