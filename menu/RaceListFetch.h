// The race's difference-list request: fetches the list of the pack AppState names, writes it safely,
// and lets the play that waits for it go on (or give up) once the reply is in.
#pragma once

#include <functional>

namespace ke {
class Ref;
} // namespace ke

/**
 * Each request has a serial; a play waits for the one it asked with. A later reply that brings the
 * list lets the waiting play go on as well; a failed one only ends the wait when it is the awaited
 * request. A reply for a pack that is no longer the current one does nothing beyond its write.
 */
class RaceListFetch final {
public:
    struct Handlers {
        /** True once the scene is leaving: no play goes on. */
        std::function<bool()> leaving;
        /** The list is there: play. */
        std::function<void()> play;
        /** The awaited list did not come: the player is told and the scene given back. */
        std::function<void()> failed;
    };

    /** `owner` is the reply's target (held until the reply is handled). */
    RaceListFetch(ke::Ref* owner, Handlers handlers);

    /** Fetches the current mode's difference list; with `thenPlay` play follows once it is written. */
    void request(bool thenPlay);

private:
    ke::Ref* m_owner;
    Handlers m_handlers;
    /** Requests sent, and the one play waits for (0: none). */
    int m_listSerial = 0;
    int m_playSerial = 0;
};
