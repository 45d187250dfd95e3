// kelvane-server for a soak: started on a free loopback port with a data folder of its own, its
// request log kept so the soak can tell which packs were fetched.
#pragma once

#include <string>

#include <sys/types.h>

class SoakServer final {
public:
    SoakServer() = default;
    ~SoakServer();
    SoakServer(const SoakServer&) = delete;
    SoakServer& operator=(const SoakServer&) = delete;

    /** Starts `program` serving `contentDir`, its files under `workDir`; false (with the reason in
     *  `error`) when it does not come up. */
    bool start(const std::string& program, const std::string& contentDir, const std::string& workDir,
               std::string& error);
    void stop();
    /** "http://127.0.0.1:PORT". */
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    /** The server's log so far. */
    std::string log() const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_logFile;
};
