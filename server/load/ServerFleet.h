// kelvane-server processes started for a test or a load run: each on a free loopback port with a
// data folder and log of its own, all on one database; any of them can be killed and restarted
// on the port it had.
#pragma once

#include "server/load/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace kserver {

class ServerFleet final {
public:
    struct Options {
        std::string serverBin;
        std::string contentDir;
        std::string workDir;              // data folders and logs go under it
        std::string db;                   // "" : SQLite in the first process's data folder
        int processes = 1;
        std::vector<std::string> extraArgs;
        std::vector<std::string> env;     // e.g. TZ=UTC
    };

    explicit ServerFleet(Options options) : m_options(std::move(options)) {}
    ~ServerFleet();

    /** Starts every process; false with *error when one does not print its port in time. */
    bool start(std::string* error);
    int port(int i) const { return m_ports[static_cast<size_t>(i)]; }
    int size() const { return static_cast<int>(m_ports.size()); }
    std::vector<int> ports() const { return m_ports; }
    /** SIGKILL to process i, waiting until it is gone. */
    void kill(int i);
    /** Starts process i again on its port (after a kill). */
    bool restart(int i, std::string* error);
    /** SIGTERM to every process; true when all exited with 0. */
    bool stop();
    std::string dataDir(int i) const;
    std::string logFile(int i) const;
    /** The end of process i's log, for failure messages. */
    std::string logTail(int i) const;

private:
    bool launch(int i, int port, std::string* error);

    Options m_options;
    std::vector<std::unique_ptr<ChildProcess>> m_children;
    std::vector<int> m_ports;
};

} // namespace kserver
