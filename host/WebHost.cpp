// The browser's host: each outgoing call either answers here or asks window.KelvaneHost (web/host.js)
// to do what only the page can (share, open a tab). Built only for the browser.
#ifdef __EMSCRIPTEN__

#include "host/WebHost.h"

#include "engine/base/Log.h"
#include "foundation/MyToast.h"
#include "host/DesktopHost.h"
#include "host/HostCodes.h"
#include "host/HostEntry.h"

#include <emscripten.h> // Required for: EM_JS (calls into the page's host.js)

using ke::Log;

namespace {

// Each asks the page's host.js when it is there; without it the call only logs on the console.
EM_JS(void, kelvane_host_share, (int origin), {
    var h = window.KelvaneHost;
    if (h && h.share) { h.share(origin); } else { console.warn('kelvane: no host.js to share with'); }
});
EM_JS(void, kelvane_host_open, (const char* url), {
    var h = window.KelvaneHost;
    var address = UTF8ToString(url);
    if (h && h.openUrl) { h.openUrl(address); } else { window.open(address, '_blank', 'noopener'); }
});
EM_JS(void, kelvane_host_open_store, (), {
    var h = window.KelvaneHost;
    if (h && h.openStore) { h.openStore(); }
});
EM_JS(int, kelvane_host_online, (), {
    var h = window.KelvaneHost;
    if (h && h.online) { return h.online() ? 1 : 0; }
    return navigator.onLine ? 1 : 0;
});

} // namespace

WebHost::WebHost(Config config) : m_config(std::move(config))
{
    DesktopHost::Config ids;
    ids.dataDir = m_config.dataDir;
    ids.appKey = m_config.appKey;
    ids.rankServer = m_config.rankServer;
    ids.offline = true;
    ids.purchases = DesktopHost::Purchases::Off;
    m_ids = std::make_unique<DesktopHost>(ids);
}

WebHost::~WebHost() = default;

void WebHost::frame()
{
    std::vector<std::function<void()>> due;
    due.swap(m_answers);
    for (auto& answer : due) {
        answer();
    }
}

void WebHost::showShare(int origin)
{
    Log::info("host: share %d", origin);
    kelvane_host_share(origin);
    // The play scene pauses for the share sheet; the browser's sheet does not hold the game, so
    // the round resumes on the next frame, as after the desktop's share.
    if (origin == 500) {
        m_answers.push_back([] { HostEntry::restartGameAfterShare(); });
    }
}

void WebHost::doRanking(int score, int board) { Log::info("host: ranking: score %d on board %d", score, board); }

void WebHost::doOpenUrl(int page)
{
    const std::string address = page == HostCodes::kPageRaceRanking ? m_ids->racePageAddress() : std::string();
    if (!address.empty()) {
        Log::info("host: open web page 1: %s", address.c_str());
        kelvane_host_open(address.c_str());
        return;
    }
    Log::info("host: open web page %d", page);
}

void WebHost::doReactive(int code)
{
    if (code >= 0 && code <= 4) {
        // No store in a browser: nothing is bought, and the player is told so in the game's words.
        Log::info("host: purchase %d (not available in the browser)", code);
        MyToast::createWithText(kNoPurchaseText);
        return;
    }
    if (code == 2006) {
        Log::info("host: rewarded video (none in the browser)");
        m_answers.push_back([] { HostEntry::loadFail(); });
        return;
    }
    Log::info("host: action %d", code);
}

void WebHost::transDoReactive(int code)
{
    if (!HostCodes::isNetCheck(code)) {
        Log::info("host: action %d (second class)", code);
        return;
    }
    const bool offline = m_config.offline;
    m_answers.push_back([code, offline] {
        const int state = !offline && kelvane_host_online() ? 1 : 0;
        Log::info("host: network check %d answered %d", code, state);
        HostEntry::answerNetCheck(code, state);
    });
}

void WebHost::umStatistics(int event) { Log::info("host: analytics event %d", event); }

void WebHost::resultInfo(const std::string& report) { Log::info("host: round report %s", report.c_str()); }

void WebHost::toQuitGame() { Log::info("host: quit requested (a browser tab stays open)"); }

void WebHost::doOpenMark()
{
    Log::info("host: open the rating page");
    kelvane_host_open_store();
}

std::string WebHost::getAPPKEY() { return m_config.appKey; }

std::string WebHost::getUDID() { return m_ids->getUDID(); }

int WebHost::getGooglePay() { return 0; }

#endif // __EMSCRIPTEN__
