// The command line of kelvane-server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kserver {

struct ServerOptions {
    std::string contentDir;
    std::string webDir;
    std::string dataDir = "kelvane-data";
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string db;           // "" (SQLite), "sqlite" or a postgresql:// address
    bool sqliteFullSync = false;
    int dbConnections = 8;
    int threads = 64;
    int64_t clockOffset = 0;  // tests only: seconds added to the server's clock
    // Limits against slow and abusive clients (0: no limit, except the head time).
    int headTimeout = 10;            // seconds a request head may take from its first byte
    int connectionsPerAddress = 64;  // open connections of one address (IPv6: one /64)
    int postsPerDevice = 60;         // rank posts and clear notices per device per minute
    int postsPerAddress = 600;       // ... per address per minute
    int idsPerAddress = 500;         // different device ids posted for per address per hour
    // Proxies whose X-Real-IP / X-Forwarded-For name the client (nobody else's header is read).
    std::vector<std::string> trustedProxies;
    std::string cloudKeyFile;        // the secret the codes of saved slots are hashed with
    int cloudWrongCodes = 10;        // wrong codes per address within 10 minutes (0: no limit)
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
