// levelgen: draws the level content (pictures, difference records, level and race packs, version
// file) into the package and server folders, or a contact sheet of every layout. See docs/content.md.
#include "tools/levelgen/ContactSheet.h"
#include "tools/levelgen/ContentBuilder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Turns the command line into BuildOptions and then takes one of two paths. With a sheet path it
// draws a contact sheet from the package and server folders and exits before any ContentBuilder
// exists; otherwise the builder runs, its totals are printed and the optional stamp is written
// last. Both paths need both folders. The exit code is 0 for success, 1 for failed work and 2 for
// a bad command line.
int usage() {
    std::fprintf(stderr,
                 "usage: levelgen --package DIR --server DIR [--facts FILE] [--seed N] [--jobs N] [--stamp FILE] [--quiet]\n"
                 "       levelgen --contact-sheet FILE.png --package DIR --server DIR [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    BuildOptions options;
    // hardware_concurrency may return 0 when the count is unknown, so the default is held to 1..4:
    // 0 gives 1 and 16 gives 4. An explicit --jobs can go above 4.
    options.jobs = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    std::string sheet, stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value it returns, so it must run only once the option name has
        // matched; the && in each branch sees to that. An option given last without its value
        // yields nullptr, takes no branch and ends in usage().
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--package" && (v = value()))
            options.packageDir = v;
        else if (a == "--server" && (v = value()))
            options.serverDir = v;
        else if (a == "--facts" && (v = value()))
            options.factsPath = v;
        else if (a == "--seed" && (v = value()))
            options.seed = std::strtoull(v, nullptr, 10);
        else if (a == "--jobs" && (v = value()))
            options.jobs = std::max(1, std::atoi(v));
        else if (a == "--stamp" && (v = value()))
            stamp = v;
        else if (a == "--contact-sheet" && (v = value()))
            sheet = v;
        else if (a == "--quiet")
            options.quiet = true;
        else
            return usage();
    }
    if (!sheet.empty()) {
        // The sheet shows the content as it was generated into the two folders.
        if (options.packageDir.empty() || options.serverDir.empty())
            return usage();
        if (!ContactSheet::write(ContactSheet::everyLayout(options.packageDir, options.serverDir, options.seed), sheet,
                                 4, 0.4)) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", sheet.c_str());
            return 1;
        }
        return 0;
    }
    if (options.packageDir.empty() || options.serverDir.empty())
        return usage();

    const auto start = std::chrono::steady_clock::now();
    ContentBuilder builder(options);
    if (!builder.run())
        return 1;
    const auto& s = builder.stats();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("levelgen: %d files written, %d unchanged; package %.2f MB, server %.1f MB; %d levels drawn again; "
                "%.1f s on %d threads\n",
                s.filesWritten, s.filesUnchanged, s.packageBytes / 1e6, s.serverBytes / 1e6, s.redrawn, seconds,
                options.jobs);
    // Reached only after run() succeeded, so main leaves an existing stamp alone when the build
    // fails.
    if (!stamp.empty()) {
        std::ofstream out(stamp, std::ios::trunc);
        out << "seed " << options.seed << "\n";
        if (!out) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
