// The command-line options of the desktop app (and of the JNI library's runCore).
#pragma once

#include "engine/base/Size.h"

#include <optional>
#include <string>
#include <vector>

namespace ke {

struct AppOptions {
    bool headless = false;
    bool help = false;
    std::string script;  // empty: none
    std::string dataDir; // empty: the default writable folder ($XDG_DATA_HOME/kelvane)
    std::string package; // empty: the default package folder
    std::string lang;    // "cn", "ja", "en" or empty (from the locale)
    Size size{800.0f, 480.0f};
    std::optional<unsigned int> seed;
    /** Desktop host: every network check answers "offline". */
    bool offline = false;
    /** Desktop host: what purchase requests get, "grant", "refuse" or "off" (no store). */
    std::string purchases = "grant";
    /** The program's start level (1..600): the game opens its play scene on that normal level. */
    std::optional<int> level;
    /** A play mode number the game opens a round of (0..8, with --race-package; --level is then
     *  the level in that mode, 1..10). */
    std::optional<int> mode;
    /** With --mode: the race package number (0..999). */
    std::optional<int> racePackage;
    /** Base address (checked, without trailing slash) replacing every server address of the
     *  build; empty: none given. */
    std::string server;
    /** The game exactly as designed: every assist of the program off for this run. */
    bool classic = false;
    /** A one-shot command on one save slot instead of the game ("export" or "import"; empty:
     *  none), the slot (1..3) and the file it writes or reads. */
    std::string slotCommand;
    int slotCommandSlot = 0;
    std::string slotCommandFile;

    /** Parses argv[1..]; std::nullopt with `error` set for an unknown option, a missing or a bad
     *  value. --help sets `help` whatever else is given. */
    static std::optional<AppOptions> parse(int argc, char** argv, std::string& error);
    static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error);
    /** The --help text. */
    static std::string usage(const std::string& program);
    /** The line a refused command line prints on standard error (the wording of every program). */
    static std::string refusal(const std::string& program, const std::string& error);
};

} // namespace ke
