// The settings journal: its file format (read and written here only), the appends and the reset.
#include "engine/io/SettingsJournal.h"

#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace ke {

namespace {

// Keeps setting changes in a pre-allocated file as checksummed records behind a header that names
// the base file they apply to. read replays the records that are whole and in sequence and reports
// where they end; adopt takes over that result, and append continues from there. prepare opens,
// fills and heads the file on demand, so both append and reset go through it. A new header carries
// a new random generation, which enters each record's checksum and so voids older records without
// erasing them. After a failure the position stays put and the next call tries again.
constexpr char kMagic[4] = {'K', 'V', 'S', 'J'};
constexpr std::uint32_t kVersion = 1;
constexpr unsigned char kSet = 1;
constexpr unsigned char kDelete = 2;

// Lowest byte first on any machine: 0x01020304 is stored as 04 03 02 01. getU32 and getU64 read
// from the last byte down to match.
void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

std::uint32_t getU32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and
        // overwrite the higher bits.
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

std::uint64_t getU64(const char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

// `crc` is the checksum so far, 0 to start, so several pieces give the same result as one joined
// buffer. recordCrc uses this to chain prefix and payload.
std::uint32_t crcOf(std::uint32_t crc, const char* data, std::size_t size)
{
    // zlib takes lengths as uInt: feed large buffers in pieces.
    while (size > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(data), piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

// The record's checksum covers the generation, so records left from an earlier journal in the
// pre-allocated space never read as this journal's.
std::uint32_t recordCrc(std::uint64_t generation, std::uint64_t sequence, std::uint32_t length,
                        const char* payload)
{
    std::string prefix;
    putU64(prefix, generation);
    putU64(prefix, sequence);
    putU32(prefix, length);
    return crcOf(crcOf(0, prefix.data(), prefix.size()), payload, length);
}

// A record's head: payload length, checksum, sequence number.
void putHead(std::string& out, std::uint64_t generation, std::uint64_t sequence, const char* payload,
             std::uint32_t length)
{
    putU32(out, length);
    putU32(out, recordCrc(generation, sequence, length, payload));
    putU64(out, sequence);
}

bool allZero(const char* data, std::size_t size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// The changes of one record, or nullopt when its payload is not a list of whole entries.
std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> parsePayload(const char* p,
                                                                                            std::size_t size)
{
    // An entry is an operation byte, a 4-byte key length and the key; a set adds a value length
    // and value. Setting "ab" to "c" takes 1 + 4 + 2 + 4 + 1 = 12 bytes.
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    std::size_t at = 0;
    auto text = [&](std::string& into) {
        if (size - at < 4) {
            return false;
        }
        const std::uint32_t length = getU32(p + at);
        at += 4;
        // Compares with what is left instead of adding to `at`, so a huge length cannot overflow.
        // `at` never passes `size`, so the subtraction cannot wrap.
        if (length > size - at) {
            return false;
        }
        into.assign(p + at, length);
        at += length;
        return true;
    };
    while (at < size) {
        const unsigned char op = static_cast<unsigned char>(p[at++]);
        std::string key;
        if ((op != kSet && op != kDelete) || !text(key)) {
            return std::nullopt;
        }
        if (op == kDelete) {
            out.emplace_back(std::move(key), std::nullopt);
            continue;
        }
        std::string value;
        if (!text(value)) {
            return std::nullopt;
        }
        out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

// pwrite may write less than asked, so the loop goes on from where it stopped, and an interrupted
// call is repeated. On false, errno still holds the cause, which fail() reports.
bool pwriteAll(int fd, const char* data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::uint64_t newGeneration()
{
    std::random_device device;
    std::uint64_t g = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    // Zero is kept out because adopt uses it to mean that there is no generation yet.
    return g != 0 ? g : 1;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

SettingsJournal::Base SettingsJournal::Base::of(const std::string* bytes)
{
    Base base;
    if (bytes != nullptr) {
        base.exists = true;
        base.size = bytes->size();
        base.crc = crcOf(0, bytes->data(), bytes->size());
        for (std::size_t i = 0; i < kParts; ++i) {
            const std::size_t begin = bytes->size() * i / kParts;
            const std::size_t end = bytes->size() * (i + 1) / kParts;
            base.parts[i] = crcOf(0, bytes->data() + begin, end - begin);
        }
    }
    return base;
}

bool SettingsJournal::Base::damagedCopyOf(const Base& named) const
{
    const std::array<std::uint32_t, kParts> none{};
    if (!exists || !named.exists || size != named.size || crc == named.crc || named.parts == none) {
        return false;
    }
    std::size_t changed = 0;
    for (std::size_t i = 0; i < kParts; ++i) {
        changed += parts[i] != named.parts[i] ? 1 : 0;
    }
    return changed <= kMaxDamagedParts;
}

SettingsJournal::Base SettingsJournal::Base::unreadable()
{
    // No header can name this: a written header's size is always a real file's size.
    Base base;
    base.exists = true;
    base.size = ~0ULL;
    return base;
}

void SettingsJournal::encodeHeader(std::uint64_t generation, const Base& base, std::string& out)
{
    out.assign(kMagic, sizeof kMagic);
    putU32(out, kVersion);
    putU64(out, generation);
    putU64(out, base.size);
    putU32(out, base.crc);
    putU32(out, base.exists ? 1 : 0);
    for (std::uint32_t part : base.parts) {
        putU32(out, part);
    }
    out.resize(kHeaderSize - 4, '\0');
    putU32(out, crcOf(0, out.data(), out.size()));
}

void SettingsJournal::encodeRecord(std::uint64_t generation, std::uint64_t sequence, const Changes& changes,
                                   std::string& out)
{
    // The payload first, behind room for the record's head.
    out.assign(kRecordHeaderSize, '\0');
    for (const auto& [key, value] : changes) {
        out.push_back(static_cast<char>(value ? kSet : kDelete));
        putU32(out, static_cast<std::uint32_t>(key.size()));
        out += key;
        if (value) {
            putU32(out, static_cast<std::uint32_t>(value->size()));
            out += *value;
        }
    }
    const std::uint32_t length = static_cast<std::uint32_t>(out.size() - kRecordHeaderSize);
    std::string head;
    // The head holds the payload's checksum, so it can only be made now. Its 4 + 4 + 8 = 16 bytes
    // take the place of the zeros reserved at the front.
    putHead(head, generation, sequence, out.data() + kRecordHeaderSize, length);
    out.replace(0, kRecordHeaderSize, head);
}

// Adds behind what `out` already holds, where encodeRecord replaces it. `payload` must not point
// into `out`, since writing the head may reallocate that buffer.
void SettingsJournal::appendRecord(std::uint64_t generation, std::uint64_t sequence, const char* payload,
                                   std::size_t length, std::string& out)
{
    putHead(out, generation, sequence, payload, static_cast<std::uint32_t>(length));
    out.append(payload, length);
}

SettingsJournal::Contents SettingsJournal::read(const char* data, std::size_t size, const Base& base,
                                                const Apply& apply, bool fileDamaged)
{
    Contents contents;
    if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0 || getU32(data + 4) != kVersion ||
        getU32(data + kHeaderSize - 4) != crcOf(0, data, kHeaderSize - 4)) {
        // A file of zeros is one whose header never reached the disk.
        contents.header = allZero(data, std::min(size, kHeaderSize)) ? Contents::Header::Missing
                                                                     : Contents::Header::Damaged;
        return contents;
    }
    contents.header = Contents::Header::Valid;
    contents.generation = getU64(data + 8);
    Base named;
    named.size = getU64(data + 16);
    named.crc = getU32(data + 24);
    named.exists = getU32(data + 28) != 0;
    for (std::size_t i = 0; i < kParts; ++i) {
        named.parts[i] = getU32(data + 32 + 4 * i);
    }
    contents.matchesBase = named == base;
    contents.overDamagedBase = !contents.matchesBase && fileDamaged && base.damagedCopyOf(named);
    if (!contents.matchesBase && !contents.overDamagedBase) {
        return contents;
    }
    std::size_t at = kHeaderSize;
    std::uint64_t expected = 1;
    while (size - at >= kRecordHeaderSize) {
        const char* head = data + at;
        if (allZero(head, kRecordHeaderSize)) {
            break; // the pre-allocated rest
        }
        const std::uint32_t length = getU32(head);
        const std::uint64_t sequence = getU64(head + 8);
        if (length == 0 || length > size - at - kRecordHeaderSize) {
            contents.stop = "incomplete record";
            break;
        }
        const char* payload = head + kRecordHeaderSize;
        if (getU32(head + 4) != recordCrc(contents.generation, sequence, length, payload)) {
            contents.stop = "checksum mismatch";
            break;
        }
        if (sequence != expected) {
            contents.stop = "record out of sequence";
            break;
        }
        auto changes = parsePayload(payload, length);
        if (!changes) {
            contents.stop = "malformed record";
            break;
        }
        for (const auto& [key, value] : *changes) {
            apply(key, value);
        }
        ++expected;
        ++contents.records;
        at += kRecordHeaderSize + length;
        contents.end = at;
    }
    return contents;
}

// Opens nothing yet. The capacity is raised to hold at least the header and one record head.
SettingsJournal::SettingsJournal(std::string path, std::size_t capacity)
    : m_path(std::move(path)), m_capacity(std::max(capacity, kHeaderSize + kRecordHeaderSize))
{
}

SettingsJournal::~SettingsJournal()
{
    close();
}

void SettingsJournal::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void SettingsJournal::adopt(const Base& base, const Contents& contents)
{
    close();
    m_base = base;
    m_continues =
        contents.header == Contents::Header::Valid && (contents.matchesBase || contents.overDamagedBase);
    m_generation = m_continues ? contents.generation : 0;
    m_records = m_continues ? contents.records : 0;
    m_nextSequence = m_records + 1;
    m_end = m_continues ? contents.end : kHeaderSize;
    m_appended = 0;
}

bool SettingsJournal::prepare()
{
    if (m_fd < 0) {
        bool created = false;
        // Non-blocking, so that a FIFO put there cannot hang the game; it is refused below.
        int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT) {
            // A first commit may come before anything made the data folder.
            FileUtils::createDirectory(folderOf(m_path));
            fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            created = fd >= 0;
            m_continues = false;
        }
        if (fd < 0) {
            fail("cannot open");
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            errno = EINVAL;
            fail("not a regular file");
            ::close(fd);
            return false;
        }
        // Zeros up to the capacity, synced once, so that appends never change the file's size.
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        if (size < m_capacity) {
            static const std::string zeros(64 * 1024, '\0');
            for (std::uint64_t at = size; at < m_capacity;) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), m_capacity - at));
                if (!pwriteAll(fd, zeros.data(), n, at)) {
                    fail("cannot fill");
                    ::close(fd);
                    return false;
                }
                at += n;
            }
            if (FileUtils::syncToDisk(fd) != 0) {
                fail("cannot sync");
                ::close(fd);
                return false;
            }
        } else {
            m_capacity = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxFileSize));
        }
        if (created) {
            const int dirFd = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd >= 0) {
                FileUtils::syncToDisk(dirFd);
                ::close(dirFd);
            }
        }
        m_fd = fd;
    }
    if (!m_continues) {
        const std::uint64_t generation = newGeneration();
        std::string header;
        encodeHeader(generation, m_base, header);
        if (!pwriteAll(m_fd, header.data(), header.size(), 0) || ::fdatasync(m_fd) != 0) {
            fail("cannot write its header");
            return false;
        }
        m_generation = generation;
        m_continues = true;
        m_nextSequence = 1;
        m_end = kHeaderSize;
        m_records = 0;
    }
    return true;
}

void SettingsJournal::fail(const char* what)
{
    // The store reports it (once while it stays the same); meanwhile every commit writes the whole file.
    m_problem = std::string(what) + " (" + std::strerror(errno) + ")";
}

SettingsJournal::Append SettingsJournal::append(const Changes& changes, BeforeWrite beforeWrite)
{
    if (!prepare()) {
        return Append::Failed;
    }
    encodeRecord(m_generation, m_nextSequence, changes, m_record);
    if (m_record.size() > m_capacity - m_end) {
        return Append::NoRoom;
    }
    if (beforeWrite != nullptr) {
        beforeWrite(m_fd, m_end, m_record);
    }
    if (!pwriteAll(m_fd, m_record.data(), m_record.size(), m_end) || ::fdatasync(m_fd) != 0) {
        // Whatever part of the record reached the file fails its checksum: the journal reads as before.
        fail("cannot append");
        return Append::Failed;
    }
    m_problem.clear();
    m_end += m_record.size();
    ++m_nextSequence;
    ++m_records;
    ++m_appended;
    return Append::Done;
}

bool SettingsJournal::reset(const Base& base)
{
    m_base = base;
    m_continues = false;
    m_records = 0;
    m_appended = 0;
    m_end = kHeaderSize;
    if (m_fd < 0 && ::access(m_path.c_str(), F_OK) != 0) {
        return true; // made on the first append
    }
    const bool ok = prepare();
    if (ok) {
        m_problem.clear();
    }
    return ok;
}

} // namespace ke
