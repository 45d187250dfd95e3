// One kelvane-server process for the weekly race's tests: a data folder with the race's activity
// file written before the start, the generated content tree, every game address pointed at it.
#pragma once

#include "support/ScopedTempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kserver {
class ServerFleet;
}

class RaceServer final {
public:
    struct Activity {
        /** The race's modes in card order. */
        std::vector<int> modes{0, 1, 2, 3, 4, 5, 6, 7};
        /** Fixed package numbers by mode code ("qq", "qsg", ...); the others rotate by week. */
        std::map<std::string, int> packages;
        /** The wait after a clear. */
        int lockSeconds = 41400;
    };

    explicit RaceServer(Activity activity);
    ~RaceServer();

    /** Starts the server (a test failure says why when it does not come up) and points the game at it. */
    bool start();
    /** Stops it (SIGTERM); the game's addresses keep pointing at the closed port. */
    bool stop();
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    /** What the server logged so far. */
    std::string log() const;
    /** How many times the server answered `method path` with 200 (its log names path, never query). */
    int served(const std::string& method, const std::string& path) const;

private:
    Activity m_activity;
    ScopedTempDir m_temp{"kelvane-race-server"};
    std::unique_ptr<kserver::ServerFleet> m_fleet;
    int m_port = 0;
};
