// Writes generated files into the package folder, only when their bytes changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

/**
 * The package folder is shared with other content tools, so this writer only ever touches the files
 * it is asked to write. Unchanged files keep their time stamps, which keeps later build steps quiet.
 */
class OutputDir final {
public:
    explicit OutputDir(std::filesystem::path root);

    /** Writes `bytes` to root/relativeName unless the file already holds exactly these bytes. */
    bool write(const std::string& relativeName, const std::vector<std::uint8_t>& bytes);
    bool write(const std::string& relativeName, const std::string& text);
    /** Removes a file this tool wrote in an earlier run and no longer writes. */
    void removeStale(const std::string& relativeName);

    const std::filesystem::path& root() const { return m_root; }
    int writtenCount() const;
    int unchangedCount() const;
    /** Every name written or confirmed in this run, sorted. */
    std::vector<std::string> names() const;

private:
    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_names;
    int m_written = 0;
    int m_unchanged = 0;
};
