// levelcheck: checks the generated level content (see docs/content.md); prints every problem and
// the fairness figures per chapter band, and exits with 1 when there is any problem.
#include "tools/levelcheck/ContentChecker.h"

#include "engine/base/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

// Turns the command line into a CheckOptions, hands it to one ContentChecker and reports what that
// run found. The checker gets its options by value, so they must be complete before it is built,
// and its audit and pair count are read only after run(). Problems go to stderr, the table and
// closing count to stdout. A figures file that cannot be written also ends with 1, before the
// closing count.
int main(int argc, char** argv) {
    CheckOptions options;
    bool quiet = false;
    bool noRaces = false;
    std::string figures;
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1. Set
    // before parsing, so --jobs can replace it.
    options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ke::CommandLine cli("levelcheck", "--package DIR [options]");
    cli.about("Checks the generated level content; prints every problem and the fairness figures\n"
              "per chapter band, and exits with 1 when there is any problem.");
    cli.text("--package", "DIR", options.packageDir, "the application package folder (needed)")
        .text("--server", "DIR", options.serverDir, "the server's content tree (its packs are checked too)")
        .text("--facts", "FILE", options.factsPath, "the level facts (default level-facts.txt beside the package folder)")
        .value("--levels", "FIRST-LAST", "only these normal levels, counted from 0 (default 0-599)",
               [&options](const std::string& v) {
                   // The search starts at index 1 so that a leading minus sign is not taken for
                   // the separator: "10-20" splits at 2 into "10" and "20".
                   const std::size_t dash = v.find('-', 1);
                   const std::optional<long long> first =
                       ke::CommandLine::wholeNumber(v.substr(0, dash));
                   // Without a dash, dash + 1 would wrap to 0 and "12" would pass as 12-12; the
                   // empty optional gets it refused instead.
                   const std::optional<long long> last = dash == std::string::npos
                                                             ? std::nullopt
                                                             : ke::CommandLine::wholeNumber(v.substr(dash + 1));
                   if (!first || !last)
                       return ke::CommandLine::refusal("--levels", "FIRST-LAST", v);
                   options.firstLevel = static_cast<int>(*first);
                   options.lastLevel = static_cast<int>(*last);
                   return std::string();
               })
        .flag("--no-races", noRaces, "leave the race packs out")
        .number("--jobs", "N", options.jobs, 1, 1024, "threads checking at once (default one per core)")
        .text("--figures", "FILE.md", figures, "also write the figures table to FILE.md")
        .flag("--quiet", quiet, "the figures table only when there is a problem");
    if (cli.parse(argc, argv) == ke::CommandLine::Outcome::Run && options.packageDir.empty())
        cli.fail("needs --package DIR");
    if (const std::optional<int> status = cli.exitStatus())
        return *status;
    // No option fills options.races, so clearing this leaves no race pack to check.
    if (noRaces)
        options.checkAllRaces = false;
    ContentChecker checker(options);
    const auto problems = checker.run();
    // At most this many problem lines: a broken generator can make thousands.
    constexpr std::size_t kShown = 200;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        std::fprintf(stderr, "levelcheck: %s\n", problems[i].c_str());
    // With 250 problems, 200 are listed and this line reports 50 more. The test also keeps the
    // unsigned subtraction from wrapping.
    if (problems.size() > kShown)
        std::fprintf(stderr, "levelcheck: ... and %zu more problems\n", problems.size() - kShown);
    if (!quiet || !problems.empty())
        std::printf("%s", checker.audit().table().c_str());
    if (!figures.empty()) {
        std::ofstream out(figures, std::ios::trunc);
        out << checker.audit().table();
        // A failed open leaves the stream in a failed state too, so this one test covers it.
        if (!out) {
            std::fprintf(stderr, "levelcheck: cannot write %s\n", figures.c_str());
            return 1;
        }
    }
    std::printf("levelcheck: %d picture pairs checked, %d pairs of alike base pictures, %zu problems\n",
                checker.pairsChecked(), checker.audit().similarPairs(), problems.size());
    return problems.empty() ? 0 : 1;
}
