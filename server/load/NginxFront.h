// nginx started for a load run or a test, unprivileged, on a free loopback port, from the shipped
// configuration (packaging/nginx/kelvane.conf): it serves the content tree itself and passes the
// API to the kelvane-server processes given. Everything it writes (its configuration, pid file,
// logs, temporary files) stays under its own folder.
#pragma once

#include "server/load/ChildProcess.h"

#include <string>
#include <vector>

namespace kserver {

class NginxFront final {
public:
    struct Options {
        std::string templateFile;       // the shipped configuration
        std::string contentDir;         // served by nginx itself
        std::vector<int> upstreamPorts; // kelvane-server processes on 127.0.0.1
        std::string workDir;            // its prefix: configuration, logs, temporary files
        int workers = 2;                // worker processes (0: one per core)
        // An access log in the work folder (access.log), one unbuffered line per request with what
        // kelvane-server's request line holds, instead of the shipped configuration's none.
        bool accessLog = false;
    };

    NginxFront() = default;
    ~NginxFront();
    NginxFront(const NginxFront&) = delete;
    NginxFront& operator=(const NginxFront&) = delete;

    /** The nginx program ($KELVANE_NGINX_BIN, else /usr/sbin/nginx), or "" when it is not installed. */
    static std::string findBinary();
    /**
     * The complete configuration for `options` listening on 127.0.0.1:`port`: the template with its
     * listen address, content root and upstream servers replaced, inside a main block of paths under
     * the work folder. "" with *error when the template lacks one of those lines.
     */
    static std::string configuration(const Options& options, int port, std::string* error);

    /** Starts nginx and waits until it accepts connections; false with *error. */
    bool start(const Options& options, std::string* error);
    /** Stops it (finishing the requests under way) and waits for it. */
    void stop();
    int port() const { return m_port; }
    /** The end of its error log, for failure messages. */
    std::string logTail() const;

private:
    ChildProcess m_process;
    std::string m_dir;
    int m_port = 0;
};

} // namespace kserver
