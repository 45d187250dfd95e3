// The shared command line: what it takes, what it refuses and how it says so, on a small program
// with one option of each kind.
#include "engine/base/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sets up a small program's command line, feeds it lists of words and compares the outcome, the
// reason for a refusal and the values stored. The helper parse ties the options to the fields of a
// new Parsed and returns it once the words are read, so each call starts from the defaults. The
// first test goes through parse; the second keeps one command line and parses with it repeatedly
// to check the usage text, the refusal line and the exit status.
struct Parsed {
    ke::CommandLine::Outcome outcome;
    std::string error;
    bool fast = false;
    std::string file;
    long long offset = 0;
    std::optional<int> level;
    std::string sync = "normal";
    std::string pair;
    std::string command;
};

Parsed parse(const std::vector<std::string>& args)
{
    // Has to exist before the command line and outlast it, because the options write straight into
    // these fields and the handler of --pair captures p.
    Parsed p{};
    ke::CommandLine cli("tool", "CMD [options]");
    // The two numbers differ in storage and wording: --offset brings its own phrase "a number of
    // seconds" for refusals, while --level falls back to "a whole number".
    cli.positional("command", p.command)
        .flag("--fast", p.fast, "go fast")
        .text("--file", "FILE", p.file, "a file")
        .number("--offset", "S", p.offset, -100, 100, "an offset", "a number of seconds")
        .number("--level", "N", p.level, 1, 600, "a level")
        .choice("--sync", "MODE", p.sync, {"normal", "full"}, "how to sync")
        .values("--pair", {"N", "FILE"}, "a slot and a file", [&p](const std::vector<std::string>& v) {
            // Two value names are declared, so both words are present here; a lone "--pair 2" is
            // refused earlier. The returned text is the reason for a refusal, and an empty string
            // accepts the values.
            p.pair = v[0] + "+" + v[1];
            return v[0] == "0" ? std::string("--pair takes a slot from 1") : std::string();
        });
    p.outcome = cli.parse(args);
    p.error = cli.error();
    return p;
}

} // namespace

TEST(CommandLineTest, TakesEachKindOfOptionAndNamesTheOptionItRefuses)
{
    using O = ke::CommandLine::Outcome;
    struct Case {
        std::vector<std::string> args;
        O outcome;
        std::string error; // the whole reason, when refused
    };
    // "-h" ends the reading, so the unknown option after it goes unreported. After "--" each word
    // is positional: "-x" then counts as a second command, and only one is expected. A number has
    // to fill its whole word and may have a minus but no plus sign.
    const Case cases[] = {
        {{"go", "--fast", "--file", "a b", "--offset", "-5", "--level=7", "--sync", "full", "--pair", "2", "x"},
         O::Run, ""},
        // An option's value is the next word, whatever it looks like.
        {{"--file", "--fast"}, O::Run, ""},
        {{"--level", "1", "--level", "600"}, O::Run, ""},
        {{"--", "--fast"}, O::Run, ""},
        {{"--fast", "-h", "--bogus"}, O::Help, ""},
        {{"--bogus"}, O::Error, "unknown option --bogus"},
        {{"--bogus=3", "--fast"}, O::Error, "unknown option --bogus"},
        {{"-q"}, O::Error, "unknown option -q"},
        {{"go", "again"}, O::Error, "unexpected argument \"again\""},
        {{"go", "--", "-x"}, O::Error, "unexpected argument \"-x\""},
        {{"--file"}, O::Error, "--file needs a value"},
        {{"--file="}, O::Error, "--file needs a value"},
        {{"--file", ""}, O::Error, "--file needs a value"},
        {{"--fast=1"}, O::Error, "--fast takes no value"},
        {{"--pair", "2"}, O::Error, "--pair needs 2 values: --pair N FILE"},
        {{"--pair=2", "x"}, O::Error, "--pair takes its values after it: --pair N FILE"},
        {{"--pair", "0", "x"}, O::Error, "--pair takes a slot from 1"},
        {{"--level", "601"}, O::Error, "--level takes a whole number from 1 to 600, not \"601\""},
        {{"--level", "7x"}, O::Error, "--level takes a whole number from 1 to 600, not \"7x\""},
        {{"--level", "+7"}, O::Error, "--level takes a whole number from 1 to 600, not \"+7\""},
        {{"--offset", "101"}, O::Error, "--offset takes a number of seconds from -100 to 100, not \"101\""},
        {{"--sync", "sometimes"}, O::Error, "--sync takes normal or full, not \"sometimes\""},
        // Every occurrence is checked, not only the last.
        {{"--level", "0", "--level", "5"}, O::Error, "--level takes a whole number from 1 to 600, not \"0\""},
    };
    for (const Case& c : cases) {
        // The brackets make empty words and words with spaces visible in a failure message.
        std::string line;
        for (const std::string& a : c.args)
            line += "[" + a + "] ";
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.outcome, c.outcome) << line << p.error;
        EXPECT_EQ(p.error, c.error) << line;
    }

    // Depends on the first case being the one that gives each option once; keep it first when
    // adding cases.
    const Parsed all = parse(cases[0].args);
    EXPECT_EQ(all.command, "go");
    EXPECT_TRUE(all.fast);
    EXPECT_EQ(all.file, "a b");
    EXPECT_EQ(all.offset, -5);
    EXPECT_EQ(all.level, 7);
    EXPECT_EQ(all.sync, "full");
    EXPECT_EQ(all.pair, "2+x");
    EXPECT_EQ(parse({"--file", "--fast"}).file, "--fast");
    EXPECT_FALSE(parse({"--file", "--fast"}).fast);
    EXPECT_EQ(parse({"--level", "1", "--level", "600"}).level, 600) << "the last one given wins";
    EXPECT_EQ(parse({"--", "--fast"}).command, "--fast");
    // An option that was not given leaves the optional empty, which differs from any number in the
    // range.
    EXPECT_FALSE(parse({}).level.has_value());
}

TEST(CommandLineTest, UsageOnStandardOutputAndOneRefusalLineOnStandardError)
{
    bool fast = false;
    std::string mode;
    ke::CommandLine cli("tool");
    cli.about("Does one thing.")
        .flag("--fast", fast, "go fast")
        .choice("--a-rather-long-option", "grant|refuse|off", mode, {"grant", "refuse", "off"},
                "what it does\nover two lines");
    std::ostringstream out, err;

    cli.parse(std::vector<std::string>{"--help"});
    EXPECT_EQ(cli.exitStatus(out, err), 0);
    // Help texts start after 24 characters. The long option with its value takes 2 + 22 + 1 + 16 =
    // 41, so its text moves to the next line, and each line of it gets the same indent.
    EXPECT_EQ(out.str(), "Usage: tool [options]\n"
                         "\n"
                         "Does one thing.\n"
                         "\n"
                         "Options:\n"
                         "  --fast                go fast\n"
                         "  --a-rather-long-option grant|refuse|off\n"
                         "                        what it does\n"
                         "                        over two lines\n"
                         "  -h, --help            this text\n");
    EXPECT_EQ(err.str(), "");

    // Drops the usage text so that the check below sees only what the refusal writes to standard
    // output, which is nothing.
    out.str("");
    cli.parse(std::vector<std::string>{"--a-rather-long-option", "yes"});
    EXPECT_EQ(cli.exitStatus(out, err), ke::CommandLine::kBadUsage);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "tool: --a-rather-long-option takes grant, refuse or off, not \"yes\" (see tool --help)\n");

    // An earlier refusal does not stick to the object. The empty result means there is no status
    // to exit with and the program goes on.
    cli.parse(std::vector<std::string>{"--fast"});
    EXPECT_EQ(cli.exitStatus(out, err), std::nullopt);
    EXPECT_TRUE(fast);
}
