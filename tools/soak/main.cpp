// kelvane-soak: plays the normal game headless from a fresh install to the clearance of level 600
// through its real screens, over the game's own server, checking the progress keys after every
// round; with --kills N it first plays an uninterrupted run, then the same game killed N times at
// random moments and started again on the same data folder, and compares where both end; with
// --race it plays the weekly race instead (every mode of the server's activity, then a saved pack
// offline), also with --kills.
// See docs/soak.md.
#include "SoakPlayer.h"

#include "engine/base/CommandLine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace {

void print(const char* title, const SoakReport& r)
{
    std::printf(
        "%s: %s in %.1f s: %d rounds (%d won, %d lost, %d revived), %d result screens, %d rank posts, "
        "%d pack downloads, %d kills\n",
        title, r.ok ? "passed" : "FAILED", r.seconds, r.rounds, r.wins, r.losses, r.revives, r.results,
        r.rankPosts, r.downloads, r.kills);
    if (r.raceModes > 0)
        std::printf("  race: %d modes cleared online, %d rounds of the saved pack with the server stopped\n",
                    r.raceModes, r.offlineRounds);
    for (const MemorySample& m : r.memory)
        std::printf("  %s %d rounds: %s level-pictures=%d\n", m.clearance ? "at the clearance screen after" : "after",
                    m.rounds, m.line.c_str(), m.levelPictures);
    for (const std::string& line : r.resumes)
        std::printf("  %s\n", line.c_str());
    for (const auto& [mode, k] : r.raceOnline)
        std::printf("  mode %d: currentlevle %d highest_level %d score %d over %d\n", mode, k.level,
                    k.highest, k.score, k.over ? 1 : 0);
    if (!r.raceOnline.empty()) {
        std::printf("  saved pack: currentlevle %d highest_level %d score %d\n", r.raceLocal.level,
                    r.raceLocal.highest, r.raceLocal.score);
    }
    const Progress& p = r.final;
    if (r.raceOnline.empty())
        std::printf("  end: iStart_1=%d currentlevle_1=%d highest_level_1=%d score_1=%d old_score_1=%d "
                    "game_manguan_1=%d "
                    "game_manguan_600_1=%d bool_manguan_1=%d\n",
                    p.chapter, p.level, p.highest, p.score, p.oldScore, p.gameDone ? 1 : 0,
                    p.packDone.count(600) && p.packDone.at(600) ? 1 : 0, p.celebrated ? 1 : 0);
    for (const std::string& f : r.failures)
        std::printf("  failure: %s\n", f.c_str());
    std::fflush(stdout);
}

// The race keys of two runs but the scores (a killed round is replayed with another time left).
bool sameRaceEnd(const SoakReport& a, const SoakReport& b, std::string& why)
{
    auto text = [](int mode, const RaceKeys& k) {
        return (mode < 0 ? std::string("saved pack") : "mode " + std::to_string(mode)) + ": chapter " +
               std::to_string(k.chapter) + " level " + std::to_string(k.level) + " highest " +
               std::to_string(k.highest) + " over " + std::to_string(k.over ? 1 : 0);
    };
    std::map<int, RaceKeys> x = a.raceOnline, y = b.raceOnline;
    x[-1] = a.raceLocal;
    y[-1] = b.raceLocal;
    for (auto* m : {&x, &y}) {
        for (auto& [mode, keys] : *m)
            keys.score = 0;
    }
    for (const auto& [mode, keys] : x) {
        if (!(y[mode] == keys))
            why += "\n    " + text(mode, keys) + " / " + text(mode, y[mode]);
    }
    return why.empty() && x.size() == y.size();
}

// The chapter, level and clearance keys of two runs.
bool sameEnd(const Progress& a, const Progress& b, std::string& why)
{
    Progress x = a;
    Progress y = b;
    for (Progress* p : {&x, &y}) {
        p->score = p->oldScore = p->highest = 0; // a killed round is replayed with another time left
        p->packValue.clear();
        p->tools = {};
        p->missions.clear();
    }
    const std::vector<std::string> d = ProgressModel::differences(x, y);
    for (const std::string& line : d)
        why += "\n    " + line;
    return d.empty();
}

} // namespace

int main(int argc, char** argv)
{
    // Writing to a game that was just killed must not end the soak.
    std::signal(SIGPIPE, SIG_IGN);
    SoakOptions o;
    o.game = KELVANE_BIN_DIR "/kelvane";
    o.serverBin = KELVANE_BIN_DIR "/kelvane-server";
    o.content = KELVANE_DEFAULT_CONTENT;
    o.package = KELVANE_DEFAULT_PACKAGE;
    o.work = "soak-run";
    int kills = 0;
    bool shortForm = false;
    bool race = false;
    ke::CommandLine cli("kelvane-soak");
    cli.flag("--short", shortForm, "levels 1 to 40, then level 99 on through the first pack's download to 101")
        .flag("--race", race, "the weekly race: every mode downloaded and cleared online, a saved pack offline")
        .number("--kills", "N", kills, 0, 10000,
                "an uninterrupted run, then one killed N times at random moments; both end alike")
        .number("--seed", "N", o.seed, 0, 0xFFFFFFFFLL, "the seed of the kill moments and of the game's runs (default 1)")
        .choice("--lang", "cn|ja|en", o.lang, {"cn", "ja", "en"}, "the game's language (default en)")
        .text("--work", "DIR", o.work, "the run's folder (default soak-run, emptied first)")
        .text("--game", "PATH", o.game, "the kelvane executable (default the build tree's)")
        .text("--server", "PATH", o.serverBin, "the kelvane-server executable (default the build tree's)")
        .text("--content", "DIR", o.content, "the server's content tree (default the build tree's)")
        .text("--package", "DIR", o.package, "the application package (default the build tree's)")
        .flag("--verbose", o.verbose, "what the soak does, on standard error");
    cli.parse(argc, argv);
    if (const std::optional<int> status = cli.exitStatus())
        return *status;
    if (shortForm) {
        o.shortForm = true;
        o.lastLevel = 101;
        o.memoryAfter = {10, 40};
    }
    if (race)
        o.raceModes = 9;

    if (o.raceModes > 0 && o.shortForm) {
        o.raceModes = 2;
        o.lastLevel = ProgressModel::kLastLevel;
    }
    const std::string work = o.work;
    if (kills <= 0) {
        SoakReport r = SoakPlayer(o).run();
        print(o.raceModes > 0 ? (o.shortForm ? "short race soak" : "race soak")
              : o.shortForm   ? "short soak"
                              : "soak",
              r);
        return r.ok ? 0 : 1;
    }
    o.work = work + "/uninterrupted";
    const SoakReport reference = SoakPlayer(o).run();
    print(o.raceModes > 0 ? "uninterrupted race soak" : "uninterrupted soak", reference);
    if (!reference.ok)
        return 1;
    o.work = work + "/killed";
    o.kills = kills;
    o.killSpan = 0.9 * reference.seconds;
    o.memoryAfter.clear();
    const SoakReport killed = SoakPlayer(o).run();
    print(o.raceModes > 0 ? "race soak with kills" : "soak with kills", killed);
    std::string why;
    const bool same =
        o.raceModes > 0 ? sameRaceEnd(reference, killed, why) : sameEnd(reference.final, killed.final, why);
    std::printf("%s at the end: %s%s\n", o.raceModes > 0 ? "race keys" : "chapter, level and clearance keys",
                same ? "the same in both runs" : "DIFFERENT", why.c_str());
    return killed.ok && same ? 0 : 1;
}
