// The native entry points: what each stores, from any thread, and how screens consume it.
#include "HostFlagsFixture.h"

#include "host/HostCodes.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The host-written fields as one line, so a failing case shows everything at once.
std::string snapshot()
{
    // AppState's flags are read with load(), which leaves them set. A flag read through
    // exchange(false) would be gone before a later check could see it.
    const AppState& s = AppState::shared();
    return "net=" + std::to_string(s.isConnectNetWork.load()) + " ready=" + std::to_string(s.netStateReady.load()) +
           " fuhuo=" + std::to_string(s.fuhuoBought.load()) + " daoju=" + std::to_string(s.daojuBought.load()) +
           " index=" + std::to_string(s.daojuIndex.load()) + " video=" + std::to_string(s.videoFinished.load()) +
           " fail=" + std::to_string(s.videoLoadFail.load()) + " share=" + std::to_string(s.restartAfterShare.load()) +
           " pic=" + std::to_string(s.savePicDone.load()) + " ad=" + std::to_string(s.showAdFlag.load()) +
           " quit=" + std::to_string(HostEntry::quitRequested());
}

// One host call and the complete state expected after it. The length of args is part of the case,
// because call() has to reject a wrong number of arguments. The table of rejected calls leaves
// expected empty and compares with kStart instead.
struct EntryCase {
    const char* method;
    std::vector<int> args;
    const char* expected; // snapshot() after the call, starting from the start values
};

// This has to match snapshot() character for character and the values resetHostFields() leaves
// behind. The index starts at -1 so that a grant of tool 0 (index=0) differs from no grant at all.
const char* const kStart = "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0";

// Any network answer sets ready, but net becomes 1 for the argument 1 alone: both 2 and -1 are
// stored as offline. The four netWork names write the same two fields, and the four SavePic names
// share the pic flag.
const EntryCase kEntryCases[] = {
    {"netWorkState", {1}, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"netWorkState", {0}, "net=0 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"netWorkState", {2}, "net=0 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"netWorkStateDL", {1}, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"netWorkStaters", {1}, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"netWorkStateZS", {1}, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"netWorkStateZS", {-1}, "net=0 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"buyFuhuo", {}, "net=0 ready=0 fuhuo=1 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"buyDaoju", {2}, "net=0 ready=0 fuhuo=0 daoju=1 index=2 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"buyDaoju", {0}, "net=0 ready=0 fuhuo=0 daoju=1 index=0 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"videoFinish", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=1 fail=0 share=0 pic=0 ad=0 quit=0"},
    {"loadFail", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=1 share=0 pic=0 ad=0 quit=0"},
    {"restartGameAfterShare", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=1 pic=0 ad=0 quit=0"},
    {"SavePicGameScene", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=1 ad=0 quit=0"},
    {"SavePicLevelScene", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=1 ad=0 quit=0"},
    {"SavePicSaveDataScene", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=1 ad=0 quit=0"},
    {"SavePicStartScene", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=1 ad=0 quit=0"},
    {"ShowAd", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=1 quit=0"},
    {"quitGame", {}, "net=0 ready=0 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=1"},
};

// Gives the call as it would be typed, for example "buyDaoju 2", or the bare method name when
// there are no arguments.
std::string describe(const EntryCase& c)
{
    std::string text = c.method;
    for (int a : c.args) {
        text += " " + std::to_string(a);
    }
    return text;
}

} // namespace

// Comparing the whole snapshot, not just the field an entry is meant to write, is what catches an
// entry that also touches a neighbouring field.
TEST_F(HostFlagsTest, EveryEntryPointStoresItsValuesAndNothingElse)
{
    // Every entry point of the table is covered.
    std::vector<std::string> covered;
    for (const EntryCase& c : kEntryCases) {
        covered.push_back(c.method);
    }
    // The search runs from names() to the table, so a newly registered entry point fails here
    // until it gets a row.
    for (const std::string& name : HostEntry::names()) {
        EXPECT_NE(std::find(covered.begin(), covered.end(), name), covered.end()) << name << " has no case";
    }
    for (const EntryCase& c : kEntryCases) {
        // AppState is shared by the whole process, so each case has to start from a reset. The
        // fatal check after it stops the test when the reset is incomplete, instead of blaming the
        // entry called next.
        resetHostFields();
        ASSERT_EQ(snapshot(), kStart);
        std::string error;
        EXPECT_TRUE(HostEntry::call(c.method, c.args, &error)) << describe(c) << ": " << error;
        EXPECT_EQ(snapshot(), c.expected) << describe(c);
    }
}

TEST_F(HostFlagsTest, EntryPointsCalledFromOtherThreadsAreSeen)
{
    for (const EntryCase& c : kEntryCases) {
        resetHostFields();
        // Capturing the loop variable by reference is fine because the thread is joined before the
        // iteration ends.
        std::thread host([&] { HostEntry::call(c.method, c.args); });
        // The join orders the thread's writes before the snapshot. This case therefore shows that
        // the values arrive, not that a flag and its value arrive in the right order; the last
        // test of the file covers that.
        host.join();
        EXPECT_EQ(snapshot(), c.expected) << describe(c) << " (from another thread)";
    }
}

TEST_F(HostFlagsTest, UnknownMethodOrWrongArgumentsChangeNothing)
{
    // Too few and too many arguments, a name that differs in one letter's case ("netWorkstate"),
    // an empty name and a name that is no entry point.
    const EntryCase bad[] = {
        {"netWorkState", {}, ""}, {"netWorkState", {1, 1}, ""}, {"buyFuhuo", {1}, ""},
        {"buyDaoju", {}, ""},     {"netWorkstate", {1}, ""},    {"", {}, ""},
        {"runCore", {}, ""},
    };
    // There is no reset between these cases, so a rejected call that did store something shows up
    // in the following cases too.
    for (const EntryCase& c : bad) {
        std::string error;
        EXPECT_FALSE(HostEntry::call(c.method, c.args, &error)) << describe(c);
        EXPECT_FALSE(error.empty()) << describe(c);
        EXPECT_EQ(snapshot(), kStart) << describe(c);
    }
}

TEST_F(HostFlagsTest, ANetworkCheckIsAnsweredOnlyForTheFourCheckCodes)
{
    // The codes just below kNetCheckBless and just above kNetCheckRace test both edges, and
    // kGiftButton stands for a code with another purpose.
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        {HostCodes::kNetCheckBless, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
        {HostCodes::kNetCheckResult, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
        {HostCodes::kNetCheckDownload, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
        {HostCodes::kNetCheckRace, "net=1 ready=1 fuhuo=0 daoju=0 index=-1 video=0 fail=0 share=0 pic=0 ad=0 quit=0"},
        {HostCodes::kNetCheckBless - 1, kStart},
        {HostCodes::kNetCheckRace + 1, kStart},
        {HostCodes::kGiftButton, kStart},
    };
    for (const auto& c : cases) {
        resetHostFields();
        // The answer is 1 so that an accepted code changes both net and ready. With 0, net would
        // keep its start value.
        HostEntry::answerNetCheck(c.code, 1);
        EXPECT_EQ(snapshot(), c.expected) << "code " << c.code;
    }
}

TEST_F(HostFlagsTest, TwoNetworkAnswersBeforeACheckAreSeenOnceWithTheLastState)
{
    const std::vector<std::function<void(int)>> entries = {HostEntry::netWorkState, HostEntry::netWorkStateDL,
                                                           HostEntry::netWorkStaters, HostEntry::netWorkStateZS};
    // All four pairs of answers. {1, 0} has to end offline and {0, 1} online, so neither the first
    // answer nor a mix of the two may win.
    const int orders[][2] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (size_t e = 0; e < entries.size(); ++e) {
        for (const auto& order : orders) {
            resetHostFields();
            // Before any answer the result is nullopt, which is different from an answer that says
            // offline.
            EXPECT_EQ(MyShare::takeNetState(), std::nullopt);
            entries[e](order[0]);
            entries[e](order[1]);
            // The comparison is with a filled optional: after a last answer of 0 the call has to
            // return false, not nullopt.
            EXPECT_EQ(MyShare::takeNetState(), std::optional<bool>(order[1] == 1))
                << "entry " << e << " answers " << order[0] << " then " << order[1];
            EXPECT_EQ(MyShare::takeNetState(), std::nullopt) << "entry " << e << " seen twice";
        }
    }
}

TEST_F(HostFlagsTest, AScreenThatSeesTheFlagAlsoSeesTheValue)
{
    // The host thread grants tool i and reports a network state, then waits until the game thread has
    // handled round i; the game thread must read the values of round i every time it sees a flag.
    constexpr int kRounds = 20000;
    AppState& s = AppState::shared();
    // Keeps the threads in step. The host leaves round i once handled exceeds i: after round 0
    // this becomes 1, and the host goes on to grant tool 1.
    std::atomic<int> handled{0};
    std::atomic<int> wrong{0};
    std::thread host([&] {
        for (int i = 0; i < kRounds; ++i) {
            HostEntry::buyDaoju(i);
            HostEntry::netWorkStaters(i % 2);
            while (handled.load() <= i) {
                std::this_thread::yield();
            }
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        bool tool = false;
        bool net = false;
        while (!tool || !net) {
            // exchange() reads and clears the flag in one step, so a grant is counted once. The
            // index is read afterwards, which works only if the entry stores the index before it
            // raises the flag; in the other order, round i could still read i - 1.
            if (!tool && s.daojuBought.exchange(false)) {
                tool = true;
                // The comparison binds tighter than +=, so this adds 1 for a mismatch and 0 for a
                // match.
                wrong += s.daojuIndex.load() != i;
            }
            if (!net) {
                if (auto online = MyShare::takeNetState()) {
                    net = true;
                    // The host sends i % 2, so odd rounds have to read online: round 3 expects
                    // true, round 4 false.
                    wrong += *online != (i % 2 == 1);
                }
            }
        }
        // Published only after both flags were consumed. Any earlier, and the host could overwrite
        // the values of this round while they are still being checked.
        handled.store(i + 1);
    }
    host.join();
    EXPECT_EQ(wrong.load(), 0);
}
