// Command line reading; the database address may also come from KELVANE_DB, which keeps it out of
// the process list.
#include "server/ServerOptions.h"

#include "engine/base/CommandLine.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace kserver {

namespace {

// Every option, in the order --help lists them.
void declare(ke::CommandLine& cli, ServerOptions& o)
{
    // An empty value is a choice here: no content, the default database.
    auto any = [](std::string& target) {
        // The returned setter holds a reference to its target, so the options object must outlive
        // the parsing. An empty result means the value was accepted; the checking setters below
        // return the refusal text instead.
        return [&target](const std::string& v) {
            target = v;
            return std::string();
        };
    };
    // Defaults are whatever the fields of `o` hold when no option replaces them. Those named in
    // the help texts are written out by hand, so a changed initialiser in ServerOptions needs its
    // text changed here too.
    cli.value("--content", "DIR", "content folder served as static files (the build's content/server;\n"
              "default when installed: ../share/kelvane/server beside the program)",
              any(o.contentDir))
        .value("--web", "DIR", "the browser build's site folder, served under /play/ (default: none)", any(o.webDir))
        .text("--data", "DIR", o.dataDir, "data folder: kelvane.db and the activity files (default kelvane-data)")
        .text("--host", "ADDR", o.host, "address to listen on (default 127.0.0.1)")
        .number("--port", "N", o.port, 0, 65535,
                "port (default 8470; 0: a free port); the port is the first line printed")
        .value("--db", "URL", "sqlite (default) or postgresql://...; also read from KELVANE_DB", any(o.db))
        .number("--db-connections", "N", o.dbConnections, 1, 256, "PostgreSQL connections per process (default 8)")
        .value("--sqlite-sync", "MODE", "normal (default) or full: wait for the disk at every commit",
               [&o](const std::string& v) {
                   // The comparison is exact, so "Full" is refused, and the field keeps its
                   // earlier value on a refusal.
                   if (v != "normal" && v != "full")
                       return ke::CommandLine::refusal("--sqlite-sync", "normal or full", v);
                   o.sqliteFullSync = v == "full";
                   return std::string();
               })
        .number("--threads", "N", o.threads, 1, ServerOptions::kMaxThreads,
                "connection workers (default 64, at most " + std::to_string(ServerOptions::kMaxThreads) + ")")
        .number("--clock-offset", "S", o.clockOffset, -100LL * 365 * 86400, 100LL * 365 * 86400,
                "tests only: run the server's clock S seconds ahead (negative: behind)", "a number of seconds")
        .number("--head-timeout", "S", o.headTimeout, 1, 3600,
                "seconds a request head may take from its first byte (default 10)", "1 to 3600 seconds")
        .number("--connections-per-address", "N", o.connectionsPerAddress, 0, 1000000,
                "open connections per client address (default 64; 0: no limit)")
        .number("--posts-per-device", "N", o.postsPerDevice, 0, 1000000,
                "rank posts and clear notices per device per minute (default 60; 0: off)")
        .number("--posts-per-address", "N", o.postsPerAddress, 0, 1000000,
                "the same per client address per minute (default 600; 0: off)")
        .number("--ids-per-address", "N", o.idsPerAddress, 0, 1000000,
                "device ids one address may post for per hour (default 500; 0: off)")
        .value("--trusted-proxy", "ADDR",
               "a proxy whose X-Real-IP / X-Forwarded-For names the client (may be given again)",
               [&o](const std::string& v) {
                   // Sixteen bytes hold an IPv6 address, the larger of the two results. The parsed
                   // bytes serve only as a syntax check and are dropped.
                   unsigned char parsed[16];
                   // inet_pton returns 1 only for a complete numeric address, so a host name, an
                   // address with a port or one with a prefix length is refused.
                   if (::inet_pton(AF_INET, v.c_str(), parsed) != 1 && ::inet_pton(AF_INET6, v.c_str(), parsed) != 1)
                       return ke::CommandLine::refusal("--trusted-proxy", "an IP address", v);
                   // The text is kept as typed, so two spellings of one IPv6 address stay
                   // different strings in this list.
                   o.trustedProxies.push_back(v);
                   return std::string();
               })
        .text("--cloud-key-file", "FILE", o.cloudKeyFile,
              "the secret the codes of saved slots are hashed with (default\n"
              "$KELVANE_CLOUD_KEY, else cloud.key in the data folder, made on first start)")
        .number("--cloud-wrong-codes", "N", o.cloudWrongCodes, 0, 1000000,
                "wrong slot codes one address may try within 10 minutes (default 10; 0: off)");
}

} // namespace

// Runs the same declarations as `parse` on a throwaway object, so an option added in `declare` is
// accepted and listed in the help at once.
std::string ServerOptions::usage()
{
    ServerOptions unused;
    ke::CommandLine cli("kelvane-server");
    declare(cli, unused);
    return cli.usage();
}

// Fills a local object and moves it to `*out` only at the end, so a refused command line leaves
// `*out` as it was and sets only `*error`.
bool ServerOptions::parse(const std::vector<std::string>& args, ServerOptions* out, std::string* error)
{
    ServerOptions o;
    // Read before the arguments, so that --db overrides the environment; after them, the variable
    // would win. A variable that is set but empty gives the same empty string as the field's
    // default.
    if (const char* db = std::getenv("KELVANE_DB")) {
        o.db = db;
    }
    ke::CommandLine cli("kelvane-server");
    // From here on `cli` refers to fields of `o`, so `o` must not be moved from until `cli.parse`
    // has returned.
    declare(cli, o);
    switch (cli.parse(args)) {
    case ke::CommandLine::Outcome::Error:
        *error = cli.error();
        return false;
    // A request for help counts as success: nothing is printed here, and the caller has to look at
    // `help` before it starts anything.
    case ke::CommandLine::Outcome::Help:
        o.help = true;
        break;
    case ke::CommandLine::Outcome::Run:
        break;
    }
    *out = std::move(o);
    return true;
}

// The program name is repeated in `usage` and `parse`, so a rename has to change all three places.
std::string ServerOptions::refusal(const std::string& error)
{
    return ke::CommandLine::refusalLine("kelvane-server", error);
}

} // namespace kserver
