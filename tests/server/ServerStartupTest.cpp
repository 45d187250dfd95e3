// Starting the server: the port on the first line, refusals of bad options, and a clean stop.
#include "ServerUnderTest.h"
#include "server/load/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>

namespace {

// What one finished server process leaves for the tests to compare: its exit code, the lines it
// printed on standard output, and what it wrote to standard error.
struct ServerRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the server to its end, so it suits only arguments that make the process exit by itself.
// Output is read until readLine gives no more, and the error file is read after the wait so that
// it holds the last messages too.
ServerRun runServer(const std::vector<std::string>& args, const ScopedTempDir& dir)
{
    kserver::ChildProcess p;
    kserver::ChildProcess::Options o;
    o.argv = {KELVANE_SERVER_BIN};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.stderrFile = dir.file("stderr.txt");
    // The runs of one test share `dir`: a file left by the previous case could otherwise pass its
    // message off as this one's.
    std::remove(o.stderrFile.c_str());
    std::string error;
    EXPECT_TRUE(p.start(o, &error)) << error;
    ServerRun r;
    std::string line;
    while (p.readLine(&line, 10000)) {
        r.out += line + "\n";
    }
    r.code = p.wait(10000);
    r.err = dir.read("stderr.txt");
    return r;
}

TEST(ServerStartupTest, RefusesBadOptions)
{
    ScopedTempDir dir("kelvane-server-start");
    // Nothing can be created below a regular file, so "plain-file/sub" fails as a data folder
    // whatever rights the test runs with.
    std::ofstream(dir.file("plain-file")) << "x";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Code 2 goes with a command line refused as written, code 1 with a folder or database the
    // server cannot use. The latter cases pass port 0, any free port, so a busy port cannot be
    // what stops them.
    const std::vector<Case> cases = {
        {{"--port", "70000"}, 2, "--port takes a whole number from 0 to 65535"},
        {{"--port", "80a"}, 2, "--port takes a whole number from 0 to 65535"},
        {{"--head-timeout", "0"}, 2, "--head-timeout takes 1 to 3600 seconds"},
        {{"--posts-per-device", "-1"}, 2, "--posts-per-device takes a whole number from 0 to 1000000"},
        {{"--frobnicate", "1"}, 2, "unknown option --frobnicate"},
        {{"--data"}, 2, "--data needs a value"},
        {{"--sqlite-sync", "sometimes"}, 2, "--sqlite-sync takes normal or full"},
        {{"--data", dir.file("plain-file") + "/sub", "--port", "0"}, 1, "cannot create the data folder"},
        {{"--data", dir.file("d1"), "--db", "mysql://localhost/x", "--port", "0"}, 1, "--db takes"},
        {{"--data", dir.file("d2"), "--db", "postgresql://u:hunter2@/x?host=/nonexistent&connect_timeout=2", "--port",
          "0"},
         1, "cannot connect to the database"},
    };
    for (const Case& c : cases) {
        const ServerRun r = runServer(c.args, dir);
        const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.code, c.code) << label << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << label << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << label << ": " << r.out;
        // A password in the database address never reaches the log.
        EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << r.err;
    }
    EXPECT_EQ(runServer({"--help"}, dir).code, 0);
}

TEST(ServerStartupTest, PortOnTheFirstLineAndATakenPortRefused)
{
    ServerUnderTest first;
    ASSERT_TRUE(first.start());
    // With port 0 the second server would pick a free port and keep running instead of being
    // refused.
    ASSERT_GT(first.port(), 0);
    ScopedTempDir dir("kelvane-server-start");
    // The second server gets a data folder of its own, so the port is all the two compete for.
    const ServerRun second = runServer({"--data", dir.file("d"), "--port", std::to_string(first.port())}, dir);
    EXPECT_EQ(second.code, 1) << second.err;
    EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos)
        << second.err;
    EXPECT_EQ(first.get("/app/nowtime.php").status, 200);
    EXPECT_TRUE(first.stop());
    EXPECT_NE(first.log().find("stopping (SIGTERM)"), std::string::npos);
}

} // namespace
