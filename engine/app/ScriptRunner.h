// Runs automation scripts: one command a line, checked first, then carried out in order.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ke {

class Node;
class ScriptDriver;

/**
 * The language (docs/scripting.md): one command a line, words separated by spaces, `#` starts a
 * comment, blank lines are skipped. Built in: wait, wait until, tap, press, down, move, up, drag,
 * wheel, pinch, back, shot, print scene, print text, print nodes, expect scene, expect text, quit.
 * Other parts of the game add commands with registerCommand; a command's name may be several words
 * ("expect host"), and the longest registered name that starts a line wins. `wait until` takes the
 * conditions registered with registerWaitCondition ("scene" is built in).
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

    /**
     * A condition of `wait until NAME WORDS... [S]`: the script lets game time pass frame by frame
     * until it holds, and fails when S seconds (default 30) of game time pass first.
     */
    struct WaitCondition {
        /** How many words the condition takes after its name; one more, a number, is the limit. */
        std::size_t words = 1;
        /** Checks those words before the script runs (optional). */
        Checker checker;
        /** True once the condition holds; otherwise may say in `now` how things stand, which the
         *  failure message shows. Called before each frame. */
        std::function<bool(const Words& args, std::string& now)> holds;
    };
    static constexpr double kDefaultWaitLimit = 30.0;

    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kMalformed = 2;

    ScriptRunner(ScriptDriver& driver, std::ostream& out, std::ostream& err);
    // Its commands refer to it.
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /** Adds (or replaces) a command. Without a checker any words are accepted up front. */
    void registerCommand(const std::string& name, Handler handler, Checker checker = {});
    /** A command of the simple form: true = held, false = failed with `message` saying why. */
    void registerSimpleCommand(const std::string& name, std::function<bool(const Words&, std::string&)> handler);
    bool hasCommand(const std::string& name) const;
    /** Adds (or replaces) a condition of `wait until` (one word, e.g. "round"). */
    void registerWaitCondition(const std::string& name, WaitCondition condition);
    bool hasWaitCondition(const std::string& name) const { return m_conditions.count(name) != 0; }

    /** Checks and runs a script's text; `source` names it in messages. Returns the exit status. */
    int run(const std::string& text, const std::string& source = "script");
    /** Reads and runs a file (exit status 2 when it cannot be read). */
    int runFile(const std::string& path);
    /**
     * Runs commands as they arrive, one line at a time, for a program that steers the game and
     * decides what to send next from what it read: after each line it writes one reply line on the
     * output, after whatever the command printed: kReplyOk, kReplyFailed and the reason (also
     * reported on the error stream as for a file), or kReplyMalformed for a line that does not
     * parse (it does not run, the session goes on). Ends at the end of the input, `quit` or the
     * game's end. Returns 0, or 1 when any line failed or did not parse.
     */
    int runInteractive(std::istream& in, const std::string& source = "stdin");
    static constexpr const char* kReplyOk = "> ok";
    static constexpr const char* kReplyFailed = "> failed";
    static constexpr const char* kReplyMalformed = "> malformed";

    ScriptDriver& driver() { return m_driver; }
    std::ostream& out() { return m_out; }
    /** The running scene's name when it has one (Node::setName), else the class name of its main
     *  layer (its first child); "" when none. */
    static std::string sceneName();
    /** True while a scene change is asked for (it happens at the end of the frame) or a
     *  transition runs (touches are dropped meanwhile). */
    static bool inTransition();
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
        int number = 0;
        const Command* command = nullptr;
        std::string name;
        Words args;
    };
    bool parseLine(const std::string& raw, int number, const std::string& source, Line& line);
    Result runLine(const Line& line, const std::string& source, std::string& message);
    void registerBuiltins();
    void registerPictureCommands();
    void registerWaitUntil();
    const Command* match(const Words& words, std::size_t& nameWords, std::string& name) const;

    ScriptDriver& m_driver;
    std::ostream& m_out;
    std::ostream& m_err;
    std::map<std::string, Command> m_commands;
    std::map<std::string, WaitCondition> m_conditions;
    bool m_quit = false;
};

} // namespace ke
