// What the result screen tells the game's servers after a round: the player's total score for the
// ranking, and the game-activity notice after the last level of a special mode. Nothing of it is
// shown to the player or stored.
#pragma once

#include "engine/net/HttpRequest.h"

#include <string>

namespace ke {
class HttpResponse;
class Ref;
} // namespace ke

class ResultPosts final {
public:
    ResultPosts() = delete;

    /**
     * The rank-post address of the current slot: its normal score, or in the weekly race the sum of
     * the scores of the race's modes (difficulty 1). Values from the host go in percent-encoded.
     */
    static std::string rankUrl(bool specialMode);

    /**
     * Queues the rank post (a POST without body) with the HTTP client; the reply comes to
     * `target`'s handler `onReply` on the game thread. The request keeps its own copy of `url`.
     */
    static void postRank(const std::string& url, ke::Ref* target, ke::HttpRequest::Callback onReply);

    /** Logs the ranking server's reply: its status and the start of its text, or the failure. */
    static void logRankReply(ke::HttpResponse* response);

    /** The game-activity notice: the mode (not a level) and the save slot, with no reply handler. */
    static void postModeTongguan();
};
