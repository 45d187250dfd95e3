// Command-line parsing: "--name value" or "--name=value", declared once for the parser and the
// --help text.
#include "engine/app/AppOptions.h"

#include "engine/base/CommandLine.h"
#include "engine/net/BaseAddress.h"

#include <cstdlib>

namespace ke {

namespace {

// Every option of the program, in the order --help lists them.
void declare(CommandLine& cli, AppOptions& o)
{
    // The lambdas below capture o by reference and run only when cli parses, after declare has
    // returned, so o must outlive cli. Both callers declare o first, which makes it the last
    // destroyed.
    cli.flag("--headless", o.headless, "run without a window, on the virtual clock (needs --script)")
        .text("--script", "FILE", o.script,
              "run an automation script (see docs/scripting.md; - reads commands from\n"
              "standard input and answers each with a reply line); the exit status is\n"
              "0 when every expect held, 1 when one failed, 2 for a malformed script")
        .text("--data-dir", "DIR", o.dataDir, "the writable folder (default $XDG_DATA_HOME/kelvane)")
        .text("--package", "DIR", o.package, "the application package folder (default when installed:\n../share/kelvane/package beside the executable)")
        .choice("--lang", "cn|ja|en", o.lang, {"cn", "ja", "en"}, "the device language (default from the locale)")
        .value("--size", "WxH", "window size (default 800x480, at least 320x240); the game lays out 480 high",
               [&o](const std::string& v) {
                   char* end = nullptr;
                   // strtol leaves end at the first character it didn't take. For "800x480" that
                   // is the x, so the height is read from end + 1 and end finishes on the
                   // terminator. "800" has no x, so h stays 0 and fails the lower bound;
                   // "800x480px" stops at the p and fails the terminator test. A number too large
                   // for long is clamped by strtol and fails the 8192 limit.
                   const long w = std::strtol(v.c_str(), &end, 10);
                   const long h = (end && (*end == 'x' || *end == 'X')) ? std::strtol(end + 1, &end, 10) : 0;
                   // Below 320 x 240 the pictures and their differences no longer fit: no round
                   // could be won.
                   if (!end || *end != '\0' || w < 320 || h < 240 || w > 8192 || h > 8192)
                       return CommandLine::refusal("--size", "WIDTHxHEIGHT (320x240 to 8192x8192)", v);
                   // Assigned only once every check has held, so a refused value leaves the size
                   // as it was.
                   o.size = Size(static_cast<float>(w), static_cast<float>(h));
                   return std::string();
               })
        .number("--seed", "N", o.seed, 0, 0xFFFFFFFFLL, "seed of the game's random source, so a run repeats exactly")
        .number("--mode", "M", o.mode, 0, 8,
                "with --race-package P and --level N: open the play scene on level N\n"
                "(1 to 10) of special mode M (0 to 8) with race package P, read from\n"
                "tmpDir/ of the writable folder")
        .number("--race-package", "P", o.racePackage, 0, 999, "the race package of --mode (0 to 999)")
        .flag("--offline", o.offline, "the desktop host answers every network check with \"offline\"")
        .choice("--purchases", "grant|refuse|off", o.purchases, {"grant", "refuse", "off"},
                "what the desktop host does with purchases (default grant; off: no store)")
        .number("--level", "N", o.level, 1, 600, "open the play scene on normal level N (1 to 600) of the current slot",
                "a level number")
        .value("--server", "URL",
               "base address of every server the game talks to (web services,\n"
               "resources, help), e.g. http://127.0.0.1:8470; default $KELVANE_SERVER,\n"
               "else the build's addresses",
               [&o](const std::string& v) {
                   if (v.empty())
                       return std::string("--server needs a value");
                   // Receives the reason from normalise, which is appended to the refusal.
                   // normalise gets o.server as its output, so there is no assignment here.
                   std::string why;
                   if (!BaseAddress::normalise(v, o.server, why))
                       return CommandLine::refusal("--server", "a base address like http://127.0.0.1:8470", v) +
                              ": " + why;
                   return std::string();
               })
        .flag("--classic", o.classic, "the game exactly as designed: every assist off for this run");
    // Two values each: the slot and the file; one of the two commands a run.
    for (const char* name : {"--export-slot", "--import-slot"}) {
        // A copy for the lambda to capture by value: the loop variables are gone by the time it
        // runs.
        const std::string option = name;
        const bool isExport = option == "--export-slot";
        cli.values(option, {"N", "FILE"},
                   isExport ? "write save slot N (1 to 3) of the data folder to FILE and exit"
                            : "replace save slot N with the slot in FILE (checked first) and exit",
                   [&o, option, isExport](const std::vector<std::string>& v) {
                       // The optional is tested before it is dereferenced, so text that isn't a
                       // whole number gets the same refusal as slot 0 or 4.
                       const std::optional<long long> slot = CommandLine::wholeNumber(v[0]);
                       if (!slot || *slot < 1 || *slot > 3)
                           return CommandLine::refusal(option, "a slot number from 1 to 3", v[0]);
                       if (v[1].empty())
                           return option + " needs a file";
                       // A filled slotCommand marks that a slot command was already accepted. The
                       // test doesn't look at which one, so a second --export-slot reaching this
                       // point is refused just like an --import-slot after it.
                       if (!o.slotCommand.empty())
                           return std::string("one of --export-slot and --import-slot at a time");
                       // The three fields are set together after all checks: a non-empty
                       // slotCommand implies a slot from 1 to 3 and a non-empty file name.
                       o.slotCommand = isExport ? "export" : "import";
                       o.slotCommandSlot = static_cast<int>(*slot);
                       o.slotCommandFile = v[1];
                       return std::string();
                   });
    }
}

} // namespace

std::optional<AppOptions> AppOptions::parse(int argc, char** argv, std::string& error)
{
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parse(args, error);
}

// Works in two stages: cli.parse checks each option by itself and fills o, then the rules that tie
// options together are checked here, where their order on the line no longer matters.
std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error)
{
    AppOptions o;
    CommandLine cli("kelvane");
    declare(cli, o);
    switch (cli.parse(args)) {
    case CommandLine::Outcome::Error:
        error = cli.error();
        return std::nullopt;
    case CommandLine::Outcome::Help:
        // --help answers whatever else the line holds.
        o.help = true;
        // Returns before the combination checks, so --help with a lone --mode still gets the help
        // text.
        return o;
    case CommandLine::Outcome::Run:
        break;
    }
    // Tests presence, not value, so mode 0 and package 0 count as given. --level alone passes, as
    // it also selects a normal level.
    if (o.mode.has_value() != o.racePackage.has_value() || (o.mode && !o.level)) {
        error = "--mode needs --race-package and --level (and --race-package needs --mode)";
        return std::nullopt;
    }
    // Dereferencing level is valid because the check above refused a mode without one. The
    // declared range has to reach 600 for normal levels, so level 11 is refused only here, when a
    // mode is present.
    if (o.mode && *o.level > 10) {
        error = "with --mode, --level takes a level of the race package, 1 to 10, not " + std::to_string(*o.level);
        return std::nullopt;
    }
    return o;
}

// Declares the options on a throwaway AppOptions, since declare needs fields to bind; nothing is
// parsed into it.
std::string AppOptions::usage(const std::string& program)
{
    AppOptions unused;
    CommandLine cli(program);
    declare(cli, unused);
    return cli.usage();
}

std::string AppOptions::refusal(const std::string& program, const std::string& error)
{
    return CommandLine::refusalLine(program, error);
}

} // namespace ke
