// A studio's level pack as the normal levels' picture source (see CustomPack.h).
#include "gameplay/CustomPack.h"

#include "gameplay/LevelRecords.h"

#include "engine/base/Log.h"

#include <filesystem>
#include <system_error>

namespace {

// Folder of the open pack with its closing slash. Empty means that no pack is open, which is all
// active() tests. It is set together with s_levels in the last steps of open(), so a refused
// folder leaves the earlier source in place.
std::string s_folder;
int s_levels = 0;

std::string name(int level, int suffix)
{
    return "zc_" + std::to_string(level) + "_" + std::to_string(suffix) + ".kpz";
}

} // namespace

bool CustomPack::open(const std::string& folder, int levelNo, std::string* why)
{
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& reason) {
        ke::Log::warning("custom pack: %s", reason.c_str());
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    std::error_code error;
    const fs::path dir = fs::absolute(folder, error);
    if (error || !fs::is_directory(dir, error)) {
        return fail("\"" + folder + "\" is no folder");
    }
    int levels = 0;
    // Counting stops at the first incomplete pair. With zc_0 and zc_1 complete but zc_2_1.kpz
    // absent the count is 2, and pairs after the gap are not looked for.
    while (fs::is_regular_file(dir / name(levels, 0), error) && fs::is_regular_file(dir / name(levels, 1), error)) {
        ++levels;
    }
    if (levels == 0) {
        return fail("\"" + folder + "\" holds no level (zc_0_0.kpz and zc_0_1.kpz)");
    }
    if (!fs::is_regular_file(dir / kRecordList, error)) {
        return fail("\"" + folder + "\" has no " + kRecordList);
    }
    // The completeness rule of a downloaded pack: a listing of the folder, "." and ".." counted,
    // holds every picture and the record list.
    int listing = 2;
    for (auto it = fs::directory_iterator(dir, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        ++listing;
    }
    // Three levels need 2 * 3 + 3 = 9: six pictures, the record list and the two dot entries that
    // listing starts with.
    if (listing < 2 * levels + 3) {
        return fail("\"" + folder + "\" lists " + std::to_string(listing) + " entries, " +
                    std::to_string(2 * levels + 3) + " needed");
    }
    // The caller counts levels from 1, the file names from 0: level 1 is the pair zc_0_0 and
    // zc_0_1.
    if (levelNo < 1 || levelNo > levels) {
        return fail("\"" + folder + "\" holds levels 1 to " + std::to_string(levels) + ", not " + std::to_string(levelNo));
    }
    const std::string list = (dir / kRecordList).string();
    LevelRecords::forget();
    // The whole pack is checked, not just the level asked for, so one missing record refuses it
    // before s_folder changes.
    for (int level = 0; level < levels; ++level) {
        if (LevelRecords::record(list, recordKey(level)).empty()) {
            return fail("\"" + list + "\" has no record " + recordKey(level));
        }
    }
    s_folder = dir.string() + "/";
    s_levels = levels;
    ke::Log::info("custom pack: level %d of the %d levels of \"%s\"", levelNo, levels, s_folder.c_str());
    return true;
}

void CustomPack::close()
{
    s_folder.clear();
    s_levels = 0;
    LevelRecords::forget();
}

bool CustomPack::active()
{
    return !s_folder.empty();
}

const std::string& CustomPack::folder()
{
    return s_folder;
}

int CustomPack::levels()
{
    return s_levels;
}

std::string CustomPack::pictureFile(int level, int suffix)
{
    // Suffixes 1, 2 and 3 all end in "_1.kpz"; 0 alone names the original.
    return s_folder + name(level, suffix == 0 ? 0 : 1);
}

std::string CustomPack::recordFile()
{
    return s_folder + kRecordList;
}

std::string CustomPack::recordKey(int level)
{
    return "game_" + std::to_string(level) + "_0";
}
