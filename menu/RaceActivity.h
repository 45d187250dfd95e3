// What the activity server's reply means for the weekly race: whether the race runs (its activity
// then stored for the race scenes), and whether it is an activity the player has not seen yet.
#pragma once

#include "foundation/ServerProtocol.h"

#include <optional>

namespace ke {
class HttpResponse;
} // namespace ke

class RaceActivity final {
public:
    RaceActivity() = delete;

    enum class Answer {
        /** No reply (or a failed one). */
        NoReply,
        /** A reply that does not read as an activity. */
        Unreadable,
        /** An activity outside its time. */
        Over,
        /** The activity runs. */
        Running,
    };

    /**
     * Reads the reply; an activity read from it is stored (ServerProtocol::storeActivity) and, when
     * `activity` is given, copied there.
     */
    static Answer enter(ke::HttpResponse* response, ServerProtocol::Activity* activity = nullptr);

    /**
     * The start-up check: whether the reply's activity runs and began at another time than the
     * stored "begin time" (nothing is stored); nullopt when the reply reads as no activity.
     */
    static std::optional<bool> isNew(ke::HttpResponse* response);
};
