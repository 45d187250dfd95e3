// Moves one save slot's progress between devices: a readable JSON file that carries every key of
// the slot and the shared keys it depends on, each with its guard, and a guard over the whole file.
#pragma once

#include <map>
#include <string>
#include <vector>

/**
 * The file (format version 1):
 *
 *     {
 *       "format": "kelvane save slot",
 *       "version": 1,
 *       "slot": 2,
 *       "keys":   { "score_2": { "value": "120", "guard": "<40 hex digits>" }, ... },
 *       "shared": { "race_model": { "value": "100-100-100-100-100", "guard": "..." }, ... },
 *       "guard": "<40 hex digits>"
 *     }
 *
 * "keys" holds every key of the slot that has a genuine value (KeyScheme::slotOfKey; a key whose
 * guard does not match reads as empty in the game and is left out); "shared" holds the keys the
 * slot's weekly-race progress refers to ("race_model", "race_level", "beginTime"). Each guard is the
 * settings store's own (SecureUserDefaults::guardDigest of the key as exported and its value); the
 * file's "guard" is the same digest over all of the file's content, so a key taken out, added or
 * renamed is caught as surely as a changed value.
 *
 * Import checks everything first and refuses the whole file, changing nothing, when anything does
 * not hold: not JSON, truncated, another format or an unknown version, a field missing, added or of
 * another type, a key that is not a key of the exported slot, any guard that does not match. Then it
 * replaces the target slot in one write of the settings file (atomic, as every write of the store):
 * the slot's old keys go, the file's keys are written under the target slot's names with fresh
 * guards, the slot is marked in use and the count of slots in use is set again. The shared keys are
 * checked but not written: the device's other slots use them too. A settings store that never ran
 * the game gets the first-run defaults first, so the game's first start does not write over the
 * imported slot.
 *
 * Run while the game is not running on the same data folder (the game would write its own store
 * back over the import).
 */
class SlotTransfer final {
public:
    SlotTransfer() = delete;

    static constexpr int kVersion = 1;
    static constexpr const char* kFormat = "kelvane save slot";
    /** Files above this size are refused unread. */
    static constexpr std::size_t kMaxFileSize = 8u << 20;

    struct Result {
        bool ok = false;
        /** What was done, or why nothing was. */
        std::string message;
        /** Keys of the slot written to the file or into the store. */
        int keys = 0;
    };

    /** The shared keys a slot's progress refers to. */
    static const std::vector<std::string>& sharedKeys();

    /** Writes slot `slot` (1..3) of the shared settings store to `file` (replaced atomically). */
    static Result exportSlot(int slot, const std::string& file);
    /** Checks `file` and, only when all of it holds, replaces slot `slot` (1..3) with it. */
    static Result importSlot(int slot, const std::string& file);

    /** The export's text for slot `slot` (what exportSlot writes); empty with `error` set when it cannot. */
    static std::string exportText(int slot, std::string& error, int* keys = nullptr);
    /** importSlot over a text already read; `source` names it in messages. */
    static Result importText(int slot, const std::string& text, const std::string& source);

    /** What a text that passed every check carries. */
    struct Contents {
        /** The slot it was exported from. */
        int from = 0;
        /** Its slot keys (under the exported slot's names) and their values. */
        std::map<std::string, std::string> values;
    };
    /**
     * Every check of importText, nothing written: ok with `contents` filled when the text would be
     * taken, else the refusal (logged as importText logs it).
     */
    static Result checkText(const std::string& text, const std::string& source, Contents* contents);
};
