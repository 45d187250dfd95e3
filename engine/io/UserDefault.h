// The settings store: string keys to string values, kept in settings.plist and its journal,
// committed durably once per frame.
#pragma once

#include "engine/io/SettingsJournal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ke {

/**
 * Durable key-value settings. Values live in memory; flush() writes the whole store to
 * `<data dir>/settings.plist` (an XML property list whose root dict holds only strings) by writing
 * a temporary file in the same folder, syncing it, renaming it over the old file and syncing the
 * folder: after a crash or power cut the file is either the old or the new one, complete.
 *
 * Changes mark the store dirty; commit() makes the changes since the last commit durable as one
 * record appended to the journal beside the file ("settings.plist.journal", see SettingsJournal),
 * which costs one data sync. When the journal is full (or cannot be written) a commit writes the
 * whole file instead and empties the journal; so does the end of a store that committed anything,
 * so that after a clean end settings.plist alone holds everything. Loading reads the file and then
 * the journal's records that continue it.
 *
 * The director commits the shared store once at the end of every frame (commitAtFrameEnd), so all
 * the writes of one frame reach the disk together or not at all. Moments after which the process
 * may not run another frame (the background, quitting, handing control to the host) commit at once
 * (commitNow).
 *
 * A file that is damaged (no longer well-formed) is read entry by entry: every entry that still
 * reads is kept, a copy of the file is kept as "settings.plist.damaged-<time>" with a log line, and
 * what was read replaces the file at once. A file that cannot be read, holds no entry that reads,
 * or is no regular file (a FIFO, a folder) is moved aside the same way, and the store starts empty.
 * A journal whose file was damaged in place after it was begun is applied over what was read (see
 * SettingsJournal). Entries it cannot hold as text (an array, a dict) are dropped from memory, and
 * a copy of the file is kept the same way first, so nothing is lost. Something else in the way of
 * the temporary file (a folder named settings.plist.tmp) is moved aside too.
 *
 * A failure to save is logged once with its reason, and again only when the reason changes or
 * saving works again.
 *
 * Main thread only. Keys and values are text; a NUL byte ends them.
 */
class UserDefault final {
public:
    /** The file name inside the data folder. */
    static constexpr const char* kFileName = "settings.plist";

    /**
     * The shared store, loaded on first use from the folder given to setDataDirectory, or else
     * from the file loader's writable folder.
     */
    static UserDefault* getInstance();
    /** Flushes (when changed) and drops the shared store; the next getInstance loads again. */
    static void destroyInstance();
    /** Points the shared store at another folder (dropping the current one, as destroyInstance). */
    static void setDataDirectory(const std::string& dir);

    /**
     * The end of a frame: writes the shared store when it holds changes. After a failed write it
     * waits for the next change before it tries again (a full disk is not retried every frame).
     * Does not create the shared store.
     */
    static void commitAtFrameEnd();
    /**
     * Writes the shared store's changes now (before the app goes to the background, quits or hands
     * control to the host for something that may end the process). True when nothing was pending
     * or the write succeeded. Does not create the shared store.
     */
    static bool commitNow();
    /** Completed commits of every store in this process (the web build copies its data folder after one). */
    static unsigned long long totalCommits() { return s_totalCommits; }

    /**
     * The keys of a store, as read from its file, whose entries show damage (for the game: a tamper
     * guard that no longer matches its value, with that value). A file with such entries counts as
     * damaged, and when what was read of a damaged file replaces it these entries are left out.
     * Without a check, only a file that is no longer well-formed counts as damaged. Set it before
     * the first store is loaded.
     */
    using DamageCheck =
        std::function<std::vector<std::string>(const std::map<std::string, std::string>& values)>;
    static void setDamageCheck(DamageCheck check);

    /** The journal's name beside the file: "<file name>.journal". */
    static constexpr const char* kJournalSuffix = ".journal";

    /**
     * A store of its own over the file at `filePath` (tools, tests), its journal of at least
     * `journalCapacity` bytes beside it. Loads at once.
     */
    explicit UserDefault(const std::string& filePath,
                         std::size_t journalCapacity = SettingsJournal::kDefaultCapacity);
    /** Writes the whole file when there are changes or this store added to the journal. */
    ~UserDefault();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    void setStringForKey(const std::string& key, const std::string& value);

    /** The value's leading decimal integer (0 when it has none); the default when the key is absent. */
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    /** Stored as decimal text. */
    void setIntegerForKey(const std::string& key, int value);

    /** "true" and non-zero numbers read as true; the default when the key is absent. */
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    /** Stored as "true" or "false". */
    void setBoolForKey(const std::string& key, bool value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);
    /** Every key, in byte order. */
    std::vector<std::string> keys() const;

    /**
     * Makes the changes since the last commit durable, together: one journal record, or the whole
     * file when the journal has no room or cannot be written. True when nothing was pending or it
     * worked; false (with a log line) when not even the whole file could be written, the changes
     * then stay in memory and the disk holds the last committed state.
     */
    bool commit();

    /**
     * Writes the whole store to its file atomically and empties the journal. False (with a log
     * line) when it could not; the disk then still holds the last committed state and the changes
     * stay in memory.
     */
    bool flush();

    const std::string& getFilePath() const { return m_filePath; }
    /** True when there are changes not yet committed. */
    bool isDirty() const { return m_dirty; }
    /** Completed commits since this store was made, journal records and whole writes (tests, benchmarks). */
    unsigned long long commitCount() const { return m_commits; }
    /** Completed writes of the whole file since this store was made (tests, benchmarks). */
    unsigned long long flushCount() const { return m_flushes; }
    /** Journal records that the file does not hold yet (tests). */
    std::uint64_t journalRecords() const { return m_journal.records(); }

private:
    void load();
    // Reads settings.plist into memory; `base` names what was there for the journal.
    void readFile(SettingsJournal::Base& base);
    // Applies the journal's records that continue the file just read (`base`).
    void loadJournal(const SettingsJournal::Base& base);
    void noteChange(const std::string& key, std::optional<std::string> value);
    // Renames (or, with keepOriginal, copies) `path` to a free "<path>.damaged-<time>" name.
    static std::string setAside(const std::string& path, bool keepOriginal);
    // Opens the temporary file for writing; moves aside whatever else holds its name. `error` is
    // the errno of the failure.
    int openTemporary(const std::string& temp, int& error);
    // The whole write; false with `problem` saying why.
    bool writeWhole(std::string& problem);
    // Logs how saving goes (`writeProblem` of the whole write, the journal's own), once per change.
    void report(const std::string& writeProblem);

    std::string m_filePath;
    std::map<std::string, std::string> m_values;
    SettingsJournal m_journal;
    // What changed since the last commit: the next journal record.
    SettingsJournal::Changes m_pending;
    // The text of the last write, reused so a commit does not allocate.
    std::string m_xml;
    bool m_dirty = false;
    // Bumped by every change; a failed write remembers the revision it could not save.
    unsigned long long m_revision = 0;
    unsigned long long m_failedRevision = ~0ULL;
    unsigned long long m_flushes = 0;
    static inline unsigned long long s_totalCommits = 0;
    unsigned long long m_commits = 0;
    // The last failure logged ("" while saving works).
    std::string m_reported;
    // Where a damaged file was copied at load ("" when none), and whether what was read of it must
    // replace it.
    std::string m_keptAside;
    bool m_rewrite = false;
    // The file was not well-formed and was read entry by entry.
    bool m_recovered = false;
};

} // namespace ke
