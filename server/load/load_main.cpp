// kelvane-load: the server's load, crash and scaling runs at full size, with their figures
// (kelvane-load --help lists the commands and options; docs/server.md describes the runs).
#include "server/load/LoadScenarios.h"
#include "server/load/PgCluster.h"
#include "server/ServerOptions.h"

#include "engine/base/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace kserver;

// Turns the command line into settings for the load scenarios, runs the chosen ones in turn and
// reports through the exit code. The option variables are filled by the parser first, and nothing
// is created on disk until the command has been accepted. One setup object is then reused, with a
// work subfolder of its own for each scenario, and PostgreSQL is started here for the scenarios
// that need it. Each report goes through show(), which prints it and folds its verdict into allOk.
// The work folder is removed at the end unless it is to be kept.
int main(int argc, char** argv)
{
    std::string command;
    // Stays empty unless the option is given, as do the updates and players below, so that each
    // command can apply its own default.
    std::optional<int> clients;
    int rounds = 5;
    std::string targets = "on";
    std::string nginxLog = "on";
    std::optional<int> updates;
    std::optional<int> players;
    int downloads = 16;
    int kills = 20;
    unsigned seed = 1;
    std::vector<int> counts = {1, 2, 4};
    std::string pgFsync = "on";
    // The paths set at build time are only defaults; --server-bin and --content replace them.
    std::string serverBin = KELVANE_SERVER_BIN;
    std::string contentDir = KELVANE_SERVER_DIR;
    bool keep = false;
    std::vector<long long> sizes = {0, 1000000};
    std::string stores = "sqlite,postgresql";
    int pageClients = 4;
    int pages = 500;
    int pgSharedBuffersMb = 4096;
    ke::CommandLine cli("kelvane-load", "rank|crash|scale|all|cluster|compare|ranking [options]");
    cli.about("  rank    rank updates and pack downloads at once against one SQLite server\n"
              "  crash   the rank load while the server is killed and restarted\n"
              "  scale   the rank load on PostgreSQL with each process count, and on SQLite\n"
              "  all     the three in turn\n"
              "  cluster nginx in front of 3 processes on one PostgreSQL, one killed half-way (not in all)\n"
              "  compare the server against nginx serving the same tree, side by side (not in all)\n"
              "  ranking the ranking page and the posts on bulk-loaded boards of --sizes players (not in all)");
    cli.positional("command", command)
        .number("--clients", "N", clients, 1, 10000,
                "rank clients at once (default 64; compare: 256 posting clients); a server process gets a worker for each,\n"
                "up to the " + std::to_string(ServerOptions::kMaxThreads) + " it takes, and the rest wait for one")
        .number("--updates", "N", updates, 1, 10000000, "rank updates per client (default 200, scale 500)")
        .number("--players", "N", players, 1, 10000000, "players the updates are spread over (default 500, scale 2000)")
        .number("--downloads", "N", downloads, 1, 1000, "rank: pack downloads during the rank load (default 16)")
        .number("--kills", "N", kills, 0, 10000, "crash: times the server is killed (default 20)")
        .number("--seed", "N", seed, 0, 0xFFFFFFFFLL, "seed of the updates and the kill moments (default 1)")
        .value("--processes", "1,2,4", "scale: the process counts, one run each (1 to 64)",
               [&counts](const std::string& v) {
                   // Values collect in a local list that replaces `counts` only once every part
                   // has passed, so a refused list leaves the default untouched.
                   std::vector<int> parsed;
                   // For "1,2,4", which has 5 characters, parts start at 0, 2 and 4, and the next
                   // start, 6, ends the loop. The test is <= so that the empty part after a
                   // trailing comma is also examined; substr() allows a start equal to the length.
                   for (size_t start = 0; start <= v.size();) {
                       size_t comma = v.find(',', start);
                       if (comma == std::string::npos) {
                           comma = v.size();
                       }
                       const std::optional<long long> n = ke::CommandLine::wholeNumber(v.substr(start, comma - start));
                       // The test for a missing number comes first, because the others read the
                       // value.
                       if (!n || *n < 1 || *n > 64) {
                           return ke::CommandLine::refusal("--processes", "process counts from 1 to 64 such as 1,2,4", v);
                       }
                       parsed.push_back(static_cast<int>(*n));
                       start = comma + 1;
                   }
                   counts = parsed;
                   return std::string();
               })
        .value("--sizes", "0,1000000", "ranking: the board sizes, one run each (0 to 100000000 players)",
               [&sizes](const std::string& v) {
                   std::vector<long long> parsed;
                   for (size_t start = 0; start <= v.size();) {
                       // npos is the largest size_t, so min() makes the last part end at the end
                       // of the text. In "0,1000000" the parts end at 1 and at 9.
                       const size_t comma = std::min(v.find(',', start), v.size());
                       const std::optional<long long> n = ke::CommandLine::wholeNumber(v.substr(start, comma - start));
                       // Zero is accepted here, unlike in the process counts, where at least 1 is
                       // needed.
                       if (!n || *n < 0 || *n > 100000000) {
                           return ke::CommandLine::refusal("--sizes", "player counts such as 0,1000000", v);
                       }
                       parsed.push_back(*n);
                       start = comma + 1;
                   }
                   sizes = parsed;
                   return std::string();
               })
        .value("--stores", "sqlite,postgresql", "ranking: the stores measured (default both)",
               [&stores](const std::string& v) {
                   // At least one store name must occur in the text. The same searches choose the
                   // stores for the ranking run, so order and separator do not matter.
                   if (v.find("sqlite") == std::string::npos && v.find("postgresql") == std::string::npos) {
                       return ke::CommandLine::refusal("--stores", "sqlite, postgresql or both", v);
                   }
                   stores = v;
                   return std::string();
               })
        .number("--page-clients", "N", pageClients, 1, 1024, "ranking: clients asking for the page at once (default 4)")
        .number("--pages", "N", pages, 1, 10000000, "ranking: pages each page client asks for (default 500)")
        .number("--pg-shared-buffers-mb", "MB", pgSharedBuffersMb, 16, 1048576,
                "ranking: PostgreSQL's shared buffers (default 4096)")
        .number("--rounds", "N", rounds, 1, 1000, "compare: rounds, each measure on both servers (default 5); ranking: rounds, each board in turn")
        .choice("--targets", "on|off", targets, {"on", "off"}, "compare: a problem for each target missed (default on)")
        .choice("--nginx-log", "on|off", nginxLog, {"on", "off"},
                "compare: nginx writes an access log line per request, as the server does (default on)")
        .choice("--pg-fsync", "on|off", pgFsync, {"on", "off"}, "scale: PostgreSQL waits for the disk (default on)")
        .text("--server-bin", "BIN", serverBin, "the server program (default the one built with this)")
        .text("--content", "DIR", contentDir, "the content folder the servers serve")
        .flag("--keep", keep, "keep the work folder with the servers' logs");
    // The command is checked only when parsing ended in a normal run, so a request for help or an
    // option already refused does not also bring a complaint about the command.
    if (cli.parse(argc, argv) == ke::CommandLine::Outcome::Run && command != "rank" && command != "crash" &&
        command != "scale" && command != "all" && command != "ranking" && command != "cluster" &&
        command != "compare") {
        cli.fail(command.empty() ? "needs a command: rank, crash, scale, all, cluster, compare or ranking"
                                 : ke::CommandLine::refusal("the command", "rank, crash, scale, all, cluster, compare or ranking", command));
    }
    // Holds a status when the program is to end here, which includes the refusal just above.
    // Leaving now means no work folder has been made yet.
    if (const std::optional<int> status = cli.exitStatus()) {
        return *status;
    }
    const bool scaleOnly = command == "scale";
    LoadScenarios::Setup setup;
    setup.serverBin = serverBin;
    setup.contentDir = contentDir;
    setup.nginxTemplate = KELVANE_NGINX_TEMPLATE;
    // mkdtemp() writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kelvane-load-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "kelvane-load: cannot create a work folder\n");
        return 1;
    }
    const std::string work = pattern;

    bool allOk = true;
    // Once a report has failed, allOk stays false whatever follows. The flush makes each report
    // appear as soon as its scenario ends, even when the output goes to a file or pipe, where it
    // would otherwise sit in the buffer through the next long run.
    auto show = [&](const char* title, const LoadScenarios::Report& r) {
        std::printf("== %s\n%s", title, r.text().c_str());
        std::fflush(stdout);
        allOk = allOk && r.ok();
    };
    // Options given by the user win over the defaults of the command. With "all" and no --updates,
    // rank and crash use 200 per client and scale uses 500; with --updates 50 all three use 50.
    // Fields not set here, such as the highest score, keep the defaults of RankLoad::Options.
    auto rankOptions = [&](int defaultUpdates, int defaultPlayers) {
        RankLoad::Options o;
        o.clients = clients.value_or(64);
        o.updatesPerClient = updates.value_or(defaultUpdates);
        o.players = players.value_or(defaultPlayers);
        o.seed = seed;
        return o;
    };

    // With "all", the rank, crash and scale blocks run in this order, each changing only the work
    // folder in `setup`.
    if (command == "rank" || command == "all") {
        setup.workDir = work + "/rank";
        std::filesystem::create_directories(setup.workDir);
        show("rank updates and downloads", LoadScenarios::rankAndDownload(setup, rankOptions(200, 500), downloads));
    }
    if (command == "crash" || command == "all") {
        setup.workDir = work + "/crash";
        std::filesystem::create_directories(setup.workDir);
        // The seed goes in twice: inside the rank options for the updates, and on its own for the
        // moments of the kills.
        show("crash", LoadScenarios::crash(setup, rankOptions(200, 500), kills, seed));
    }
    if (scaleOnly || command == "all") {
        // Lives until the end of this block, so it is still there whenever scale() calls back for
        // a database.
        PgCluster cluster;
        PgCluster::Options po;
        po.fsync = pgFsync == "on";
        std::string error;
        if (!cluster.start(po, &error)) {
            std::fprintf(stderr, "kelvane-load: %s\n", error.c_str());
            return 1;
        }
        std::printf("PostgreSQL cluster: fsync %s\n", po.fsync ? "on" : "off");
        setup.workDir = work + "/scale";
        std::filesystem::create_directories(setup.workDir);
        // The callback creates a database by name and returns its URL, or an empty string when
        // that failed, with `e` handed on for the reason.
        show("scaling", LoadScenarios::scale(setup, rankOptions(500, 2000), counts,
                                             [&](const std::string& name, std::string* e) {
                                                 return cluster.createDatabase(name, e) ? cluster.url(name)
                                                                                        : std::string();
                                             }));
    }
    if (command == "cluster") {
        PgCluster cluster;
        std::string error;
        // The database is created only if the cluster has started, and both steps share `error`,
        // so one message covers either failure. The cluster runs with default options here;
        // --pg-fsync does not reach it.
        if (!cluster.start(PgCluster::Options(), &error) || !cluster.createDatabase("cluster", &error)) {
            std::fprintf(stderr, "kelvane-load: %s\n", error.c_str());
            return 1;
        }
        setup.workDir = work + "/cluster";
        std::filesystem::create_directories(setup.workDir);
        show("nginx in front, one process killed",
             LoadScenarios::cluster(setup, rankOptions(200, 1000), cluster.url("cluster")));
    }
    if (command == "compare") {
        LoadScenarios::CompareOptions co;
        co.rounds = rounds;
        // Without --clients the scenario keeps its own default number of posting clients, not the
        // 64 of the rank load. The options --updates, --players and --seed play no part in this
        // command.
        co.postClients = clients.value_or(co.postClients);
        co.targets = targets == "on";
        co.nginxAccessLog = nginxLog == "on";
        setup.workDir = work + "/compare";
        std::filesystem::create_directories(setup.workDir);
        show("kelvane-server and nginx side by side", LoadScenarios::compare(setup, co));
    }
    if (command == "ranking") {
        // The ranking page and the posts on boards of many players, bulk-loaded.
        LoadScenarios::RankingOptions ro;
        // assign() converts each size to the element type of the target list, which a plain copy
        // of the vector would not do.
        ro.sizes.assign(sizes.begin(), sizes.end());
        ro.sqlite = stores.find("sqlite") != std::string::npos;
        ro.postgresql = stores.find("postgresql") != std::string::npos;
        ro.pageClients = pageClients;
        ro.pagesPerClient = pages;
        ro.rounds = rounds;
        // The posts on the boards follow the same rules as the other rank loads, here with 200
        // updates per client and 2000 players unless options say otherwise.
        ro.posts = rankOptions(200, 2000);
        PgCluster cluster;
        PgCluster::Options po;
        po.fsync = pgFsync == "on";
        po.sharedBuffersMb = pgSharedBuffersMb;
        // PostgreSQL starts a checkpoint when its write-ahead log nears this limit, so a large one
        // means fewer checkpoints during heavy writing such as a bulk load.
        po.maxWalSizeMb = 8192;
        std::string error;
        // A run on SQLite alone skips the start, so it needs no working PostgreSQL. The cluster
        // object exists either way, because the callback below refers to it.
        if (ro.postgresql && !cluster.start(po, &error)) {
            std::fprintf(stderr, "kelvane-load: %s\n", error.c_str());
            return 1;
        }
        setup.workDir = work + "/ranking";
        std::filesystem::create_directories(setup.workDir);
        show("ranking", LoadScenarios::ranking(setup, ro, [&](const std::string& name, std::string* e) {
                 return cluster.createDatabase(name, e) ? cluster.url(name) : std::string();
             }));
    }
    if (keep) {
        std::printf("work folder kept: %s\n", work.c_str());
    } else {
        // The error_code form does not throw, so a folder that cannot be fully removed changes
        // neither the reports nor the exit code. The clusters belong to the blocks above and have
        // been destroyed by now.
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }
    // Zero means that every report shown was ok, which lets a script rely on the exit code alone.
    return allOk ? 0 : 1;
}
