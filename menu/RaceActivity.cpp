// The activity server's reply for the weekly race (see RaceActivity.h).
#include "menu/RaceActivity.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/base/Log.h"

#include <string>

// The checks run in a fixed order: the reply body, then the parse, and only a parsed activity is
// stored and copied. After NoReply or Unreadable, `activity` keeps its old content; after Over it
// is filled and the activity stored, just as after Running.
RaceActivity::Answer RaceActivity::enter(ke::HttpResponse* response, ServerProtocol::Activity* activity)
{
    const std::optional<std::string> body = ServerProtocol::replyBody(response);
    if (!body) return Answer::NoReply;
    const std::optional<ServerProtocol::Activity> read = ServerProtocol::parseActivity(*body);
    if (!read) return Answer::Unreadable;
    ServerProtocol::storeActivity(*read);
    if (activity != nullptr) *activity = *read;
    return read->inTime == 1 ? Answer::Running : Answer::Over;
}

std::optional<bool> RaceActivity::isNew(ke::HttpResponse* response)
{
    const std::optional<std::string> body = ServerProtocol::replyBody(response);
    if (!body) return std::nullopt;
    const std::optional<ServerProtocol::Activity> activity = ServerProtocol::parseActivity(*body);
    if (!activity) return std::nullopt;
    const std::string stored = SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(KeyScheme::kBeginTime);
    ke::Log::info("menu: activity begins %s (stored %s)", activity->beginTime.c_str(), stored.c_str());
    // Both conditions must hold: a running activity whose begin time equals the stored one gives
    // false, and so does an activity outside its time.
    return activity->inTime == 1 && activity->beginTime != stored;
}
