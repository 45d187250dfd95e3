// The game's own server (kelvane-server) for a test: started on a free loopback port with a fresh
// data folder over the generated server tree, stopped with the object.
#pragma once

#include "ScopedTempDir.h"

#include <string>

class GameServer final {
public:
    /** Starts kelvane-server (the build's binary) over `contentDir`; check ok() before use. */
    explicit GameServer(const std::string& contentDir = KELVANE_SERVER_DIR);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    /** True when the server came up and said its port. */
    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    /** "http://127.0.0.1:<port>" + path. */
    std::string url(const std::string& path = "") const;
    /** What the server logged so far. */
    std::string log() const;
    /** Stops the server (SIGTERM, then waits); later requests find nothing listening. */
    void stop();

private:
    ScopedTempDir m_temp{"kelvane-game-server"};
    int m_pid = -1;
    int m_port = 0;
};
