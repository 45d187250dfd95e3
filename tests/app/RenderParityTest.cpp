// The window draws what the headless runs (and so every pixel test) see: the same scripts played
// by the real kelvane in a window on the GPU driver (under Xvfb) and headless on the software
// driver, every screen and every mode, the screenshots compared pair by pair.
#include "support/ScopedTempDir.h"

#include "UnpackArchive.h"

#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using kt::unpack;

namespace fs = std::filesystem;

/** One run of the game: its options after the common ones and its script, where `@` stands for
 *  the folder the shots go to. */
struct Scenario {
    std::string name;
    std::vector<std::string> args;
    std::string script;
    std::string modeCode; // a special mode's pack to put in the writable folder first, or ""
};

constexpr int kRacePackage = 1; // png_<code>_10_20

const char* const kModeCodes[9] = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};
const char* const kModeNames[9] = {"balloon", "pinball", "eraser", "mirror", "spotlight",
                                   "fruit", "troublemaker", "find-same", "butterfly"};

// A special mode's round on its pack: the help page, then the round in play; each mode also shows
// what it draws over the pictures after a drag across the right one (the light, a scratch, a
// balloon's flight), which is where clipping and stencils are at work.
Scenario modeScenario(int mode)
{
    std::ostringstream s;
    s << "wait 2\n"
         "shot @/help.png\n"
         "tap 400 240\n"
         "wait 1\n"
         "tap 400 240\n"
         "wait until round 1 10\n"
         "wait 1\n"
         "shot @/round.png\n"
         "down 600 300\n"
         "wait 0.5\n"
         "move 640 200\n"
         "wait 0.25\n"
         "move 660 90\n"
         "wait 0.25\n"
         "up 660 90\n"
         "wait 0.5\n"
         "shot @/drag.png\n";
    return Scenario{kModeNames[mode],
                    {"--mode", std::to_string(mode), "--race-package", std::to_string(kRacePackage), "--level", "1"},
                    s.str(),
                    kModeCodes[mode]};
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> all;
    // The menus and the screens they open, from a fresh install.
    all.push_back({"menus",
                   {},
                   "wait until scene StartScene 5\n"
                   "wait 0.5\n"
                   "shot @/main-menu.png\n"
                   "press btn_shouji.png\n"
                   "wait 1\n"
                   "shot @/album.png\n"
                   "back\n"
                   "wait until gone bg_collect_left.png 5\n"
                   "wait 1\n"
                   "press btn_mubiao.png\n"
                   "wait 1\n"
                   "shot @/missions.png\n"
                   "back\n"
                   "wait 1\n"
                   "press btn_bless.png\n"
                   "wait until scene BlessScene 5\n"
                   "wait 1\n"
                   "shot @/lucky-draw.png\n"
                   "back\n"
                   "wait until scene StartScene 5\n"
                   "press btn_reset1.png\n"
                   "wait until scene SaveDataScene 5\n"
                   "wait 0.5\n"
                   "shot @/slots.png\n"
                   "back\n"
                   "wait until scene StartScene 5\n"
                   "press Start/btn_race.png\n"
                   "wait until scene WeekRaceScene 5\n"
                   "wait 1\n"
                   "shot @/race.png\n"
                   "back\n"
                   "wait until scene StartScene 5\n"
                   "press btn_start_play.png\n"
                   "wait until scene LevelScene 5\n"
                   "wait 0.5\n"
                   "shot @/level-select.png\n",
                   ""});
    // A normal level: the count-in, the round with two finds, the pause dialog.
    all.push_back({"normal",
                   {"--level", "1"},
                   "wait 1\n"
                   "shot @/count-in.png\n"
                   "wait until round 1 10\n"
                   "solve 2\n"
                   "wait 1\n"
                   "shot @/round.png\n"
                   "press btn_game_pause1.png\n"
                   "wait 1\n"
                   "shot @/pause.png\n",
                   ""});
    // Head-to-head from the menu: its level select, then a round of the match.
    all.push_back({"head-to-head",
                   {},
                   "wait until scene StartScene 5\n"
                   "wait 0.5\n"
                   "press pvp.png\n"
                   "wait until scene LevelScene 5\n"
                   "wait 0.5\n"
                   "shot @/level-select.png\n"
                   "tap 400 200\n"
                   "wait until scene GameScene 5\n"
                   "wait until round 1 10\n"
                   "wait 1\n"
                   "shot @/round.png\n",
                   ""});
    for (int mode = 0; mode < 9; ++mode)
        all.push_back(modeScenario(mode));
    return all;
}

std::vector<std::string> shotsOf(const Scenario& s)
{
    std::vector<std::string> shots;
    std::istringstream in(s.script);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("shot @/", 0) == 0)
            shots.push_back(line.substr(7));
    return shots;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string shellQuote(const std::string& word)
{
    return "'" + replaceAll(word, "'", "'\\''") + "'";
}

/** Runs `sh -c command` with the environment the game runs in here; its exit status. */
int runShell(const std::string& command)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("KELVANE_SERVER=", 0) != 0)
            env.emplace_back(*e);
    // No sound card on a test machine: the window runs play into the void.
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string sh = "/bin/sh", dashC = "-c", cmd = command;
    char* argv[] = {sh.data(), dashC.data(), cmd.data(), nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& name)
{
    return runShell("command -v " + name + " >/dev/null 2>&1") == 0;
}

/** Where two screenshots of one frame part. */
struct Comparison {
    long pixels = 0;
    long off = 0;       // pixels with a channel more than kLevels apart from the other picture's near it
    int worstX = 0;     // the block of kBlock x kBlock pixels with the most of them (top-left, rows down)
    int worstY = 0;
    long worstOff = 0;
    int worstLevels = 0; // the largest difference in it
};

constexpr int kLevels = 8;
constexpr double kShare = 0.005; // at most this share of the pixels may be off
constexpr int kBlock = 32;

int levelsApart(const ke::Image& a, int ax, int ay, const ke::Image& b, int bx, int by)
{
    int most = 0;
    for (int k = 0; k < 3; ++k)
        most = std::max(most, std::abs(int(a.channel(ax, ay, k)) - int(b.channel(bx, by, k))));
    return most;
}

// Whether the window's pixel (x, y) lies, channel by channel and within kLevels, inside the range
// the headless frame has around the same place (the pixel and its eight neighbours). The drivers
// may put an edge a pixel apart, and a window samples a scaled or turned picture linearly where
// the software driver takes the nearest texel: either way the window's value lies between values
// the headless frame has near it. A part drawn wrong (a cover that stops short, a shifted clip, a
// missing sprite) shows colours the headless frame has nowhere near.
bool withinNearRange(const ke::Image& window, const ke::Image& headless, int x, int y)
{
    for (int k = 0; k < 3; ++k) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int hx = std::clamp(x + dx, 0, headless.width() - 1);
                const int hy = std::clamp(y + dy, 0, headless.height() - 1);
                const int v = headless.channel(hx, hy, k);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        const int v = window.channel(x, y, k);
        if (v < lo - kLevels || v > hi + kLevels)
            return false;
    }
    return true;
}

Comparison compare(const ke::Image& headless, const ke::Image& window, ke::Image& diff)
{
    Comparison c;
    const int w = headless.width(), h = headless.height();
    c.pixels = static_cast<long>(w) * h;
    diff = ke::Image(w, h);
    const int bw = (w + kBlock - 1) / kBlock, bh = (h + kBlock - 1) / kBlock;
    std::vector<long> blockOff(static_cast<std::size_t>(bw * bh), 0);
    std::vector<int> blockMax(static_cast<std::size_t>(bw * bh), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int most = levelsApart(headless, x, y, window, x, y);
            const std::size_t block = static_cast<std::size_t>((y / kBlock) * bw + x / kBlock);
            blockMax[block] = std::max(blockMax[block], most);
            if (most > kLevels && !withinNearRange(window, headless, x, y)) {
                ++c.off;
                ++blockOff[block];
                diff.setPixel(x, y, 255, 0, 255, 255);
            } else {
                // The headless frame, faded, so the place of the differences can be told.
                diff.setPixel(x, y, headless.channel(x, y, 0) / 3, headless.channel(x, y, 1) / 3, headless.channel(x, y, 2) / 3, 255);
            }
        }
    }
    auto worst = std::max_element(blockOff.begin(), blockOff.end());
    const int index = static_cast<int>(worst - blockOff.begin());
    c.worstOff = *worst;
    c.worstX = (index % bw) * kBlock;
    c.worstY = (index / bw) * kBlock;
    c.worstLevels = blockMax[static_cast<std::size_t>(index)];
    return c;
}

ke::Image load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ke::Image::decode(bytes.data(), bytes.size());
}

std::string tail(const std::string& path, std::size_t lines)
{
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    std::string out;
    for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        out += "    " + all[i] + "\n";
    return out;
}

TEST(RenderParity, WindowAndHeadlessDrawEveryScreenAlike)
{
    if (!haveProgram("xvfb-run") || !haveProgram("Xvfb"))
        GTEST_SKIP() << "xvfb-run and Xvfb are needed for the window runs (scripts/install-deps.sh installs them)";
    ScopedTempDir work("kelvane-parity");
    // What failed is kept in the build tree for a look (CI keeps it as an artefact).
    const fs::path kept = fs::path(KELVANE_BINARY_DIR) / "tests" / "render-parity";
    std::error_code ec;
    fs::remove_all(kept, ec);

    const std::vector<Scenario> all = scenarios();
    const char* const sides[2] = {"headless", "window"};
    std::string headlessRuns, windowRuns;
    for (const Scenario& s : all) {
        for (const char* side : sides) {
            const std::string dir = work.file(s.name + "/" + side);
            fs::create_directories(dir + "/data/tmpDir");
            fs::create_directories(dir + "/shots");
            if (!s.modeCode.empty()) {
                const std::string server = std::string(KELVANE_SERVER_DIR) + "/quillbrook/";
                const std::string pack = "png_" + s.modeCode + "_10_20.zip";
                std::string error;
                ASSERT_TRUE(unpack(server + pack, dir + "/data/tmpDir", error)) << pack << ": " << error;
                fs::copy_file(server + "game_" + s.modeCode + ".plist", dir + "/data/tmpDir/game_" + s.modeCode + ".plist");
            }
            std::ofstream(dir + "/play.kvs") << replaceAll(s.script, "@", dir + "/shots");
            std::string command = shellQuote(KELVANE_EXECUTABLE);
            if (std::string(side) == "headless")
                command += " --headless";
            for (const std::string& word : {std::string("--classic"), std::string("--offline"), std::string("--lang"),
                                            std::string("en"), std::string("--seed"), std::string("5")})
                command += " " + word;
            for (const std::string& word : s.args)
                command += " " + shellQuote(word);
            command += " --data-dir " + shellQuote(dir + "/data") + " --package " + shellQuote(KELVANE_PACKAGE_DIR) +
                       " --script " + shellQuote(dir + "/play.kvs");
            // Each run in the background, its status in a file of its own.
            const std::string line = "(" + command + " >" + shellQuote(dir + "/run.log") + " 2>&1; echo $? >" +
                                     shellQuote(dir + "/status") + ") &\n";
            (std::string(side) == "headless" ? headlessRuns : windowRuns) += line;
        }
    }
    std::ofstream(work.file("headless.sh")) << headlessRuns << "wait\n";
    std::ofstream(work.file("window.sh")) << windowRuns << "wait\n";
    // One X server for every window (its own display number), a screen larger than the windows.
    runShell("sh " + shellQuote(work.file("headless.sh")));
    const int xvfb = runShell("xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' sh " +
                              shellQuote(work.file("window.sh")) + " >" + shellQuote(work.file("xvfb.log")) + " 2>&1");
    ASSERT_EQ(xvfb, 0) << "xvfb-run failed:\n" << tail(work.file("xvfb.log"), 20);

    for (const Scenario& s : all) {
        bool ran = true;
        for (const char* side : sides) {
            const std::string dir = work.file(s.name + "/" + side);
            const std::string status = work.read(s.name + "/" + side + "/status");
            if (status != "0\n") {
                ADD_FAILURE() << s.name << " (" << side << ") ended with status " << status << ":\n"
                              << tail(dir + "/run.log", 15);
                ran = false;
            }
        }
        if (!ran)
            continue;
        for (const std::string& shot : shotsOf(s)) {
            const std::string headlessPath = work.file(s.name + "/headless/shots/" + shot);
            const std::string windowPath = work.file(s.name + "/window/shots/" + shot);
            const ke::Image headless = load(headlessPath);
            const ke::Image window = load(windowPath);
            const std::string what = s.name + "/" + shot;
            if (headless.empty() || window.empty()) {
                ADD_FAILURE() << what << ": a screenshot is missing or unreadable; the headless run said:\n"
                              << tail(work.file(s.name + "/headless/run.log"), 8) << "and the window run:\n"
                              << tail(work.file(s.name + "/window/run.log"), 8);
                continue;
            }
            if (headless.width() != window.width() || headless.height() != window.height()) {
                ADD_FAILURE() << what << ": headless " << headless.width() << "x" << headless.height() << ", window "
                              << window.width() << "x" << window.height();
                continue;
            }
            ke::Image diff;
            const Comparison c = compare(headless, window, diff);
            const double share = static_cast<double>(c.off) / static_cast<double>(c.pixels);
            if (share <= kShare)
                continue;
            fs::create_directories(kept, ec);
            const std::string stem = (kept / (s.name + "-" + fs::path(shot).stem().string())).string();
            fs::copy_file(headlessPath, stem + "-headless.png", fs::copy_options::overwrite_existing, ec);
            fs::copy_file(windowPath, stem + "-window.png", fs::copy_options::overwrite_existing, ec);
            diff.savePNG(stem + "-diff.png", false);
            // The worst block in design points, origin bottom-left as scripts give them.
            const int x0 = c.worstX, x1 = std::min(c.worstX + kBlock, headless.width());
            const int y1 = headless.height() - c.worstY, y0 = std::max(0, y1 - kBlock);
            ADD_FAILURE() << what << ": " << c.off << " of " << c.pixels << " pixels (" << share * 100
                          << " %) differ by more than " << kLevels << " levels from the other picture's around them; the worst block is x " << x0 << ".."
                          << x1 << ", y " << y0 << ".." << y1 << " (" << c.worstOff << " pixels, up to "
                          << c.worstLevels << " levels); pictures in " << stem << "-*.png";
        }
    }
}

} // namespace
