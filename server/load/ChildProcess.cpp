// Child processes: fork and exec with everything prepared before the fork (the parent has threads,
// so the child only makes system calls until exec).
#include "server/load/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Starts a program with fork and execve, reads its standard output line by line, signals it and
// collects its exit status. start() keeps the read end of a pipe unless the output goes to a file,
// and readLine() gathers bytes in m_pending until a line is complete. wait() forgets the pid once
// the child is reaped, after which signal() returns false. The destructor kills a child that is
// still held.
extern char** environ;

namespace kserver {

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Without this wait the killed child would stay a zombie for as long as the parent runs.
        wait(-1);
    }
    if (m_stdout >= 0) {
        ::close(m_stdout);
    }
}

bool ChildProcess::start(const Options& options, std::string* error)
{
    if (options.argv.empty()) {
        *error = "no program";
        return false;
    }
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& extra : options.env) {
            // Only the names are compared, so an extra "PATH=/x" drops the inherited PATH instead
            // of leaving two entries.
            replaced = replaced || extra.substr(0, extra.find('=')) == name;
        }
        if (!replaced) {
            envText.push_back(entry);
        }
    }
    envText.insert(envText.end(), options.env.begin(), options.env.end());
    std::vector<char*> argv;
    for (const std::string& a : options.argv) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // Pointers are taken only now that envText is complete, since adding to it could move its
    // strings.
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int out[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of other programs started meanwhile; a stray write end
    // would hold back the end of file. The copy dup2 makes on descriptor 1 lacks the flag and
    // survives exec.
    if (options.stdoutFile.empty() && ::pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        if (out[0] >= 0) {
            ::close(out[0]);
            ::close(out[1]);
        }
        return false;
    }
    if (pid == 0) {
        // The child: its own process group, so a test's Ctrl-C does not reach it twice.
        ::setpgid(0, 0);
        // The signal mask survives exec, so signals blocked in the calling thread would stay
        // blocked in the new program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.stdoutFile.empty()) {
            ::dup2(out[1], 1);
        } else {
            // Opened before chdir and the change of user, so a relative path counts from the
            // parent's folder and the parent's rights apply.
            const int fd = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
            }
        }
        if (!options.stderrFile.empty()) {
            const int fd = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                ::dup2(fd, 2);
            }
        }
        if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) {
            _exit(126);
        }
        if (options.runAsUser) {
            // The user goes last: after setuid gives up root, the groups could no longer be
            // changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(options.gid) != 0 || ::setuid(options.uid) != 0) {
                _exit(126);
            }
        }
        ::execve(argv[0], argv.data(), envp.data());
        // start() reports success even when exec fails; the caller learns of it from wait(), as
        // 127, or 126 for a failed folder or user change. _exit skips the exit handlers and stdio
        // buffers copied from the parent.
        _exit(127);
    }
    m_pid = pid;
    // The parent has to drop its write end, or reading would never reach the end of file after the
    // child exits.
    if (out[1] >= 0) {
        ::close(out[1]);
        m_stdout = out[0];
    }
    return true;
}

bool ChildProcess::readLine(std::string* line, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines are served first, even with a zero timeout or after the pipe has closed.
        const size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            *line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return true;
        }
        if (m_stdout < 0) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{m_stdout, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) {
            // The remaining time is worked out again from the deadline, so interruptions do not
            // lengthen the wait.
            continue;
        }
        if (rc <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(m_stdout);
            m_stdout = -1;
            continue;
        }
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

bool ChildProcess::signal(int signal)
{
    // The pid check matters because kill() with 0 or -1 addresses whole groups of processes.
    return m_pid > 0 && ::kill(m_pid, signal) == 0;
}

int ChildProcess::wait(int timeoutMs)
{
    if (m_pid <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // Exit code 3 gives 3; a child killed by SIGKILL, signal 9, gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r < 0 && errno != EINTR) {
            m_pid = -1;
            return -1;
        }
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) {
            // On a timeout m_pid is kept, so the child can still be signalled or waited for again.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace kserver
