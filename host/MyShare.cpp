// The core's calls into the host application.
#include "host/MyShare.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "foundation/AppState.h"
#include "host/HostBridge.h"
#include "host/HostCallLog.h"

#include <mutex>

namespace {

// Passes the core's calls on to whichever host is installed. Calls into the host application are
// written to the call log first, so the record exists even when no host is there to take them.
// Those that may hand control away also commit the settings between the log entry and the forward.
// The host pointer is the only state kept here, guarded by the mutex; network reports come the
// other way, through AppState.
std::mutex g_hostMutex;
std::shared_ptr<HostBridge> g_host;

std::string joined(int a) { return std::to_string(a); }
std::string joined(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }

// Before the host takes over for something that may end the process (a purchase, an
// advertisement, another app, quitting), the settings written so far go to the file.
void commitBeforeHandOver() { ke::UserDefault::commitNow(); }

} // namespace

void MyShare::setHost(std::shared_ptr<HostBridge> host)
{
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_host = std::move(host);
}

// Hands out a copy of the shared pointer, so the lock is held only for the copy. The caller's copy
// keeps the host alive through its call even if setHost replaces it meanwhile.
std::shared_ptr<HostBridge> MyShare::host()
{
    std::lock_guard<std::mutex> lock(g_hostMutex);
    return g_host;
}

void MyShare::frame()
{
    if (auto h = host()) {
        h->frame();
    }
}

void MyShare::sendMsgToShowShare(int code)
{
    HostCallLog::record("showShare", joined(code));
    commitBeforeHandOver();
    if (auto h = host()) {
        h->showShare(code);
    }
}

void MyShare::sendMsgToRanking(int score, int board)
{
    HostCallLog::record("doRanking", joined(score, board));
    commitBeforeHandOver();
    if (auto h = host()) {
        h->doRanking(score, board);
    }
}

void MyShare::sendMsgToOpenUrl(int page)
{
    HostCallLog::record("doOpenUrl", joined(page));
    commitBeforeHandOver();
    if (auto h = host()) {
        h->doOpenUrl(page);
    }
}

void MyShare::doReactive(int code)
{
    HostCallLog::record("doReactive", joined(code));
    commitBeforeHandOver();
    if (auto h = host()) {
        h->doReactive(code);
    }
}

void MyShare::doTransReactive(int code)
{
    // The prefix keeps these entries apart from those of doReactive, which uses the same Java
    // method name.
    HostCallLog::record("TransJNI.doReactive", joined(code));
    commitBeforeHandOver();
    if (auto h = host()) {
        h->transDoReactive(code);
    }
}

void MyShare::UMTongJi(int event)
{
    HostCallLog::record("UMStatistics", joined(event));
    if (auto h = host()) {
        h->umStatistics(event);
    }
}

void MyShare::sendData(const char* text)
{
    // A null text becomes an empty report, since a std::string must not be built from a null
    // pointer.
    const std::string report = text ? text : "";
    HostCallLog::record("resultInfo", report);
    if (auto h = host()) {
        h->resultInfo(report);
    }
    // Zeroes all five counters, including the last one, which RoundReport::format does not print.
    AppState::shared().toolUseArr.fill(0);
}

void MyShare::toQuitGame()
{
    HostCallLog::record("toQuitGame", "");
    commitBeforeHandOver();
    if (auto h = host()) {
        h->toQuitGame();
    }
}

void MyShare::doOpenMark()
{
    HostCallLog::record("doOpenMark", "");
    commitBeforeHandOver();
    if (auto h = host()) {
        h->doOpenMark();
    }
}

std::string MyShare::getAPPKEY()
{
    HostCallLog::record("getAPPKEY", "");
    auto h = host();
    return h ? h->getAPPKEY() : std::string();
}

std::string MyShare::getDeviceId()
{
    // Going through getUDID means the call log shows "getUDID" for this call too.
    const std::string id = getUDID();
    ke::Log::info("==getDeviceId=%s=", id.c_str());
    return id;
}

std::string MyShare::getUDID()
{
    HostCallLog::record("getUDID", "");
    auto h = host();
    return h ? h->getUDID() : std::string();
}

int MyShare::getGooglePay()
{
    HostCallLog::record("getGooglePay", "");
    auto h = host();
    return h ? h->getGooglePay() : 0;
}

bool MyShare::isDesktop()
{
    auto h = host();
    return h && h->isDesktop();
}

std::optional<bool> MyShare::takeNetState()
{
    AppState& state = AppState::shared();
    // Reading and clearing the flag in one atomic step keeps a report that arrives in between from
    // being lost. Online then offline before one check gives false once, then nothing.
    if (!state.netStateReady.exchange(false)) {
        return std::nullopt;
    }
    // The entry point stored the state before the flag, so it is visible here.
    return state.isConnectNetWork.load();
}
