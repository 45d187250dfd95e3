// The tamper-checked layer over the engine's settings store through which all progress goes:
// next to every value it keeps a SHA-1 digest of key, value and the build's guard constant.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

/**
 * A logical entry is two entries of the store: the value under the key, and under "Tarvex_" + key
 * the 40 lowercase hex digits of SHA-1(key bytes, value bytes, guard constant). A value whose
 * guard is missing or differs reads as empty (0, false, ""); nothing is reported or repaired, and
 * the next write makes it genuine again. A write changes the store in memory and marks it dirty; the
 * engine commits all writes of a frame to the file together at the end of the frame (and at once
 * before the app goes to the background, quits or hands control to the host), so a multi-key step
 * is saved whole or not at all. Holds no state; every access goes to the store.
 */
class SecureUserDefaults final {
public:
    /** The layer (stateless, so one shared object serves every caller). */
    static SecureUserDefaults* sharedUserDefault();

    /** Writes the guard (only for a non-empty value), then the value; committed at the frame's end. */
    void setSecureDataForKey(const std::string& key, const std::string& value);
    void setSecureStringForKey(const std::string& key, const std::string& value);
    /** Value text "%d". */
    void setSecureIntForKey(const std::string& key, int value);
    /** Value text "1" or "0". */
    void setSecureBoolForKey(const std::string& key, bool value);

    /** The value when its guard matches; empty when missing or not genuine. */
    std::string getSecureDataForKey(const std::string& key) const;
    std::string getSecureStringForKey(const std::string& key) const;
    /** Leading decimal digits of the checked text (with an optional sign); 0 when empty. */
    int getSecureIntForKey(const std::string& key) const;
    /** false when the checked text is empty, "0" or "false"; true otherwise. */
    bool getSecureBoolForKey(const std::string& key) const;

    /** The 28-byte guard constant of this build. */
    static std::string_view guardConstant();
    /** The 40-character lowercase hex SHA-1 of key, value and the guard constant. */
    static std::string guardDigest(std::string_view key, std::string_view value);
    /** Decimal value of a text's leading digits ("12abc" -> 12, "" -> 0), clamped to int. */
    static int parseInt(std::string_view text);
    /** The bool reading of a text: false for "", "0" and "false". */
    static bool parseBool(std::string_view text);

    /**
     * The entries of a store as read from its file that show damage: a value whose guard no longer
     * matches it, a guard that is no digest or that guards no value; each with its guard (or its
     * value). The store asks this at load (it is set as the store's damage check before any store
     * is loaded) and drops them when it writes a damaged file again.
     */
    static std::vector<std::string> damagedKeys(const std::map<std::string, std::string>& values);

private:
    SecureUserDefaults() = default;
};
