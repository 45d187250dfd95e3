// Race package listing of the content folder.
#include "server/RaceCatalogue.h"

#include "server/ActivityConfig.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace kserver {

// Answers which race packages exist for a mode by matching the folder's file names against the
// names packName() builds. packages() takes the mutex and calls rescanIfChanged(), which rebuilds
// the per-mode lists only when the folder's modification time differs from the remembered one. An
// empty content root leaves the folder path empty, which the rescan treats as no content.
RaceCatalogue::RaceCatalogue(std::string contentRoot)
    : m_folder(contentRoot.empty() ? std::string() : contentRoot + "/quillbrook")
{
}

std::string RaceCatalogue::packName(int mode, int package)
{
    // Only package 0 starts at 1; the others start at a multiple of ten, so package 1 gives 10_20.
    const int first = package == 0 ? 1 : 10 * package;
    const int last = 10 * package + 10;
    return std::string("png_") + ActivityConfig::modeCode(mode) + "_" + std::to_string(first) + "_" +
           std::to_string(last);
}

// The caller must hold m_mutex: the lists and the stamp are rewritten here without locking.
void RaceCatalogue::rescanIfChanged()
{
    struct stat st{};
    if (m_folder.empty() || ::stat(m_folder.c_str(), &st) != 0) {
        for (auto& list : m_packages) {
            list.clear();
        }
        m_scanned = false;
        return;
    }
    if (m_scanned && st.st_mtim.tv_sec == m_stamp.tv_sec && st.st_mtim.tv_nsec == m_stamp.tv_nsec) {
        return;
    }
    std::set<std::string> names;
    if (DIR* dir = ::opendir(m_folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            names.insert(entry->d_name);
        }
        ::closedir(dir);
    }
    for (int mode = 0; mode < ActivityConfig::kModeCount; ++mode) {
        m_packages[static_cast<size_t>(mode)].clear();
        for (int p = 0; p <= ActivityConfig::kMaxPackage; ++p) {
            if (names.count(packName(mode, p) + ".zip")) {
                m_packages[static_cast<size_t>(mode)].push_back(p);
            }
        }
    }
    // This time was read before the listing, so a file added during the listing normally shows as
    // a change on the next call.
    m_stamp = st.st_mtim;
    m_scanned = true;
}

std::vector<int> RaceCatalogue::packages(int mode)
{
    if (mode < 0 || mode >= ActivityConfig::kModeCount) {
        return {};
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    rescanIfChanged();
    return m_packages[static_cast<size_t>(mode)];
}

} // namespace kserver
