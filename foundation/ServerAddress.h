// The one place that says where the game's servers are: the build's base addresses, or the one
// address a desktop run was pointed at (--server, KELVANE_SERVER).
#pragma once

#include <string>

class ServerAddress final {
public:
    ServerAddress() = delete;

    /** Level and race packs, record lists. */
    static std::string resourceServer();
    /** The version file and the first race pack. */
    static std::string helpServer();
    /** Rankings and the other web services (score posts, the weekly race). */
    static std::string rankServer();

    /**
     * Sets up a run: the option's address when given (already checked), else $KELVANE_SERVER when
     * it is a valid base address (a bad one is logged and ignored), else the build's addresses.
     */
    static void configure(const std::string& option);
    /** Replaces every base address by `url` (checked first; false and a log line when it is not
     *  a base address); "" goes back to the build's addresses. */
    static bool setOverride(const std::string& url);
    /** The address replacing the build's, "" when none. */
    static const std::string& override();
};
