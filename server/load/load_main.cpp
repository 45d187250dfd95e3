// kelvane-load: the server's load, crash and scaling runs at full size, with their figures.
//   kelvane-load rank   [--clients 64] [--updates 200] [--players 500] [--downloads 16]
//   kelvane-load crash  [--clients 64] [--updates 200] [--players 500] [--kills 20] [--seed N]
//   kelvane-load scale  [--clients 64] [--updates 500] [--players 2000] [--processes 1,2,4] [--pg-fsync on|off]
//   kelvane-load all    the three in turn
//   kelvane-load ranking [--sizes 0,1000000,10000000] [--stores sqlite,postgresql] [--page-clients 4] [--pages 500]
//                        [--clients 64] [--updates 200] [--players 2000] [--pg-fsync on|off] [--pg-shared-buffers-mb 4096]
// Common: [--server-bin BIN] [--content DIR] [--keep] (keeps the work folder with the servers' logs).
#include "server/load/LoadScenarios.h"
#include "server/load/PgCluster.h"

#include <cstdio>
#include <algorithm>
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
                 "usage: kelvane-load rank|crash|scale|all|ranking [--clients N] [--updates N] [--players N]\n"
                 "       [--sizes 0,1000000] [--stores sqlite,postgresql] [--page-clients N] [--pages N]\n"
                 "       [--downloads N] [--kills N] [--seed N] [--processes 1,2,4] [--pg-fsync on|off]\n"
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
    if (command == "ranking") {
        // The ranking page and the posts on boards of many players, bulk-loaded.
        LoadScenarios::RankingOptions ro;
        ro.sizes.clear();
        const std::string sizes = opt.count("sizes") ? opt["sizes"] : "0,1000000";
        for (size_t start = 0; start < sizes.size();) {
            const size_t comma = std::min(sizes.find(',', start), sizes.size());
            ro.sizes.push_back(std::atoll(sizes.substr(start, comma - start).c_str()));
            start = comma + 1;
        }
        const std::string stores = opt.count("stores") ? opt["stores"] : "sqlite,postgresql";
        ro.sqlite = stores.find("sqlite") != std::string::npos;
        ro.postgresql = stores.find("postgresql") != std::string::npos;
        ro.pageClients = number("page-clients", 4);
        ro.pagesPerClient = number("pages", 500);
        ro.posts = rankOptions(200, 2000);
        PgCluster cluster;
        PgCluster::Options po;
        po.fsync = !opt.count("pg-fsync") || opt["pg-fsync"] != "off";
        po.sharedBuffersMb = number("pg-shared-buffers-mb", 4096);
        po.maxWalSizeMb = 8192;
        std::string error;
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
    if (command != "rank" && command != "crash" && !scaleOnly && command != "all" && command != "ranking") {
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
