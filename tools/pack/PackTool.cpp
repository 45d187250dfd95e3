// The command line of kelvane-pack (see PackTool.h).
#include "tools/pack/PackTool.h"

#include "tools/pack/PackOutput.h"
#include "tools/pack/PairFolder.h"
#include "tools/pack/PairJudge.h"
#include "tools/levelkit/ContentLayout.h"

#include "engine/base/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace pack {

int PackTool::run(int argc, const char* const* argv) {
    std::string pairsDir, outDir, reportPath, folder = "studio";
    int differences = 5;
    ke::CommandLine cli("kelvane-pack", "--pairs DIR --out DIR [options]");
    cli.about("Turns a studio's picture pairs (NAME-a and NAME-b, PNG or JPEG) into a level pack of the game,\n"
              "with a report and a contact sheet per pair for the artist.")
        .value("--pairs", "DIR", "folder holding the pairs NAME-a.EXT (original) and NAME-b.EXT (changed) (needed)",
               [&pairsDir](const std::string& v) {
                   if (v.empty() || !std::filesystem::is_directory(v))
                       return ke::CommandLine::refusal("--pairs", "a folder", v);
                   pairsDir = v;
                   return std::string();
               })
        .text("--out", "DIR", outDir, "folder the pack, the server tree and the contact sheets are written to (needed)")
        .text("--report", "FILE.json", reportPath, "the JSON report (default: OUT/report.json)")
        .number("--differences", "N", differences, 1, 20, "differences every pair must hold (default 5)")
        .value("--name", "NAME", "the pack's folder and archive name (letters, digits, '_'; default studio)",
               [&folder](const std::string& v) {
                   if (!std::regex_match(v, std::regex("[A-Za-z0-9_]{1,40}")))
                       return ke::CommandLine::refusal("--name", "letters, digits and '_' only", v);
                   folder = v;
                   return std::string();
               });
    if (cli.parse(argc, argv) == ke::CommandLine::Outcome::Run && (pairsDir.empty() || outDir.empty()))
        cli.fail("needs --pairs DIR and --out DIR");
    if (const std::optional<int> status = cli.exitStatus())
        return *status;

    std::vector<PairVerdict> verdicts;
    for (const PairFiles& files : PairFolder::list(pairsDir)) {
        if (files.base.empty() || files.altered.empty()) {
            PairVerdict v;
            v.name = files.name;
            v.reasons.push_back(std::string("has no ") + (files.base.empty() ? "original (" : "changed picture (") +
                                files.name + (files.base.empty() ? "-a" : "-b") + ".png or .jpg)");
            verdicts.push_back(std::move(v));
            continue;
        }
        verdicts.push_back(PairJudge::judgeFiles(files.name, files.base, files.altered, differences));
    }
    if (verdicts.empty())
        std::fprintf(stderr, "kelvane-pack: no pairs (NAME-a.png / NAME-b.jpg ...) in %s\n", pairsDir.c_str());

    int accepted = 0;
    for (const PairVerdict& v : verdicts) {
        std::printf("%s: %s", v.name.c_str(), v.accepted ? "ok" : "refused");
        if (v.accepted)
            std::printf(" (level %d)", ++accepted);
        std::printf("\n");
        for (const std::string& r : v.reasons)
            std::printf("  - %s\n", r.c_str());
        for (const std::string& w : v.warnings)
            std::printf("  note: %s\n", w.c_str());
    }
    std::string error;
    if (!PackOutput::write(outDir, folder, verdicts, &error)) {
        std::fprintf(stderr, "kelvane-pack: %s\n", error.c_str());
        return 1;
    }
    if (reportPath.empty())
        reportPath = (std::filesystem::path(outDir) / "report.json").string();
    std::ofstream report(reportPath, std::ios::trunc);
    report << PackOutput::report(verdicts);
    if (!report) {
        std::fprintf(stderr, "kelvane-pack: cannot write %s\n", reportPath.c_str());
        return 1;
    }
    std::printf("kelvane-pack: %d of %zu pairs accepted into %s/%s\n", accepted, verdicts.size(), outDir.c_str(),
                folder.c_str());
    return !verdicts.empty() && accepted == static_cast<int>(verdicts.size()) ? 0 : 1;
}

} // namespace pack
