// The download and install of the largest level pack from the game's own server: the package
// downloader (version check, transfer, checked unpacking into a staging folder, the move into
// place, the success reaching the game thread) next to `curl -o` plus `unzip` of the same file.
// The two alternate in every iteration (the side that goes first alternates too), so that whatever
// else the machine does at the time weighs on both alike; the figures are the min, median and max
// of each side and the median of the per-iteration ratios.
#include "download/MyAssetsManager.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPack = "/quillbrook/png_560_600.zip";

// kelvane-server over the generated server tree on a free port, for the whole run.
struct Server {
    // Stays above zero only in the parent after a successful fork. The destructor tests this,
    // because kill with -1 would signal every process this user may signal.
    int pid = -1;
    // Zero means that the server has not reported a port; both benchmarks test for it before they
    // build an address.
    int port = 0;
    Server()
    {
        const std::string dir = std::string(KELVANE_BINARY_DIR) + "/bench-data/server";
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string out = dir + "/server.out";
        // The child points its standard output at server.out, where the constructor looks for the
        // port number, and its error output at server.log. If exec fails it leaves with _exit, so
        // none of the benchmark's own exit handlers run in the copy.
        pid = ::fork();
        if (pid == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            const std::string bin = std::string(KELVANE_BINARY_DIR) + "/bin/kelvane-server";
            ::execl(bin.c_str(), bin.c_str(), "--content", KELVANE_SERVER_DIR, "--data", (dir + "/data").c_str(),
                    "--host", "127.0.0.1", "--port", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The file is reopened on each try, since it may not exist yet or may still be empty; a
        // failed read leaves port at 0 and the loop goes on. 400 tries of 10 ms give the server
        // about 4 seconds.
        for (int i = 0; i < 400 && port == 0; ++i) {
            std::ifstream in(out);
            in >> port;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Server()
    {
        // Waiting after the signal reaps the child, so the server has ended before the benchmark
        // process does.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// Started by the first benchmark that asks and shared with the other one; the static's destructor
// stops the server at normal exit.
Server& server()
{
    static Server s;
    return s;
}

std::string freshFolder(const char* name)
{
    const std::string dir = std::string(KELVANE_BINARY_DIR) + "/bench-data/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Both outcomes set done, so the frame loop ends on an error too; ok tells the two apart
// afterwards.
struct Listener : MyAssetsManagerDelegateProtocol {
    bool done = false;
    bool ok = false;
    void onError(ErrorCode) override { done = true; }
    void onSuccess() override { done = ok = true; }
};

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One install by the downloader into a fresh folder; the time from update() to onSuccess on the
// game thread, or a negative value when it failed.
double downloaderInstall()
{
    const std::string root = freshFolder("downloader");
    ke::FileUtils::destroyInstance();
    ke::FileUtils::getInstance()->setWritablePath(root);
    ke::UserDefault::setDataDirectory(root + "/data");
    fs::create_directories(root + "/tmpDir");
    double millis = -1;
    {
        Listener listener;
        const auto start = Clock::now();
        MyAssetsManager manager(server().url(kPack), server().url("/kelvane/file.txt"), root + "/tmpDir/");
        manager.setDelegate(&listener);
        manager.update();
        // The game thread hands over one message a frame; frames run back to back here (the
        // director's own tick: no pacing to the wall clock), yielding while nothing is queued.
        ke::Director* director = ke::Director::getInstance();
        while (!listener.done) {
            director->tick(director->getAnimationInterval());
            if (!listener.done && manager.helper()->pendingCount() == 0)
                std::this_thread::yield();
        }
        if (listener.ok)
            millis = millisSince(start);
    }
    ke::UserDefault::destroyInstance();
    ke::FileUtils::destroyInstance();
    return millis;
}

// `curl -o` and `unzip` of the same pack into a fresh folder, or a negative value when either failed.
double curlAndUnzip()
{
    const std::string root = freshFolder("curl");
    const std::string command = "curl -s -f -o " + root + "/pack.zip " + server().url(kPack) + " && unzip -q -o " +
                                root + "/pack.zip -d " + root + "/tmpDir";
    const auto start = Clock::now();
    const bool ok = std::system(command.c_str()) == 0;
    const double millis = millisSince(start);
    return ok ? millis : -1;
}

struct Side {
    std::vector<double> millis;
};
Side g_downloader;
Side g_curl;
std::vector<double> g_ratios;

void BM_DownloaderVsCurlAndUnzip(benchmark::State& state)
{
    if (server().port == 0) {
        state.SkipWithError("kelvane-server did not start");
        return;
    }
    ke::Log::setLevel(ke::Log::Level::Warning);
    ke::HeadlessDriver driver;
    g_downloader = {};
    g_curl = {};
    g_ratios.clear();
    bool downloaderFirst = true;
    for (auto _ : state) {
        double ours = 0;
        double theirs = 0;
        if (downloaderFirst) {
            ours = downloaderInstall();
            theirs = curlAndUnzip();
        } else {
            theirs = curlAndUnzip();
            ours = downloaderInstall();
        }
        downloaderFirst = !downloaderFirst;
        if (ours < 0 || theirs < 0) {
            state.SkipWithError(ours < 0 ? "the download failed" : "curl or unzip failed");
            break;
        }
        g_downloader.millis.push_back(ours);
        g_curl.millis.push_back(theirs);
        g_ratios.push_back(ours / theirs);
        state.SetIterationTime((ours + theirs) / 1000.0);
    }
    state.counters["downloader_ms"] = median(g_downloader.millis);
    state.counters["curl_unzip_ms"] = median(g_curl.millis);
    state.counters["ratio"] = median(g_ratios);
    state.SetBytesProcessed(static_cast<int64_t>(g_downloader.millis.size()) *
                            static_cast<int64_t>(fs::file_size(std::string(KELVANE_SERVER_DIR) + kPack)));
}
BENCHMARK(BM_DownloaderVsCurlAndUnzip)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(6.0);

void printSide(const char* name, const std::vector<double>& v, int decimals = 1)
{
    if (v.empty())
        return;
    std::printf("  %-34s %7.*f %7.*f %7.*f\n", name, decimals, *std::min_element(v.begin(), v.end()), decimals,
                median(v), decimals, *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty()) {
        std::printf("\n%zu alternating iterations (milliseconds):  min  median     max\n", g_ratios.size());
        printSide("downloader, update() to onSuccess", g_downloader.millis);
        printSide("curl -o + unzip", g_curl.millis);
        printSide("ratio (per iteration)", g_ratios, 2);
    }
    fs::remove_all(std::string(KELVANE_BINARY_DIR) + "/bench-data");
    return 0;
}
