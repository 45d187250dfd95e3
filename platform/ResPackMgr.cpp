// The resource pack: index loading, the copy of the data file, and lookups by file name.
#include "platform/ResPackMgr.h"

#include "platform/ResPackDictionaryMaker.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kInfoName = "RES_INFO";
constexpr const char* kDataName = "RES_DATA";

std::recursive_mutex& instanceMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

ResPackMgr*& instanceSlot()
{
    static ResPackMgr* instance = nullptr;
    return instance;
}

// Standard Base64 (RFC 4648), line breaks and other white space allowed; nothing on any other
// character or a broken end.
std::optional<std::vector<unsigned char>> decodeBase64(const std::vector<unsigned char>& text)
{
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3 + 64);
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    if (ctx == nullptr) {
        return std::nullopt;
    }
    EVP_DecodeInit(ctx);
    int written = 0;
    int total = 0;
    bool ok = true;
    // EVP_DecodeUpdate takes an int length: feed big texts in pieces.
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t pos = 0; ok && pos < text.size(); pos += kChunk) {
        const int n = static_cast<int>(std::min(kChunk, text.size() - pos));
        ok = EVP_DecodeUpdate(ctx, out.data() + total, &written, text.data() + pos, n) >= 0;
        total += written;
    }
    if (ok) {
        ok = EVP_DecodeFinal(ctx, out.data() + total, &written) == 1;
        total += written;
    }
    EVP_ENCODE_CTX_free(ctx);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(total));
    return out;
}

std::string sha1Hex(const std::vector<unsigned char>& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

// SHA-1 of a file's bytes, read in pieces; "" when it cannot be read.
std::string fileSha1Hex(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return {};
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1;
    unsigned char chunk[65536];
    while (ok) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n == 0) {
            ok = std::ferror(f) == 0;
            break;
        }
        ok = EVP_DigestUpdate(ctx, chunk, n) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    std::fclose(f);
    if (!ok) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

// Moves whatever is not a regular file out of the way of `path` (a folder where a temporary file
// must go would make every copy fail); the entry is kept under a ".damaged-<time>" name.
void moveAsideIfNotAFile(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return;
    }
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    }
    std::string target = path + ".damaged-" + stamp;
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n) {
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    if (std::rename(path.c_str(), target.c_str()) == 0) {
        ke::Log::error("res : %s is not a file; moved aside to %s", path.c_str(), target.c_str());
    } else {
        ke::Log::error("res : %s is not a file and cannot be moved aside (%s)", path.c_str(), std::strerror(errno));
    }
}

// Size of a file, or -1 when it does not exist.
long long fileSize(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

std::string readSmallFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[128];
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        text.assign(buf, n);
        std::fclose(f);
    }
    return text;
}

// Writes the bytes to path + ".part", flushes them to disk and renames the file into place.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    const std::string tmp = path + ".part";
    moveAsideIfNotAFile(tmp);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        ke::Log::error("res : cannot write %s (%s)", tmp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ke::Log::error("res : cannot write %s (%s)", path.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

ResPackMgr* ResPackMgr::sharedMgr()
{
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    ResPackMgr*& instance = instanceSlot();
    if (instance == nullptr) {
        // Published before init: init's own reads come back here and find no index yet.
        instance = new ResPackMgr();
        instance->init();
    }
    return instance;
}

void ResPackMgr::purge()
{
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    delete instanceSlot();
    instanceSlot() = nullptr;
}

void ResPackMgr::init()
{
    m_hasIndex = loadIndex();
    copyData(kDataName);
    m_path = ke::FileUtils::getInstance()->getWritablePath() + kDataName;
    if (m_hasIndex) {
        openData();
    }
}

void ResPackMgr::openData()
{
    closeData();
    m_dataFd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (m_dataFd >= 0 && ::fstat(m_dataFd, &st) == 0) {
        m_dataSize = static_cast<std::uint64_t>(st.st_size);
    } else {
        ke::Log::warning("res : cannot open %s (%s)", m_path.c_str(), std::strerror(errno));
        closeData();
    }
}

void ResPackMgr::closeData()
{
    if (m_dataFd >= 0) {
        ::close(m_dataFd);
    }
    m_dataFd = -1;
    m_dataSize = 0;
}

ResPackMgr::~ResPackMgr()
{
    closeData();
}

bool ResPackMgr::loadIndex()
{
    std::vector<unsigned char> text = ke::FileUtils::getInstance()->readAll(kInfoName);
    if (text.empty()) {
        ke::Log::info("res : no %s, every file comes from the search paths", kInfoName);
        return false;
    }
    std::optional<std::vector<unsigned char>> xml = decodeBase64(text);
    if (!xml) {
        ke::Log::error("res : %s is not Base64 text, the pack is not used", kInfoName);
        return false;
    }
    const std::size_t length = xml->size();
    std::optional<ke::ValueMap> dict = ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(std::move(*xml), length);
    if (!dict) {
        ke::Log::error("res : %s holds no property-list dictionary, the pack is not used", kInfoName);
        return false;
    }
    m_index.clear();
    m_index.reserve(dict->size());
    std::size_t skipped = 0;
    for (auto& [name, value] : *dict) {
        if (value.isString()) {
            m_index.emplace(name, value.asString());
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        ke::Log::warning("res : %zu entries of %s are not offset+length texts", skipped, kInfoName);
    }
    return true;
}

void ResPackMgr::copyData(const std::string& name)
{
    ke::FileUtils* files = ke::FileUtils::getInstance();
    const std::string destination = files->getWritablePath() + name;
    // Straight from the package: a search path of the file system must never make the copy its
    // own source.
    const std::vector<unsigned char> source = files->readFile(name).value_or(std::vector<unsigned char>{});
    if (source.empty()) {
        // Nothing to copy: an empty or missing package file (its copy would be empty too).
        return;
    }
    const std::string digestPath = destination + ".sha1";
    const std::string digest = sha1Hex(source);
    const bool sameSize = fileSize(destination) == static_cast<long long>(source.size());
    if (sameSize && !digest.empty() && readSmallFile(digestPath) == digest) {
        // The kept digest names the package data the copy was made from; the copy itself may have
        // been damaged since (same size, other bytes), so its own bytes are checked as well.
        if (fileSha1Hex(destination) == digest) {
            return;
        }
        ke::Log::warning("res : the copy of %s does not match its digest", name.c_str());
    }
    ke::Log::info("res : copying %s (%zu bytes) to the writable folder", name.c_str(), source.size());
    // The digest is written only after the data is in place: an interrupted copy leaves an old or
    // missing digest, so the next start copies again.
    if (writeFileAtomically(destination, source.data(), source.size())) {
        writeFileAtomically(digestPath, digest.data(), digest.size());
    }
}

std::vector<std::string> ResPackMgr::stringSplit(const std::string& text, const std::string& separators)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start) {
            pieces.push_back(text.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return pieces;
}

std::optional<ResPackMgr::Entry> ResPackMgr::parseEntry(const std::string& value)
{
    const std::vector<std::string> parts = stringSplit(value, "+");
    if (parts.size() != 2) {
        return std::nullopt;
    }
    std::uint64_t numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string& p = parts[static_cast<std::size_t>(i)];
        // Up to 18 digits: no overflow, and far beyond any file the pack could hold.
        if (p.empty() || p.size() > 18 || p.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        numbers[i] = std::stoull(p);
    }
    return Entry{numbers[0], numbers[1]};
}

std::optional<std::vector<unsigned char>> ResPackMgr::getFileDataByFileName(const std::string& name) const
{
    if (!m_hasIndex) {
        return std::nullopt;
    }
    const auto it = m_index.find(name);
    if (it == m_index.end()) {
        return std::nullopt;
    }
    const std::optional<Entry> entry = parseEntry(it->second);
    if (!entry) {
        ke::Log::error("res : entry of %s is not offset+length: \"%s\"", name.c_str(), it->second.c_str());
        return std::nullopt;
    }
    if (m_dataFd < 0) {
        const std::string text = "Get data from file(" + name + ") failed!";
        ke::Log::error("res : %s", text.c_str());
        return std::nullopt;
    }
    // Never allocate more than the data file holds past the offset, whatever the entry claims.
    const std::uint64_t available = entry->offset < m_dataSize ? m_dataSize - entry->offset : 0;
    const std::uint64_t wanted = std::min(entry->length, available);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(wanted));
    std::size_t read = 0;
    while (read < bytes.size()) {
        // pread keeps no file position, so lookups from several threads never disturb each other.
        const ssize_t n = ::pread(m_dataFd, bytes.data() + read, bytes.size() - read,
                                  static_cast<off_t>(entry->offset + read));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        read += static_cast<std::size_t>(n);
    }
    if (read == 0) {
        ke::Log::error("res : entry of %s (%s) lies outside %s", name.c_str(), it->second.c_str(), kDataName);
        return std::nullopt;
    }
    if (read < entry->length) {
        ke::Log::warning("res : %s is cut short: %zu of %llu bytes", name.c_str(), read,
                         static_cast<unsigned long long>(entry->length));
    }
    bytes.resize(read);
    return bytes;
}
