// Script commands of the host bridge.
#include "host/HostScript.h"

#include "foundation/AppState.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"

#include "engine/app/ScriptRunner.h"

#include <array>
#include <charconv>
#include <functional>
#include <optional>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace {

using Words = HostScript::Words;

// Backs the script commands that exercise the host bridge: feeding entry points as the host would,
// making outgoing calls through MyShare, and reading or writing chosen AppState fields. Each
// command pairs a check function, which only validates the words, with a run function that repeats
// the check before acting, so a direct call to the run function is validated too. Names are looked
// up in the two tables here, outgoing() and fields(), and in HostEntry's own. A run function that
// returns false leaves the reason in `message`, and registerCommands() turns the bool into the
// runner's result.
std::string join(const Words& words, size_t from)
{
    std::string out;
    // Starting at or past the end gives "", which is how a command with no further words comes to
    // expect an empty text.
    for (size_t i = from; i < words.size(); ++i) {
        out += (i > from ? " " : "") + words[i];
    }
    return out;
}

// The whole word has to be a decimal int. "12" gives 12; "12x" stops early at the x, "+5" fails
// because from_chars takes no plus sign, and "99999999999" is out of range, so these give nothing.
std::optional<int> toInt(const std::string& word)
{
    int value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || word.empty()) {
        return std::nullopt;
    }
    return value;
}

// Integer arguments from `from` on; false with a message naming the bad word.
bool toInts(const Words& words, size_t from, std::vector<int>& out, std::string& message)
{
    // Appends without clearing `out`, and values read before a bad word stay in it. Callers
    // therefore pass a fresh vector and ignore it on false.
    for (size_t i = from; i < words.size(); ++i) {
        auto value = toInt(words[i]);
        if (!value) {
            message = "not an integer: \"" + words[i] + "\"";
            return false;
        }
        out.push_back(*value);
    }
    return true;
}

// ---- outgoing calls by MyShare function name -------------------------------------------------

struct Outgoing {
    const char* name;
    int arity;                                           // integer arguments; -1: one text argument
    std::function<std::string(const std::vector<int>&, const std::string&)> call; // returns the result
};

const std::vector<Outgoing>& outgoing()
{
    // In the rows for void functions the comma operator makes the call first and then yields an
    // empty string, so every row returns text. The table is built on first use and lives until the
    // program ends, which keeps the pointers handed out by findOutgoing() valid.
    static const std::vector<Outgoing> table = {
        {"sendMsgToShowShare", 1, [](auto& a, auto&) { return MyShare::sendMsgToShowShare(a[0]), std::string(); }},
        {"sendMsgToRanking", 2, [](auto& a, auto&) { return MyShare::sendMsgToRanking(a[0], a[1]), std::string(); }},
        {"sendMsgToOpenUrl", 1, [](auto& a, auto&) { return MyShare::sendMsgToOpenUrl(a[0]), std::string(); }},
        {"doReactive", 1, [](auto& a, auto&) { return MyShare::doReactive(a[0]), std::string(); }},
        {"doTransReactive", 1, [](auto& a, auto&) { return MyShare::doTransReactive(a[0]), std::string(); }},
        {"UMTongJi", 1, [](auto& a, auto&) { return MyShare::UMTongJi(a[0]), std::string(); }},
        {"sendData", -1, [](auto&, auto& text) { return MyShare::sendData(text.c_str()), std::string(); }},
        {"toQuitGame", 0, [](auto&, auto&) { return MyShare::toQuitGame(), std::string(); }},
        {"doOpenMark", 0, [](auto&, auto&) { return MyShare::doOpenMark(), std::string(); }},
        {"getAPPKEY", 0, [](auto&, auto&) { return MyShare::getAPPKEY(); }},
        {"getDeviceId", 0, [](auto&, auto&) { return MyShare::getDeviceId(); }},
        {"getUDID", 0, [](auto&, auto&) { return MyShare::getUDID(); }},
        {"getGooglePay", 0, [](auto&, auto&) { return std::to_string(MyShare::getGooglePay()); }},
    };
    return table;
}

// Runs the outgoing call named words[from] with the rest as arguments; the result goes to `result`.
bool callOutgoing(const Words& words, size_t from, bool onNewThread, std::string& result, std::string& message)
{
    if (words.size() <= from) {
        message = "missing function name";
        return false;
    }
    const std::string& name = words[from];
    for (const Outgoing& entry : outgoing()) {
        if (name != entry.name) {
            continue;
        }
        std::vector<int> ints;
        std::string text;
        // A text call takes the remaining words as one string; having none is no error and passes
        // "".
        if (entry.arity < 0) {
            text = join(words, from + 1);
        } else {
            if (!toInts(words, from + 1, ints, message)) {
                return false;
            }
            // This has to come before the call, because the table's lambdas index a[0] and a[1]
            // without looking at the size.
            if (static_cast<int>(ints.size()) != entry.arity) {
                message = name + " takes " + std::to_string(entry.arity) + " argument(s)";
                return false;
            }
        }
        if (onNewThread) {
#ifdef __EMSCRIPTEN__
            // No threads in the browser: the call runs from the page's event loop, outside the
            // script's own call stack, and the script waits for it.
            struct Pending {
                // These point at locals of the enclosing function. They stay valid because it does
                // not go on until `done` is set.
                const Outgoing* entry;
                const std::vector<int>* ints;
                const std::string* text;
                std::string result;
                bool done = false;
            } pending{&entry, &ints, &text};
            // The callback can run only when control returns to the event loop, which
            // emscripten_sleep() does in the wait below. A plain busy loop would wait forever.
            emscripten_async_call(
                [](void* data) {
                    auto* p = static_cast<Pending*>(data);
                    p->result = p->entry->call(*p->ints, *p->text);
                    // Set after the result is stored, since the waiting loop moves the result out
                    // as soon as it sees this.
                    p->done = true;
                },
                &pending, 0);
            while (!pending.done) emscripten_sleep(1);
            result = std::move(pending.result);
#else
            // A thread the host's VM did not start, as a ranking post makes.
            std::thread worker([&] { result = entry.call(ints, text); });
            // The lambda holds `result`, `ints` and `text` by reference, so the thread must finish
            // before they go out of scope. Joining at once also keeps the command synchronous: the
            // next script step runs after the call is complete.
            worker.join();
#endif
        } else {
            result = entry.call(ints, text);
        }
        return true;
    }
    message = "no outgoing host call named " + name;
    return false;
}

// ---- AppState fields ---------------------------------------------------------------------------

struct Field {
    // `get` and `set` trade vectors of exactly `count` integers, which lets the same two commands
    // serve atomics, plain ints and arrays. `set` indexes its vector unchecked, so the values must
    // have passed fieldValues().
    const char* name;
    size_t count;
    std::function<std::vector<int>()> get;
    std::function<void(const std::vector<int>&)> set;
};

// Everything passes through int. For a bool field true reads as 1, and writing any nonzero value
// stores true, so a written 5 reads back as 1. The shared instance is fetched on each access; the
// lambdas capture just the member pointer.
template <typename T>
Field atomicField(const char* name, std::atomic<T> AppState::*member)
{
    return {name, 1, [member] { return std::vector<int>{static_cast<int>((AppState::shared().*member).load())}; },
            [member](const std::vector<int>& v) { (AppState::shared().*member).store(static_cast<T>(v[0])); }};
}

// Unlike atomicField(), the access is unsynchronised, so this suits only fields that no other
// thread touches at the same time.
Field intField(const char* name, int AppState::*member)
{
    return {name, 1, [member] { return std::vector<int>{AppState::shared().*member}; },
            [member](const std::vector<int>& v) { AppState::shared().*member = v[0]; }};
}

const std::vector<Field>& fields()
{
    // One row here is enough to make a field known to "state", "expect state" and stateFields().
    static const std::vector<Field> table = {
        atomicField("isConnectNetWork", &AppState::isConnectNetWork),
        atomicField("netStateReady", &AppState::netStateReady),
        atomicField("fuhuoBought", &AppState::fuhuoBought),
        atomicField("daojuBought", &AppState::daojuBought),
        atomicField("daojuIndex", &AppState::daojuIndex),
        atomicField("videoFinished", &AppState::videoFinished),
        atomicField("videoLoadFail", &AppState::videoLoadFail),
        atomicField("restartAfterShare", &AppState::restartAfterShare),
        atomicField("savePicDone", &AppState::savePicDone),
        atomicField("showAdFlag", &AppState::showAdFlag),
        intField("payType", &AppState::payType),
        intField("playLevelNo", &AppState::playLevelNo),
        intField("iCurMode", &AppState::iCurMode),
        {"toolUseArr", 5,
         [] {
             const auto& t = AppState::shared().toolUseArr;
             return std::vector<int>(t.begin(), t.end());
         },
         [](const std::vector<int>& v) {
             // The 5 repeats the row's `count`, and fieldValues() has already ensured that `v`
             // holds that many. The getter copies the whole array, so its length has to stay equal
             // to `count` too, or "expect state" could not match.
             for (size_t i = 0; i < 5; ++i) {
                 AppState::shared().toolUseArr[i] = v[i];
             }
         }},
    };
    return table;
}

// Returns a pointer into the static table, valid for the rest of the run. The message carries no
// command name; the check functions put their own in front.
const Field* findField(const std::string& name, std::string& message)
{
    for (const Field& f : fields()) {
        if (name == f.name) {
            return &f;
        }
    }
    message = "no host field named " + name;
    return nullptr;
}

// Prints values the way a script writes them, for example {1, 0, 3} as "1 0 3", so a reported
// value can be pasted into "expect state".
std::string show(const std::vector<int>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i ? " " : "") + std::to_string(values[i]);
    }
    return out;
}

// Lets checkHostcall() look up a name and its arity without making the call, which callOutgoing()
// would do.
const Outgoing* findOutgoing(const std::string& name)
{
    for (const Outgoing& entry : outgoing()) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// These are the rows of outgoing() that return a real value; the others give "". A getter added to
// that table must be added here as well, or "expect hostcall" will refuse it.
bool isGetter(const std::string& name)
{
    return name == "getAPPKEY" || name == "getDeviceId" || name == "getUDID" || name == "getGooglePay";
}

// Values for `field` from args[1..]; false with a message when they are not `field.count` integers.
bool fieldValues(const Field& field, const Words& args, std::vector<int>& values, std::string& message)
{
    // One message replaces whatever toInts() wrote, so a bad word, too few values and too many all
    // read alike: "toolUseArr needs 5 integer(s)". args[0] must exist.
    if (!toInts(args, 1, values, message) || values.size() != field.count) {
        message = args[0] + " needs " + std::to_string(field.count) + " integer(s)";
        return false;
    }
    return true;
}

} // namespace

bool HostScript::checkHost(const Words& args, std::string& error)
{
    if (args.empty()) {
        error = "host: missing entry point name";
        return false;
    }
    // The table in HostEntry decides which names exist, so a new entry point is accepted here
    // without a change.
    const int arity = HostEntry::arity(args[0]);
    if (arity < 0) {
        error = "host: no host entry point named " + args[0];
        return false;
    }
    std::vector<int> ints;
    if (!toInts(args, 1, ints, error)) {
        // `error` is read before it is overwritten: the text from toInts() ends up behind the
        // entry point's name, as in: host buyDaoju: not an integer: "x".
        error = "host " + args[0] + ": " + error;
        return false;
    }
    if (static_cast<int>(ints.size()) != arity) {
        error = "host: " + args[0] + " takes " + std::to_string(arity) + " argument(s)";
        return false;
    }
    return true;
}

// The method name itself is not verified. A misspelt one passes here and shows up when the command
// runs, as "never called".
bool HostScript::checkExpectHost(const Words& args, std::string& error)
{
    if (args.empty()) {
        error = "expect host: missing method name";
        return false;
    }
    return true;
}

bool HostScript::checkHostcall(const Words& args, std::string& error)
{
    // A leading "thread" is a modifier, not a function name, and shifts the name to index 1.
    // "thread" alone therefore counts as a missing name.
    const size_t from = !args.empty() && args[0] == "thread" ? 1 : 0;
    if (args.size() <= from) {
        error = "hostcall: missing function name";
        return false;
    }
    const Outgoing* entry = findOutgoing(args[from]);
    if (!entry) {
        error = "hostcall: no outgoing host call named " + args[from];
        return false;
    }
    // Calls with arity -1 take free text, so there is nothing to validate in their words.
    if (entry->arity >= 0) {
        std::vector<int> ints;
        if (!toInts(args, from + 1, ints, error)) {
            error = "hostcall " + args[from] + ": " + error;
            return false;
        }
        if (static_cast<int>(ints.size()) != entry->arity) {
            error = "hostcall: " + args[from] + " takes " + std::to_string(entry->arity) + " argument(s)";
            return false;
        }
    }
    return true;
}

bool HostScript::checkExpectHostcall(const Words& args, std::string& error)
{
    if (args.empty()) {
        error = "expect hostcall: missing function name";
        return false;
    }
    // Words after the name are the expected result and are not checked; leaving them out means an
    // empty result is expected.
    if (!isGetter(args[0])) {
        error = "expect hostcall: " + args[0] + " has no result (getAPPKEY, getDeviceId, getUDID, getGooglePay)";
        return false;
    }
    return true;
}

bool HostScript::checkExpectNetcheck(const Words& args, std::string& error)
{
    if (args.size() != 1 || (args[0] != "online" && args[0] != "offline" && args[0] != "none")) {
        error = "expect netcheck: needs online, offline or none";
        return false;
    }
    return true;
}

bool HostScript::checkState(const Words& args, std::string& error)
{
    if (args.empty()) {
        error = "state: missing field name";
        return false;
    }
    const Field* field = findField(args[0], error);
    if (!field) {
        error = "state: " + error;
        return false;
    }
    std::vector<int> values;
    // A name alone is a request to read the field, so values are validated only when at least one
    // is given, and then the full set is required.
    if (args.size() > 1 && !fieldValues(*field, args, values, error)) {
        error = "state " + error;
        return false;
    }
    return true;
}

bool HostScript::checkExpectState(const Words& args, std::string& error)
{
    // There is no read-only form here, unlike "state": without a value there would be nothing to
    // compare.
    if (args.size() < 2) {
        error = "expect state: needs a field name and its value(s)";
        return false;
    }
    const Field* field = findField(args[0], error);
    if (!field) {
        error = "expect state: " + error;
        return false;
    }
    std::vector<int> values;
    if (!fieldValues(*field, args, values, error)) {
        error = "expect state " + error;
        return false;
    }
    return true;
}

bool HostScript::host(const Words& args, std::string& message)
{
    if (!checkHost(args, message)) {
        return false;
    }
    std::vector<int> ints;
    // The return value can be ignored because checkHost() has just parsed the same words
    // successfully.
    toInts(args, 1, ints, message);
    return HostEntry::call(args[0], ints, &message);
}

bool HostScript::expectHost(const Words& args, std::string& message)
{
    if (!checkExpectHost(args, message)) {
        return false;
    }
    // The comparison is on text, not numbers: a recorded "1" does not match "01". Only the most
    // recent call of the method counts, and with no further words that call must have had no
    // arguments.
    const std::string wanted = join(args, 1);
    const auto last = HostCallLog::last(args[0]);
    if (!last) {
        message = "expect host " + args[0] + ": never called";
        return false;
    }
    if (*last != wanted) {
        message = "expect host " + args[0] + ": last call had \"" + *last + "\", expected \"" + wanted + "\"";
        return false;
    }
    return true;
}

bool HostScript::hostcall(const Words& args, std::string& message)
{
    if (!checkHostcall(args, message)) {
        return false;
    }
    // args[0] can be read here because checkHostcall() has refused an empty list.
    const bool onThread = args[0] == "thread";
    std::string result;
    if (!callOutgoing(args, onThread ? 1 : 0, onThread, result, message)) {
        message = "hostcall: " + message;
        return false;
    }
    // On success the message is a report, for example: hostcall getGooglePay -> "1". An empty
    // result, which void functions also give, leaves out the arrow part.
    message = "hostcall " + join(args, 0) + (result.empty() ? "" : " -> \"" + result + "\"");
    return true;
}

bool HostScript::expectHostcall(const Words& args, std::string& message)
{
    if (!checkExpectHostcall(args, message)) {
        return false;
    }
    std::string result;
    // Makes a fresh call on the script's own thread instead of looking at the call log, so it
    // compares what the host answers now.
    if (!callOutgoing(Words{args[0]}, 0, false, result, message)) {
        message = "expect hostcall: " + message;
        return false;
    }
    const std::string wanted = join(args, 1);
    if (result != wanted) {
        message = "expect hostcall " + args[0] + ": got \"" + result + "\", expected \"" + wanted + "\"";
        return false;
    }
    return true;
}

bool HostScript::expectNetcheck(const Words& args, std::string& message)
{
    if (!checkExpectNetcheck(args, message)) {
        return false;
    }
    const std::optional<bool> seen = MyShare::takeNetState();
    // The optional is tested before it is read, which keeps "no answer" ("none") apart from an
    // answer of false ("offline").
    const std::string actual = !seen ? "none" : (*seen ? "online" : "offline");
    if (actual != args[0]) {
        message = "expect netcheck: saw " + actual + ", expected " + args[0];
        return false;
    }
    return true;
}

bool HostScript::state(const Words& args, std::string& message)
{
    if (!checkState(args, message)) {
        return false;
    }
    // Cannot be null, since checkState() has already found the same name.
    const Field* field = findField(args[0], message);
    if (args.size() > 1) {
        std::vector<int> values;
        fieldValues(*field, args, values, message);
        field->set(values);
    }
    // Reads the field again after a write, so the report shows what was stored: a bool field given
    // 7 reports 1.
    message = args[0] + " = " + show(field->get());
    return true;
}

bool HostScript::expectState(const Words& args, std::string& message)
{
    if (!checkExpectState(args, message)) {
        return false;
    }
    const Field* field = findField(args[0], message);
    std::vector<int> wanted;
    fieldValues(*field, args, wanted, message);
    const std::vector<int> actual = field->get();
    // The vector comparison covers every element, so an array field matches only when all its
    // values do, in order.
    if (actual != wanted) {
        message = "expect state " + args[0] + ": is " + show(actual) + ", expected " + show(wanted);
        return false;
    }
    // Success leaves no text, while state() uses the message to report the value.
    message.clear();
    return true;
}

void HostScript::registerCommands(ke::ScriptRunner& runner)
{
    using Result = ke::ScriptRunner::Result;
    // Adapts a pair of plain functions to the runner. The stored lambda captures `run` by value
    // and gets the runner as a parameter, so it does not depend on this function's locals after
    // registration.
    const auto add = [&runner](const char* name, bool (*run)(const Words&, std::string&),
                               bool (*check)(const Words&, std::string&)) {
        runner.registerCommand(
            name,
            [run](ke::ScriptRunner&, const Words& args, std::string& message) {
                return run(args, message) ? Result::Ok : Result::Failed;
            },
            check);
    };
    // Run and check functions have the same signature, so the compiler will not notice a swapped
    // pair; keep the order run, then check.
    add("host", &HostScript::host, &HostScript::checkHost);
    add("expect host", &HostScript::expectHost, &HostScript::checkExpectHost);
    add("hostcall", &HostScript::hostcall, &HostScript::checkHostcall);
    add("expect hostcall", &HostScript::expectHostcall, &HostScript::checkExpectHostcall);
    add("expect netcheck", &HostScript::expectNetcheck, &HostScript::checkExpectNetcheck);
    add("state", &HostScript::state, &HostScript::checkState);
    add("expect state", &HostScript::expectState, &HostScript::checkExpectState);
}

std::vector<std::string> HostScript::stateFields()
{
    std::vector<std::string> out;
    for (const Field& f : fields()) {
        out.push_back(f.name);
    }
    return out;
}
