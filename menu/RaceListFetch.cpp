// The race's difference-list request (see RaceListFetch.h).
#include "menu/RaceListFetch.h"

#include "menu/RacePacks.h"

#include "foundation/AppState.h"
#include "foundation/ServerProtocol.h"

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr const char* kPlistTag = "plsit";

} // namespace

RaceListFetch::RaceListFetch(ke::Ref* owner, Handlers handlers) : m_owner(owner), m_handlers(std::move(handlers)) {}

void RaceListFetch::request(bool thenPlay)
{
    const AppState& st = AppState::shared();
    // The first serial is 1, which leaves 0 free to mean that no play is waiting.
    const int serial = ++m_listSerial;
    // A newer play request takes over the wait from an older one, while a plain fetch leaves the
    // wait as it is.
    if (thenPlay) m_playSerial = serial;
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(st.plistUrl);
    request->setRequestType(ke::HttpRequest::Type::GET);
    request->setTag(kPlistTag);
    // Copied now, because AppState may name another pack when the reply arrives, and the list must
    // be written under the name it was requested for.
    const std::string plist = st.plistName;
    const std::string pack = st.packDir;
    request->setResponseCallback(m_owner, [this, serial, plist, pack](ke::HttpClient*, ke::HttpResponse* response) {
        const std::optional<std::string> body = ServerProtocol::replyBody(response);
        const bool written = body && RacePacks::writePlist(plist, *body);
        // Only play that waits for this pack's list goes on from here.
        const AppState& now = AppState::shared();
        if (m_playSerial == 0 || m_handlers.leaving() || pack != now.packDir || plist != now.plistName) return;
        // If play waits for request 2, a failed reply to 1 or 3 ends here, and only a failed reply
        // to 2 goes on.
        if (!written && serial != m_playSerial) return;
        if (RacePacks::hasPlist(plist)) {
            // Cleared before the handler runs, so a later reply cannot start play again.
            m_playSerial = 0;
            m_handlers.play();
        } else if (serial == m_playSerial) {
            m_playSerial = 0;
            m_handlers.failed();
        }
    });
    ServerProtocol::send(request);
}
