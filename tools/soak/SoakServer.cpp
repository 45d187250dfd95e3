// Starting and stopping kelvane-server for the soak (see SoakServer.h).
#include "SoakServer.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

SoakServer::~SoakServer()
{
    stop();
}

bool SoakServer::start(const std::string& program, const std::string& contentDir, const std::string& workDir,
                       std::string& error)
{
    stop();
    const std::string out = workDir + "/server.out";
    m_logFile = workDir + "/server.log";
    const std::string data = workDir + "/server-data";
    m_pid = ::fork();
    if (m_pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // One device posts a score after every round, some 15 a second: far past a player's pace,
        // so the per-device and per-address post limits are off.
        ::execl(program.c_str(), program.c_str(), "--content", contentDir.c_str(), "--data", data.c_str(),
                "--host", "127.0.0.1", "--port", "0", "--posts-per-device", "0", "--posts-per-address", "0",
                "--ids-per-address", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) {
        error = "cannot start " + program;
        return false;
    }
    // The first line the server prints is its port.
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(out);
        int port = 0;
        if (in >> port && port > 0) {
            m_port = port;
            return true;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            error = program + " ended at start:\n" + log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = program + " printed no port within 10 s:\n" + log();
    stop();
    return false;
}

void SoakServer::stop()
{
    // The guard matters beyond saving work: `kill` with pid -1 would signal every process this
    // user may signal.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string SoakServer::log() const
{
    // Opened afresh on each call, so the text includes what the server has written since the last
    // one. The path outlives stop(), which keeps the log readable afterwards; a file that cannot
    // be opened gives "".
    std::ifstream in(m_logFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
