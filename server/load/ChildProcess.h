// A program started by the load driver or a test: its standard output through a pipe (the server
// prints its port there first), standard error appended to a file, optionally as another user.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kserver {

class ChildProcess final {
public:
    struct Options {
        std::vector<std::string> argv;     // argv[0] is the program's path
        std::vector<std::string> env;      // "NAME=value" added to (or replacing in) this process's environment
        std::string stderrFile;            // "" : standard error of this process
        std::string stdoutFile;            // "" : a pipe read through readLine()
        std::string workDir;               // "" : this process's working folder
        bool runAsUser = false;            // run with uid/gid (needs root)
        uid_t uid = 0;
        gid_t gid = 0;
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const Options& options, std::string* error);
    /** The next line of standard output (without '\n'); false on end of output or after `timeoutMs`. */
    bool readLine(std::string* line, int timeoutMs);
    /** Sends `signal`; false when the process is not running. */
    bool signal(int signal);
    /**
     * Waits up to `timeoutMs` (-1: for ever) for the process to end; its exit code, 128 + signal when a
     * signal ended it, or -1 when it still runs.
     */
    int wait(int timeoutMs);
    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_pending;
};

} // namespace kserver
