// Zip archives written by a test (see ZipWriter.h).
#include "ZipWriter.h"

#include <zip.h>

#include <fstream>
#include <iterator>

namespace kt {

// Writes the archive to disk entry by entry, then reads the finished file back for its bytes; an
// archive that cannot be opened gives an empty string. packEntries supplies a list that a test can
// extend before passing it on.
std::string writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return "";
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        const bool folder = !e.name.empty() && e.name.back() == '/';
        zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, folder ? 0 : Z_DEFLATED,
                              folder ? 0 : Z_BEST_SPEED, 0);
        if (!folder && !e.data.empty()) zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the file must not be read before this.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<ZipEntry> packEntries(const std::string& folder, int files)
{
    std::vector<ZipEntry> entries{{folder + "/", ""}};
    // With folder "a" and two files, the list is "a/", "a/p0.kpz", "a/p1.kpz".
    for (int i = 0; i < files; ++i)
        entries.push_back({folder + "/p" + std::to_string(i) + ".kpz", "picture " + std::to_string(i)});
    return entries;
}

} // namespace kt
