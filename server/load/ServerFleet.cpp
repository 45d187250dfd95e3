// Server processes for tests and load runs.
#include "server/load/ServerFleet.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kserver {

// Children still running are killed outright, without the orderly end that stop() asks for, and
// waited for so that none outlives the fleet. This also ends the processes left over from a
// start() that failed halfway.
ServerFleet::~ServerFleet()
{
    for (auto& c : m_children) {
        if (c && c->running()) {
            c->signal(SIGKILL);
            c->wait(-1);
        }
    }
}

// The path depends only on the index, so a process restarted after a kill finds the data folder it
// had.
std::string ServerFleet::dataDir(int i) const
{
    return m_options.workDir + "/server-" + std::to_string(i);
}

std::string ServerFleet::logFile(int i) const
{
    return m_options.workDir + "/server-" + std::to_string(i) + ".log";
}

std::string ServerFleet::logTail(int i) const
{
    std::ifstream in(logFile(i));
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

// Starts process i and waits up to 30 s for the port it prints as its first line. With port 0 the
// printed number is the one the system chose. The new child and port are stored only after that,
// so a failed launch leaves both entries for i as they were.
bool ServerFleet::launch(int i, int port, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dataDir(i), ec);
    ChildProcess::Options o;
    o.argv = {m_options.serverBin, "--data",  dataDir(i), "--host", "127.0.0.1",
              "--port",            std::to_string(port)};
    if (!m_options.contentDir.empty()) {
        o.argv.insert(o.argv.end(), {"--content", m_options.contentDir});
    }
    if (!m_options.db.empty()) {
        o.argv.insert(o.argv.end(), {"--db", m_options.db});
    }
    o.argv.insert(o.argv.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());
    o.env = m_options.env;
    o.stderrFile = logFile(i);
    auto child = std::make_unique<ChildProcess>();
    if (!child->start(o, error)) {
        return false;
    }
    std::string line;
    // Accepting digits alone keeps std::stoi below from throwing on text such as an error message.
    if (!child->readLine(&line, 30000) || line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
        *error = "server " + std::to_string(i) + " printed no port; its log:\n" + logTail(i);
        return false;
    }
    m_children[static_cast<size_t>(i)] = std::move(child);
    m_ports[static_cast<size_t>(i)] = std::stoi(line);
    return true;
}

bool ServerFleet::start(std::string* error)
{
    m_children.resize(static_cast<size_t>(m_options.processes));
    m_ports.assign(static_cast<size_t>(m_options.processes), 0);
    if (m_options.db.empty() && m_options.processes > 1) {
        *error = "several processes need a shared database (--db postgresql://...)";
        return false;
    }
    for (int i = 0; i < m_options.processes; ++i) {
        if (!launch(i, 0, error)) {
            return false;
        }
    }
    return true;
}

void ServerFleet::kill(int i)
{
    auto& c = m_children[static_cast<size_t>(i)];
    if (c && c->running()) {
        c->signal(SIGKILL);
        c->wait(-1);
    }
}

// The old process has to be gone first, as it would still hold the port that the new one is told
// to use.
bool ServerFleet::restart(int i, std::string* error)
{
    kill(i);
    return launch(i, m_ports[static_cast<size_t>(i)], error);
}

// All processes get SIGTERM before the first wait, so they shut down side by side. The waits
// follow one another, each with its own 20 s limit. A process that had already ended is skipped
// and does not affect the result.
bool ServerFleet::stop()
{
    bool ok = true;
    for (auto& c : m_children) {
        if (c && c->running()) {
            c->signal(SIGTERM);
        }
    }
    for (auto& c : m_children) {
        if (c && c->running()) {
            int code = c->wait(20000);
            // A negative code is taken as still running: the process is killed, and the stop
            // counts as failed even though everything is gone afterwards.
            if (code < 0) {
                c->signal(SIGKILL);
                code = c->wait(-1);
                ok = false;
            }
            ok = ok && code == 0;
        }
    }
    return ok;
}

} // namespace kserver
