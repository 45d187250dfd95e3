// The result screen's posts to the ranking and game-activity servers (see ResultPosts.h).
#include "progression/ResultPosts.h"

#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "host/MyShare.h"

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/UrlEncode.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

// Builds the address from stored scores. The race adds up each listed mode's score for the current
// slot, and the normal game reads one value. Mode scores of 300 and 450 give top=750 and
// difficulty=1.
std::string ResultPosts::rankUrl(bool specialMode)
{
    AppState& st = AppState::shared();
    SecureUserDefaults* secure = SecureUserDefaults::sharedUserDefault();
    long long top = 0;
    if (specialMode) {
        // Held to the array's size, so a count that is too large cannot index past its end. A zero
        // or negative count skips the loop and posts 0.
        const int count = std::clamp(st.modeCount, 0, static_cast<int>(st.mode_num_arr.size()));
        for (int i = 0; i < count; ++i) {
            const int mode = st.mode_num_arr[i];
            // The key is built from the listed mode, not the mode being played; slot, connect
            // state and level number come from AppState.
            top += secure->getSecureIntForKey(
                KeyScheme::progress(KeyScheme::Family::score, mode, st.cundangIndex, st.isConnect, st.levelNum));
            // The sum stays inside what the store's int holds.
            top = std::clamp<long long>(top, INT_MIN, INT_MAX);
        }
    } else {
        top = secure->getSecureIntForKey(KeyScheme::slotProgress(KeyScheme::Family::score, st.cundangIndex));
    }
    // Values from the host go into the query percent-encoded.
    const std::string id = ke::urlEncode(MyShare::getDeviceId());
    const std::string game = ke::urlEncode(MyShare::getAPPKEY());
    char path[1024];
    // The device id fills both id and name. The cast of the total loses nothing, since the race
    // sum was clamped to the range of int above.
    std::snprintf(path, sizeof path, "/service/setusernews.php?id=%s&name=%s&top=%d&difficulty=%d&game=%s&sort=desc",
                  id.c_str(), id.c_str(), static_cast<int>(top), specialMode ? 1 : 0, game.c_str());
    return LevelPacks::rankServer() + path;
}

void ResultPosts::postRank(const std::string& url, ke::Ref* target, ke::HttpRequest::Callback onReply)
{
    // The HTTP client transfers on its own worker; the request keeps its own copy of the address.
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(url);
    request->setRequestType(ke::HttpRequest::Type::POST);
    request->setResponseCallback(target, std::move(onReply));
    ke::HttpClient::getInstance()->send(request);
}

// A null response is ignored. A failed transfer logs only the error text, so status and body are
// read only after a success.
void ResultPosts::logRankReply(ke::HttpResponse* response)
{
    if (!response) return;
    if (!response->isSucceed()) {
        ke::Log::info("response failed: %s", response->getErrorBuffer().c_str());
        return;
    }
    const std::vector<char>& data = response->getResponseData();
    // At most 200 bytes are copied. Building a string also adds the terminating zero that %s needs
    // and that the raw reply bytes need not have; an empty reply gives an empty text.
    const std::string text(data.begin(), data.begin() + static_cast<long>(std::min<size_t>(data.size(), 200)));
    ke::Log::info("ResultLayer http = %ld %s", response->getResponseCode(), text.c_str());
}

// The mode number travels in the level parameter. The id here comes from getUDID, whereas rankUrl
// uses getDeviceId, so the two posts need not carry the same id.
void ResultPosts::postModeTongguan()
{
    AppState& st = AppState::shared();
    const std::string id = ke::urlEncode(MyShare::getUDID());
    const std::string game = ke::urlEncode(MyShare::getAPPKEY());
    char path[1024];
    std::snprintf(path, sizeof path, "/index.php?action=Kelvane.notify&game=%s&id=%s&level=%d&cundang=%d",
                  game.c_str(), id.c_str(), st.iCurMode, st.cundangIndex);
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(LevelPacks::gameActivityServer() + path);
    request->setRequestType(ke::HttpRequest::Type::POST);
    // No callback was set, so a failed notice is neither logged nor repeated here.
    ke::HttpClient::getInstance()->send(request);
}
