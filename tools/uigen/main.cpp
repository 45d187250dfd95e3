// uigen: draws every picture, sprite sheet and bitmap font of the game, synthesizes its sounds,
// writes the localization and mission tables and packs the small files into RES_INFO / RES_DATA.
#include "UiGenerator.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns the command line into the options of a UiGenerator and returns the exit code of its run.
// Exit code 2 means the arguments were wrong: an unknown option, an option without its value, or a
// required folder or font left out.
int main(int argc, char** argv) {
    UiGenerator::Options o;
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--verbose") {
            o.verbose = true;
            // This option takes no value, so the step back turns the loop's += 2 into a move of
            // one argument.
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "uigen: %s needs a value\n", key.c_str());
            return 2;
        }
        const std::string value = argv[i + 1];
        if (key == "--source") o.source = value;
        else if (key == "--package") o.package = value;
        else if (key == "--work") o.work = value;
        else if (key == "--font-latin") o.fontLatin = value;
        else if (key == "--font-latin-regular") o.fontLatinRegular = value;
        else if (key == "--font-cjk") o.fontCjk = value;
        else if (key == "--jobs") o.jobs = std::max(1, std::atoi(value.c_str()));
        else {
            std::fprintf(stderr, "uigen: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (o.source.empty() || o.package.empty() || o.work.empty() || o.fontLatin.empty() || o.fontCjk.empty()) {
        std::fprintf(stderr,
                     "usage: uigen --source DIR --package DIR --work DIR --font-latin TTF --font-latin-regular TTF "
                     "--font-cjk TTC [--jobs N] [--verbose]\n");
        return 2;
    }
    if (o.fontLatinRegular.empty()) o.fontLatinRegular = o.fontLatin;
    return UiGenerator(o).run();
}
