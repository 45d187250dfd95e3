// Throwaway PostgreSQL cluster. As root it runs everything as $KELVANE_PG_USER (default "nobody");
// as another user, as that user.
#include "server/load/PgCluster.h"

#include "server/load/ChildProcess.h"

#include <libpq-fe.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace kserver {

namespace {

// Builds a private PostgreSQL cluster in a new temporary folder, runs it and deletes it again.
// start() finds the programs, chooses the account and has runTool() run initdb and pg_ctl under
// it; createDatabase() works only once that has succeeded. The database server outlives the pg_ctl
// that launched it, so m_running records that stop() must shut it down, while a non-empty m_dir
// records that there is a folder to remove. Keeping the two apart lets stop() remove the folder of
// a start() that failed half-way.
bool isExecutable(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace

PgCluster::~PgCluster()
{
    stop();
}

std::string PgCluster::findBinaries()
{
    if (const char* bin = std::getenv("KELVANE_PG_BIN")) {
        return isExecutable(std::string(bin) + "/initdb") ? bin : "";
    }
    std::string best;
    int bestVersion = -1;
    if (DIR* dir = ::opendir("/usr/lib/postgresql")) {
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // Only all-digit names count as versions, which also drops "." and "..".
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const std::string bin = "/usr/lib/postgresql/" + name + "/bin";
            const int version = std::atoi(name.c_str());
            // Versions compare as numbers; as text, "9" would rank above "16". A higher version
            // lacking either program is passed over.
            if (version > bestVersion && isExecutable(bin + "/initdb") && isExecutable(bin + "/pg_ctl")) {
                best = bin;
                bestVersion = version;
            }
        }
        ::closedir(dir);
    }
    return best;
}

bool PgCluster::runTool(const std::string& tool, const std::vector<std::string>& args, std::string* error) const
{
    ChildProcess::Options o;
    o.argv.push_back(m_bin + "/" + tool);
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.stdoutFile = m_dir + "/tools.log";
    o.stderrFile = m_dir + "/tools.log";
    o.env = {"LC_ALL=C", "LANG=C", "PGTZ=UTC"};
    // The tools run in the cluster's folder because its user owns it; the caller's current folder
    // may be closed to that user.
    o.workDir = m_dir;
    o.runAsUser = m_asUser;
    o.uid = m_uid;
    o.gid = m_gid;
    ChildProcess p;
    if (!p.start(o, error)) {
        return false;
    }
    // Two minutes is twice the 60 seconds pg_ctl is given to start the server, so pg_ctl normally
    // gives up first and logs why.
    const int code = p.wait(120000);
    if (code != 0) {
        *error = tool + " failed (exit " + std::to_string(code) + "); see " + m_dir + "/tools.log";
        return false;
    }
    return true;
}

bool PgCluster::start(const Options& options, std::string* error)
{
    m_bin = findBinaries();
    if (m_bin.empty()) {
        *error = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin)";
        return false;
    }
    if (::geteuid() == 0) {
        const char* user = std::getenv("KELVANE_PG_USER");
        const passwd* pw = ::getpwnam(user ? user : "nobody");
        if (!pw) {
            *error = std::string("no user \"") + (user ? user : "nobody") + "\" to run PostgreSQL as";
            return false;
        }
        // getpwnam returns storage that a later lookup may overwrite, so the ids are copied out at
        // once.
        m_asUser = true;
        m_uid = pw->pw_uid;
        m_gid = pw->pw_gid;
    }
    // mkdtemp replaces the X's in place, hence the writable array, and gives access to the
    // folder's owner alone. As root, the chown below must therefore come before initdb, which runs
    // as the other user.
    char pattern[] = "/tmp/kelvane-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        *error = "cannot create a temporary folder";
        return false;
    }
    // From here on stop() removes the folder, whichever later step fails.
    m_dir = pattern;
    if (m_asUser && ::chown(m_dir.c_str(), m_uid, m_gid) != 0) {
        *error = "cannot hand " + m_dir + " to the PostgreSQL user";
        return false;
    }
    // The socket lives in the private folder: the port only names the socket file.
    std::random_device random;
    // The range is 20000 to 59999: a random value of 123456789 leaves 16789 after the modulo and
    // gives port 36789.
    m_port = 20000 + static_cast<int>(random() % 40000);
    const std::string data = m_dir + "/data";
    // Trust authentication is why url() carries no password. The C locale makes text sort by byte
    // value, whatever the machine's own locale.
    if (!runTool("initdb", {"-D", data, "-U", "kelvane", "--auth=trust", "--no-sync", "-E", "UTF8", "--locale=C"},
                 error)) {
        return false;
    }
    {
        // Appending is enough because PostgreSQL uses the last value given for a setting, so these
        // override what initdb wrote. An empty listen_addresses turns TCP off.
        std::ofstream conf(data + "/postgresql.conf", std::ios::app);
        conf << "\n# throwaway cluster of the Kelvane tests\n"
             << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << m_dir << "'\n"
             << "port = " << m_port << "\n"
             << "max_connections = " << options.maxConnections << "\n"
             << "fsync = " << (options.fsync ? "on" : "off") << "\n"
             << "shared_buffers = " << options.sharedBuffersMb << "MB\n"
             << "max_wal_size = " << options.maxWalSizeMb << "MB\n";
        if (!conf) {
            *error = "cannot configure the cluster";
            return false;
        }
    }
    if (!runTool("pg_ctl", {"-D", data, "-l", m_dir + "/server.log", "-w", "-t", "60", "start"}, error)) {
        *error += "\n" + logTail();
        return false;
    }
    m_running = true;
    return true;
}

void PgCluster::stop()
{
    if (m_running) {
        std::string ignored;
        // Immediate mode skips the shutdown checkpoint. The recovery this would cost at the next
        // start never comes, as the data is deleted right after.
        runTool("pg_ctl", {"-D", m_dir + "/data", "-m", "immediate", "-w", "-t", "30", "stop"}, &ignored);
        m_running = false;
    }
    if (!m_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        // With the name cleared, a second call, such as the destructor's, does nothing.
        m_dir.clear();
    }
}

std::string PgCluster::url(const std::string& name) const
{
    // libpq takes a host parameter that begins with a slash as a socket folder, and the port
    // selects the socket file in it.
    return "postgresql://kelvane@/" + name + "?host=" + m_dir + "&port=" + std::to_string(m_port);
}

bool PgCluster::createDatabase(const std::string& name, std::string* error) const
{
    // The name goes into the SQL text itself, since CREATE DATABASE takes no bound parameters.
    // Capitals are refused as well: PostgreSQL folds unquoted ones to lower case, and url() with
    // the original spelling would then name a different database.
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
        *error = "bad database name";
        return false;
    }
    // A session needs an existing database before it can create another, so this connects to
    // url()'s default, "postgres".
    PGconn* c = PQconnectdb(url().c_str());
    bool ok = c && PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            *error = PQerrorMessage(c);
        }
        PQclear(r);
    } else {
        *error = c ? PQerrorMessage(c) : "out of memory";
    }
    // A failed connection still has an object to free; only a null pointer, when memory ran out,
    // has none. Its error text belongs to that object, so it is copied into *error before this.
    if (c) {
        PQfinish(c);
    }
    return ok;
}

std::string PgCluster::logTail() const
{
    std::ifstream in(m_dir + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

} // namespace kserver
