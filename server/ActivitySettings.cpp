// Activity configuration files and their copies in the store. A broken file is reported and the
// last good configuration stays in force; nothing here ever overwrites a file the studio wrote.
#include "server/ActivitySettings.h"

#include "server/ServerLog.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kserver {

namespace {

bool readWhole(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return static_cast<bool>(in) || in.eof();
}

// Writes through a temporary file and a rename, so a reader never sees half a file.
bool writeWhole(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool stampOf(const std::string& path, int64_t* stamp, int64_t* size)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    *stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    *size = static_cast<int64_t>(st.st_size);
    return true;
}

} // namespace

ActivitySettings::ActivitySettings(Store& store, const std::string& dataDir) : m_store(store), m_dataDir(dataDir) {}

void ActivitySettings::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Source* s : {&m_main, &m_test}) {
        const std::string path = m_dataDir + "/" + s->file;
        int64_t stamp = 0;
        int64_t size = 0;
        if (stampOf(path, &stamp, &size)) {
            syncFile(*s);
            continue;
        }
        // No file: show the studio what is in force, the store's copy or the default.
        std::string text;
        int64_t version = 0;
        bool found = false;
        const bool fromStore = m_store.readSetting(s->setting, &text, &version, &found) && found;
        if (!fromStore) {
            text = ActivityConfig::defaultText(s->test);
        }
        if (!writeWhole(path, text)) {
            ServerLog::error(std::string("activity: cannot write ") + path);
            continue;
        }
        ServerLog::info(std::string("activity: wrote ") + path + (fromStore ? " from the database" : " (defaults)"));
        if (fromStore) {
            // Already published: remember the file as seen, so it is not published again as "newer".
            stampOf(path, &s->fileStamp, &s->fileSize);
            s->fileSeen = true;
        } else {
            syncFile(*s);
        }
    }
}

void ActivitySettings::syncFile(Source& s)
{
    const std::string path = m_dataDir + "/" + s.file;
    int64_t stamp = 0;
    int64_t size = 0;
    if (!stampOf(path, &stamp, &size)) {
        if (s.fileSeen) {
            ServerLog::warning(std::string("activity: ") + path + " is gone; the configuration in the database stays");
        }
        s.fileSeen = false;
        return;
    }
    if (s.fileSeen && stamp == s.fileStamp && size == s.fileSize) {
        return;
    }
    s.fileSeen = true;
    s.fileStamp = stamp;
    s.fileSize = size;
    std::string text;
    ActivityConfig parsed;
    std::string error;
    if (!readWhole(path, &text)) {
        ServerLog::error(std::string("activity: cannot read ") + path);
        return;
    }
    if (!ActivityConfig::parse(text, &parsed, &error)) {
        ServerLog::error(std::string("activity: ") + path + " is not used: " + error);
        return;
    }
    if (!m_store.publishSetting(s.setting, text, stamp)) {
        ServerLog::error(std::string("activity: cannot store the configuration of ") + path);
        // Looked at again on the next request.
        s.fileSeen = false;
        return;
    }
    // A file older than what another server published (copied with its old time, say) loses.
    std::string stored;
    int64_t version = 0;
    bool found = false;
    if (m_store.readSetting(s.setting, &stored, &version, &found) && found && stored != text && version > stamp) {
        ServerLog::warning(std::string("activity: ") + path +
                           " is older than the configuration another server published; that one stays in force");
        return;
    }
    ServerLog::info(std::string("activity: ") + path + " read");
}

ActivityConfig ActivitySettings::current(bool test)
{
    Source& s = sourceOf(test);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        syncFile(s);
    }
    std::string text;
    int64_t version = 0;
    bool found = false;
    const bool read = m_store.readSetting(s.setting, &text, &version, &found);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!read || !found) {
        // The database failed (or holds nothing yet): the last configuration seen, else the default.
        if (!s.haveParsed) {
            ActivityConfig::parse(ActivityConfig::defaultText(test), &s.parsed, &text);
            s.haveParsed = true;
        }
        return s.parsed;
    }
    if (!s.haveParsed || text != s.parsedText) {
        ActivityConfig parsed;
        std::string error;
        if (ActivityConfig::parse(text, &parsed, &error)) {
            s.parsed = std::move(parsed);
            s.parsedText = text;
            s.haveParsed = true;
        } else {
            ServerLog::error(std::string("activity: the stored configuration \"") + s.setting +
                             "\" is not valid (" + error + "); using the previous one");
            if (!s.haveParsed) {
                ActivityConfig::parse(ActivityConfig::defaultText(test), &s.parsed, &error);
                s.haveParsed = true;
            }
        }
    }
    return s.parsed;
}

} // namespace kserver
