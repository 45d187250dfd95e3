// uigen: draws every picture, sprite sheet and bitmap font of the game, synthesizes its sounds,
// writes the localization and mission tables and packs the small files into RES_INFO / RES_DATA.
#include "UiGenerator.h"

#include "engine/base/CommandLine.h"

#include <optional>
#include <string>

int main(int argc, char** argv) {
    UiGenerator::Options o;
    ke::CommandLine cli("uigen", "--source DIR --package DIR --work DIR --font-latin TTF --font-cjk TTC [options]");
    cli.text("--source", "DIR", o.source, "tools/uigen (the resource manifest and the texts)")
        .text("--package", "DIR", o.package, "the application package folder written")
        .text("--work", "DIR", o.work, "this tool's scratch folder (the list of files it wrote)")
        .text("--font-latin", "TTF", o.fontLatin, "the bold Latin font")
        .text("--font-latin-regular", "TTF", o.fontLatinRegular, "the regular Latin font (default --font-latin)")
        .text("--font-cjk", "TTC", o.fontCjk, "the CJK font collection")
        .number("--jobs", "N", o.jobs, 1, 1024, "threads drawing at once (default 4)")
        .flag("--verbose", o.verbose, "the time of every step");
    if (cli.parse(argc, argv) == ke::CommandLine::Outcome::Run &&
        (o.source.empty() || o.package.empty() || o.work.empty() || o.fontLatin.empty() || o.fontCjk.empty()))
        cli.fail("needs --source, --package, --work, --font-latin and --font-cjk");
    if (const std::optional<int> status = cli.exitStatus())
        return *status;
    if (o.fontLatinRegular.empty()) o.fontLatinRegular = o.fontLatin;
    return UiGenerator(o).run();
}
