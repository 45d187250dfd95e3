// The command line of kelvane-server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kserver {

struct ServerOptions {
    std::string contentDir;
    std::string dataDir = "kelvane-data";
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string db;           // "" (SQLite), "sqlite" or a postgresql:// address
    bool sqliteFullSync = false;
    int dbConnections = 8;
    int threads = 64;
    int64_t clockOffset = 0;  // tests only: seconds added to the server's clock
    bool help = false;

    /** The most connection workers a process takes (--threads). */
    static constexpr int kMaxThreads = 1024;

    /** Reads argv; false with *error for an unknown option, a missing or a bad value. */
    static bool parse(const std::vector<std::string>& args, ServerOptions* out, std::string* error);
    /** The --help text. */
    static std::string usage();
    /** The line a refused command line prints on standard error. */
    static std::string refusal(const std::string& error);
};

} // namespace kserver
