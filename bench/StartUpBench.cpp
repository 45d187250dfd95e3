// Start-up of the game as a player's machine runs it: from the process start (fork and exec of the
// kelvane executable, headless) to the welcome screen's first frame, updated and drawn. Cold: a
// fresh data folder (the first run copies the pack data out of the package and seeds the settings);
// warm: the folder an earlier run left. Target: warm under 150 ms.
// Run pinned to one core: taskset -c 0 build/bench/bench_StartUpBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kGame = std::string(KELVANE_BINARY_DIR) + "/bin/kelvane";

// Starts the game on `dataDir` with one frame and its drawing to do, and returns the seconds until
// both commands have answered (negative when the game did not get there).
double startToFirstFrame(const std::string& dataDir)
{
    int toGame[2];
    int fromGame[2];
    if (::pipe2(toGame, O_CLOEXEC) != 0 || ::pipe2(fromGame, O_CLOEXEC) != 0)
        return -1;
    // The commands wait in the pipe: the game reads them as soon as its first screen is up.
    const char commands[] = "wait 0.0167\ndraw\n";
    if (::write(toGame[1], commands, sizeof commands - 1) != static_cast<ssize_t>(sizeof commands - 1))
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toGame[0], 0);
        ::dup2(fromGame[1], 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execl(kGame.c_str(), kGame.c_str(), "--headless", "--script", "-", "--lang", "en", "--data-dir",
                dataDir.c_str(), "--package", KELVANE_PACKAGE_DIR, "--server", "http://127.0.0.1:9",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toGame[0]);
    ::close(fromGame[1]);
    double seconds = -1;
    int replies = 0;
    std::string text;
    while (pid > 0 && replies < 2) {
        pollfd p{fromGame[0], POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            break;
        char chunk[512];
        const ssize_t n = ::read(fromGame[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
        replies = 0;
        for (std::size_t at = text.find("> ok"); at != std::string::npos; at = text.find("> ok", at + 1))
            ++replies;
    }
    if (replies >= 2)
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The end of its input ends the script and the game.
    ::close(toGame[1]);
    ::close(fromGame[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return seconds;
}

void run(benchmark::State& state, bool cold)
{
    const std::string dir = std::string(KELVANE_BINARY_DIR) + "/bench-data/start-up";
    std::filesystem::remove_all(dir);
    if (!cold && startToFirstFrame(dir) < 0) { // the earlier run the warm start finds
        state.SkipWithError("the game did not start (is it built?)");
        return;
    }
    for (auto _ : state) {
        if (cold)
            std::filesystem::remove_all(dir);
        const double seconds = startToFirstFrame(dir);
        if (seconds < 0) {
            state.SkipWithError("the game did not reach its first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(dir);
}

void BM_StartUpCold(benchmark::State& state)
{
    run(state, true);
}
void BM_StartUpWarm(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_StartUpCold)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartUpWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
