// Steering the game over its standard input and output (see SteeredGame.h).
#include "SteeredGame.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kReplyOk = "> ok";
constexpr const char* kReplyFailed = "> failed";

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares as unequal, so no length check is needed.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

SteeredGame::~SteeredGame()
{
    stop();
}

// Connects two pipes to the child's standard input and output and resets what is remembered of the
// previous process. The armed kill time is left alone, so armKill() may be called before start().
bool SteeredGame::start(const std::string& program, const std::vector<std::string>& args,
                        const std::string& logFile)
{
    stop();
    int toGame[2];
    int fromGame[2];
    // Close-on-exec keeps the original pipe ends out of the game; the `dup2` copies lose that flag
    // and stay. If the game inherited the write end of its own input, closing `m_in` in stop()
    // would never reach it as end of input.
    if (::pipe2(toGame, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(fromGame, O_CLOEXEC) != 0) {
        ::close(toGame[0]);
        ::close(toGame[1]);
        return false;
    }
    // Appending keeps the output of earlier processes when the game is started again with the same
    // log file. Without a log the child keeps this process's standard error.
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers refer into the strings of `argv`, which must not change until `execv` has
    // used them; the list has to end with a null pointer.
    std::vector<char*> cargs;
    for (std::string& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    m_started = std::chrono::steady_clock::now();
    m_killedOnPurpose = false;
    m_timedOut = false;
    m_status = -1;
    // Unread output of the previous game would otherwise be taken for replies of the new one.
    m_buffer.clear();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toGame[0], 0);
        ::dup2(fromGame[1], 1);
        if (log >= 0)
            ::dup2(log, 2);
        ::execv(program.c_str(), cargs.data());
        ::_exit(127);
    }
    ::close(toGame[0]);
    ::close(fromGame[1]);
    // The child holds its own copies of this and of the two pipe ends just closed. Keeping the
    // output's write end open here would stop `read` from ever reporting the end of the game's
    // output.
    if (log >= 0)
        ::close(log);
    if (pid < 0) {
        ::close(toGame[1]);
        ::close(fromGame[0]);
        return false;
    }
    m_pid = pid;
    m_in = toGame[1];
    m_out = fromGame[0];
    return true;
}

double SteeredGame::lifetime() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

// Collects the ended child and closes both pipes, so `m_pid`, `m_in` and `m_out` go back to -1
// together. With `block` false, a game that is still running is left untouched.
void SteeredGame::reap(bool block)
{
    if (m_pid <= 0)
        return;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    if (done != m_pid)
        return;
    // An exit with code 3 gives 3; death by a signal gives -1.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    if (m_in >= 0)
        ::close(m_in);
    if (m_out >= 0)
        ::close(m_out);
    m_in = -1;
    m_out = -1;
}

bool SteeredGame::readLine(std::string& line, double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (m_out >= 0) {
        // One read can bring several lines or part of one, so whatever follows the newline stays
        // buffered for the next call.
        const std::size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        double wait = std::chrono::duration<double>(deadline - now).count();
        // The armed kill can only shorten the wait: with 120 s left for the reply, a kill at 30 s
        // and a lifetime of 25 s, the wait is 5 s.
        if (m_killAfter >= 0)
            wait = std::min(wait, m_killAfter - lifetime());
        if (wait <= 0) {
            // The armed moment has come (or the reply is overdue): the game goes now.
            m_killedOnPurpose = m_killAfter >= 0 && lifetime() >= m_killAfter;
            m_timedOut = !m_killedOnPurpose;
            // Disarmed, so that the next process is not killed by the same setting.
            m_killAfter = -1;
            ::kill(m_pid, SIGKILL);
            reap(true);
            return false;
        }
        pollfd p{m_out, POLLIN, 0};
        // The added millisecond stops a remainder such as 0.4 ms from becoming a zero timeout and
        // a busy loop. The cap of an hour keeps the value within `int`; a longer wait just goes
        // round again.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min(wait, 3600.0) * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(m_out, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            reap(true); // the game closed its output: it has ended
            return false;
        }
    }
    return false;
}

// Writes the command, then gathers printed lines until one starts with "> ", which settles the
// reply. A refused command leaves `alive` true; it turns false only when no reply came.
SteeredGame::Reply SteeredGame::send(const std::string& command, double timeoutSeconds)
{
    Reply reply;
    if (m_pid <= 0) {
        reply.alive = false;
        reply.failure = "the game is not running";
        return reply;
    }
    const std::string text = command + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(m_in, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed write is not reported here: readLine() below finds out how the game ended. A
        // broken pipe shows up as an error because main() ignores SIGPIPE.
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    std::string line;
    while (readLine(line, timeoutSeconds)) {
        if (startsWith(line, kReplyOk)) {
            reply.ok = true;
            return reply;
        }
        if (startsWith(line, "> ")) {
            // "> failed no target" yields "no target"; another unexpected "> " line is kept
            // without its first two characters.
            reply.failure =
                startsWith(line, kReplyFailed) ? line.substr(std::strlen(kReplyFailed) + 1) : line.substr(2);
            return reply;
        }
        reply.lines.push_back(line);
    }
    reply.alive = false;
    reply.failure = m_killedOnPurpose ? "killed"
                    : m_timedOut
                        ? "no reply to \"" + command + "\" within " + std::to_string(timeoutSeconds) + " s"
                        : "the game ended before replying to \"" + command + "\"";
    return reply;
}

std::string SteeredGame::ask(const std::string& command)
{
    const Reply r = send(command);
    // A failed command and one that succeeded without printing both give "".
    return r.ok && !r.lines.empty() ? r.lines.front() : std::string();
}

int SteeredGame::stop()
{
    // Once the game has been reaped, repeated calls just return the remembered status.
    if (m_pid <= 0)
        return m_status;
    if (m_in >= 0) {
        ::close(m_in); // the end of its input ends the script
        m_in = -1;
    }
    // Up to 500 polls 10 ms apart give the game about 5 s to leave by itself; reap() ends the loop
    // by clearing `m_pid`.
    for (int i = 0; i < 500 && m_pid > 0; ++i) {
        reap(false);
        if (m_pid > 0)
            ::usleep(10000);
    }
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        reap(true);
        return -1;
    }
    return m_status;
}
