// Command-line parsing: "--name value" or "--name=value".
#include "engine/app/AppOptions.h"

#include "engine/net/BaseAddress.h"

#include <cerrno>
#include <cstdlib>

namespace ke {

std::optional<AppOptions> AppOptions::parse(int argc, char** argv, std::string& error)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parse(args, error);
}

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error)
{
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < args.size()) {
                out = args[++i];
            } else {
                error = name + " needs a value";
                return false;
            }
            if (out.empty()) {
                error = name + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (name == "--headless" && !inlineValue) {
            o.headless = true;
        } else if ((name == "--help" || name == "-h") && !inlineValue) {
            o.help = true;
        } else if (name == "--script") {
            if (!value(o.script))
                return std::nullopt;
        } else if (name == "--data-dir") {
            if (!value(o.dataDir))
                return std::nullopt;
        } else if (name == "--package") {
            if (!value(o.package))
                return std::nullopt;
        } else if (name == "--lang") {
            if (!value(v))
                return std::nullopt;
            if (v != "cn" && v != "ja" && v != "en") {
                error = "--lang takes cn, ja or en, not \"" + v + "\"";
                return std::nullopt;
            }
            o.lang = v;
        } else if (name == "--size") {
            if (!value(v))
                return std::nullopt;
            char* end = nullptr;
            long w = std::strtol(v.c_str(), &end, 10);
            long h = (end && (*end == 'x' || *end == 'X')) ? std::strtol(end + 1, &end, 10) : 0;
            // Below 320 x 240 the pictures and their differences no longer fit: no round could be won.
            if (!end || *end != '\0' || w < 320 || h < 240 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT (320x240 to 8192x8192), not \"" + v + "\"";
                return std::nullopt;
            }
            o.size = Size(static_cast<float>(w), static_cast<float>(h));
        } else if (name == "--seed") {
            if (!value(v))
                return std::nullopt;
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            if (v[0] == '-' || *end != '\0' || errno != 0 || n > 0xFFFFFFFFull) {
                error = "--seed takes a whole number from 0 to 4294967295, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<unsigned int>(n);
        } else if (name == "--offline" && !inlineValue) {
            o.offline = true;
        } else if (name == "--purchases") {
            if (!value(v))
                return std::nullopt;
            if (v != "grant" && v != "refuse" && v != "off") {
                error = "--purchases takes grant, refuse or off, not \"" + v + "\"";
                return std::nullopt;
            }
            o.purchases = v;
        } else if (name == "--server") {
            if (!value(v))
                return std::nullopt;
            std::string why;
            if (!BaseAddress::normalise(v, o.server, why)) {
                error = "--server takes a base address like http://127.0.0.1:8470, not \"" + v + "\": " + why;
                return std::nullopt;
            }
        } else if (name == "--level") {
            if (!value(v))
                return std::nullopt;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (*end != '\0' || n < 1 || n > 600) {
                error = "--level takes a level number from 1 to 600, not \"" + v + "\"";
                return std::nullopt;
            }
            o.level = static_cast<int>(n);
        } else if (name == "--classic" && !inlineValue) {
            o.classic = true;
        } else if ((name == "--export-slot" || name == "--import-slot") && !inlineValue) {
            // Two values: the slot and the file.
            if (i + 2 >= args.size()) {
                error = name + " takes a slot (1 to 3) and a file";
                return std::nullopt;
            }
            const std::string slot = args[++i];
            const std::string file = args[++i];
            char* end = nullptr;
            const long n = std::strtol(slot.c_str(), &end, 10);
            if (slot.empty() || *end != '\0' || n < 1 || n > 3) {
                error = name + " takes a slot number from 1 to 3, not \"" + slot + "\"";
                return std::nullopt;
            }
            if (file.empty()) {
                error = name + " needs a file";
                return std::nullopt;
            }
            if (!o.slotCommand.empty()) {
                error = "one of --export-slot and --import-slot at a time";
                return std::nullopt;
            }
            o.slotCommand = name == "--export-slot" ? "export" : "import";
            o.slotCommandSlot = static_cast<int>(n);
            o.slotCommandFile = file;
        } else if (name == "--mode" || name == "--race-package") {
            if (!value(v))
                return std::nullopt;
            const long high = name == "--mode" ? 8 : 999;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (*end != '\0' || n < 0 || n > high) {
                error = name + " takes a whole number from 0 to " + std::to_string(high) + ", not \"" + v + "\"";
                return std::nullopt;
            }
            (name == "--mode" ? o.mode : o.racePackage) = static_cast<int>(n);
        } else if (name == "--custom-pack") {
            // A studio's pack played in place of the normal levels' pictures (kelvane-pack).
            if (!value(o.customPack))
                return std::nullopt;
        } else {
            error = "unknown option \"" + args[i] + "\"";
            return std::nullopt;
        }
    }
    if (o.mode.has_value() != o.racePackage.has_value() || (o.mode && !o.level)) {
        error = "--mode needs --race-package and --level (and --race-package needs --mode)";
        return std::nullopt;
    }
    if (!o.customPack.empty() && o.mode) {
        error = "--custom-pack plays normal levels: it does not go with --mode";
        return std::nullopt;
    }
    if (o.mode && *o.level > 10) {
        error = "with --mode, --level takes a level of the race package, 1 to 10, not " + std::to_string(*o.level);
        return std::nullopt;
    }
    return o;
}

std::string AppOptions::usage(const std::string& program)
{
    return "Usage: " + program + " [options]\n"
           "  --headless        run without a window, on the virtual clock (needs --script)\n"
           "  --script FILE     run an automation script (see docs/scripting.md; - reads commands from\n"
           "                    standard input and answers each with a reply line); the exit status is\n"
           "                    0 when every expect held, 1 when one failed, 2 for a malformed script\n"
           "  --data-dir DIR    the writable folder (default $XDG_DATA_HOME/kelvane)\n"
           "  --package DIR     the application package folder (default when installed:\n"
           "                    ../share/kelvane/package beside the executable)\n"
           "  --lang cn|ja|en   the device language (default from the locale)\n"
           "  --size WxH        visible size in design units (default 800x480, at least 320x240)\n"
           "  --seed N          seed of the game's random source, so a run repeats exactly\n"
           "  --mode M --race-package P --level N\n"
           "                    open the play scene on level N (1 to 10) of special mode M (0 to 8)\n"
           "                    with race package P, read from tmpDir/ of the writable folder\n"
           "  --offline         the desktop host answers every network check with \"offline\"\n"
           "  --purchases grant|refuse|off\n"
           "                    what the desktop host does with purchases (default grant; off: no store)\n"
           "  --level N         open the play scene on normal level N (1 to 600) of the current slot\n"
           "  --server URL      base address of every server the game talks to (web services,\n"
           "                    resources, help), e.g. http://127.0.0.1:8470; default $KELVANE_SERVER,\n"
           "                    else the build's addresses\n"
           "  --custom-pack DIR open level --level (default 1) of a studio's pack folder made by\n"
           "                    kelvane-pack (see docs/studio-art.md)\n"
           "  --classic         the game exactly as designed: every assist off for this run\n"
           "  --export-slot N FILE\n"
           "                    write save slot N (1 to 3) of the data folder to FILE and exit\n"
           "  --import-slot N FILE\n"
           "                    replace save slot N with the slot in FILE (checked first) and exit\n"
           "  --help            this text\n";
}

} // namespace ke
