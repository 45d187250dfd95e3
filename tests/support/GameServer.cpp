// Starts and stops kelvane-server for a test (see GameServer.h).
#include "GameServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the server as a child process and learns its port from its output. The child is told to use
// port 0, so the system picks a free one, and its standard output goes to a file that the
// constructor polls for up to 4 seconds (400 times 10 ms). If no port appears, or no server binary
// was built in, m_port stays 0 and ok() is false.
GameServer::GameServer(const std::string& contentDir)
{
#ifdef KELVANE_SERVER_BIN
    const std::string out = m_temp.file("server.out");
    const std::string err = m_temp.file("server.log");
    const std::string data = m_temp.file("data");
    m_pid = ::fork();
    // In the child, execl returns only on failure; _exit then ends it without running the test's
    // own clean-up.
    if (m_pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execl(KELVANE_SERVER_BIN, KELVANE_SERVER_BIN, "--content", contentDir.c_str(), "--data", data.c_str(),
                "--host", "127.0.0.1", "--port", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The first line the server prints is its port.
    for (int i = 0; i < 400 && m_pid > 0; ++i) {
        std::ifstream in(out);
        int port = 0;
        if (in >> port && port > 0) {
            m_port = port;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#else
    (void)contentDir;
#endif
}

GameServer::~GameServer() { stop(); }

void GameServer::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Makes a second call, such as the destructor's after an explicit stop(), do nothing.
        m_pid = -1;
    }
}

std::string GameServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string GameServer::log() const
{
    std::ifstream in(m_temp.file("server.log"));
    return std::string(std::istreambuf_iterator<char>(in), {});
}
