// The race tests' server (see RaceServer.h).
#include "RaceServer.h"

#include "server/load/ServerFleet.h"

#include "foundation/ServerAddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Runs one server process in a temporary folder and lets tests count what it answered. start()
// writes the activity file, launches the process and then points the game at its port; log() and
// served() read the log file from the same folder.
RaceServer::RaceServer(Activity activity) : m_activity(std::move(activity)) {}

RaceServer::~RaceServer()
{
    // After stop() the pointer is null and there is nothing left to do. Otherwise the process ends
    // here, before m_temp removes its folder.
    if (m_fleet) m_fleet->stop();
}

bool RaceServer::start()
{
    kserver::ServerFleet::Options o;
    o.serverBin = KELVANE_SERVER_BIN;
    o.contentDir = KELVANE_SERVER_DIR;
    o.workDir = m_temp.path();
    o.env = {"TZ=UTC"};
    m_fleet = std::make_unique<kserver::ServerFleet>(o);
    // The activity file is read at start: the race's modes, fixed packages and lock.
    std::filesystem::create_directories(m_fleet->dataDir(0));
    // With modes 0 and 3, package 2 fixed for "qq" and the default lock this gives {"enabled":
    // true, "modes": [0, 3], "packages": {"qq": 2}, "lock_seconds": 41400}.
    std::ostringstream json;
    json << "{\"enabled\": true, \"modes\": [";
    for (std::size_t i = 0; i < m_activity.modes.size(); ++i) json << (i ? ", " : "") << m_activity.modes[i];
    json << "], \"packages\": {";
    bool first = true;
    for (const auto& [code, package] : m_activity.packages) {
        json << (first ? "" : ", ") << "\"" << code << "\": " << package;
        first = false;
    }
    json << "}, \"lock_seconds\": " << m_activity.lockSeconds << "}\n";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server starts.
    std::ofstream(m_fleet->dataDir(0) + "/activity.json") << json.str();
    std::string error;
    if (!m_fleet->start(&error)) {
        ADD_FAILURE() << "kelvane-server did not start: " << error;
        return false;
    }
    // url() is built from m_port, so the port has to be stored before the override is set.
    m_port = m_fleet->port(0);
    ServerAddress::setOverride(url());
    return true;
}

bool RaceServer::stop()
{
    if (!m_fleet) return true;
    const bool ok = m_fleet->stop();
    m_fleet.reset();
    return ok;
}

std::string RaceServer::log() const
{
    std::ifstream in(m_temp.path() + "/server-0.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int RaceServer::served(const std::string& method, const std::string& path) const
{
    const std::string all = log();
    // The spaces on both sides make the path match as a whole: " GET /a 200 " doesn't count a
    // request for /ab.
    const std::string needle = " " + method + " " + path + " 200 ";
    int n = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
}
