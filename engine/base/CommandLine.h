// The command line of every Kelvane executable, on CLI11: one way to declare options, one usage
// layout and one wording of refusals, so `--help`, an unknown option and a missing value read the
// same in the game, the server, the load and soak drivers and the content tools.
//
// Header-only on purpose: the server and the content tools use it without linking the engine
// (the `kelvane_cli` target carries the include path and CLI11).
#pragma once

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace ke {

class CommandLine final {
public:
    enum class Outcome { Run, Help, Error };
    /** The exit status of a refused command line (0 is --help). */
    static constexpr int kBadUsage = 2;

    /** Takes one value: empty accepts it, any other text is the reason it is refused. */
    using Check = std::function<std::string(const std::string& value)>;
    /** Takes the values of an option with several (in the order given). */
    using CheckAll = std::function<std::string(const std::vector<std::string>& values)>;

    /** `synopsis` follows the program's name on the usage line. */
    explicit CommandLine(std::string program, std::string synopsis = "[options]")
        : m_program(std::move(program)), m_synopsis(std::move(synopsis)),
          m_app(std::make_unique<CLI::App>("", m_program))
    {
        // Help is an ordinary switch here: the usage text is this class's own.
        m_app->set_help_flag();
        // Unknown words are collected and named in the refusal rather than thrown as a list.
        m_app->allow_extras();
        flag("-h,--help", m_help, "this text");
    }

    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    /** A paragraph between the usage line and the options. */
    CommandLine& about(std::string text)
    {
        m_about = std::move(text);
        return *this;
    }
    /** A paragraph after the options. */
    CommandLine& epilog(std::string text)
    {
        m_epilog = std::move(text);
        return *this;
    }

    /** A switch ("--name" or "-n,--name"): true once given; it takes no value. */
    CommandLine& flag(const std::string& names, bool& target, std::string help)
    {
        CLI::Option* option = m_app->add_flag(names, target);
        option->disable_flag_override();
        add(option, names, "", std::move(help), 0, nullptr);
        return *this;
    }

    /** An option with one value, checked by `take` (every time it is given, in order). */
    CommandLine& value(const std::string& name, std::string meta, std::string help, Check take)
    {
        CheckAll all = [take = std::move(take)](const std::vector<std::string>& v) { return take(v[0]); };
        add(valueOption(name, 1), name, std::move(meta), std::move(help), 1, std::move(all));
        return *this;
    }

    /** Any text but an empty one (a path, an address checked later). */
    CommandLine& text(const std::string& name, std::string meta, std::string& target, std::string help)
    {
        return value(name, std::move(meta), std::move(help), [&target, name](const std::string& v) {
            if (v.empty())
                return name + " needs a value";
            target = v;
            return std::string();
        });
    }

    /** A whole number from `min` to `max` into an integer or an optional integer; `kind` names it
     *  in the refusal ("--level takes a level number from 1 to 600, not ..."). */
    template <class Target>
    CommandLine& number(const std::string& name, std::string meta, Target& target, long long min, long long max,
                        std::string help, std::string kind = "a whole number")
    {
        return value(name, std::move(meta), std::move(help), [&target, name, min, max, kind](const std::string& v) {
            const std::optional<long long> n = wholeNumber(v);
            if (!n || *n < min || *n > max)
                return refusal(name, kind + " from " + std::to_string(min) + " to " + std::to_string(max), v);
            target = static_cast<NumberOf<Target>>(*n);
            return std::string();
        });
    }

    /** One word of a fixed list. */
    CommandLine& choice(const std::string& name, std::string meta, std::string& target,
                        std::vector<std::string> words, std::string help)
    {
        return value(name, std::move(meta), std::move(help), [&target, name, words](const std::string& v) {
            for (const std::string& w : words) {
                if (v == w) {
                    target = v;
                    return std::string();
                }
            }
            return refusal(name, list(words), v);
        });
    }

    /** An option followed by `metas.size()` values ("--export-slot N FILE"); only that form. */
    CommandLine& values(const std::string& name, std::vector<std::string> metas, std::string help, CheckAll take)
    {
        const int count = static_cast<int>(metas.size());
        std::string meta;
        for (const std::string& m : metas)
            meta += (meta.empty() ? "" : " ") + m;
        add(valueOption(name, count), name, std::move(meta), std::move(help), count, std::move(take));
        return *this;
    }

    /** A word without a dash at its place ("rank" in "kelvane-load rank --clients 8"). */
    CommandLine& positional(const std::string& name, std::string& target)
    {
        m_app->add_option(name, target);
        return *this;
    }

    /** Reads argv[1..]. */
    Outcome parse(int argc, const char* const* argv)
    {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i]);
        return parse(args);
    }

    Outcome parse(const std::vector<std::string>& args)
    {
        m_error.clear();
        m_help = false;
        m_outcome = Outcome::Error;
        if (std::string why = inlineValueRefusal(args); !why.empty())
            return fail(why);
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        try {
            m_app->parse(reversed);
        } catch (const CLI::ArgumentMismatch& e) {
            return fail(mismatchReason(e.what()));
        } catch (const CLI::ParseError& e) {
            return fail(e.what());
        }
        if (m_help) {
            m_outcome = Outcome::Help;
            return m_outcome;
        }
        bool wordsOnly = false; // after "--" every word is a plain one
        for (const std::string& word : m_app->remaining()) {
            if (word == "--" && !wordsOnly) {
                wordsOnly = true;
                continue;
            }
            if (!wordsOnly && word.size() > 1 && word[0] == '-')
                return fail("unknown option " + word.substr(0, word.find('=')));
            return fail("unexpected argument \"" + word + "\"");
        }
        for (const Entry* entry : givenInOrder()) {
            const std::vector<std::string>& results = entry->option->results();
            const std::size_t count = static_cast<std::size_t>(entry->count);
            for (std::size_t at = 0; at + count <= results.size(); at += count) {
                const std::vector<std::string> one(results.begin() + static_cast<std::ptrdiff_t>(at),
                                                   results.begin() + static_cast<std::ptrdiff_t>(at + count));
                if (std::string why = entry->take(one); !why.empty())
                    return fail(why);
            }
        }
        m_outcome = Outcome::Run;
        return m_outcome;
    }

    /** Why the last parse refused the command line (one line, naming the option). */
    const std::string& error() const { return m_error; }

    /** A refusal found after parsing (options that need each other): recorded like a parse error. */
    Outcome fail(std::string reason)
    {
        m_error = std::move(reason);
        m_outcome = Outcome::Error;
        return m_outcome;
    }

    /**
     * What the program does after parse: nothing to do (std::nullopt) for a command line to run;
     * else prints the usage on `out` and gives 0 for --help, or prints the refusal on `err` and gives
     * kBadUsage.
     */
    std::optional<int> exitStatus(std::ostream& out = std::cout, std::ostream& err = std::cerr) const
    {
        switch (m_outcome) {
        case Outcome::Run:
            return std::nullopt;
        case Outcome::Help:
            out << usage();
            out.flush();
            return 0;
        case Outcome::Error:
            break;
        }
        err << refusalLine(m_program, m_error);
        err.flush();
        return kBadUsage;
    }

    /** The --help text: the usage line, the paragraph about the program, one entry per option. */
    std::string usage() const
    {
        // Names up to this wide share their line with the help text; longer ones stand alone.
        constexpr std::size_t kColumn = 24;
        std::string text = "Usage: " + m_program + (m_synopsis.empty() ? "" : " " + m_synopsis) + "\n";
        if (!m_about.empty())
            text += "\n" + indent(m_about, "") + "\n\nOptions:\n";
        std::vector<const Entry*> shown;
        for (const auto& e : m_entries)
            if (e.names != "-h,--help")
                shown.push_back(&e);
        shown.push_back(&m_entries.front());
        for (const Entry* e : shown) {
            std::string head = "  " + displayNames(e->names) + (e->meta.empty() ? "" : " " + e->meta);
            if (head.size() + 1 > kColumn) {
                text += head + "\n" + std::string(kColumn, ' ');
            } else {
                head.resize(kColumn, ' ');
                text += head;
            }
            text += indent(e->help, std::string(kColumn, ' ')) + "\n";
        }
        if (!m_epilog.empty())
            text += "\n" + indent(m_epilog, "") + "\n";
        return text;
    }

    /** One line on standard error for a refused command line, the same in every program. */
    static std::string refusalLine(const std::string& program, const std::string& reason)
    {
        return program + ": " + reason + " (see " + program + " --help)\n";
    }

    /** The wording of a refused value: `--port takes a whole number from 0 to 65535, not "80a"`. */
    static std::string refusal(const std::string& name, const std::string& takes, const std::string& value)
    {
        return name + " takes " + takes + ", not \"" + value + "\"";
    }

    /** "a", "a or b", "a, b or c". */
    static std::string list(const std::vector<std::string>& words)
    {
        std::string text;
        for (std::size_t i = 0; i < words.size(); ++i)
            text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
        return text;
    }

    /** A decimal whole number, sign allowed, nothing else around it. */
    static std::optional<long long> wholeNumber(const std::string& text)
    {
        long long n = 0;
        const char* end = text.data() + text.size();
        const auto [stop, ec] = std::from_chars(text.data(), end, n);
        if (text.empty() || ec != std::errc() || stop != end)
            return std::nullopt;
        return n;
    }

private:
    template <class T>
    struct NumberType {
        using type = T;
    };
    template <class T>
    struct NumberType<std::optional<T>> {
        using type = T;
    };
    template <class T>
    using NumberOf = typename NumberType<T>::type;

    struct Entry {
        CLI::Option* option;
        std::string names;
        std::string meta;
        std::string help;
        int count; // values after the name; 0 for a switch
        CheckAll take;
    };

    CLI::Option* valueOption(const std::string& name, int count)
    {
        CLI::Option* option = m_app->add_option(name);
        // The values come as one group, all of them or a refusal; every occurrence is kept and
        // checked in turn, so the last one given wins.
        option->type_size(count)->expected(1)->take_all();
        return option;
    }

    void add(CLI::Option* option, const std::string& names, std::string meta, std::string help, int count,
             CheckAll take)
    {
        m_entries.push_back(Entry{option, names, std::move(meta), std::move(help), count, std::move(take)});
    }

    // The value options in the order they were first given.
    std::vector<const Entry*> givenInOrder() const
    {
        std::vector<const Entry*> order;
        for (const CLI::Option* given : m_app->parse_order()) {
            for (const Entry& e : m_entries) {
                if (e.option != given || !e.take)
                    continue;
                bool seen = false;
                for (const Entry* o : order)
                    seen = seen || o == &e;
                if (!seen)
                    order.push_back(&e);
            }
        }
        return order;
    }

    // A switch takes no value and an option with several values takes them after its name only:
    // "--headless=1" and "--export-slot=2 f.json" are refused. Walks the words as the parser does
    // (an option's values are the words after it, whatever they look like).
    std::string inlineValueRefusal(const std::vector<std::string>& args) const
    {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& word = args[i];
            if (word == "--")
                break;
            if (word.rfind("--", 0) != 0)
                continue;
            const std::size_t eq = word.find('=');
            const std::string name = word.substr(0, eq);
            const Entry* entry = find(name);
            if (!entry)
                continue;
            if (eq != std::string::npos && entry->count == 0)
                return name + " takes no value";
            if (eq != std::string::npos && entry->count > 1)
                return name + " takes its values after it: " + name + " " + entry->meta;
            if (eq == std::string::npos)
                i += static_cast<std::size_t>(entry->count);
        }
        return "";
    }

    // CLI11 names the option first in a count mismatch ("--data: 1 required TEXT missing").
    std::string mismatchReason(const std::string& what) const
    {
        for (const Entry& e : m_entries) {
            const std::string name = e.option->get_name();
            if (what.rfind(name + ":", 0) != 0 && what.rfind(name + " ", 0) != 0)
                continue;
            if (e.count == 0)
                return name + " takes no value";
            if (e.count == 1)
                return name + " needs a value";
            return name + " needs " + std::to_string(e.count) + " values: " + name + " " + e.meta;
        }
        return what;
    }

    const Entry* find(const std::string& name) const
    {
        for (const Entry& e : m_entries)
            if (e.option->check_name(name))
                return &e;
        return nullptr;
    }

    static std::string displayNames(const std::string& names)
    {
        std::string shown = names;
        for (std::size_t at = shown.find(','); at != std::string::npos; at = shown.find(',', at + 2))
            shown.replace(at, 1, ", ");
        return shown;
    }

    // Lines after the first start at `margin`.
    static std::string indent(const std::string& text, const std::string& margin)
    {
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '\n')
                out += margin;
        }
        return out;
    }

    std::string m_program;
    std::string m_synopsis;
    std::string m_about;
    std::string m_epilog;
    std::unique_ptr<CLI::App> m_app;
    std::vector<Entry> m_entries;
    bool m_help = false;
    Outcome m_outcome = Outcome::Error;
    std::string m_error;
};

} // namespace ke
