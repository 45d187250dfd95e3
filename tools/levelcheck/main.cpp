// levelcheck: checks the generated level content (see docs/content.md); prints every problem and
// exits with 1 when there is any.
#include "tools/levelcheck/ContentChecker.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int usage() {
    std::fprintf(stderr, "usage: levelcheck --package DIR [--server DIR] [--levels FIRST-LAST] [--no-races] [--jobs N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    CheckOptions options;
    options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--package" && v) {
            options.packageDir = v;
            ++i;
        } else if (a == "--server" && v) {
            options.serverDir = v;
            ++i;
        } else if (a == "--levels" && v) {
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
    for (const auto& p : problems)
        std::fprintf(stderr, "levelcheck: %s\n", p.c_str());
    std::printf("levelcheck: %d picture pairs checked, %zu problems\n", checker.pairsChecked(), problems.size());
    return problems.empty() ? 0 : 1;
}
