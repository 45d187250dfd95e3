// Every executable the build makes answers its command line alike: --help prints the usage on
// standard output and exits 0; an unknown option, an option without its value and a refused value
// exit 2 with one line on standard error, worded the same in every program and naming the option.
#include "server/load/ChildProcess.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The program with `args`, nothing on its standard input, its outputs read once it has ended.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args, const ScopedTempDir& dir)
{
    kserver::ChildProcess child;
    kserver::ChildProcess::Options o;
    o.argv = {path};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.stdoutFile = dir.file("out.txt");
    o.stderrFile = dir.file("err.txt");
    o.workDir = dir.path();
    std::filesystem::remove(o.stdoutFile);
    std::filesystem::remove(o.stderrFile);
    ProgramRun run;
    std::string error;
    if (!child.start(o, &error)) {
        run.err = error;
        return run;
    }
    run.status = child.wait(30000);
    if (run.status == -1)
        child.signal(9);
    run.out = dir.read("out.txt");
    run.err = dir.read("err.txt");
    return run;
}

std::vector<std::string> builtPrograms()
{
    std::vector<std::string> paths;
    std::stringstream list(KELVANE_PROGRAMS);
    for (std::string path; std::getline(list, path, '|');)
        if (!path.empty())
            paths.push_back(path);
    return paths;
}

// Per program: an option that takes a value, and a value it refuses.
struct ValueCase {
    std::string option;
    std::string refused;
};

const std::map<std::string, ValueCase>& valueCases()
{
    static const std::map<std::string, ValueCase> cases = {
        {"kelvane", {"--seed", "-1"}},
        {"kelvane-demo", {"--size", "16x16"}},
        {"kelvane-server", {"--port", "70000"}},
        {"kelvane-load", {"--clients", "0"}},
        {"kelvane-soak", {"--kills", "many"}},
        {"levelgen", {"--jobs", "0"}},
        {"levelcheck", {"--levels", "12"}},
        {"uigen", {"--jobs", "x"}},
        {"uishowcase", {"--scene", "menu"}},
        {"kelvane-pack", {"--differences", "0"}},
    };
    return cases;
}

std::string refusalLine(const std::string& name, const std::string& reason)
{
    return name + ": " + reason + " (see " + name + " --help)\n";
}

} // namespace

TEST(CommandLineTest, EveryExecutableAnswersHelpUnknownOptionsAndMissingOrRefusedValuesAlike)
{
    const std::vector<std::string> programs = builtPrograms();
    // The game, its server, the load and soak drivers, and the content check come with every build.
    ASSERT_GE(programs.size(), 7u) << KELVANE_PROGRAMS;
    ScopedTempDir dir("kelvane-command-line");
    for (const std::string& path : programs) {
        const std::string name = std::filesystem::path(path).filename().string();
        SCOPED_TRACE(name);
        const auto found = valueCases().find(name);
        ASSERT_NE(found, valueCases().end()) << "give " << name << " a case in this test";
        const ValueCase& c = found->second;

        const ProgramRun help = runProgram(path, {"--help"}, dir);
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_EQ(help.out.rfind("Usage: " + name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find(c.option), std::string::npos) << "the usage lists " << c.option << "\n" << help.out;
        EXPECT_EQ(help.err, "");
        // -h is the short form, and --help wins over whatever else the line holds.
        const ProgramRun shortHelp = runProgram(path, {"--bogus", "-h"}, dir);
        EXPECT_EQ(shortHelp.status, 0) << shortHelp.err;
        EXPECT_EQ(shortHelp.out, help.out);

        // The server once took "--bogus" for an option whose value was missing.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--bogus"}, {"--bogus", "1"}, {"--bogus=1"}}) {
            const ProgramRun bogus = runProgram(path, args, dir);
            EXPECT_EQ(bogus.status, 2) << args.size();
            EXPECT_EQ(bogus.err, refusalLine(name, "unknown option --bogus")) << args.size();
            EXPECT_EQ(bogus.out, "") << args.size();
        }

        const ProgramRun missing = runProgram(path, {c.option}, dir);
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.err, refusalLine(name, c.option + " needs a value"));
        EXPECT_EQ(missing.out, "");

        const ProgramRun refused = runProgram(path, {c.option, c.refused}, dir);
        EXPECT_EQ(refused.status, 2);
        const std::string start = name + ": " + c.option + " takes ";
        EXPECT_EQ(refused.err.rfind(start, 0), 0u) << refused.err;
        EXPECT_NE(refused.err.find(", not \"" + c.refused + "\""), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << "one line:\n" << refused.err;
        EXPECT_EQ(refused.out, "");
    }
}
