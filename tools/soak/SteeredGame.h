// The game as a child process steered over a pipe: `kelvane --headless --script -` reads one command
// a line and answers each with a reply line; this side writes a command and reads up to that reply.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

class SteeredGame final {
public:
    struct Reply {
        bool ok = false;                // "> ok"
        bool alive = true;              // false: the game ended (or was killed) before replying
        std::vector<std::string> lines; // what the command printed before its reply
        std::string failure;            // the reason after "> failed", or what went wrong here
    };

    SteeredGame() = default;
    ~SteeredGame();
    SteeredGame(const SteeredGame&) = delete;
    SteeredGame& operator=(const SteeredGame&) = delete;

    /** Starts `program args...` with its standard error going to `logFile`; false when it cannot. */
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& logFile);
    /** Sends one command and waits for its reply (at most `timeoutSeconds` of wall time; then the
     *  game is killed and the reply says so). */
    Reply send(const std::string& command, double timeoutSeconds = 120);
    /** The first printed line of a command that held, or "" (failures are logged by the caller). */
    std::string ask(const std::string& command);

    /** Kills the game with SIGKILL once it has lived `seconds` of wall time (checked while waiting
     *  for replies); a negative value disarms. */
    void armKill(double seconds) { m_killAfter = seconds; }
    /** Whether the last ending was the armed kill. */
    bool wasKilledOnPurpose() const { return m_killedOnPurpose; }
    bool alive() const { return m_pid > 0; }
    /** Seconds since start() (of the current or the last process). */
    double lifetime() const;
    /** Ends the game (closing its input; SIGKILL if it does not exit within a few seconds) and
     *  returns its exit status (-1 when it was killed or never started). */
    int stop();
    pid_t pid() const { return m_pid; }

private:
    void reap(bool block);
    bool readLine(std::string& line, double timeoutSeconds);

    pid_t m_pid = -1;
    int m_in = -1;  // the game's standard input
    int m_out = -1; // its standard output
    std::string m_buffer;
    std::chrono::steady_clock::time_point m_started;
    double m_killAfter = -1;
    bool m_killedOnPurpose = false;
    bool m_timedOut = false;
    int m_status = -1;
};
