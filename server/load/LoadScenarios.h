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

    /** The largest zip of the content folder's quillbrook/, as a request path, and its bytes. */
    static bool largestPack(const std::string& contentDir, std::string* path, std::string* bytes);
};

} // namespace kserver
