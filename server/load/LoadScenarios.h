// The load, crash and scaling runs of the server, shared by the test suite (small sizes) and the
// kelvane-load command (full sizes). Each run starts its own servers, checks the database
// afterwards and reports its figures and every problem it found.
#pragma once

#include "server/load/DownloadLoad.h"
#include "server/load/RankLoad.h"

#include <functional>
#include <string>
#include <vector>

namespace kserver {

class LoadScenarios final {
public:
    struct Setup {
        std::string serverBin;
        std::string contentDir;
        std::string workDir; // a fresh folder for data and logs
        std::string nginxTemplate; // the shipped nginx configuration (packaging/nginx/kelvane.conf)
    };

    struct Report {
        std::vector<std::string> problems; // empty: everything held
        std::vector<std::string> lines;    // the figures, one per line
        bool ok() const { return problems.empty(); }
        std::string text() const;
    };

    /**
     * Rank updates and downloads of the largest pack at once against one SQLite server; every
     * update must be stored with the right best, every download identical, no error reply. Then
     * the same bytes over plain loopback sockets, for comparison.
     */
    static Report rankAndDownload(const Setup& setup, RankLoad::Options rank, int downloads);

    /**
     * The rank load while the server is killed with SIGKILL `kills` times at random moments (and
     * restarted on its port); every update answered 200 must be in the database afterwards.
     */
    static Report crash(const Setup& setup, RankLoad::Options rank, int kills, unsigned seed);

    /**
     * The rank load on PostgreSQL with each process count of `processes` (a fresh database each),
     * and on SQLite with one process, in one run; then `processes`' largest count again with one
     * process killed half-way. `pgUrlBase` is a cluster address without the database name part
     * (see PgCluster); `createDb` makes an empty database of a given name.
     */
    static Report scale(const Setup& setup, RankLoad::Options rank, const std::vector<int>& processes,
                        const std::function<std::string(const std::string& name, std::string* error)>& createDb);

    struct RankingOptions {
        std::vector<int64_t> sizes = {0, 1000000}; // players bulk-loaded before each measurement
        bool sqlite = true;
        bool postgresql = true;                    // needs `createDb`
        int pageClients = 4;                       // clients asking for the page with an id at once
        int pagesPerClient = 500;
        int checks = 5;                            // places compared with a count over the players
        int rounds = 5;                            // each board measured once a round, in turn
        RankLoad::Options posts;                   // the post load on the same board, after the pages
    };

    /**
     * For each store and size: a fresh database with that many players bulk-loaded, one server
     * process on it, the ranking page with an id (random loaded players) timed request by request,
     * then the post load. Places of sampled players (before and after the posts) must equal one
     * more than a count of the players above them. Figures: the load's time, the page's p50, p99
     * and slowest, and the posts per second against those on the empty store.
     */
    static Report ranking(const Setup& setup, const RankingOptions& options,
                          const std::function<std::string(const std::string& name, std::string* error)>& createDb);

    /**
     * The many-machine layout on loopback: nginx from the shipped configuration in front (the
     * content tree served by nginx itself, the API passed on), three processes behind it on one
     * PostgreSQL database (`db`). The rank load goes through nginx with the game's own retry (one
     * resend on a fresh connection, as curl makes) and one process is killed with SIGKILL half-way:
     * no client may see an error, and every confirmed update must be stored.
     */
    static Report cluster(const Setup& setup, RankLoad::Options rank, const std::string& db);

    /**
     * kelvane-server against nginx serving the same content tree, side by side: every round runs
     * each measure on both (the order alternating from round to round): pack downloads with 1, 16
     * and 64 clients and small GETs (throughput and reply time percentiles), and the server's rank
     * posts with 1 and 256 clients. Lines of min / median / max over the rounds, and a problem for
     * each target missed when `targets` is set.
     */
    struct CompareOptions {
        int rounds = 5;
        bool targets = true;
        int postClients = 256;
        int onePosts = 3000;  // rank posts of the one client, each round
        int manyPosts = 100;  // per client of the many
        int smallGets = 3000; // per client, 16 clients
        bool nginxAccessLog = true; // nginx logs every request as the server does (off: as shipped)
    };
    static Report compare(const Setup& setup, const CompareOptions& options);

    /** The largest zip of the content folder's quillbrook/, as a request path, and its bytes. */
    static bool largestPack(const std::string& contentDir, std::string* path, std::string* bytes);
};

} // namespace kserver
