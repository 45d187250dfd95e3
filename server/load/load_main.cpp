// kelvane-load: the server's load, crash and scaling runs at full size, with their figures.
//   kelvane-load rank   [--clients 64] [--updates 200] [--players 500] [--downloads 16]
//   kelvane-load crash  [--clients 64] [--updates 200] [--players 500] [--kills 20] [--seed N]
//   kelvane-load scale  [--clients 64] [--updates 500] [--players 2000] [--processes 1,2,4] [--pg-fsync
//   on|off] kelvane-load all    the three in turn kelvane-load cluster [--clients 64] [--updates 200]
//   [--players 1000]   nginx in front of 3 processes kelvane-load compare [--rounds 5] [--clients 256]
//   [--targets on|off]   the server against nginx
// Common: [--server-bin BIN] [--content DIR] [--keep] (keeps the work folder with the servers' logs).
#include "server/load/LoadScenarios.h"
#include "server/load/PgCluster.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace kserver;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: kelvane-load rank|crash|scale|all|cluster|compare [--clients N] [--updates N]\n"
                 "       [--players N] [--downloads N] [--kills N] [--seed N] [--processes 1,2,4]\n"
                 "       [--pg-fsync on|off] [--rounds N] [--targets on|off]\n"
                 "       [--server-bin BIN] [--content DIR] [--keep]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    std::map<std::string, std::string> opt;
    bool keep = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep") {
            keep = true;
        } else if (a.rfind("--", 0) == 0 && i + 1 < argc) {
            opt[a.substr(2)] = argv[++i];
        } else {
            return usage();
        }
    }
    auto number = [&](const char* name, int fallback) {
        auto it = opt.find(name);
        return it == opt.end() ? fallback : std::atoi(it->second.c_str());
    };
    const bool scaleOnly = command == "scale";
    LoadScenarios::Setup setup;
    setup.serverBin = opt.count("server-bin") ? opt["server-bin"] : KELVANE_SERVER_BIN;
    setup.contentDir = opt.count("content") ? opt["content"] : KELVANE_SERVER_DIR;
    setup.nginxTemplate = KELVANE_NGINX_TEMPLATE;
    char pattern[] = "/tmp/kelvane-load-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "kelvane-load: cannot create a work folder\n");
        return 1;
    }
    const std::string work = pattern;

    bool allOk = true;
    auto show = [&](const char* title, const LoadScenarios::Report& r) {
        std::printf("== %s\n%s", title, r.text().c_str());
        std::fflush(stdout);
        allOk = allOk && r.ok();
    };
    auto rankOptions = [&](int updates, int players) {
        RankLoad::Options o;
        o.clients = number("clients", 64);
        o.updatesPerClient = number("updates", updates);
        o.players = number("players", players);
        o.seed = static_cast<unsigned>(number("seed", 1));
        return o;
    };

    if (command == "rank" || command == "all") {
        setup.workDir = work + "/rank";
        std::filesystem::create_directories(setup.workDir);
        show("rank updates and downloads", LoadScenarios::rankAndDownload(setup, rankOptions(200, 500), number("downloads", 16)));
    }
    if (command == "crash" || command == "all") {
        setup.workDir = work + "/crash";
        std::filesystem::create_directories(setup.workDir);
        show("crash", LoadScenarios::crash(setup, rankOptions(200, 500), number("kills", 20),
                                           static_cast<unsigned>(number("seed", 1))));
    }
    if (scaleOnly || command == "all") {
        std::vector<int> counts;
        const std::string list = opt.count("processes") ? opt["processes"] : "1,2,4";
        for (size_t start = 0; start < list.size();) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) {
                comma = list.size();
            }
            counts.push_back(std::atoi(list.substr(start, comma - start).c_str()));
            start = comma + 1;
        }
        PgCluster cluster;
        PgCluster::Options po;
        po.fsync = !opt.count("pg-fsync") || opt["pg-fsync"] != "off";
        std::string error;
        if (!cluster.start(po, &error)) {
            std::fprintf(stderr, "kelvane-load: %s\n", error.c_str());
            return 1;
        }
        std::printf("PostgreSQL cluster: fsync %s\n", po.fsync ? "on" : "off");
        setup.workDir = work + "/scale";
        std::filesystem::create_directories(setup.workDir);
        show("scaling", LoadScenarios::scale(setup, rankOptions(500, 2000), counts,
                                             [&](const std::string& name, std::string* e) {
                                                 return cluster.createDatabase(name, e) ? cluster.url(name)
                                                                                        : std::string();
                                             }));
    }
    if (command == "cluster") {
        PgCluster cluster;
        std::string error;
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
        co.rounds = number("rounds", co.rounds);
        co.postClients = number("clients", co.postClients);
        co.targets = !opt.count("targets") || opt["targets"] != "off";
        setup.workDir = work + "/compare";
        std::filesystem::create_directories(setup.workDir);
        show("kelvane-server and nginx side by side", LoadScenarios::compare(setup, co));
    }
    if (command != "rank" && command != "crash" && !scaleOnly && command != "all" && command != "cluster" &&
        command != "compare") {
        return usage();
    }
    if (keep) {
        std::printf("work folder kept: %s\n", work.c_str());
    } else {
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }
    return allOk ? 0 : 1;
}
