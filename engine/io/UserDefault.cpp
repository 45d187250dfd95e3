// The settings store: loading (with damaged files set aside) and the atomic flush.
#include "engine/io/UserDefault.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

#include <cerrno>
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

std::optional<std::string> readWholeFile(const std::string& path, int& error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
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

void UserDefault::destroyInstance() { instanceSlot().reset(); }

void UserDefault::setDataDirectory(const std::string& dir)
{
    destroyInstance();
    dataDirectorySlot() = dir;
}

UserDefault::UserDefault(const std::string& filePath)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(filePath, ec);
    m_filePath = ec ? filePath : absolute.lexically_normal().string();
    load();
}

UserDefault::~UserDefault()
{
    if (m_dirty) {
        flush();
    }
}

void UserDefault::load()
{
    m_values.clear();
    m_dirty = false;

    // A temporary file left by a flush that was cut short is never the store: drop it.
    std::string temp = m_filePath + ".tmp";
    if (::unlink(temp.c_str()) == 0) {
        Log::info("settings: removed %s left by an interrupted flush", temp.c_str());
    }

    struct stat st {};
    if (::stat(m_filePath.c_str(), &st) != 0 && errno == ENOENT) {
        Log::info("settings: no %s yet, starting empty", m_filePath.c_str());
        return;
    }
    int error = 0;
    std::optional<std::string> text = readWholeFile(m_filePath, error);
    if (!text) {
        std::string aside = setAside(false);
        Log::error("settings: cannot read %s (%s); moved aside to %s, starting empty", m_filePath.c_str(),
                   std::strerror(error), aside.c_str());
        return;
    }
    std::optional<ValueMap> dictionary = PlistReader::dictionaryFromBuffer(text->data(), text->size());
    if (!dictionary) {
        std::string aside = setAside(false);
        Log::error("settings: %s is damaged (not a property list with a dict at its root); moved aside to "
                   "%s, starting empty",
                   m_filePath.c_str(), aside.c_str());
        return;
    }
    bool dropped = false;
    for (auto& [key, value] : *dictionary) {
        if (value.isString() || value.isNumber()) {
            // A hand-edited <integer> or <true/> is kept as its text.
            m_values[key] = value.asString();
        } else {
            Log::error("settings: entry \"%s\" of %s is a %s, not text; dropped", key.c_str(), m_filePath.c_str(),
                       PlistValue::typeName(value.getType()));
            dropped = true;
        }
    }
    if (dropped) {
        std::string copy = setAside(true);
        Log::error("settings: the original %s is kept at %s", m_filePath.c_str(), copy.c_str());
    }
}

std::string UserDefault::setAside(bool keepOriginal)
{
    char stamp[32] = "unknown";
    std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    }
    std::string base = m_filePath + ".damaged-" + stamp;
    std::string target = base;
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    if (keepOriginal) {
        std::filesystem::copy_file(m_filePath, target, ec);
    } else {
        std::filesystem::rename(m_filePath, target, ec);
    }
    if (ec) {
        Log::error("settings: could not set %s aside as %s (%s)", m_filePath.c_str(), target.c_str(),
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
    m_dirty = true;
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

void UserDefault::setBoolForKey(const std::string& key, bool value) { setStringForKey(key, value ? "true" : "false"); }

bool UserDefault::hasKey(const std::string& key) const { return m_values.count(key) != 0; }

void UserDefault::deleteValueForKey(const std::string& key)
{
    if (m_values.erase(key) != 0) {
        m_dirty = true;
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

bool UserDefault::flush()
{
    std::string folder = parentFolder(m_filePath);
    if (!FileUtils::createDirectory(folder)) {
        Log::error("settings: cannot create the folder %s (%s); not saved", folder.c_str(), std::strerror(errno));
        return false;
    }
    std::string xml = PlistWriter::toXml(m_values);
    std::string temp = m_filePath + ".tmp";

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::error("settings: cannot create %s (%s); not saved", temp.c_str(), std::strerror(errno));
        return false;
    }
    // The data must be on disk before the rename makes it the store.
    bool ok = writeAll(fd, xml) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok || ::rename(temp.c_str(), m_filePath.c_str()) != 0) {
        if (ok) {
            error = errno;
        }
        Log::error("settings: writing %s failed (%s); the previous file is unchanged", m_filePath.c_str(),
                   std::strerror(error));
        ::unlink(temp.c_str());
        return false;
    }
    // And the rename itself must be on disk before we call the flush done.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        Log::warning("settings: cannot sync the folder %s (%s)", folder.c_str(), std::strerror(errno));
    }
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    m_dirty = false;
    return true;
}

} // namespace ke
