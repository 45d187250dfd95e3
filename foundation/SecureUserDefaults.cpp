// Guarded reads and writes over the engine's settings store (SHA-1 through OpenSSL).
#include "foundation/SecureUserDefaults.h"

#include "foundation/KeyScheme.h"

#include "KelvaneBuildSettings.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

#include <openssl/evp.h>

#include <climits>

namespace {

// The store tells damage in its file by the guards, from before the first store is loaded.
[[maybe_unused]] const bool kDamageCheckSet = [] {
    // The bool exists so that its initializer registers the check during static initialization;
    // nothing reads its value.
    ke::UserDefault::setDamageCheck(&SecureUserDefaults::damagedKeys);
    return true;
}();

bool isDigestText(const std::string& text)
{
    // This is the form guardDigest writes: 20 SHA-1 bytes as two lowercase hex digits each.
    // Uppercase digits fail the test.
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

SecureUserDefaults* SecureUserDefaults::sharedUserDefault()
{
    static SecureUserDefaults instance;
    return &instance;
}

std::string_view SecureUserDefaults::guardConstant()
{
    // sizeof counts the terminating zero, hence the - 1. The length is checked at build time.
    static_assert(sizeof(KELVANE_GUARD_KEY) - 1 == 28, "the guard constant has 28 bytes");
    return {KELVANE_GUARD_KEY, sizeof(KELVANE_GUARD_KEY) - 1};
}

std::string SecureUserDefaults::guardDigest(std::string_view key, std::string_view value)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const std::string_view guard = guardConstant();
    // The key is hashed along with the value, so a value and guard copied together under another
    // key do not match there. The order key, value, constant is part of the stored format:
    // changing it, or the constant, makes every guard written earlier mismatch and its value read
    // as empty.
    const bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, key.data(), key.size()) == 1 &&
                    EVP_DigestUpdate(ctx, value.data(), value.size()) == 1 &&
                    EVP_DigestUpdate(ctx, guard.data(), guard.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        // Without a digest nothing can be guarded; an empty guard never matches, so the value
        // reads as empty rather than as genuine.
        ke::Log::error("settings guard: SHA-1 unavailable");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

int SecureUserDefaults::parseInt(std::string_view text)
{
    // Reads like atoi: leading white space, one optional sign, then digits up to the first other
    // character. "12x" gives 12, and text without digits gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once the value passes 2147483648 further digits are skipped, so it stays below about
        // 2.2e10 and cannot overflow long long. The checks below then clamp it to the int range.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

bool SecureUserDefaults::parseBool(std::string_view text)
{
    // Whatever is not listed here counts as true, including "2" and "False".
    return !(text.empty() || text == "0" || text == "false");
}

void SecureUserDefaults::setSecureDataForKey(const std::string& key, const std::string& value)
{
    ke::UserDefault* store = ke::UserDefault::getInstance();
    // An empty value gets no new guard, and an older guard stays in place. Both
    // getSecureDataForKey and damagedKeys accept that pairing.
    if (!value.empty()) {
        store->setStringForKey(KeyScheme::guardKey(key), guardDigest(key, value));
    }
    // Marks the store dirty: the engine commits every write of this frame together at its end.
    store->setStringForKey(key, value);
}

void SecureUserDefaults::setSecureStringForKey(const std::string& key, const std::string& value)
{
    setSecureDataForKey(key, value);
}

void SecureUserDefaults::setSecureIntForKey(const std::string& key, int value)
{
    setSecureDataForKey(key, std::to_string(value));
}

void SecureUserDefaults::setSecureBoolForKey(const std::string& key, bool value)
{
    setSecureDataForKey(key, value ? "1" : "0");
}

std::string SecureUserDefaults::getSecureDataForKey(const std::string& key) const
{
    ke::UserDefault* store = ke::UserDefault::getInstance();
    std::string value = store->getStringForKey(key);
    if (value.empty()) {
        return value;
    }
    const std::string guard = store->getStringForKey(KeyScheme::guardKey(key));
    // The test for an empty guard is needed because guardDigest returns an empty string on
    // failure; without it, a missing guard would then compare equal and the value would be
    // accepted.
    if (guard.empty() || guard != guardDigest(key, value)) {
        return {};
    }
    return value;
}

std::string SecureUserDefaults::getSecureStringForKey(const std::string& key) const
{
    return getSecureDataForKey(key);
}

int SecureUserDefaults::getSecureIntForKey(const std::string& key) const
{
    // A value rejected by its guard arrives as empty text and reads as 0, so the caller cannot
    // tell it from a stored 0.
    return parseInt(getSecureDataForKey(key));
}

bool SecureUserDefaults::getSecureBoolForKey(const std::string& key) const
{
    return parseBool(getSecureDataForKey(key));
}

std::vector<std::string> SecureUserDefaults::damagedKeys(const std::map<std::string, std::string>& values)
{
    static const std::string prefix = KeyScheme::guardKey("");
    std::vector<std::string> damaged;
    // The map is sorted, so all guard entries form one run starting at lower_bound, and the loop
    // ends at the first key without the prefix. Values that have no guard entry are not visited.
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::string key = it->first.substr(prefix.size());
        const auto value = values.find(key);
        if (value == values.end()) {
            // With no value entry beside it, only the guard's own key can be reported.
            damaged.push_back(it->first);
        } else if (!isDigestText(it->second) ||
                   (!value->second.empty() && guardDigest(key, value->second) != it->second)) {
            // Either half may be the altered one, so both keys are reported. A malformed guard
            // counts even beside an empty value, while a well-formed one there passes.
            damaged.push_back(it->first);
            damaged.push_back(key);
        }
    }
    return damaged;
}
