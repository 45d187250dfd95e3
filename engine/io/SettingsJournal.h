// The settings journal: the changes of each commit appended to a pre-allocated file beside the
// settings file as one checksummed record, so that a commit costs one data sync, not a file replace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ke {

/**
 * The journal beside the settings file ("settings.plist.journal").
 *
 * Its header names the settings file it continues (whether it exists, its size, the CRC-32 of its
 * bytes and the CRC-32 of each seventh of them) and a random generation. Each record holds the changes of one
 * commit (keys set, keys deleted), its sequence number and a CRC-32 over the generation, the sequence and the
 * changes. Reading applies the records in order up to the first one that is incomplete, damaged, out of
 * sequence or of another generation: a record cut short by a crash is simply not there, and the
 * store shows the state after the commit before it. A journal whose header names another settings
 * file (the whole file was written after the journal's last record, or a copy was put back) holds
 * nothing for the file that is there and is ignored; unless the file there shows damage and is
 * that file damaged in place: of the same size, with at most kMaxDamagedParts of its sevenths
 * changed. Then the records are applied over what could be read of it, so that damage to the file
 * costs only the entries it touched, not the journal's progress as well. (A whole write that ended
 * before the journal was emptied leaves a file without damage: its journal is not applied.)
 *
 * The file is filled with zeros up to its capacity before the first record, so an append changes no
 * file size and its fdatasync needs no file-system journal commit. When the next record does not
 * fit, the owner writes the settings file whole and calls reset().
 *
 * Main thread only, like the store that owns it.
 */
class SettingsJournal final {
public:
    static constexpr std::size_t kHeaderSize = 64;
    static constexpr std::size_t kRecordHeaderSize = 16;
    static constexpr std::size_t kDefaultCapacity = 256 * 1024;
    /** A larger file is not a journal of this store (and is not read into memory). */
    static constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;

    /** The file is told apart in this many parts, each with a CRC-32 of its own. */
    static constexpr std::size_t kParts = 7;
    /** A file of the same size with at most this many parts changed is taken for a damaged copy. */
    static constexpr std::size_t kMaxDamagedParts = 2;

    /** Which settings file a journal continues. */
    struct Base {
        bool exists = false;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        /** The CRC-32 of each part (part i: bytes size*i/kParts up to size*(i+1)/kParts); all zero
         *  in a header written before parts were named. */
        std::array<std::uint32_t, kParts> parts{};
        /** The same file: presence, size and CRC (the parts follow from them). */
        bool operator==(const Base& other) const
        {
            return exists == other.exists && size == other.size && crc == other.crc;
        }
        /** This file damaged in place: another CRC, the same size, at most kMaxDamagedParts parts
         *  changed. */
        bool damagedCopyOf(const Base& named) const;

        /** The base of a settings file holding these bytes; nullptr: there is no settings file. */
        static Base of(const std::string* bytes);
        /** A settings file that could not be read: no journal continues it. */
        static Base unreadable();
    };

    /** The changes of one commit: the new value of each key, nullopt for a deleted key. */
    using Changes = std::map<std::string, std::optional<std::string>>;
    using Apply = std::function<void(const std::string& key, const std::optional<std::string>& value)>;

    /** What read() found. */
    struct Contents {
        enum class Header { Missing, Valid, Damaged };
        Header header = Header::Missing;
        bool matchesBase = false;
        /** The records were applied over a damaged copy of the file the header names. */
        bool overDamagedBase = false;
        std::uint64_t generation = 0;
        /** Records applied. */
        std::uint64_t records = 0;
        /** The offset after the last record applied (the header's end when none). */
        std::size_t end = kHeaderSize;
        /** Why reading stopped before zeros or the end of the file; empty when it did not. */
        std::string stop;
    };

    /**
     * Reads a journal's bytes. When its header continues `base`, or (with `fileDamaged`: the file's
     * entries show damage) names the file of which `base` is a damaged copy, calls `apply` for
     * every change of every good record, record by record in order (a record's changes only once the whole
     * record has been checked). Touches no file.
     */
    static Contents read(const char* data, std::size_t size, const Base& base, const Apply& apply,
                         bool fileDamaged = false);
    static void encodeHeader(std::uint64_t generation, const Base& base, std::string& out);
    static void encodeRecord(std::uint64_t generation, std::uint64_t sequence, const Changes& changes,
                             std::string& out);
    /** Appends to `out` a record around payload bytes as they are (tests and fuzzing). */
    static void appendRecord(std::uint64_t generation, std::uint64_t sequence, const char* payload,
                             std::size_t length, std::string& out);

    /** Called with the file, the offset and the bytes of a record just before it is written (fault
     * injection). */
    using BeforeWrite = void (*)(int fd, std::uint64_t offset, const std::string& record);

    /** A journal at `path` of at least `capacity` bytes. Opens nothing yet. */
    explicit SettingsJournal(std::string path, std::size_t capacity = kDefaultCapacity);
    ~SettingsJournal();

    SettingsJournal(const SettingsJournal&) = delete;
    SettingsJournal& operator=(const SettingsJournal&) = delete;

    /**
     * Takes what read() found in the file at start for the settings file `base`: later records go
     * after the last good one when it continues `base`, else the next append starts a new journal.
     */
    void adopt(const Base& base, const Contents& contents);

    enum class Append { Done, NoRoom, Failed };
    /**
     * Appends one record and syncs it. NoRoom when it does not fit (nothing written), Failed when the
     * file cannot be made or written (problem() says why); the journal then still reads as before.
     */
    Append append(const Changes& changes, BeforeWrite beforeWrite = nullptr);

    /**
     * Empties the journal after the settings file was written whole (its new base). A journal file
     * that does not exist is left so. False when the header could not be written: its old header
     * then names another settings file, so the old records are never read again either.
     */
    bool reset(const Base& base);

    const std::string& path() const { return m_path; }
    /** Records in the file that the settings file does not hold yet. */
    std::uint64_t records() const { return m_records; }
    /** Records this object appended since it was made or last reset. */
    std::uint64_t appended() const { return m_appended; }
    /** Why the last append or reset failed ("cannot open (Permission denied)"); empty once one worked. */
    const std::string& problem() const { return m_problem; }

private:
    // Opens (creating when needed) and fills the file to its capacity; writes a new header unless
    // the file's records continue the current base.
    bool prepare();
    void close();
    // Notes why the journal failed, with the reason errno gives.
    void fail(const char* what);

    std::string m_path;
    std::size_t m_capacity;
    int m_fd = -1;
    Base m_base;
    // True when the file's header and records (up to m_end) continue m_base.
    bool m_continues = false;
    std::uint64_t m_generation = 0;
    std::uint64_t m_nextSequence = 1;
    std::size_t m_end = kHeaderSize;
    std::uint64_t m_records = 0;
    std::uint64_t m_appended = 0;
    std::string m_problem;
    // The last record's bytes, reused so an append does not allocate.
    std::string m_record;
};

} // namespace ke
