// The file loader: package and writable folders, search paths, raw reads and folder helpers.
#include "engine/io/FileUtils.h"

#ifdef __EMSCRIPTEN__
#include "engine/io/WebPackage.h"
#endif

#include "engine/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ke {

namespace {

// A function-local static is built on first use, so the loader does not depend on the start-up
// order of other globals. getInstance fills this slot and destroyInstance empties it.
std::unique_ptr<FileUtils>& instanceSlot()
{
    static std::unique_ptr<FileUtils> instance;
    return instance;
}

// Folders are kept absolute: a relative one would be read against whatever the working folder is
// at the time of each lookup, and a relative writable folder is taken for a package path by the
// search-path rules (a downloaded pack in it would not be found).
std::string absoluteFolder(const std::string& dir)
{
    if (dir.empty() || dir.front() == '/')
        return dir;
    std::error_code ec;
    // Resolves against the working folder of this moment. lexically_normal then folds "." and ".."
    // by text alone, without looking at symbolic links: "save/../data" set while in /home/p
    // becomes "/home/p/data".
    std::filesystem::path full = std::filesystem::absolute(dir, ec);
    if (ec) {
        ke::Log::warning("files: cannot make folder '%s' absolute: %s", dir.c_str(), ec.message().c_str());
        return dir;
    }
    return full.lexically_normal().string();
}

// An empty folder stays empty. As a search path it means the package root, and turning it into "/"
// would make every name looked up under it absolute.
std::string withTrailingSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

std::string defaultWritablePath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // XDG base-directory rules: a relative value is to be ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        return withTrailingSlash(xdg) + "kelvane/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return withTrailingSlash(home) + ".local/share/kelvane/";
    }
    return "./kelvane-data/";
}

// Follows symbolic links, so a link to a regular file counts as one. S_IFMT masks off the
// permission bits before the comparison; a path that cannot be examined gives false.
bool statIs(const std::string& path, mode_t kind)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Needs a non-null mode, which getFileData checks first. "rb" passes, while "r+" is refused
// because the plus sign also asks for writing.
bool isReadMode(const char* mode)
{
    return mode[0] == 'r' && std::strchr(mode, '+') == nullptr && std::strchr(mode, 'w') == nullptr &&
           std::strchr(mode, 'a') == nullptr;
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    std::unique_ptr<FileUtils>& slot = instanceSlot();
    if (!slot) {
        // Plain new is used because the constructor is private and std::make_unique could not
        // reach it.
        slot.reset(new FileUtils());
    }
    return slot.get();
}

// Pointers handed out earlier by getInstance dangle after this, so callers must fetch the instance
// again.
void FileUtils::destroyInstance() { instanceSlot().reset(); }

// The single empty entry stands for the package root. With no entries at all, isDirectoryExist
// would find no relative folder.
FileUtils::FileUtils() : m_packagePath("./"), m_searchPaths{""} {}

void FileUtils::setPackagePath(const std::string& dir)
{
    m_packagePath = dir.empty() ? std::string("./") : withTrailingSlash(dir);
}

void FileUtils::setWritablePath(const std::string& dir)
{
    // An empty dir passes through both helpers unchanged, and getWritablePath below then picks the
    // default folder. The ready flag must be cleared before that call, or the new folder would not
    // be created.
    m_writablePath = withTrailingSlash(absoluteFolder(dir));
    m_writableReady = false;
    getWritablePath();
}

const std::string& FileUtils::getWritablePath()
{
    if (m_writablePath.empty()) {
        m_writablePath = defaultWritablePath();
    }
    if (!m_writableReady) {
        // The game opens files in this folder with plain fopen: it has to exist.
        m_writableReady = createDirectory(m_writablePath, 0700);
        // On failure the flag stays false, so the next call tries again. The path is returned
        // either way, so a caller cannot tell from the result that the folder is absent.
        if (!m_writableReady) {
            Log::error("file: cannot create the writable folder %s (%s)", m_writablePath.c_str(),
                       std::strerror(errno));
        }
    }
    return m_writablePath;
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    // The slash is added before the search so that "hd" and "hd/" count as the same folder. With
    // the list "", "hd/", adding "hd" at the front gives "hd/", ""; adding it at the back changes
    // nothing.
    std::string dir = withTrailingSlash(path);
    auto it = std::find(m_searchPaths.begin(), m_searchPaths.end(), dir);
    if (it != m_searchPaths.end()) {
        if (!front) {
            return;
        }
        m_searchPaths.erase(it);
    }
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), dir);
    } else {
        m_searchPaths.push_back(dir);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    m_searchPaths.clear();
    for (const std::string& p : paths) {
        // Going through addSearchPath adds the slashes and drops repeats, the first occurrence
        // keeping its place.
        addSearchPath(p, false);
    }
}

bool FileUtils::isContainedName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // Compares whole parts between slashes, so "a/../b" is refused at its second part but "a..b"
    // passes. For the last part, end is clamped to the length, which puts start one past it and
    // ends the loop.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool FileUtils::isPackagePath(const std::string& fullPath) { return !isAbsolutePath(fullPath); }

std::string FileUtils::fileSystemPath(const std::string& fullPath) const
{
    if (isAbsolutePath(fullPath)) {
        return fullPath;
    }
#ifdef __EMSCRIPTEN__
    // In the browser part of the package may still be on its way.
    web::awaitPackageFile(fullPath);
#endif
    // Plain joining works because m_packagePath is kept ending in '/'.
    return m_packagePath + fullPath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty() || isAbsolutePath(name)) {
        return name;
    }
    for (const std::string& dir : m_searchPaths) {
        // The candidate is returned as joined here, not as the file system path that was tested:
        // with "hd/" and "a.png" the result is "hd/a.png", still a package path. An absolute
        // search folder yields an absolute path.
        std::string candidate = dir + name;
        if (statIs(fileSystemPath(candidate), S_IFREG)) {
            return candidate;
        }
    }
    return name;
}

bool FileUtils::isFileExist(const std::string& path) const
{
    if (path.empty()) {
        return false;
    }
    return statIs(fileSystemPath(fullPathForFilename(path)), S_IFREG);
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
    if (path.empty()) {
        return false;
    }
    if (isAbsolutePath(path)) {
        return statIs(path, S_IFDIR);
    }
    for (const std::string& dir : m_searchPaths) {
        if (statIs(fileSystemPath(dir + path), S_IFDIR)) {
            return true;
        }
    }
    return false;
}

long long FileUtils::getFileSize(const std::string& fullPath) const
{
    struct stat st {};
    if (fullPath.empty() || ::stat(fileSystemPath(fullPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

std::optional<std::vector<unsigned char>> FileUtils::readFile(const std::string& fullPath) const
{
    if (fullPath.empty()) {
        return std::nullopt;
    }
    std::string path = fileSystemPath(fullPath);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    // Checks the descriptor already open, so the answer concerns the very file being read. A
    // folder can be opened read-only too, and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<unsigned char> data;
    data.reserve(static_cast<size_t>(st.st_size));
    // Read to the end rather than trusting the size: the file may grow or shrink meanwhile.
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the call before any data arrived, so the read is simply
            // repeated.
            if (errno == EINTR) {
                continue;
            }
            Log::warning("file: read error in %s (%s)", path.c_str(), std::strerror(errno));
            ::close(fd);
            // Bytes gathered so far are dropped, so a caller gets the whole file or nothing, not a
            // truncated one.
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    return data;
}

void FileUtils::setFileDataHook(FileDataHook hook) { m_hook = std::move(hook); }

bool FileUtils::loadBytes(const std::string& name, const char* mode, std::vector<unsigned char>& out)
{
    out.clear();
    if (m_hook) {
        // Copy: the hook may replace itself while it runs.
        FileDataHook hook = m_hook;
        // The hook sees the unresolved name. An empty answer is still final: the load fails
        // without trying the files, and only std::nullopt falls through to them.
        if (std::optional<std::vector<unsigned char>> served = hook(name, mode)) {
            out = std::move(*served);
            if (out.empty()) {
                Log::warning("file: %s is served empty", name.c_str());
            }
            return !out.empty();
        }
    }
    std::string fullPath = fullPathForFilename(name);
    std::optional<std::vector<unsigned char>> data = readFile(fullPath);
    if (!data || data->empty()) {
        Log::warning("file: cannot read %s (%s)", name.c_str(),
                     data ? "empty file" : fileSystemPath(fullPath).c_str());
        return false;
    }
    out = std::move(*data);
    return true;
}

bool FileUtils::readAll(const std::string& name, std::vector<unsigned char>& out)
{
    out.clear();
    return !name.empty() && loadBytes(name, "rb", out);
}

std::vector<unsigned char> FileUtils::readAll(const std::string& name)
{
    std::vector<unsigned char> out;
    readAll(name, out);
    return out;
}

std::string FileUtils::getStringFromFile(const std::string& name)
{
    std::vector<unsigned char> data = readAll(name);
    return std::string(data.begin(), data.end());
}

unsigned char* FileUtils::getFileData(const std::string& name, const char* mode, size_t* size)
{
    if (size != nullptr) {
        *size = 0;
    }
    if (name.empty() || mode == nullptr || mode[0] == '\0') {
        return nullptr;
    }
    if (!isReadMode(mode)) {
        Log::error("file: open mode \"%s\" for %s is not a read mode, refused", mode, name.c_str());
        return nullptr;
    }
    std::vector<unsigned char> data;
    if (!loadBytes(name, mode, data)) {
        return nullptr;
    }
    // loadBytes succeeds only with at least one byte, so the size is not zero here. The buffer
    // holds exactly that many bytes, with no terminating NUL for callers that treat it as text.
    auto* buffer = static_cast<unsigned char*>(std::malloc(data.size()));
    if (buffer == nullptr) {
        Log::error("file: out of memory reading %s", name.c_str());
        return nullptr;
    }
    std::memcpy(buffer, data.data(), data.size());
    if (size != nullptr) {
        *size = data.size();
    }
    return buffer;
}

std::optional<std::vector<std::string>> FileUtils::listDirectory(const std::string& path)
{
    // The path goes straight to the system, without search paths or the package folder, so a
    // relative one is read against the working folder.
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

int FileUtils::syncToDisk(int fd)
{
#ifdef __EMSCRIPTEN__
    (void)fd;
    return 0;
#else
    return ::fsync(fd);
#endif
}

bool FileUtils::createDirectory(const std::string& path, unsigned mode)
{
    if (path.empty()) {
        return false;
    }
    // Create each missing component in turn; an existing folder is fine, an existing file is not.
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash. "/home/p/" gives "/home", then
        // "/home/p", then the whole string, which is skipped because it ends in '/'.
        size_t next = path.find('/', pos + 1);
        partial = path.substr(0, next);
        pos = next;
        if (partial.empty() || partial == "/" || partial.back() == '/') {
            continue;
        }
        // mkdir reports EEXIST for a file as well as a folder, hence the check after the loop. On
        // other failures errno is left as mkdir set it, and getWritablePath logs it.
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return false;
        }
    }
    // Every part exists now; when the last is no folder, say so (not the mkdir's "exists").
    if (!statIs(path, S_IFDIR)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool FileUtils::removePath(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    // A path that does not exist is no error for remove_all, so removing it twice succeeds both
    // times. After a failure, part of the content may already be gone.
    std::filesystem::remove_all(path, ec);
    if (ec) {
        Log::warning("file: cannot remove %s (%s)", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace ke
