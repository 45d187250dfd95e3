// The download and install of the largest level pack from the game's own server: the package
// downloader (version check, transfer, checked unpacking into a staging folder, the move into
// place) next to `curl -o` plus `unzip` of the same file, in the same run.
#include "download/MyAssetsManager.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

void BM_DownloaderInstallsLargestPack(benchmark::State& state)
{
    if (server().port == 0) {
        state.SkipWithError("kelvane-server did not start");
        return;
    }
    ke::Log::setLevel(ke::Log::Level::Warning);
    ke::HeadlessDriver driver;
    for (auto _ : state) {
        // Folder clean-up and the change of singletons stay off the clock. The old FileUtils goes
        // first, so that the writable path is set on the instance this iteration will use.
        state.PauseTiming();
        const std::string root = freshFolder("downloader");
        ke::FileUtils::destroyInstance();
        ke::FileUtils::getInstance()->setWritablePath(root);
        ke::UserDefault::setDataDirectory(root + "/data");
        state.ResumeTiming();

        // Declared before the manager, which holds its address: locals are destroyed in reverse
        // order, so the listener outlives it.
        Listener listener;
        MyAssetsManager manager(server().url(kPack), server().url("/kelvane/file.txt"), root + "/tmpDir/");
        fs::create_directories(root + "/tmpDir");
        manager.setDelegate(&listener);
        manager.update();
        // The game thread hands over one message a frame; frames run as fast as they can here.
        while (!listener.done) {
            driver.frames(1);
            if (!manager.isBusy() && manager.helper()->pendingCount() == 0 && !listener.done) std::this_thread::yield();
        }
        if (!listener.ok) state.SkipWithError("the download failed");

        state.PauseTiming();
        ke::UserDefault::destroyInstance();
        ke::FileUtils::destroyInstance();
        state.ResumeTiming();
    }
    // Counts the size of the zip itself, so the reported rate is in packed bytes, not in the
    // larger or smaller amount unpacked from it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(std::string(KELVANE_SERVER_DIR) + kPack)));
}
BENCHMARK(BM_DownloaderInstallsLargestPack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CurlAndUnzipOfTheSamePack(benchmark::State& state)
{
    if (server().port == 0) {
        state.SkipWithError("kelvane-server did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = freshFolder("curl");
        // With -f curl fails on an HTTP error instead of saving the error page, and && then keeps
        // unzip from running. The -o of unzip overwrites without asking, so the command cannot
        // stop at a prompt.
        const std::string command = "curl -s -f -o " + root + "/pack.zip " + server().url(kPack) + " && unzip -q -o " +
                                    root + "/pack.zip -d " + root + "/tmpDir";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl or unzip failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(std::string(KELVANE_SERVER_DIR) + kPack)));
}
// The work happens in child processes, which this thread's CPU time would leave out; hence real
// time.
BENCHMARK(BM_CurlAndUnzipOfTheSamePack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
