// Builds the whole level content set: draws every level on worker threads and writes the
// packaged JPEG pictures, the level and race packs, the record lists, the version file and the
// level facts beside them. A level whose base picture comes out like an earlier one's is drawn
// again from another stream. Files whose bytes did not change are left alone, so a rebuild
// touches nothing it need not.
#pragma once

#include "tools/levelgen/LevelGenerator.h"

#include <cstdint>
#include <string>

struct BuildOptions {
    std::string packageDir;
    std::string serverDir;
    /** The level facts file (LevelFacts); empty: beside the package folder. */
    std::string factsPath;
    std::uint64_t seed = 1;
    int jobs = 1;
    bool quiet = false;
};

struct BuildStats {
    int filesWritten = 0;
    int filesUnchanged = 0;
    std::uint64_t packageBytes = 0;
    std::uint64_t serverBytes = 0;
    /** Levels drawn again because their base picture was too like an earlier one. */
    int redrawn = 0;
};

class ContentBuilder final {
public:
    explicit ContentBuilder(BuildOptions options);
    /** Builds everything; false (with the reason logged) when a level or a file failed. */
    bool run();
    const BuildStats& stats() const { return m_stats; }

    /** Writes data to path unless the file already holds exactly these bytes; false on failure. */
    static bool writeIfChanged(const std::string& path, const levelkit::Bytes& data, bool* written = nullptr);

private:
    bool write(const std::string& path, const levelkit::Bytes& data, bool server);
    bool writeZip(const std::string& path, const std::string& folder,
                  const std::vector<std::pair<std::string, levelkit::Bytes>>& files);

    BuildOptions m_options;
    BuildStats m_stats;
    std::uint64_t m_digest = 0xCBF29CE484222325ull;
};
