// Script commands of the host bridge: call entry points as the host would, make outgoing calls as a
// screen would, and check what was called and what AppState holds.
#pragma once

#include <string>
#include <vector>

namespace ke {
class ScriptRunner;
}

/**
 * Each command takes the words after its name and returns false with `message` saying why when it
 * fails (a failed expect fails the script). On success `message` may hold a line to print.
 *
 *   host METHOD [ARGS]              call the native entry point METHOD (netWorkState 1, buyDaoju 2, ...)
 *   expect host METHOD [ARGS]       the most recent outgoing call of METHOD had exactly ARGS
 *   hostcall [thread] FUNCTION [ARGS]  make the outgoing call MyShare::FUNCTION (on a new thread)
 *   expect hostcall FUNCTION [TEXT] the result of MyShare::FUNCTION (getAPPKEY, getDeviceId, ...)
 *   expect netcheck online|offline|none  a screen's network check: consumes a pending report
 *   state FIELD [VALUES]            print (or set) a host-related AppState field
 *   expect state FIELD VALUES       check a host-related AppState field
 */
class HostScript final {
public:
    HostScript() = delete;

    using Words = std::vector<std::string>;

    static bool host(const Words& args, std::string& message);
    static bool expectHost(const Words& args, std::string& message);
    static bool hostcall(const Words& args, std::string& message);
    static bool expectHostcall(const Words& args, std::string& message);
    static bool expectNetcheck(const Words& args, std::string& message);
    static bool state(const Words& args, std::string& message);
    static bool expectState(const Words& args, std::string& message);

    /**
     * Checkers run before a script starts: false with `error` for a line that can never work
     * (unknown entry point, function or field; wrong number or kind of arguments).
     */
    static bool checkHost(const Words& args, std::string& error);
    static bool checkExpectHost(const Words& args, std::string& error);
    static bool checkHostcall(const Words& args, std::string& error);
    static bool checkExpectHostcall(const Words& args, std::string& error);
    static bool checkExpectNetcheck(const Words& args, std::string& error);
    static bool checkState(const Words& args, std::string& error);
    static bool checkExpectState(const Words& args, std::string& error);

    /** Adds every command above to `runner`. */
    static void registerCommands(ke::ScriptRunner& runner);

    /** The AppState fields the state commands know. */
    static std::vector<std::string> stateFields();
};
