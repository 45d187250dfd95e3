// The settings store: loading (with damaged files set aside), the atomic flush and the per-frame commit.
#include "engine/io/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ke {

namespace {

std::unique_ptr<UserDefault>& instanceSlot()
{
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

UserDefault::DamageCheck& damageCheckSlot()
{
    static UserDefault::DamageCheck check;
    return check;
}

std::string& dataDirectorySlot()
{
    static std::string dir;
    return dir;
}

std::string parentFolder(const std::string& filePath)
{
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : filePath.substr(0, slash);
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Fault injection for the crash tests. KELVANE_SETTINGS_KILL_AT_COMMIT=N makes the process kill
// itself just before its Nth commit lands (the journal record's write, or the rename of a whole
// write), as a power cut at that moment would; KELVANE_SETTINGS_TEAR_AT_COMMIT=N writes and syncs
// the first half of the Nth journal record before it does (a whole write is killed before its rename).
enum class Fault { None, Kill, Tear };

Fault faultAtThisCommit()
{
    static const long killAt = [] {
        const char* text = std::getenv("KELVANE_SETTINGS_KILL_AT_COMMIT");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
    }();
    static const long tearAt = [] {
        const char* text = std::getenv("KELVANE_SETTINGS_TEAR_AT_COMMIT");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
    }();
    if (killAt <= 0 && tearAt <= 0) {
        return Fault::None;
    }
    static long commits = 0;
    ++commits;
    if (commits == killAt) {
        return Fault::Kill;
    }
    return commits == tearAt ? Fault::Tear : Fault::None;
}

void faultBeforeRename()
{
    if (faultAtThisCommit() != Fault::None) {
        ::raise(SIGKILL);
    }
}

void faultBeforeAppend(int fd, std::uint64_t offset, const std::string& record)
{
    switch (faultAtThisCommit()) {
    case Fault::None:
        return;
    case Fault::Tear:
        if (::pwrite(fd, record.data(), record.size() / 2, static_cast<off_t>(offset)) >= 0) {
            ::fdatasync(fd);
        }
        [[fallthrough]];
    case Fault::Kill:
        ::raise(SIGKILL);
    }
}

// What the journal continues once a settings file was moved aside: no file, or (when the move
// failed) one that cannot be read.
SettingsJournal::Base baseLeftAt(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT ? SettingsJournal::Base::of(nullptr)
                                                              : SettingsJournal::Base::unreadable();
}

std::string absoluteFile(const std::string& filePath)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(filePath, ec);
    return ec ? filePath : absolute.lexically_normal().string();
}

std::optional<std::string> readWholeFile(const std::string& path, int& error)
{
    // Non-blocking, so that a FIFO put there after the type check cannot hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        data.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    std::unique_ptr<UserDefault>& slot = instanceSlot();
    if (!slot) {
        std::string dir = dataDirectorySlot();
        if (dir.empty()) {
            dir = FileUtils::getInstance()->getWritablePath();
        }
        if (dir.back() != '/') {
            dir += '/';
        }
        slot = std::make_unique<UserDefault>(dir + kFileName);
    }
    return slot.get();
}

void UserDefault::destroyInstance()
{
    instanceSlot().reset();
}

void UserDefault::setDamageCheck(DamageCheck check)
{
    damageCheckSlot() = std::move(check);
}

void UserDefault::setDataDirectory(const std::string& dir)
{
    destroyInstance();
    dataDirectorySlot() = dir;
}

void UserDefault::commitAtFrameEnd()
{
    UserDefault* store = instanceSlot().get();
    if (store != nullptr && store->m_dirty && store->m_revision != store->m_failedRevision) {
        store->commit();
    }
}

bool UserDefault::commitNow()
{
    UserDefault* store = instanceSlot().get();
    return store == nullptr || store->commit();
}

UserDefault::UserDefault(const std::string& filePath, std::size_t journalCapacity)
    : m_filePath(absoluteFile(filePath)), m_journal(m_filePath + kJournalSuffix, journalCapacity)
{
    load();
}

UserDefault::~UserDefault()
{
    // A store that committed to the journal leaves the whole file behind, the journal empty.
    if (m_dirty || m_journal.appended() > 0) {
        flush();
    }
}

void UserDefault::load()
{
    m_values.clear();
    m_pending.clear();
    m_dirty = false;
    m_keptAside.clear();
    m_rewrite = false;
    m_recovered = false;
    SettingsJournal::Base base = SettingsJournal::Base::unreadable();
    readFile(base);
    loadJournal(base);
    if (m_rewrite) {
        // What was read back of a damaged file replaces it at once (its copy is kept aside), without
        // the entries that still show damage, and the journal goes on from the clean file.
        if (const DamageCheck& check = damageCheckSlot()) {
            for (const std::string& key : check(m_values)) {
                m_values.erase(key);
            }
        }
        m_dirty = true;
        if (flush()) {
            Log::info("settings: %s written again from what was read back", m_filePath.c_str());
        }
    }
}

void UserDefault::readFile(SettingsJournal::Base& base)
{
    // A temporary file left by a flush that was cut short is never the store: drop it. Anything
    // else under that name (a folder) would make every write fail: move it out of the way.
    std::string temp = m_filePath + ".tmp";
    struct stat st {};
    if (::lstat(temp.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            std::string aside = setAside(temp, false);
            Log::error("settings: %s is a folder, moved aside to %s", temp.c_str(), aside.c_str());
        } else if (::unlink(temp.c_str()) == 0) {
            Log::info("settings: removed %s left by an interrupted flush", temp.c_str());
        }
    }

    if (::stat(m_filePath.c_str(), &st) != 0 && errno == ENOENT) {
        base = SettingsJournal::Base::of(nullptr);
        Log::info("settings: no %s yet, starting empty", m_filePath.c_str());
        return;
    }
    // Only a regular file is a store: opening a FIFO would wait for a writer forever.
    if (!S_ISREG(st.st_mode)) {
        std::string aside = setAside(m_filePath, false);
        base = baseLeftAt(m_filePath);
        Log::error("settings: %s is not a regular file; moved aside to %s, starting empty",
                   m_filePath.c_str(), aside.c_str());
        return;
    }
    int error = 0;
    std::optional<std::string> text = readWholeFile(m_filePath, error);
    if (!text) {
        std::string aside = setAside(m_filePath, false);
        base = baseLeftAt(m_filePath);
        Log::error("settings: cannot read %s (%s); moved aside to %s, starting empty", m_filePath.c_str(),
                   std::strerror(error), aside.c_str());
        return;
    }
    base = SettingsJournal::Base::of(&*text);
    std::optional<ValueMap> dictionary = PlistReader::dictionaryFromBuffer(text->data(), text->size());
    if (!dictionary) {
        // Damage to a few bytes costs the entries they touch: every other entry is read one by one.
        size_t unreadable = 0;
        ValueMap recovered = PlistReader::recoverDictionary(text->data(), text->size(), unreadable);
        if (recovered.empty()) {
            std::string aside = setAside(m_filePath, false);
            base = baseLeftAt(m_filePath);
            Log::error(
                "settings: %s is damaged (not a property list with a dict at its root); moved aside to "
                "%s, starting empty",
                m_filePath.c_str(), aside.c_str());
            return;
        }
        m_keptAside = setAside(m_filePath, true);
        m_rewrite = true;
        m_recovered = true;
        Log::error("settings: %s is damaged; %zu entries read back one by one, %zu could not be read; the "
                   "damaged file is kept at %s",
                   m_filePath.c_str(), recovered.size(), unreadable, m_keptAside.c_str());
        dictionary = std::move(recovered);
    }
    bool dropped = false;
    for (auto& [key, value] : *dictionary) {
        if (value.isString() || value.isNumber()) {
            // A hand-edited <integer> or <true/> is kept as its text.
            m_values[key] = value.asString();
        } else {
            Log::error("settings: entry \"%s\" of %s is a %s, not text; dropped", key.c_str(),
                       m_filePath.c_str(), PlistValue::typeName(value.getType()));
            dropped = true;
        }
    }
    if (dropped && m_keptAside.empty()) {
        m_keptAside = setAside(m_filePath, true);
        Log::error("settings: the original %s is kept at %s", m_filePath.c_str(), m_keptAside.c_str());
    }
}

void UserDefault::loadJournal(const SettingsJournal::Base& base)
{
    const std::string& path = m_journal.path();
    SettingsJournal::Contents contents;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        m_journal.adopt(base, contents);
        return;
    }
    int error = 0;
    std::optional<std::string> bytes;
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= SettingsJournal::kMaxFileSize) {
        bytes = readWholeFile(path, error);
    }
    if (bytes) {
        // Damage shows as a file that had to be read entry by entry, or as entries the game's check
        // finds changed; only then may a journal of the file as it was be applied over it.
        const DamageCheck& check = damageCheckSlot();
        const bool damaged = m_recovered || (check && !check(m_values).empty());
        contents = SettingsJournal::read(
            bytes->data(), bytes->size(), base,
            [this](const std::string& key, const std::optional<std::string>& value) {
                if (value) {
                    m_values[key] = *value;
                } else {
                    m_values.erase(key);
                }
            },
            damaged);
    }
    if (!bytes || contents.header == SettingsJournal::Contents::Header::Damaged) {
        // Not a journal this store can read (a folder, a FIFO, damage): kept aside, never deleted.
        std::string aside = setAside(path, false);
        Log::error("settings: %s is not a readable journal; moved aside to %s", path.c_str(), aside.c_str());
        contents = {};
    } else if (contents.overDamagedBase) {
        // The file the journal continues, damaged in place: its records still hold the progress since.
        if (m_keptAside.empty()) {
            m_keptAside = setAside(m_filePath, true);
        }
        m_rewrite = true;
        Log::error("settings: %s differs in a few places from the file %s continues (damage); its %llu "
                   "commits applied over it, the damaged file is kept at %s",
                   m_filePath.c_str(), path.c_str(), static_cast<unsigned long long>(contents.records),
                   m_keptAside.c_str());
    } else if (contents.header == SettingsJournal::Contents::Header::Valid && !contents.matchesBase) {
        // Normal after a whole write that ended before the journal was emptied.
        Log::info("settings: %s continues another state of %s; not applied", path.c_str(),
                  m_filePath.c_str());
    } else if (contents.records > 0) {
        Log::info("settings: %llu commits applied from %s", static_cast<unsigned long long>(contents.records),
                  path.c_str());
    }
    m_journal.adopt(base, contents);
}

std::string UserDefault::setAside(const std::string& path, bool keepOriginal)
{
    char stamp[32] = "unknown";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    }
    std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    if (keepOriginal) {
        std::filesystem::copy_file(path, target, ec);
    } else {
        std::filesystem::rename(path, target, ec);
    }
    if (ec) {
        Log::error("settings: could not set %s aside as %s (%s)", path.c_str(), target.c_str(),
                   ec.message().c_str());
    }
    return target;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    auto it = m_values.find(key);
    if (it != m_values.end() && it->second == value) {
        return;
    }
    m_values[key] = value;
    noteChange(key, value);
}

void UserDefault::noteChange(const std::string& key, std::optional<std::string> value)
{
    m_pending[key] = std::move(value);
    m_dirty = true;
    ++m_revision;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return defaultValue;
    }
    return PlistValue(it->second).asInt();
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    setStringForKey(key, std::to_string(value));
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return defaultValue;
    }
    return PlistValue(it->second).asBool();
}

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    setStringForKey(key, value ? "true" : "false");
}

bool UserDefault::hasKey(const std::string& key) const
{
    return m_values.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key)
{
    if (m_values.erase(key) != 0) {
        noteChange(key, std::nullopt);
    }
}

std::vector<std::string> UserDefault::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_values.size());
    for (const auto& entry : m_values) {
        out.push_back(entry.first);
    }
    return out;
}

int UserDefault::openTemporary(const std::string& temp, int& error)
{
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    error = errno;
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            return fd;
        }
        ::close(fd);
        fd = -1;
        error = EINVAL;
    }
    // Something that is not our temporary file holds the name (a folder, a FIFO, a link): move it
    // aside once and try again, so that one stray entry does not make every save fail. (The reason
    // given is the open's, not that of the look that follows it.)
    struct stat st {};
    if (::lstat(temp.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::string aside = setAside(temp, false);
        Log::error("settings: %s was in the way of the temporary file; moved aside to %s", temp.c_str(),
                   aside.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        error = fd < 0 ? errno : 0;
    }
    return fd;
}

void UserDefault::report(const std::string& writeProblem)
{
    const std::string& journalProblem = m_journal.problem();
    std::string message;
    bool error = true;
    if (!writeProblem.empty()) {
        message = "settings: " + writeProblem +
                  "; not saved, the previous file is unchanged and the changes stay in memory";
        if (!journalProblem.empty()) {
            message += " (the journal " + m_journal.path() + " failed too: " + journalProblem + ")";
        }
    } else if (!journalProblem.empty()) {
        message = "settings: journal " + m_journal.path() + ": " + journalProblem +
                  "; committing whole files until it works";
        error = false;
    }
    // Once while the failure stays the same: a game that changes something every frame must not
    // fill the log with it.
    if (message == m_reported) {
        return;
    }
    if (message.empty()) {
        Log::info("settings: saving to %s works again", m_filePath.c_str());
    } else if (error) {
        Log::error("%s", message.c_str());
    } else {
        Log::warning("%s", message.c_str());
    }
    m_reported = message;
}

bool UserDefault::commit()
{
    if (!m_dirty) {
        return true;
    }
    if (m_journal.append(m_pending, &faultBeforeAppend) == SettingsJournal::Append::Done) {
        m_pending.clear();
        m_dirty = false;
        ++m_commits;
        ++s_totalCommits;
        report("");
        return true;
    }
    // No room left in the journal, or it cannot be written: the whole file holds the changes too.
    return flush();
}

bool UserDefault::flush()
{
    std::string problem;
    const bool ok = writeWhole(problem);
    report(problem);
    return ok;
}

bool UserDefault::writeWhole(std::string& problem)
{
    const unsigned long long revision = m_revision;
    std::string folder = parentFolder(m_filePath);
    if (!FileUtils::createDirectory(folder)) {
        problem = "cannot create the folder " + folder + " (" + std::strerror(errno) + ")";
        m_failedRevision = revision;
        return false;
    }
    PlistWriter::writeXml(m_values, m_xml);
    std::string temp = m_filePath + ".tmp";

    int error = 0;
    int fd = openTemporary(temp, error);
    if (fd < 0) {
        problem = "cannot create " + temp + " (" + std::strerror(error) + ")";
        m_failedRevision = revision;
        return false;
    }
    // The data must be on disk before the rename makes it the store.
    bool ok = writeAll(fd, m_xml) && FileUtils::syncToDisk(fd) == 0;
    error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        faultBeforeRename();
    }
    if (!ok || ::rename(temp.c_str(), m_filePath.c_str()) != 0) {
        if (ok) {
            error = errno;
        }
        problem = "writing " + m_filePath + " failed (" + std::strerror(error) + ")";
        ::unlink(temp.c_str());
        m_failedRevision = revision;
        return false;
    }
    // And the rename itself must be on disk before we call the flush done.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || FileUtils::syncToDisk(dirFd) != 0) {
        Log::warning("settings: cannot sync the folder %s (%s)", folder.c_str(), std::strerror(errno));
    }
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    // The file holds everything now; the journal's records are no longer needed.
    // (A journal that cannot be emptied names the file before this one: it is not read again.)
    m_journal.reset(SettingsJournal::Base::of(&m_xml));
    m_pending.clear();
    m_dirty = false;
    ++m_flushes;
    ++m_commits;
    ++s_totalCommits;
    return true;
}

} // namespace ke
