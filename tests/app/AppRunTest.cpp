// The kelvane executable run as a player's machine runs it: a relative writable folder holding an
// unpacked level pack (its pictures checked on screen, pixel by pixel), and the servers it talks to
// chosen with --server or KELVANE_SERVER.
#include "support/GameServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedTempDir.h"

#include "platform/MaskedPicture.h"
#include "UnpackArchive.h"

#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Each test launches the real program as a child process in a fresh temporary folder, steers it
// with a script written there, and judges it by its exit status, its captured output and the files
// it leaves. runKelvane does the launching and hands back a ProgramRun. The picture tests take the
// picture positions from the "round" line the script prints, decode the screenshot, unmask the
// pack's files and compare the two with mismatch. The server test instead points the program at an
// in-process server or at a port that was just closed.
extern char** environ;

namespace {

using kt::unpack;

struct ProgramRun {
    // The program's exit code, or -1 when fork failed or a signal ended the child. 126 and 127 are
    // set by runKelvane's child branch when the log, the folder or the exec fails.
    int status = -1;
    std::string output; // standard output and standard error together
};

// A file that cannot be opened gives an empty vector, not an error, so callers that care about a
// missing file must check for empty.
std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/**
 * Runs the executable in `cwd` with `args`. KELVANE_SERVER is removed from the environment, or set
 * to `server` when given.
 */
ProgramRun runKelvane(const std::vector<std::string>& args, const std::string& cwd, const char* server = nullptr)
{
    // Everything the child needs is made before fork: between fork and exec only plain system calls.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // rfind from position 0 matches at the start only, and the "=" belongs to the match:
        // KELVANE_SERVER=x is dropped while KELVANE_SERVER_DIR=x is kept.
        if (std::string(*e).rfind("KELVANE_SERVER=", 0) != 0)
            env.emplace_back(*e);
    }
    if (server != nullptr)
        env.push_back(std::string("KELVANE_SERVER=") + server);
    // The pointers are taken only once env is complete. A later push_back could move the strings
    // and leave these pointers dangling; the same holds for argv0 and argv below.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    // execve finds the end of both arrays by their null entry.
    envp.push_back(nullptr);
    // The game as designed: the assists would add to what these runs look at.
    std::vector<std::string> argv0 = {KELVANE_EXECUTABLE, "--classic"};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = cwd + "/run.log";

    ProgramRun run;
    pid_t pid = ::fork();
    // The child leaves by _exit, which skips the exit handlers and the unflushed stdio buffers it
    // inherited from the test process.
    if (pid == 0) {
        // Opened before chdir, so a relative cwd names the same file for the child as for the
        // parent that reads it later. O_TRUNC lets a second run in the same folder start with an
        // empty log.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Without a child there is nothing to wait for: the caller gets status -1 and empty output.
    if (pid < 0)
        return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after waitpid, when the program has ended and its output is complete.
    std::vector<unsigned char> out = readBytes(log);
    run.output.assign(out.begin(), out.end());
    return run;
}

// Share of the picture's pixels that the screenshot shows differently (any channel off by more
// than 8), the picture's top-left corner at screen pixel (x, y).
double mismatch(const ke::Image& screen, const ke::Image& picture, int x, int y, std::string& firstBad)
{
    long bad = 0;
    for (int py = 0; py < picture.height(); ++py) {
        for (int px = 0; px < picture.width(); ++px) {
            std::uint32_t a = picture.pixel(px, py);
            std::uint32_t b = screen.pixel(x + px, y + py);
            // Compares the three upper bytes of the 32-bit pixel; the lowest byte is left out.
            for (int shift = 8; shift <= 24; shift += 8) {
                // Both channels become int before the subtraction, so the difference may be
                // negative. 0x80 against 0x88 differs by 8 and passes; against 0x89 it counts as
                // bad.
                int da = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
                if (std::abs(da) > 8) {
                    // Only the first bad pixel, going row by row from the top, is described;
                    // firstBad stays untouched when everything matches.
                    if (bad++ == 0) {
                        std::ostringstream s;
                        s << "picture (" << px << ", " << py << ") " << std::hex << a << " shown as " << b;
                        firstBad = s.str();
                    }
                    // One channel is enough: leaving the channel loop counts a pixel once at most,
                    // which keeps the result between 0 and 1.
                    break;
                }
            }
        }
    }
    return static_cast<double>(bad) / (picture.width() * picture.height());
}

// A loopback port with nothing listening on it.
int closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to pick a free one; getsockname then tells which, and
    // closing the socket leaves nobody listening there.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace

TEST(AppRun, RelativeDataDirShowsTheUnpackedPacksPictures)
{
    ScopedTempDir run("app-relative");
    std::string error;
    // Unpacked below "d" before the run, because the program gets "d" as its data folder and
    // starts in run.path().
    ASSERT_TRUE(unpack(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip", run.file("d/tmpDir"), error)) << error;
    // The count-in, then the white flash of the round's start fades (0.75 s).
    ASSERT_TRUE(run.write("level101.kvs", "wait until scene GameScene\nwait until round 1\nwait 1\nprint round\n"
                                          "shot level101.png\n"));
    ProgramRun r = runKelvane({"--headless", "--lang", "en", "--seed", "5", "--data-dir", "d", "--level", "101", "--package",
                        KELVANE_PACKAGE_DIR, "--script", "level101.kvs"},
                       run.path());
    ASSERT_EQ(r.status, 0) << r.output;
    // The writable folder is the one under the folder the run started in.
    EXPECT_TRUE(std::filesystem::exists(run.file("d/settings.plist"))) << r.output;

    std::smatch m;
    // The printed level counts from 0, so level 101 shows as 100. "[^\n]*" keeps the match on one
    // line, and sx=1 sy=1 insists on unscaled pictures, since mismatch compares pixel for pixel.
    ASSERT_TRUE(std::regex_search(r.output, m,
                                  std::regex("round level=100 variant=([0-2]) [^\n]* left=([0-9.]+) right=([0-9.]+) "
                                             "top=([0-9.]+) sx=1 sy=1")))
        << r.output;
    const int variant = std::stoi(m[1]);
    // stoi stops at the decimal point, so 20.5 becomes column 20.
    const int left = std::stoi(m[2]);
    const int right = std::stoi(m[3]);
    // A printed top of 410, for example, becomes screenshot row 70.
    const int top = 480 - std::stoi(m[4]); // screenshot rows run top-down

    std::vector<unsigned char> shotBytes = readBytes(run.file("level101.png"));
    ke::Image shot = ke::Image::decode(shotBytes.data(), shotBytes.size());
    // The size is settled first because the row flip above relies on a height of 480.
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 480);
    // The left picture is always number 0; the right one is the variant plus one, so variant 1 is
    // checked against zc_100_2.kpz.
    const std::pair<std::string, int> shown[] = {{"zc_100_0.kpz", left},
                                                 {"zc_100_" + std::to_string(variant + 1) + ".kpz", right}};
    for (const auto& [name, x] : shown) {
        std::vector<unsigned char> bytes = readBytes(run.file("d/tmpDir/test/" + name));
        // Works on the bytes in place and has to come before decode, which needs the plain image
        // data.
        MaskedPicture::unmaskFileBytes(name, true, bytes);
        ke::Image picture = ke::Image::decode(bytes.data(), bytes.size());
        ASSERT_EQ(picture.width(), 360) << name;
        ASSERT_EQ(picture.height(), 340) << name;
        std::string firstBad;
        // Of 360 x 340 = 122400 pixels, up to 1223 may differ; 1224 is exactly one percent and
        // fails.
        EXPECT_LT(mismatch(shot, picture, x, top, firstBad), 0.01) << name << " at x=" << x << ": " << firstBad;
    }
}

TEST(AppRun, ServerOptionAndEnvironmentChooseTheServerOfTheNetworkCheck)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    const std::string open = server.url("");
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort());
    struct Case {
        const char* what;
        std::string option;      // --server, "" for none
        std::string environment; // KELVANE_SERVER, "" for unset
        const char* expected;    // expect netcheck ...
    };
    // The last two cases swap the same two addresses, so an environment that won over the option
    // would turn both results round. The second case also covers an address with a trailing slash.
    const Case cases[] = {
        {"the option", open, "", "online"},
        {"the environment", "", open + "/", "online"},
        {"the option wins over the environment", open, closed, "online"},
        {"the option wins the other way too", closed, open, "offline"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps saved settings from carrying over to the next.
        ScopedTempDir run("app-server");
        ASSERT_TRUE(run.write("check.kvs", std::string("hostcall doTransReactive 250\nwait 0.1\nexpect netcheck ") +
                                               c.expected + "\n"));
        std::vector<std::string> args = {"--headless", "--lang", "en", "--data-dir", "d", "--package",
                                         KELVANE_PACKAGE_DIR, "--script", "check.kvs"};
        if (!c.option.empty()) {
            args.push_back("--server");
            args.push_back(c.option);
        }
        // An empty environment field becomes nullptr, which leaves the variable unset instead of
        // set to an empty value.
        ProgramRun r = runKelvane(args, run.path(), c.environment.empty() ? nullptr : c.environment.c_str());
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.output;
    }

    // A bad address in the environment is said so and left aside; a bad option stops the run.
    ScopedTempDir run("app-server");
    ASSERT_TRUE(run.write("nothing.kvs", "wait 0.1\n"));
    // The address lacks a scheme, yet the run must still end with status 0.
    ProgramRun env = runKelvane({"--headless", "--data-dir", "d", "--package", KELVANE_PACKAGE_DIR, "--script", "nothing.kvs"},
                         run.path(), "127.0.0.1:8470");
    EXPECT_EQ(env.status, 0) << env.output;
    EXPECT_NE(env.output.find("servers: \"127.0.0.1:8470\" is not a base address (a server address starts with "
                              "http:// or https://); keeping the build's addresses"),
              std::string::npos)
        << env.output;
    // Here the address has a scheme but carries a user and password, and the run must end with
    // status 2.
    ProgramRun option = runKelvane({"--headless", "--data-dir", "d", "--package", KELVANE_PACKAGE_DIR, "--script",
                             "nothing.kvs", "--server", "http://user:pw@127.0.0.1"},
                            run.path());
    EXPECT_EQ(option.status, 2) << option.output;
    EXPECT_NE(option.output.find("--server takes a base address like http://127.0.0.1:8470"), std::string::npos)
        << option.output;
}

// The end of chapter 10 over the game's own server: the offer of the next pack, its download from
// the server, and level 101 played with the downloaded pictures (checked on screen).
TEST(AppRun, AChapterEndDownloadsTheNextPackAndPlaysOnWithItsPictures)
{
    GameServer server;
    // A server that cannot start skips the test, since that says nothing about the program.
    if (!server.ok()) GTEST_SKIP() << "kelvane-server did not start: " << server.log();
    ScopedTempDir run("app-chapter-end");
    // Starts at level 100 with no pack unpacked beforehand, so the pictures compared below can
    // only come from the download made during this run. The script waits on scenes and rounds
    // before each press or tap, so input does not arrive too early.
    ASSERT_TRUE(run.write("chapter-end.kvs",
                          "wait until scene GameScene\n"
                          "wait until round 1\n"
                          "solve\n"
                          "wait until scene ResultScene\n"
                          "wait until shown savedata/btn_cundang_share.png\n"
                          "get game_manguan_100_1\n"
                          "press savedata/btn_cundang_share.png\n"
                          "wait until scene LevelScene 60\n"
                          "tap 400 200\n"
                          "wait until scene GameScene\n"
                          "wait until round 1\n"
                          "wait 1\n"
                          "print round\n"
                          "get iStart_1\n"
                          "get updown_is_sucess\n"
                          "shot level101.png\n"));
    ProgramRun r = runKelvane({"--headless", "--lang", "en", "--seed", "5", "--data-dir", "d", "--level", "100",
                               "--server", server.url(), "--package", KELVANE_PACKAGE_DIR, "--script", "chapter-end.kvs"},
                              run.path());
    ASSERT_EQ(r.status, 0) << r.output << "\n--- server\n" << server.log();
    EXPECT_NE(r.output.find("game_manguan_100_1=1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("iStart_1=11"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("updown_is_sucess=1"), std::string::npos) << r.output;
    // The server's own log confirms that the pack was requested from it.
    EXPECT_NE(server.log().find("/quillbrook/text.zip"), std::string::npos) << server.log();

    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m,
                                  std::regex("round level=100 variant=([0-2]) [^\n]* left=([0-9.]+) right=([0-9.]+) "
                                             "top=([0-9.]+) sx=1 sy=1")))
        << r.output;
    const int variant = std::stoi(m[1]);
    const int top = 480 - std::stoi(m[4]);
    std::vector<unsigned char> shotBytes = readBytes(run.file("level101.png"));
    ke::Image shot = ke::Image::decode(shotBytes.data(), shotBytes.size());
    const std::pair<std::string, int> shown[] = {{"zc_100_0.kpz", std::stoi(m[2])},
                                                 {"zc_100_" + std::to_string(variant + 1) + ".kpz", std::stoi(m[3])}};
    for (const auto& [name, x] : shown) {
        std::vector<unsigned char> bytes = readBytes(run.file("d/tmpDir/test/" + name));
        // readBytes gives an empty vector for a missing file, so this reports a failed download
        // before unmasking and decoding would fail less clearly.
        ASSERT_FALSE(bytes.empty()) << "not downloaded: " << name;
        MaskedPicture::unmaskFileBytes(name, true, bytes);
        ke::Image picture = ke::Image::decode(bytes.data(), bytes.size());
        std::string firstBad;
        EXPECT_LT(mismatch(shot, picture, x, top, firstBad), 0.01) << name << " at x=" << x << ": " << firstBad;
    }
}
