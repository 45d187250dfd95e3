// The native entry points: store the host's answers in AppState for the waiting screen.
#include "host/HostEntry.h"

#include "foundation/AppState.h"
#include "host/HostCodes.h"

#include <atomic>

namespace {

// Turns calls arriving from the host into atomic stores that game code can poll later; no game
// logic runs here. The four network answers go through one helper, so they share a single state
// and flag in AppState whichever screen asked. A quit request is kept in this file-level flag
// instead, until takeQuitRequest() swaps it out. The static functions can be called directly, by
// check code through answerNetCheck(), or by name through the table that call(), arity() and
// names() walk.
std::atomic<bool> g_quitRequested{false};

// Every network-state entry point: the state first, then the flag that publishes it.
void storeNetState(int state)
{
    AppState& s = AppState::shared();
    // Exactly 1 counts as online: 0, -1 and 2 are stored as false. If the two stores were swapped,
    // a poller could see the flag raised while still reading the state of an earlier answer.
    s.isConnectNetWork.store(state == 1, std::memory_order_seq_cst);
    s.netStateReady.store(true, std::memory_order_seq_cst);
}

// One of the two pointers is set and `arity` tells which: 0 means noArg, 1 means oneArg. call()
// picks by arity without a null check, so a new row must keep them in agreement.
struct EntryPoint {
    const char* name;
    int arity;
    void (*noArg)();
    void (*oneArg)(int);
};

const EntryPoint kEntryPoints[] = {
    {"netWorkState", 1, nullptr, &HostEntry::netWorkState},
    {"netWorkStateDL", 1, nullptr, &HostEntry::netWorkStateDL},
    {"netWorkStaters", 1, nullptr, &HostEntry::netWorkStaters},
    {"netWorkStateZS", 1, nullptr, &HostEntry::netWorkStateZS},
    {"buyFuhuo", 0, &HostEntry::buyFuhuo, nullptr},
    {"buyDaoju", 1, nullptr, &HostEntry::buyDaoju},
    {"videoFinish", 0, &HostEntry::videoFinish, nullptr},
    {"loadFail", 0, &HostEntry::loadFail, nullptr},
    {"restartGameAfterShare", 0, &HostEntry::restartGameAfterShare, nullptr},
    {"SavePicGameScene", 0, &HostEntry::SavePicGameScene, nullptr},
    {"SavePicLevelScene", 0, &HostEntry::SavePicLevelScene, nullptr},
    {"SavePicSaveDataScene", 0, &HostEntry::SavePicSaveDataScene, nullptr},
    {"SavePicStartScene", 0, &HostEntry::SavePicStartScene, nullptr},
    {"ShowAd", 0, &HostEntry::ShowAd, nullptr},
    {"quitGame", 0, &HostEntry::quitGame, nullptr},
};

} // namespace

void HostEntry::netWorkState(int state) { storeNetState(state); }
void HostEntry::netWorkStateDL(int state) { storeNetState(state); }
void HostEntry::netWorkStaters(int state) { storeNetState(state); }
void HostEntry::netWorkStateZS(int state) { storeNetState(state); }

void HostEntry::buyFuhuo() { AppState::shared().fuhuoBought.store(true); }

void HostEntry::buyDaoju(int index)
{
    AppState& s = AppState::shared();
    // The index goes in before the flag, so a reader that sees daojuBought also sees the matching
    // index. It is stored as given, with no range check.
    s.daojuIndex.store(index);
    s.daojuBought.store(true);
}

void HostEntry::videoFinish() { AppState::shared().videoFinished.store(true); }
void HostEntry::loadFail() { AppState::shared().videoLoadFail.store(true); }
void HostEntry::restartGameAfterShare() { AppState::shared().restartAfterShare.store(true); }
void HostEntry::SavePicGameScene() { AppState::shared().savePicDone.store(true); }
void HostEntry::SavePicLevelScene() { AppState::shared().savePicDone.store(true); }
void HostEntry::SavePicSaveDataScene() { AppState::shared().savePicDone.store(true); }
void HostEntry::SavePicStartScene() { AppState::shared().savePicDone.store(true); }
void HostEntry::ShowAd() { AppState::shared().showAdFlag.store(true); }
void HostEntry::quitGame() { g_quitRequested.store(true); }

bool HostEntry::quitRequested() { return g_quitRequested.load(); }
// Reading and clearing are one atomic step. With a separate load and store, a quit raised between
// the two would be lost.
bool HostEntry::takeQuitRequest() { return g_quitRequested.exchange(false); }

void HostEntry::answerNetCheck(int code, int state)
{
    switch (code) {
    case HostCodes::kNetCheckBless:
        netWorkState(state);
        break;
    case HostCodes::kNetCheckResult:
        netWorkStaters(state);
        break;
    case HostCodes::kNetCheckDownload:
        netWorkStateDL(state);
        break;
    case HostCodes::kNetCheckRace:
        netWorkStateZS(state);
        break;
    default:
        break;
    }
}

bool HostEntry::call(const std::string& method, const std::vector<int>& args, std::string* error)
{
    for (const EntryPoint& entry : kEntryPoints) {
        if (method != entry.name) {
            continue;
        }
        // The count is compared before anything runs, so a mismatch leaves AppState untouched:
        // buyDaoju with two values reports "buyDaoju takes 1 argument(s), got 2".
        if (static_cast<int>(args.size()) != entry.arity) {
            if (error) {
                *error = method + " takes " + std::to_string(entry.arity) + " argument(s), got " +
                         std::to_string(args.size());
            }
            return false;
        }
        if (entry.arity == 0) {
            entry.noArg();
        } else {
            entry.oneArg(args[0]);
        }
        return true;
    }
    if (error) {
        *error = "no host entry point named " + method;
    }
    return false;
}

int HostEntry::arity(const std::string& method)
{
    for (const EntryPoint& entry : kEntryPoints) {
        if (method == entry.name) {
            return entry.arity;
        }
    }
    // 0 is a real arity (quitGame has it), so callers must test for a negative result, not for
    // zero.
    return -1;
}

std::vector<std::string> HostEntry::names()
{
    std::vector<std::string> out;
    for (const EntryPoint& entry : kEntryPoints) {
        out.push_back(entry.name);
    }
    return out;
}
