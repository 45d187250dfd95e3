// Code generation, reading and hashing, and the secret key (see CloudCodes.h).
#include "server/CloudCodes.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kserver {

namespace {

// Strips blanks and line ends at the two ends only; whitespace inside the text stays. Text with
// nothing else in it gives an empty string, which loadKey() then refuses as too short.
std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Each byte gives two digits, high half first: 0x4f becomes "4f", and a 32-byte digest 64
// characters.
std::string hex(const unsigned char* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool readFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// Counted on the trimmed text as it stands: a key in hex is not decoded, so the 32 random bytes
// loadKey() generates count as 64.
constexpr size_t kMinKeyBytes = 16;

} // namespace

std::string CloudCodes::generate()
{
    const size_t n = std::strlen(kAlphabet);
    // Bytes at or above the largest multiple of n are drawn again, so every character is equally likely.
    const unsigned limit = 256 - 256 % n;
    std::string code;
    // With 30 characters the limit is 240: byte 239 gives index 29, while 240 to 255 are skipped,
    // leaving eight byte values for each character. Skipped bytes can leave a round short, so the
    // loop draws another 32.
    while (code.size() < kLength) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            return {};
        }
        for (unsigned char b : bytes) {
            if (b < limit && code.size() < kLength) {
                code += kAlphabet[b % n];
            }
        }
    }
    return code;
}

std::string CloudCodes::display(const std::string& code)
{
    std::string out;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0 && i % 4 == 0) {
            out += '-';
        }
        out += code[i];
    }
    return out;
}

bool CloudCodes::normalise(const std::string& typed, std::string* out)
{
    std::string code;
    for (char c : typed) {
        if (c == '-' || c == ' ') {
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        // The '\0' test is needed because strchr also finds the terminator of kAlphabet. A
        // thirteenth character fails here at once, and so does a letter outside the alphabet: 'O'
        // is not read as a zero.
        if (c == '\0' || std::strchr(kAlphabet, c) == nullptr || code.size() == kLength) {
            return false;
        }
        code += c;
    }
    if (code.size() != kLength) {
        return false;
    }
    *out = code;
    return true;
}

// The hash depends on the exact bytes of the code, so pass the bare form from generate() or
// normalise(); "KF7M-3QXP-9TWD" with its dashes hashes differently. Empty when HMAC fails.
std::string CloudCodes::keyedHash(const std::string& key, const std::string& code)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(code.data()), code.size(), digest, &length)) {
        return {};
    }
    return hex(digest, length);
}

bool CloudCodes::loadKey(const std::string& keyFile, const std::string& dataDir, std::string* key, std::string* where,
                         std::string* error)
{
    // Every source of the key ends here, so all get the same trimming and length check. A refused
    // key is cleared, but *where is already set by then.
    auto accept = [&](const std::string& text, const std::string& from) {
        *key = trimmed(text);
        *where = from;
        if (key->size() < kMinKeyBytes) {
            *error = "the cloud key of " + from + " is shorter than " + std::to_string(kMinKeyBytes) + " bytes";
            key->clear();
            return false;
        }
        return true;
    };
    // A named file is final: if it is unreadable or too short, the environment and the data folder
    // are not tried.
    if (!keyFile.empty()) {
        std::string text;
        if (!readFile(keyFile, &text)) {
            *error = "cannot read the cloud key file " + keyFile + ": " + std::strerror(errno);
            return false;
        }
        return accept(text, keyFile);
    }
    if (const char* env = std::getenv("KELVANE_CLOUD_KEY"); env && *env) {
        return accept(env, "KELVANE_CLOUD_KEY");
    }
    const std::string path = dataDir + "/cloud.key";
    std::string text;
    // A file that exists but holds too short a key is an error; it is not replaced by a new key.
    if (readFile(path, &text)) {
        return accept(text, path);
    }
    // First start: a new key, readable by this user only. O_EXCL: of two servers starting on one
    // data folder, one writes it and the other reads what was written.
    unsigned char bytes[kKeyBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        *error = "the random generator failed while making a cloud key";
        return false;
    }
    const std::string fresh = hex(bytes, sizeof bytes) + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            // The other server may have created the file and not filled it yet, so a short read is
            // retried: 50 times 20 ms, about a second. After that, whatever was read last goes to
            // accept(), which reports it if still too short.
            for (int attempt = 0; attempt < 50; ++attempt) {
                if (readFile(path, &text) && trimmed(text).size() >= kMinKeyBytes) {
                    return accept(text, path);
                }
                ::usleep(20000);
            }
            return accept(text, path);
        }
        *error = "cannot create the cloud key file " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // The file is removed after a failed or partial write, else the next start would find a
    // cut-off key and take or refuse it.
    if (!written) {
        ::unlink(path.c_str());
        *error = "cannot write the cloud key file " + path;
        return false;
    }
    // Passing through accept() drops the newline, so this run uses the same 64 characters that a
    // later start reads from the file.
    return accept(fresh, path);
}

} // namespace kserver
