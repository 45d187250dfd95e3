// One kelvane-server process for a test: a temporary data folder, the server's clock moved by a
// chosen offset (restarting keeps the data), TZ=UTC so local dates are predictable, and small HTTP
// helpers including raw socket exchanges for requests no client library would send.
#pragma once

#include "server/load/ServerFleet.h"
#include "support/ScopedTempDir.h"

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ServerUnderTest final {
public:
    struct Options {
        std::string contentDir = KELVANE_SERVER_DIR;
        int64_t clockOffset = 0;
        std::vector<std::string> extraArgs;
        std::string db;
    };
    struct Reply {
        int status = 0; // 0: no reply (transport error)
        std::string body;
        httplib::Headers headers;
        std::string header(const std::string& name) const;
    };

    ServerUnderTest();
    explicit ServerUnderTest(Options options);
    ~ServerUnderTest();

    /** Starts the server; false (with the reason in the test's failure) when it did not come up. */
    bool start();
    /** Stops it (SIGTERM) and starts it again on the same data with another clock offset. */
    bool restart(int64_t clockOffset);
    /** SIGTERM; true when it exited with status 0. */
    bool stop();
    /** SIGKILL, as a crash would end it; start() brings it back on the same data. */
    void kill();

    int port() const;
    std::string dataDir() const;
    /** What the server logged so far. */
    std::string log() const;
    const ScopedTempDir& temp() const { return m_temp; }

    Reply get(const std::string& path, const httplib::Headers& headers = {});
    Reply head(const std::string& path);
    Reply post(const std::string& path, const std::string& body = "");
    /** Sends `bytes` on a fresh connection, closes its sending side and returns all that comes back
        until the server closes the connection or `timeoutMs` pass. */
    std::string raw(const std::string& bytes, int timeoutMs = 3000);

    /** A connection to 127.0.0.1:`port`, or -1 when none is made. */
    static int connectLoopback(int port);
    /** Sends all of `bytes` on `fd`, stopping early when the server has closed (e.g. on a refused body). */
    static void sendAll(int fd, const std::string& bytes);
    /** All that comes back on `fd` until the server closes it ("<closed>", "<reset>" appended) or
        `timeoutMs` pass ("<timeout>" appended). `fd` stays open. */
    static std::string readToEnd(int fd, int timeoutMs);

    /** The clock offset that puts the server's "now" at `epochSeconds`. */
    static int64_t offsetFor(int64_t epochSeconds);
    /** Seconds since the epoch of a UTC time "YYYY-MM-DD HH:MM:SS". */
    static int64_t utc(const std::string& text);

private:
    Options m_options;
    ScopedTempDir m_temp;
    std::unique_ptr<kserver::ServerFleet> m_fleet;
};
