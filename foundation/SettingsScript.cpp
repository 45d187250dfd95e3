// The get / set / expect script commands.
#include "foundation/SettingsScript.h"

#include "foundation/SecureUserDefaults.h"

#include "engine/app/ScriptRunner.h"

namespace {

using Result = ke::ScriptRunner::Result;
using Words = ke::ScriptRunner::Words;

// Makes a checker that accepts exactly `n` words after the command name. The handlers below index
// args without testing its size, so each must be registered with a count that covers the words it
// reads.
ke::ScriptRunner::Checker wordCount(std::size_t n, const char* usage)
{
    // The lambda keeps only the pointer to the usage text, so that text must outlive the runner's
    // use of it; string literals do.
    return [n, usage](const Words& args, std::string& error) {
        if (args.size() != n) {
            error = std::string("usage: ") + usage;
            return false;
        }
        return true;
    };
}

} // namespace

void SettingsScript::registerCommands(ke::ScriptRunner& runner)
{
    runner.registerCommand(
        "get",
        [](ke::ScriptRunner&, const Words& args, std::string& message) {
            message = args[0] + "=" + SecureUserDefaults::sharedUserDefault()->getSecureDataForKey(args[0]);
            return Result::Ok;
        },
        wordCount(1, "get KEY"));
    runner.registerCommand(
        "set",
        [](ke::ScriptRunner&, const Words& args, std::string&) {
            SecureUserDefaults::sharedUserDefault()->setSecureDataForKey(args[0], args[1]);
            return Result::Ok;
        },
        wordCount(2, "set KEY VALUE"));
    runner.registerCommand(
        "expect",
        [](ke::ScriptRunner&, const Words& args, std::string& message) {
            const std::string value = SecureUserDefaults::sharedUserDefault()->getSecureDataForKey(args[0]);
            // The comparison is exact, with no trimming or number reading: "07" does not match
            // "7". A missing key reads as empty, so its failure message ends in "KEY=".
            if (value == args[1]) {
                return Result::Ok;
            }
            message = "expected " + args[0] + "=" + args[1] + ", got " + args[0] + "=" + value;
            return Result::Failed;
        },
        wordCount(2, "expect KEY VALUE"));
}
