// Runs automation scripts: one command a line, checked first, then carried out in order.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ke {

class Node;
class ScriptDriver;

/**
 * The language (docs/scripting.md): one command a line, words separated by spaces, `#` starts a
 * comment, blank lines are skipped. Built in: wait, tap, down, move, up, drag, back, shot,
 * print scene, print text, expect scene, expect text, quit. Other parts of the game add commands
 * with registerCommand; a command's name may be several words ("expect host"), and the longest
 * registered name that starts a line wins.
 *
 * Exit status: 0 when every command held, 1 when a command failed (each failure is printed with
 * its line number and the script goes on), 2 when the script is malformed (unknown command, wrong
 * arguments): a malformed script is reported before anything runs.
 */
class ScriptRunner final {
public:
    using Words = std::vector<std::string>;
    enum class Result { Ok, Failed, Malformed };
    /** A command: gets the words after its name; may put a line to print (success) or the reason
     *  (failure) into `message`. */
    using Handler = std::function<Result(ScriptRunner& runner, const Words& args, std::string& message)>;
    /** Checks a command's words before the script runs: false with `error` for a malformed line. */
    using Checker = std::function<bool(const Words& args, std::string& error)>;

    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kMalformed = 2;

    ScriptRunner(ScriptDriver& driver, std::ostream& out, std::ostream& err);

    /** Adds (or replaces) a command. Without a checker any words are accepted up front. */
    void registerCommand(const std::string& name, Handler handler, Checker checker = {});
    /** A command of the simple form: true = held, false = failed with `message` saying why. */
    void registerSimpleCommand(const std::string& name, std::function<bool(const Words&, std::string&)> handler);
    bool hasCommand(const std::string& name) const;

    /** Checks and runs a script's text; `source` names it in messages. Returns the exit status. */
    int run(const std::string& text, const std::string& source = "script");
    /** Reads and runs a file (exit status 2 when it cannot be read). */
    int runFile(const std::string& path);

    ScriptDriver& driver() { return m_driver; }
    std::ostream& out() { return m_out; }
    /** The class name of the running scene's main layer (its first child), "" when none. */
    static std::string sceneName();
    /** The node at a tag path from the running scene (see HeadlessDriver::find). */
    static Node* findNode(const std::string& path);
    /** Splits a line into words (double quotes group words and are removed). */
    static Words split(const std::string& line);

private:
    struct Command {
        Handler handler;
        Checker checker;
    };
    struct Line {
        int number;
        const Command* command;
        std::string name;
        Words args;
    };
    void registerBuiltins();
    const Command* match(const Words& words, std::size_t& nameWords, std::string& name) const;

    ScriptDriver& m_driver;
    std::ostream& m_out;
    std::ostream& m_err;
    std::map<std::string, Command> m_commands;
    bool m_quit = false;
};

} // namespace ke
