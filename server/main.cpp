// kelvane-server: the game's web services and content on one port. The first line on standard
// output is the port; the log (one line per request) goes to standard error.
#include "server/CloudCodes.h"
#include "server/InstallLayout.h"
#include "server/KelvaneServer.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"
#include "server/store/StoreFactory.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <thread>

using namespace kserver;

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ServerOptions options;
    std::string error;
    if (!ServerOptions::parse(args, &options, &error)) {
        std::fputs(ServerOptions::refusal(error).c_str(), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(ServerOptions::usage().c_str(), stdout);
        return 0;
    }
    // Without --content an installed server serves the content tree installed beside it.
    if (options.contentDir.empty()) {
        options.contentDir = InstallLayout::contentDir();
    }

    // SIGINT and SIGTERM end the server through one thread that waits for them; every other thread
    // has them blocked. SIGPIPE never ends it (a client that hangs up only ends its connection).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (!std::filesystem::is_directory(options.dataDir, ec)) {
        ServerLog::error("cannot create the data folder " + options.dataDir);
        return 1;
    }
    StoreOptions storeOptions;
    storeOptions.db = options.db;
    storeOptions.dataDir = options.dataDir;
    storeOptions.sqliteFullSync = options.sqliteFullSync;
    storeOptions.pgConnections = options.dbConnections;
    std::unique_ptr<Store> store = StoreFactory::open(storeOptions, &error);
    if (!store) {
        ServerLog::error("store: " + error);
        return 1;
    }
    if (options.clockOffset != 0) {
        ServerLog::warning("clock: running " + std::to_string(options.clockOffset) +
                           " s off the real time (--clock-offset, for tests)");
    }

    KelvaneServer::Config config;
    config.contentDir = options.contentDir;
    config.webDir = options.webDir;
    config.dataDir = options.dataDir;
    config.clock = ServerClock(options.clockOffset);
    config.limits.threads = static_cast<size_t>(options.threads);
    config.limits.connection.headReadMillis = options.headTimeout * 1000;
    config.limits.connectionsPerAddress = options.connectionsPerAddress;
    config.limits.trustedProxies = options.trustedProxies;
    config.posts = {options.postsPerDevice, options.postsPerAddress, options.idsPerAddress};
    std::string keyFrom;
    if (!CloudCodes::loadKey(options.cloudKeyFile, options.dataDir, &config.cloudKey, &keyFrom, &error)) {
        ServerLog::error("cloud: " + error);
        return 1;
    }
    ServerLog::info("cloud: slot codes are hashed with the key of " + keyFrom);
    config.guesses.wrongTries = options.cloudWrongCodes;
    KelvaneServer server(*store, config);
    const int port = server.start(options.host, options.port);
    if (port <= 0) {
        ServerLog::error("cannot listen on " + options.host + ":" + std::to_string(options.port));
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    ServerLog::info("listening on http://" + options.host + ":" + std::to_string(port) + "; content " +
                    (options.contentDir.empty() ? std::string("none") : options.contentDir) +
                    (options.webDir.empty() ? std::string() : "; site " + options.webDir + " under /play/") + "; data " +
                    options.dataDir + "; " + store->describe());

    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        ServerLog::info(std::string("stopping (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")");
        // The signal may come before the accept loop runs; stop() only works once it does.
        while (!server.running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        server.stop();
    });
    if (!server.run()) {
        ServerLog::error("the server stopped with an error");
        std::fflush(stderr);
        std::_Exit(1);
    }
    // run() returned after a stop, so the stopper thread has done its work.
    stopper.join();
    ServerLog::info("stopped");
    return 0;
}
