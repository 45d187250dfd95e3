// The file loader: application package, writable folder, search paths, whole-file reads, folders.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ke {

/**
 * Where files come from, and how they are read.
 *
 * Two kinds of full path: a file of the read-only application package is named by a path
 * *relative to the package folder* ("data/game.plist"), every other file by an absolute path
 * ("/home/p/.local/share/kelvane/tmpDir/a.kpz"). So "not absolute" means "package file"
 * everywhere, and `isPackagePath` only looks at the first character.
 *
 * Search paths are tried in order; a relative one names a folder inside the package, an absolute
 * one a folder of the file system. The default list is one entry, "" (the package root).
 *
 * Used on the main thread only.
 */
class FileUtils final {
public:
    /**
     * Serves a file before the loader looks for it: called with the requested name (as given to
     * getFileData / readAll) and the open mode. Return the bytes to serve them, std::nullopt to let
     * the loader go on as usual. It may call the loader itself (including readFile, which never
     * asks the hook).
     */
    using FileDataHook =
        std::function<std::optional<std::vector<unsigned char>>(const std::string& name, const char* mode)>;

    static FileUtils* getInstance();
    /** Forgets every setting (tests; the next getInstance starts afresh). */
    static void destroyInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // --- the two folders ---

    /** The read-only application package folder; a trailing '/' is added. Default: current folder. */
    void setPackagePath(const std::string& dir);
    const std::string& getPackagePath() const { return m_packagePath; }

    /**
     * The per-user writable folder, created (with its parents) when it is set or first asked for.
     * Default $XDG_DATA_HOME/kelvane/, or ~/.local/share/kelvane/. Always ends with '/'.
     */
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath();

    // --- search paths ---

    /**
     * Adds a folder to the search paths (a trailing '/' is added), at the front or the back.
     * A folder already in the list is moved rather than listed twice: the first listing decides,
     * so this finds exactly what a second listing would.
     */
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // --- resolution ---

    /**
     * The full path of `name`: an absolute name as it is; else the first search path under which the
     * file exists (package-relative or absolute, see the class comment); else `name` itself, which
     * then reads as a package file that does not exist.
     */
    std::string fullPathForFilename(const std::string& name) const;

    /** True for a full path of a package file (one that is not absolute). */
    static bool isPackagePath(const std::string& fullPath);
    static bool isAbsolutePath(const std::string& path);
    /**
     * Whether a file name that content names (a sheet's texture, a font's page) may be used:
     * relative, with no ".." part and no NUL, so that it resolves inside the folder of the file
     * that names it (the package or the writable folder), never elsewhere.
     */
    static bool isContainedName(const std::string& name);

    /** A full path (package-relative or absolute) as a path of the file system. */
    std::string fileSystemPath(const std::string& fullPath) const;

    /** Whether a regular file exists at `path` (a full path, or a name resolved first). */
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    /** Size in bytes of the file at a full path, or -1. */
    long long getFileSize(const std::string& fullPath) const;

    // --- reading ---

    /**
     * The whole content of `name` in a buffer allocated with malloc, which the caller frees with
     * free(); its length goes to `*size` (0 on failure). Asks the file hook first, then resolves
     * the name and reads the file. Returns nullptr, with a log line, when there is nothing to read
     * (an empty file included). Only read modes ("r", "rb", "rt") are accepted.
     */
    unsigned char* getFileData(const std::string& name, const char* mode, size_t* size);

    /** The same as getFileData into a vector; false when there is nothing to read. */
    bool readAll(const std::string& name, std::vector<unsigned char>& out);
    /** The same, by value; empty when there is nothing to read. */
    std::vector<unsigned char> readAll(const std::string& name);
    /** The content as text; empty when there is nothing to read. */
    std::string getStringFromFile(const std::string& name);

    /**
     * Reads a full path (package-relative or absolute) without the hook and without resolving:
     * the loader's own raw read, which a hook uses to read the file it has found. std::nullopt
     * when the file cannot be opened; an empty vector for an empty file.
     */
    std::optional<std::vector<unsigned char>> readFile(const std::string& fullPath) const;

    /** Installs the hook that serves files first (nullptr removes it). */
    void setFileDataHook(FileDataHook hook);

    // --- folders of the file system ---

    /**
     * The names in a folder as the system lists them, "." and ".." included, or std::nullopt when
     * the folder cannot be opened.
     */
    static std::optional<std::vector<std::string>> listDirectory(const std::string& path);
    /** Creates a folder and its missing parents with the given permissions (the umask applies). */
    static bool createDirectory(const std::string& path, unsigned mode = 0777);
    /**
     * Puts what was written through `fd` on the disk (fsync): 0 on success, else -1 with errno.
     * In the browser it does nothing and succeeds: the writable folder lives in memory and is
     * copied to the browser's storage after the frame that wrote it (there, fsync would copy the
     * whole folder each time, and waits for it, which a program that is exiting cannot do).
     */
    static int syncToDisk(int fd);
    /** Removes a file or a folder with everything in it; symbolic links are removed, not followed. */
    static bool removePath(const std::string& path);

private:
    FileUtils();

    // The hook's answer when it has one, else the resolved file; false (logged) when empty.
    bool loadBytes(const std::string& name, const char* mode, std::vector<unsigned char>& out);

    std::string m_packagePath;
    std::string m_writablePath;
    bool m_writableReady = false;
    std::vector<std::string> m_searchPaths;
    FileDataHook m_hook;
};

} // namespace ke
