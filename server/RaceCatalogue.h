// Which race packages the content folder holds for each mode ("quillbrook/png_<code>_<first>_<last>.zip"),
// so the weekly rotation only offers packs a player can download. The listing is read again
// whenever the folder changes.
#pragma once

#include <array>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace kserver {

class RaceCatalogue final {
public:
    /** `contentRoot` may be empty (no content: no packages). */
    explicit RaceCatalogue(std::string contentRoot);

    /** Package numbers of `mode` (0-8) that the content holds, ascending. */
    std::vector<int> packages(int mode);

    /** "png_qq_1_10" for mode 0 and package 0, "png_qq_20_30" for package 2 ... */
    static std::string packName(int mode, int package);

private:
    void rescanIfChanged();

    std::string m_folder;
    std::mutex m_mutex;
    bool m_scanned = false;
    timespec m_stamp{};
    std::array<std::vector<int>, 9> m_packages;
};

} // namespace kserver
