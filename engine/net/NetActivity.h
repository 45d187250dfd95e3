// How many network transfers are in flight: the headless clock keeps to real time while any is.
#pragma once

namespace ke {

/**
 * A process-wide count of transfers in flight (HTTP requests, downloads). Whatever waits on the
 * network registers for as long as it waits: from sending until its reply has been handed to the
 * game. While the count is above zero the headless driver lets game time pass no faster than real
 * time, so a script's `wait` sees replies as a player would. Any thread.
 */
class NetActivity final {
public:
    NetActivity() = delete;

    static void begin();
    /** Ends one begin(); a call without one is logged and ignored. */
    static void end();
    static int inFlight();

    /** Registers for its lifetime. */
    class Scope final {
    public:
        Scope() { begin(); }
        ~Scope() { end(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

} // namespace ke
