// A fresh folder for one test, removed when the test ends.
#include "ScopedTempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// Makes a uniquely named folder with mkdtemp and deletes the whole tree in the destructor.
// Construction either yields a usable folder or throws, so the other methods can rely on m_path.
ScopedTempDir::ScopedTempDir(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp rewrites the X's in its argument, which has to be a writable, null-terminated
    // buffer.
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    m_path = buf.data();
}

ScopedTempDir::~ScopedTempDir()
{
    // Errors go into ec throughout, because an exception leaving a destructor would end the test
    // process.
    std::error_code ec;
    // Tests may leave read-only folders behind; give them back write permission first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator yields a folder before it steps into it, so the added permission is there
        // in time. Symlinks are passed over because permissions() would follow them to their
        // target.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

bool ScopedTempDir::write(const std::string& name, const std::string& content) const
{
    std::filesystem::path p = file(name);
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::string ScopedTempDir::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
