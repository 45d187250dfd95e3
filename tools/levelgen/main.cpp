// levelgen: draws the level content (pictures, difference records, level and race packs, version
// file) into the package and server folders, or a contact sheet of every layout. See docs/content.md.
#include "tools/levelgen/ContactSheet.h"
#include "tools/levelgen/ContentBuilder.h"

#include "engine/base/CommandLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

// Turns the command line into a BuildOptions and then takes one of two paths. With a contact sheet
// file named, it only has ContactSheet draw from the two content folders and returns; otherwise it
// runs a ContentBuilder, prints its statistics and, if asked, writes a stamp file. Both folders
// are needed on either path, since the sheet reads what an earlier run left there. The status is 1
// when the sheet, the build or the stamp fails, and the parser supplies its own status when it
// ends the program.
int main(int argc, char** argv) {
    BuildOptions options;
    // hardware_concurrency may return 0 when the number is unknown, so it is lifted to 1 before
    // the cap: 0 gives 1 job, 2 gives 2 and 16 gives 4.
    options.jobs = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    std::string sheet, stamp;
    ke::CommandLine cli("levelgen", "--package DIR --server DIR [options]");
    cli.about("Draws the level content into the package and server folders; with --contact-sheet,\n"
              "a contact sheet of every layout of the content already in them instead.");
    cli.text("--package", "DIR", options.packageDir, "the application package folder (needed)")
        .text("--server", "DIR", options.serverDir, "the server's content tree (needed)")
        .text("--facts", "FILE", options.factsPath, "where the level facts go (default level-facts.txt beside the package folder)")
        .number("--seed", "N", options.seed, 0, 9223372036854775807LL, "seed of the generated content (default 1)")
        .number("--jobs", "N", options.jobs, 1, 1024, "threads drawing at once (default up to 4)")
        .text("--stamp", "FILE", stamp, "written with the seed once everything is written")
        .text("--contact-sheet", "FILE.png", sheet, "write a contact sheet of every layout instead")
        .flag("--quiet", options.quiet, "no progress lines");
    // The folders are asked for only after a parse that ended in Run, so another outcome does not
    // also complain about them.
    if (cli.parse(argc, argv) == ke::CommandLine::Outcome::Run &&
        (options.packageDir.empty() || options.serverDir.empty()))
        cli.fail("needs --package DIR and --server DIR");
    if (const std::optional<int> status = cli.exitStatus())
        return *status;
    if (!sheet.empty()) {
        // The sheet shows the content as it was generated into the two folders.
        if (!ContactSheet::write(ContactSheet::everyLayout(options.packageDir, options.serverDir, options.seed), sheet,
                                 4, 0.4)) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", sheet.c_str());
            return 1;
        }
        return 0;
    }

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
    // Comes after the build has succeeded, because a failed run returns earlier and must leave an
    // existing stamp as it was.
    if (!stamp.empty()) {
        std::ofstream out(stamp, std::ios::trunc);
        out << "seed " << options.seed << "\n";
        // One test covers a failed open too, since the stream then stays in its failed state.
        if (!out) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
