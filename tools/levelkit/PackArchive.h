// A downloaded pack as the game receives it: the entries of a zip archive in archive order, read
// through minizip, with the checks the game's downloader and presence tests rely on.
#pragma once

#include "tools/levelkit/PictureCodec.h"

#include <map>
#include <string>
#include <vector>

namespace levelkit {

class PackArchive final {
public:
    /** Reads every entry of the archive; false with a reason when it cannot be read. */
    bool load(const std::string& path, std::string* error = nullptr);

    /** Entry names in archive order. */
    const std::vector<std::string>& names() const { return m_names; }
    /** The data of a file entry, or nullptr. */
    const Bytes* file(const std::string& name) const;

    /**
     * The structure the game needs from a pack unpacked into its download folder: the first entry
     * is the pack's folder, every folder comes before the entries inside it, nothing lies outside
     * the folder, and a listing of the folder ("." and ".." counted) holds at least entriesNeeded
     * entries. Returns one line per problem.
     */
    std::vector<std::string> checkStructure(const std::string& folder, int entriesNeeded) const;
    /** Number of entries a directory listing of folder would give once unpacked, "." and ".." included. */
    int listingSize(const std::string& folder) const;

private:
    std::vector<std::string> m_names;
    std::map<std::string, Bytes> m_files;
};

} // namespace levelkit
