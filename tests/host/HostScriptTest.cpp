// The host script commands: what each line does to the core, and the message a bad line gets.
#include "HostFlagsFixture.h"

#include "host/HostScript.h"

#include <sstream>

namespace {

using Command = bool (*)(const HostScript::Words&, std::string&);

// One script line and its expected outcome. The words of the command itself are not in args, which
// holds just what follows them.
struct Line {
    Command command;
    const char* text; // the script line, for the failure message
    HostScript::Words args;
    bool ok;
    const char* message; // expected message (substring); "" to skip the check
};

// Rebuilds the script line for failure messages, for example "host buyDaoju 2".
std::string describe(const Line& line)
{
    std::ostringstream out;
    out << line.text;
    for (const auto& a : line.args) {
        out << " " << a;
    }
    return out.str();
}

// Runs the lines in order on the same state with no reset in between, so a row may depend on the
// ones before it. The message is matched as a substring, so the text around it is free to change.
void run(const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        std::string message;
        EXPECT_EQ(line.command(line.args, message), line.ok) << describe(line) << ": " << message;
        EXPECT_NE(message.find(line.message), std::string::npos)
            << describe(line) << ": message \"" << message << "\" lacks \"" << line.message << "\"";
    }
}

} // namespace

TEST_F(HostFlagsTest, ScriptLinesDriveBothDirections)
{
    // The order of the rows matters. "expect state" only reads, so the network answer is still
    // there for "expect netcheck", which takes it and leaves none for the next row. The tool
    // counters are set to 1 2 0 0 0 so that sendData can be seen to clear them. Calls are made
    // under their MyShare names but looked up under the logged ones: sendData appears as
    // resultInfo, sendMsgToRanking as doRanking. getGooglePay gives 0 because no host is
    // installed.
    run({
        {HostScript::host, "host", {"netWorkStateZS", "1"}, true, ""},
        {HostScript::expectState, "expect state", {"isConnectNetWork", "1"}, true, ""},
        {HostScript::expectNetcheck, "expect netcheck", {"online"}, true, ""},
        {HostScript::expectNetcheck, "expect netcheck", {"none"}, true, ""},
        {HostScript::host, "host", {"buyDaoju", "2"}, true, ""},
        {HostScript::expectState, "expect state", {"daojuIndex", "2"}, true, ""},
        {HostScript::expectState, "expect state", {"daojuIndex", "3"}, false, "is 2, expected 3"},
        {HostScript::state, "state", {"toolUseArr", "1", "2", "0", "0", "0"}, true, "toolUseArr = 1 2 0 0 0"},
        {HostScript::hostcall, "hostcall", {"sendData", "101|0|0|37|1|1|2|0|0|0|0|0"}, true, ""},
        {HostScript::expectHost, "expect host", {"resultInfo", "101|0|0|37|1|1|2|0|0|0|0|0"}, true, ""},
        {HostScript::expectState, "expect state", {"toolUseArr", "0", "0", "0", "0", "0"}, true, ""},
        {HostScript::hostcall, "hostcall", {"sendMsgToRanking", "5", "1"}, true, ""},
        {HostScript::expectHost, "expect host", {"doRanking", "5", "1"}, true, ""},
        {HostScript::expectHost, "expect host", {"doRanking", "5"}, false, "last call had \"5 1\""},
        {HostScript::hostcall, "hostcall", {"thread", "UMTongJi", "9000"}, true, ""},
        {HostScript::expectHost, "expect host", {"UMStatistics", "9000"}, true, ""},
        {HostScript::expectHost, "expect host", {"showShare", "500"}, false, "never called"},
        {HostScript::expectHostcall, "expect hostcall", {"getAPPKEY"}, true, ""},
        {HostScript::expectHostcall, "expect hostcall", {"getGooglePay", "0"}, true, ""},
        {HostScript::expectHostcall, "expect hostcall", {"getGooglePay", "1"}, false, "got \"0\""},
        {HostScript::state, "state", {"payType"}, true, "payType = 0"},
    });
}

TEST_F(HostFlagsTest, BadScriptLinesFailAndChangeNothing)
{
    // A number must be an integer to its last character and fit an int, so "1x" and 99999999999
    // are both refused. The two directions are kept apart: sendData is no entry point for "host",
    // and netWorkState no outgoing call for "hostcall". "expect netcheck online" sees none because
    // the netWorkState lines above were all rejected.
    run({
        {HostScript::host, "host", {}, false, "missing"},
        {HostScript::host, "host", {"netWorkState"}, false, "takes 1 argument"},
        {HostScript::host, "host", {"netWorkState", "on"}, false, "not an integer: \"on\""},
        {HostScript::host, "host", {"netWorkState", "1x"}, false, "not an integer"},
        {HostScript::host, "host", {"buyDaoju", "99999999999"}, false, "not an integer"},
        {HostScript::host, "host", {"sendData"}, false, "no host entry point named sendData"},
        {HostScript::hostcall, "hostcall", {"netWorkState", "1"}, false, "no outgoing host call"},
        {HostScript::hostcall, "hostcall", {"doReactive"}, false, "takes 1 argument"},
        {HostScript::hostcall, "hostcall", {"thread"}, false, "missing function name"},
        {HostScript::expectHostcall, "expect hostcall", {"doReactive", "1"}, false, "has no result"},
        {HostScript::expectNetcheck, "expect netcheck", {"maybe"}, false, "online, offline or none"},
        {HostScript::expectNetcheck, "expect netcheck", {"online"}, false, "saw none"},
        {HostScript::state, "state", {"scaleX"}, false, "no host field named scaleX"},
        {HostScript::state, "state", {"toolUseArr", "1"}, false, "needs 5 integer"},
        {HostScript::expectState, "expect state", {"netStateReady"}, false, "needs a field name"},
    });
    // A line must be refused before it has an effect: netWorkState raised no flag and buyDaoju
    // stored no index. The empty log shows that doReactive was not called either, even by "expect
    // hostcall", which refuses it for having no result.
    EXPECT_FALSE(AppState::shared().netStateReady.load());
    EXPECT_EQ(AppState::shared().daojuIndex.load(), -1);
    EXPECT_TRUE(HostCallLog::recent().empty());
}
