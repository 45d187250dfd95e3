// A save slot carried to another device through the game's server: saved, it is kept there for 30
// days under a short code; loaded by that code, it replaces a slot here after every check of the
// slot export (SlotTransfer). The requests and the reading of their replies live here, for the
// slot screen (asynchronous, through the engine's HTTP client) and the command line (blocking).
#pragma once

#include "foundation/SlotTransfer.h"

#include <string>

class CloudSlot final {
public:
    CloudSlot() = delete;

    /** Slots the server keeps are no larger than this (the export text, without spaces). */
    static constexpr std::size_t kMaxSlotBytes = 64 * 1024;

    /** How a request ended, for the words shown to the player. */
    enum class Outcome {
        Done,
        NoSuchCode,   ///< mistyped, or older than 30 days
        TooManyTries, ///< this address tried too many wrong codes: wait
        NotACode,     ///< what was typed cannot be a code (checked before asking)
        Unreachable,  ///< no answer from the server
        ServerTrouble,///< the server answered, but could not do it (its database, ...)
        Refused,      ///< the slot cannot be sent, or what came back does not check out
    };

    /** The level (as the slot screen shows it) and the score of a slot. */
    struct Progress {
        int level = 1;
        int score = 0;
    };

    struct Saved {
        Outcome outcome = Outcome::Refused;
        std::string code;    ///< as shown, e.g. "KF7M-3QXP-9TWD"
        std::string expires; ///< "YYYY-MM-DD HH:MM:SS", the server's time
        std::string message; ///< in English, for the log and the command line
    };

    struct Fetched {
        Outcome outcome = Outcome::Refused;
        std::string text; ///< the slot as the server kept it
        std::string message;
        int retryAfter = 0; ///< TooManyTries: seconds to wait
    };

    /** What loading a fetched slot into `slot` would do, checked and not yet done. */
    struct Plan {
        bool ok = false;
        std::string message;
        bool replaces = false;    ///< the target slot is in use: something is replaced
        Progress current;         ///< of the target slot (when it is in use)
        Progress incoming;        ///< of the fetched slot
        bool lessProgress = false;///< replacing would go back (a lower level, or the same with a lower score)
    };

    // ---- requests ---------------------------------------------------------------------------
    static std::string saveUrl();
    static std::string loadUrl();
    /** The body of a save of `slot`: its export text; empty with `error` when it cannot be sent. */
    static std::string saveBody(int slot, std::string& error);
    /** The body of a load: the code without separators; false when `typed` cannot be a code. */
    static bool loadBody(const std::string& typed, std::string& body);

    /** Reads the server's answer to a save (`status` 0: no answer, `error` says why). */
    static Saved readSaveReply(long status, const std::string& body, const std::string& error);
    /** Reads the answer to a load; `retryAfter` is the header's value ("" when none). */
    static Fetched readLoadReply(long status, const std::string& body, const std::string& retryAfter,
                                 const std::string& error);

    // ---- the slot ---------------------------------------------------------------------------
    /** The level and score of slot `slot` of the settings store. */
    static Progress progressOf(int slot);
    /** Checks a fetched slot against every guard and compares it with `slot`; nothing written. */
    static Plan plan(int slot, const std::string& text);
    /** Replaces `slot` with the fetched slot (checked again; one write of the settings). */
    static SlotTransfer::Result apply(int slot, const std::string& text);

    /** "Lv 12 (3400)": a slot's progress in the words of the slot screen. */
    static std::string describe(const Progress& progress);

    // ---- the command line (blocking; --server / KELVANE_SERVER apply) -----------------------
    /** --cloud-save N: prints "code CODE" on `out`; 0, or 1 with the reason on `err`. */
    static int commandSave(int slot, std::ostream& out, std::ostream& err);
    /** --cloud-load N CODE [--force]: 0 when slot N was replaced, 1 with nothing changed. */
    static int commandLoad(int slot, const std::string& code, bool force, std::ostream& out, std::ostream& err);
};
