// levelcheck: checks the generated level content (see docs/content.md); prints every problem and
// the fairness figures per chapter band, and exits with 1 when there is any problem.
#include "tools/levelcheck/ContentChecker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Turns the command line into check options, runs the content checker once, and reports the
// outcome on stderr, on stdout and, if asked, in a file. main fills a CheckOptions, builds the
// ContentChecker from it and calls run() before it reads audit() and pairsChecked(), so the table
// and totals describe a finished run. usage() returns 2, which keeps a bad command line apart from
// exit code 1, used for problems or a figures file that cannot be written.
int usage() {
    std::fprintf(stderr, "usage: levelcheck --package DIR [--server DIR] [--facts FILE] [--levels FIRST-LAST] "
                         "[--no-races] [--jobs N] [--figures FILE.md] [--quiet]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    CheckOptions options;
    bool quiet = false;
    std::string figures;
    // hardware_concurrency() may return 0 when the count is unknown, so the floor of 1 keeps at
    // least one job.
    options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null for the last argument, so an option that lacks its value matches no branch and ends
        // in usage().
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--package" && v) {
            options.packageDir = v;
            ++i;
        } else if (a == "--server" && v) {
            options.serverDir = v;
            ++i;
        } else if (a == "--facts" && v) {
            options.factsPath = v;
            ++i;
        } else if (a == "--figures" && v) {
            figures = v;
            ++i;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--levels" && v) {
            // Both ends are required: "5" alone gives one conversion and ends in usage().
            if (std::sscanf(v, "%d-%d", &options.firstLevel, &options.lastLevel) != 2)
                return usage();
            ++i;
        } else if (a == "--no-races") {
            options.checkAllRaces = false;
        } else if (a == "--jobs" && v) {
            options.jobs = std::max(1, std::atoi(v));
            ++i;
        } else {
            return usage();
        }
    }
    if (options.packageDir.empty())
        return usage();
    ContentChecker checker(options);
    const auto problems = checker.run();
    // At most this many problem lines: a broken generator can make thousands.
    constexpr std::size_t kShown = 200;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        std::fprintf(stderr, "levelcheck: %s\n", problems[i].c_str());
    if (problems.size() > kShown)
        std::fprintf(stderr, "levelcheck: ... and %zu more problems\n", problems.size() - kShown);
    // --quiet drops the table only when the run found no problem.
    if (!quiet || !problems.empty())
        std::printf("%s", checker.audit().table().c_str());
    if (!figures.empty()) {
        std::ofstream out(figures, std::ios::trunc);
        out << checker.audit().table();
        // Also catches a failed open, because the stream then stays in its failed state.
        if (!out) {
            std::fprintf(stderr, "levelcheck: cannot write %s\n", figures.c_str());
            return 1;
        }
    }
    std::printf("levelcheck: %d picture pairs checked, %d pairs of alike base pictures, %zu problems\n",
                checker.pairsChecked(), checker.audit().similarPairs(), problems.size());
    return problems.empty() ? 0 : 1;
}
