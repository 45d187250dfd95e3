// nginx for load runs and tests.
#include "server/load/NginxFront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace kserver {

namespace {

// Turns a template nginx configuration into one for a loopback run, launches nginx on it as a
// child process and polls until it takes connections. start() picks a port, has configuration()
// build the text for it, writes that to the work folder and watches the child; losing the port to
// another process starts the cycle again. m_dir ties the steps together: it is set before the
// first launch, and logTail() reads there what nginx wrote. stop() serves failed attempts and the
// destructor as well as callers.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A loopback port nobody listens on now (nginx binds it a moment later).
int freePort()
{
    // Binding to port 0, which addr holds from its zero initialisation, lets the kernel choose;
    // getsockname then reads the choice back. A failure at any step leaves 0 as the result.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// A completed TCP connection is the whole test. No HTTP request is sent, so the answer says
// nothing about the upstream servers.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

} // namespace

NginxFront::~NginxFront()
{
    stop();
}

std::string NginxFront::findBinary()
{
    // A set variable is final: when it names nothing executable the result is "", without falling
    // back to /usr/sbin/nginx.
    if (const char* bin = std::getenv("KELVANE_NGINX_BIN")) {
        return ::access(bin, X_OK) == 0 ? bin : "";
    }
    return ::access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "";
}

std::string NginxFront::configuration(const Options& options, int port, std::string* error)
{
    // readFile() gives "" for a missing file too, so unreadable and empty templates take the same
    // exit.
    const std::string shipped = readFile(options.templateFile);
    if (shipped.empty()) {
        *error = "cannot read " + options.templateFile;
        return "";
    }
    // The three things a machine of its own changes; the rest is used as shipped.
    const std::regex listen(R"(\n(\s*)listen [^;]+;)");
    const std::regex root(R"(\n(\s*)root [^;]+;)");
    const std::regex upstream(R"(\n(\s*)server 127\.0\.0\.1:[0-9]+( [^;]*)?;)");
    std::smatch m;
    // The upstream search has to come last: m keeps only the latest match, and m[2] below must be
    // the text after the upstream's port.
    if (!std::regex_search(shipped, m, listen) || !std::regex_search(shipped, m, root) ||
        !std::regex_search(shipped, m, upstream)) {
        *error = options.templateFile + " has no listen, root or upstream server line to replace";
        return "";
    }
    const std::string parameters = m[2].str();
    std::string servers;
    // Each port gets the parameters of the template's first upstream line. If that line has "
    // max_fails=0" after its port and the ports are 9001 and 9002, servers holds two lines, each
    // ending in " max_fails=0;".
    for (int p : options.upstreamPorts) {
        servers += "\n    server 127.0.0.1:" + std::to_string(p) + parameters + ";";
    }
    std::string site =
        std::regex_replace(shipped, listen, "\n$1listen 127.0.0.1:" + std::to_string(port) + ";",
                           std::regex_constants::format_first_only);
    site = std::regex_replace(site, root, "\n$1root " + options.contentDir + ";",
                              std::regex_constants::format_first_only);
    // The first upstream line becomes the list, the others go.
    site = std::regex_replace(site, upstream, "\x01", std::regex_constants::format_default);
    // The search above has already found an upstream line, so there is a marker to find. Each
    // marker stands for a whole line with its leading newline, so erasing the spare ones leaves no
    // blank lines.
    const size_t first = site.find('\x01');
    site.replace(first, 1, servers);
    site.erase(std::remove(site.begin(), site.end(), '\x01'), site.end());

    const std::string& d = options.workDir;
    std::string logFormat;
    if (options.accessLog) {
        // The path only, as the server logs it (queries carry device ids). Written at once, one
        // write per request, as the server's own log is.
        const std::regex off(R"(\n(\s*)access_log [^;]+;)");
        // regex_replace returns its input unchanged when nothing matches, so without this search
        // the run would go on with no log and no error.
        if (!std::regex_search(site, m, off)) {
            *error = options.templateFile + " has no access_log line to replace";
            return "";
        }
        site = std::regex_replace(site, off, "\n$1access_log " + d + "/access.log kelvane;",
                                  std::regex_constants::format_first_only);
        // nginx must have read a log_format before an access_log names it, so this text goes ahead
        // of the site text in the http block.
        logFormat = "    log_format kelvane '$time_iso8601 info $remote_addr $request_method $uri $status "
                    "${body_bytes_sent}B ${request_time}s';\n";
    }
    std::string mime;
    if (::access("/etc/nginx/mime.types", R_OK) == 0) {
        mime = "    include /etc/nginx/mime.types;\n";
    }
    std::ostringstream conf;
    // With the daemon off, the master stays the very process start() launched, so m_process can
    // follow and signal it. As root, nginx would otherwise give its workers to an unprivileged
    // default user, who may have no access to the content or work folder.
    conf << "# generated for a loopback run from " << options.templateFile << "\n"
         << "daemon off;\nmaster_process on;\n"
         << "worker_processes "
         << (options.workers > 0 ? std::to_string(options.workers) : std::string("auto")) << ";\n"
         << (::geteuid() == 0 ? "user root;\n" : "") << "pid " << d << "/nginx.pid;\n"
         << "error_log " << d << "/error.log warn;\n"
         << "worker_rlimit_nofile 65536;\n"
         << "events { worker_connections 8192; }\n"
         << "http {\n"
         << mime << logFormat << "    default_type application/octet-stream;\n"
         << "    client_body_temp_path " << d << "/tmp/body;\n"
         << "    proxy_temp_path " << d << "/tmp/proxy;\n"
         << "    fastcgi_temp_path " << d << "/tmp/fastcgi;\n"
         << "    uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
         << "    scgi_temp_path " << d << "/tmp/scgi;\n"
         << site << "\n}\n";
    return conf.str();
}

bool NginxFront::start(const Options& options, std::string* error)
{
    const std::string bin = findBinary();
    if (bin.empty()) {
        *error = "nginx is not installed (no /usr/sbin/nginx or $KELVANE_NGINX_BIN)";
        return false;
    }
    m_dir = options.workDir;
    std::error_code ec;
    // nginx creates the last folder of each temporary path itself but not its parent, so tmp has
    // to exist before the launch.
    std::filesystem::create_directories(m_dir + "/tmp", ec);
    // A port taken between the look and nginx's bind: try another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        const std::string conf = configuration(options, m_port, error);
        if (conf.empty()) {
            return false;
        }
        {
            // The inner scope closes the stream, so the whole file is written out before nginx
            // opens it.
            std::ofstream out(m_dir + "/nginx.conf");
            out << conf;
        }
        ChildProcess::Options o;
        // -e sends messages from before the configuration is read to the same error.log, so
        // logTail() can report a rejected configuration too.
        o.argv = {bin, "-p", m_dir, "-c", m_dir + "/nginx.conf", "-e", m_dir + "/error.log"};
        o.stdoutFile = m_dir + "/nginx.out";
        o.stderrFile = m_dir + "/nginx.out";
        if (!m_process.start(o, error)) {
            return false;
        }
        // Each attempt has ten seconds of its own, with a probe about every 20 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_process.wait(0) >= 0) {
                break; // it ended: its log says why
            }
            if (accepts(m_port)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Ends a child that is alive but never accepted, so that the next attempt can reuse
        // m_process and the folder.
        stop();
        *error = "nginx did not start: " + logTail();
        // Only a port conflict is worth another try, as a new port can cure it. After the fifth
        // attempt *error still holds the last message.
        if (logTail().find("Address already in use") == std::string::npos) {
            return false;
        }
    }
    return false;
}

void NginxFront::stop()
{
    // Nothing happens when no child is alive, so repeated calls, or the destructor after a failed
    // start(), do no harm.
    if (m_process.running() && m_process.wait(0) < 0) {
        // SIGTERM: the master stops its workers and ends; a SIGKILL would leave them behind.
        m_process.signal(SIGTERM);
        if (m_process.wait(15000) < 0) {
            m_process.signal(SIGKILL);
            m_process.wait(-1);
        }
    }
}

std::string NginxFront::logTail() const
{
    // nginx.out comes second, so it is kept in preference when the two exceed 3000 bytes: with
    // 2900 in error.log and 500 in nginx.out, the first 400 bytes of error.log are dropped.
    std::string all = readFile(m_dir + "/error.log") + readFile(m_dir + "/nginx.out");
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

} // namespace kserver
