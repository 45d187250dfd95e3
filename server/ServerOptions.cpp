// Command line reading; the database address may also come from KELVANE_DB, which keeps it out of
// the process list.
#include "server/ServerOptions.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace kserver {

namespace {

bool toInt(const std::string& text, int64_t min, int64_t max, int64_t* out)
{
    if (text.empty() || text.size() > 18) {
        return false;
    }
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return false;
        }
    }
    const int64_t v = std::stoll(text);
    if (v < min || v > max) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

const char* ServerOptions::usage()
{
    return "usage: kelvane-server [options]\n"
           "  --content DIR        content folder served as static files (the build's content/server;\n"
           "                       default when installed: ../share/kelvane/server beside the program)\n"
           "  --data DIR           data folder: kelvane.db and the activity files (default kelvane-data)\n"
           "  --host ADDR          address to listen on (default 127.0.0.1)\n"
           "  --port N             port (default 8470; 0: a free port); the port is the first line printed\n"
           "  --db URL             sqlite (default) or postgresql://...; also read from KELVANE_DB\n"
           "  --db-connections N   PostgreSQL connections per process (default 8)\n"
           "  --sqlite-sync MODE   normal (default) or full: wait for the disk at every commit\n"
           "  --threads N          connection workers (default 64)\n"
           "  --clock-offset S     tests only: run the server's clock S seconds ahead (negative: behind)\n"
           "  --head-timeout S     seconds a request head may take from its first byte (default 10)\n"
           "  --connections-per-address N  open connections per client address (default 64; 0: no limit)\n"
           "  --posts-per-device N   rank posts and clear notices per device per minute (default 60; 0: off)\n"
           "  --posts-per-address N  the same per client address per minute (default 600; 0: off)\n"
           "  --ids-per-address N    device ids one address may post for per hour (default 500; 0: off)\n"
           "  --trusted-proxy ADDR   a proxy whose X-Real-IP / X-Forwarded-For names the client\n"
           "  --help               this text\n";
}

bool ServerOptions::parse(const std::vector<std::string>& args, ServerOptions* out, std::string* error)
{
    ServerOptions o;
    if (const char* db = std::getenv("KELVANE_DB")) {
        o.db = db;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
            return false;
        }
        const std::string& v = args[++i];
        int64_t n = 0;
        if (a == "--content") {
            o.contentDir = v;
        } else if (a == "--data") {
            o.dataDir = v;
        } else if (a == "--host") {
            o.host = v;
        } else if (a == "--port") {
            if (!toInt(v, 0, 65535, &n)) {
                *error = "--port takes 0 to 65535";
                return false;
            }
            o.port = static_cast<int>(n);
        } else if (a == "--db") {
            o.db = v;
        } else if (a == "--db-connections") {
            if (!toInt(v, 1, 256, &n)) {
                *error = "--db-connections takes 1 to 256";
                return false;
            }
            o.dbConnections = static_cast<int>(n);
        } else if (a == "--sqlite-sync") {
            if (v != "normal" && v != "full") {
                *error = "--sqlite-sync takes normal or full";
                return false;
            }
            o.sqliteFullSync = v == "full";
        } else if (a == "--threads") {
            if (!toInt(v, 1, 1024, &n)) {
                *error = "--threads takes 1 to 1024";
                return false;
            }
            o.threads = static_cast<int>(n);
        } else if (a == "--clock-offset") {
            if (!toInt(v, -100LL * 365 * 86400, 100LL * 365 * 86400, &n)) {
                *error = "--clock-offset takes a number of seconds";
                return false;
            }
            o.clockOffset = n;
        } else if (a == "--head-timeout" || a == "--connections-per-address" || a == "--posts-per-device" ||
                   a == "--posts-per-address" || a == "--ids-per-address") {
            const bool timeout = a == "--head-timeout";
            if (!toInt(v, timeout ? 1 : 0, timeout ? 3600 : 1000000, &n)) {
                *error = a + (timeout ? " takes 1 to 3600 seconds" : " takes 0 to 1000000");
                return false;
            }
            int* field = timeout                         ? &o.headTimeout
                         : a == "--connections-per-address" ? &o.connectionsPerAddress
                         : a == "--posts-per-device"        ? &o.postsPerDevice
                         : a == "--posts-per-address"       ? &o.postsPerAddress
                                                            : &o.idsPerAddress;
            *field = static_cast<int>(n);
        } else if (a == "--trusted-proxy") {
            unsigned char parsed[16];
            if (::inet_pton(AF_INET, v.c_str(), parsed) != 1 && ::inet_pton(AF_INET6, v.c_str(), parsed) != 1) {
                *error = "--trusted-proxy takes an IP address";
                return false;
            }
            o.trustedProxies.push_back(v);
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    if (o.dataDir.empty()) {
        *error = "--data must name a folder";
        return false;
    }
    *out = std::move(o);
    return true;
}

} // namespace kserver
