// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

class ScopedTempDir final {
public:
    /** Creates a new folder under $TMPDIR (or /tmp) whose name starts with `prefix`. */
    explicit ScopedTempDir(const std::string& prefix = "kelvane-test");
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    /** The folder, without a trailing '/'. */
    const std::string& path() const { return m_path; }
    /** path() + "/" + name. */
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    /** Writes `content` to path()/name (creating folders on the way); false on failure. */
    bool write(const std::string& name, const std::string& content) const;
    /** The content of path()/name, or "" when it cannot be read. */
    std::string read(const std::string& name) const;

private:
    std::string m_path;
};
