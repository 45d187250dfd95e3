// Writes generated files into the package folder, only when their bytes changed.
#include "OutputDir.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

// The root is kept as given, and each relative name passed to this class is resolved against it.
OutputDir::OutputDir(std::filesystem::path root)
    : m_root(std::move(root)) {}

// Compares sizes first, so a file whose length changed is never read. A missing file makes
// file_size set the error code, which counts as different and leads to a write.
static bool sameContent(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size != bytes.size()) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

// Comparing and writing run outside the lock, which guards the name list and counters. Calls that
// overlap in time must use different names, because the temporary name is built from the target
// name.
bool OutputDir::write(const std::string& relativeName, const std::vector<std::uint8_t>& bytes) {
    const auto path = m_root / relativeName;
    const bool same = sameContent(path, bytes);
    bool ok = true;
    if (!same) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        // Write next to the target and rename, so a reader never sees half a file.
        const auto tmp = path.string() + ".uigen-tmp";
        {
            // This inner block closes the stream before the rename below.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ok = static_cast<bool>(out);
        }
        if (ok) std::filesystem::rename(tmp, path, ec);
        if (!ok || ec) {
            std::fprintf(stderr, "uigen: cannot write %s\n", path.c_str());
            std::filesystem::remove(tmp, ec);
            ok = false;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names.push_back(relativeName);
    // A failed write raises neither counter.
    if (same) ++m_unchanged; else if (ok) ++m_written;
    return ok;
}

bool OutputDir::write(const std::string& relativeName, const std::string& text) {
    return write(relativeName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Works from the file upwards: for a/b/x.png it tries a/b, then a, and stops at the root or at the
// first folder it cannot remove. Errors are ignored.
void OutputDir::removeStale(const std::string& relativeName) {
    std::error_code ec;
    std::filesystem::remove(m_root / relativeName, ec);
    // Folders this tool emptied go too (remove() leaves a folder that still holds anything).
    for (auto dir = (m_root / relativeName).parent_path(); dir != m_root && dir.string().size() > m_root.string().size();
         dir = dir.parent_path())
        if (!std::filesystem::remove(dir, ec)) break;
}

int OutputDir::writtenCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

int OutputDir::unchangedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unchanged;
}

// Sorts a copy, so the result does not depend on the order in which writes finished.
std::vector<std::string> OutputDir::names() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto names = m_names;
    std::sort(names.begin(), names.end());
    return names;
}
