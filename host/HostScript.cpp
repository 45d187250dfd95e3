// Script commands of the host bridge.
#include "host/HostScript.h"

#include "foundation/AppState.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"

#include <array>
#include <charconv>
#include <functional>
#include <optional>
#include <thread>

namespace {

using Words = HostScript::Words;

std::string join(const Words& words, size_t from)
{
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        out += (i > from ? " " : "") + words[i];
    }
    return out;
}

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
        if (entry.arity < 0) {
            text = join(words, from + 1);
        } else {
            if (!toInts(words, from + 1, ints, message)) {
                return false;
            }
            if (static_cast<int>(ints.size()) != entry.arity) {
                message = name + " takes " + std::to_string(entry.arity) + " argument(s)";
                return false;
            }
        }
        if (onNewThread) {
            // A thread the host's VM did not start, as a ranking post makes.
            std::thread worker([&] { result = entry.call(ints, text); });
            worker.join();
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
    const char* name;
    size_t count;
    std::function<std::vector<int>()> get;
    std::function<void(const std::vector<int>&)> set;
};

template <typename T>
Field atomicField(const char* name, std::atomic<T> AppState::*member)
{
    return {name, 1, [member] { return std::vector<int>{static_cast<int>((AppState::shared().*member).load())}; },
            [member](const std::vector<int>& v) { (AppState::shared().*member).store(static_cast<T>(v[0])); }};
}

Field intField(const char* name, int AppState::*member)
{
    return {name, 1, [member] { return std::vector<int>{AppState::shared().*member}; },
            [member](const std::vector<int>& v) { AppState::shared().*member = v[0]; }};
}

const std::vector<Field>& fields()
{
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
             for (size_t i = 0; i < 5; ++i) {
                 AppState::shared().toolUseArr[i] = v[i];
             }
         }},
    };
    return table;
}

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

std::string show(const std::vector<int>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i ? " " : "") + std::to_string(values[i]);
    }
    return out;
}

} // namespace

bool HostScript::host(const Words& args, std::string& message)
{
    if (args.empty()) {
        message = "host: missing entry point name";
        return false;
    }
    std::vector<int> ints;
    if (!toInts(args, 1, ints, message)) {
        message = "host " + args[0] + ": " + message;
        return false;
    }
    if (!HostEntry::call(args[0], ints, &message)) {
        message = "host: " + message;
        return false;
    }
    return true;
}

bool HostScript::expectHost(const Words& args, std::string& message)
{
    if (args.empty()) {
        message = "expect host: missing method name";
        return false;
    }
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
    const bool onThread = !args.empty() && args[0] == "thread";
    std::string result;
    if (!callOutgoing(args, onThread ? 1 : 0, onThread, result, message)) {
        message = "hostcall: " + message;
        return false;
    }
    message = "hostcall " + join(args, 0) + (result.empty() ? "" : " -> \"" + result + "\"");
    return true;
}

bool HostScript::expectHostcall(const Words& args, std::string& message)
{
    if (args.empty()) {
        message = "expect hostcall: missing function name";
        return false;
    }
    const std::string& name = args[0];
    if (name != "getAPPKEY" && name != "getDeviceId" && name != "getUDID" && name != "getGooglePay") {
        message = "expect hostcall: " + name + " has no result";
        return false;
    }
    std::string result;
    if (!callOutgoing(Words{name}, 0, false, result, message)) {
        message = "expect hostcall: " + message;
        return false;
    }
    const std::string wanted = join(args, 1);
    if (result != wanted) {
        message = "expect hostcall " + name + ": got \"" + result + "\", expected \"" + wanted + "\"";
        return false;
    }
    return true;
}

bool HostScript::expectNetcheck(const Words& args, std::string& message)
{
    if (args.size() != 1 || (args[0] != "online" && args[0] != "offline" && args[0] != "none")) {
        message = "expect netcheck: needs online, offline or none";
        return false;
    }
    const std::optional<bool> seen = MyShare::takeNetState();
    const std::string actual = !seen ? "none" : (*seen ? "online" : "offline");
    if (actual != args[0]) {
        message = "expect netcheck: saw " + actual + ", expected " + args[0];
        return false;
    }
    return true;
}

bool HostScript::state(const Words& args, std::string& message)
{
    if (args.empty()) {
        message = "state: missing field name";
        return false;
    }
    const Field* field = findField(args[0], message);
    if (!field) {
        message = "state: " + message;
        return false;
    }
    if (args.size() > 1) {
        std::vector<int> values;
        if (!toInts(args, 1, values, message) || values.size() != field->count) {
            message = "state " + args[0] + ": needs " + std::to_string(field->count) + " integer(s)";
            return false;
        }
        field->set(values);
    }
    message = args[0] + " = " + show(field->get());
    return true;
}

bool HostScript::expectState(const Words& args, std::string& message)
{
    if (args.size() < 2) {
        message = "expect state: needs a field name and its value(s)";
        return false;
    }
    const Field* field = findField(args[0], message);
    if (!field) {
        message = "expect state: " + message;
        return false;
    }
    std::vector<int> wanted;
    if (!toInts(args, 1, wanted, message)) {
        message = "expect state " + args[0] + ": " + message;
        return false;
    }
    const std::vector<int> actual = field->get();
    if (actual != wanted) {
        message = "expect state " + args[0] + ": is " + show(actual) + ", expected " + show(wanted);
        return false;
    }
    return true;
}

std::vector<std::string> HostScript::stateFields()
{
    std::vector<std::string> out;
    for (const Field& f : fields()) {
        out.push_back(f.name);
    }
    return out;
}
