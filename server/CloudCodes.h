// The codes a slot saved to the cloud is fetched by, and the secret they are kept under: a code is
// 12 characters drawn by the cryptographic generator from 30 that cannot be mistaken for one
// another, shown in groups of four (KF7M-3QXP-9TWD); the store only ever sees its keyed hash.
#pragma once

#include <string>

namespace kserver {

class CloudCodes final {
public:
    CloudCodes() = delete;

    /** Without 0 and O, 1, I and L, U: what a player copies from a screen reads back the same. */
    static constexpr const char* kAlphabet = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
    static constexpr size_t kLength = 12;
    /** Bytes of a secret key the server generates. */
    static constexpr size_t kKeyBytes = 32;

    /** A fresh code without separators; empty when the generator failed. */
    static std::string generate();
    /** The code in groups of four: "KF7M3QXP9TWD" is "KF7M-3QXP-9TWD". */
    static std::string display(const std::string& code);
    /**
     * What a player typed as a code: letters in either case, with '-' or spaces anywhere. True with
     * the bare code in *out when it has kLength characters of the alphabet.
     */
    static bool normalise(const std::string& typed, std::string* out);

    /** HMAC-SHA-256 of `code` under `key`, as 64 lowercase hex digits. */
    static std::string keyedHash(const std::string& key, const std::string& code);

    /**
     * The secret: the contents of `keyFile` when given, else $KELVANE_CLOUD_KEY, else
     * `dataDir`/cloud.key, generated (mode 0600) when absent. At least 16 bytes; surrounding
     * whitespace is not part of it. False with *error (which never holds the key) when none could be had.
     */
    static bool loadKey(const std::string& keyFile, const std::string& dataDir, std::string* key, std::string* where,
                        std::string* error);
};

} // namespace kserver
