// One weekly-race activity as the studio configures it ("activity.json" and "activity-test.json" in
// the data folder): its texts, window, modes, race packages and the lock after a mode was cleared.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kserver {

struct ActivityConfig {
    std::string id;      // "" : the date of the window's start, YYYYMMDD
    std::string title;
    std::string content;
    std::string desc;
    bool enabled = true;
    std::string begin;   // "YYYY-MM-DD HH:MM:SS" local; both empty: the current week
    std::string end;
    std::vector<int> modes{0, 1, 2, 3, 4, 5, 6, 7};
    std::map<int, int> packages; // fixed race package number by mode; the others rotate weekly
    int64_t lockSeconds = 41400;

    static constexpr int kModeCount = 9;
    static constexpr int kMaxPackage = 99;
    static constexpr int64_t kMaxLockSeconds = 30 * 86400;

    /** Reads a configuration; false with *error (naming the key) when anything is wrong or unknown. */
    static bool parse(const std::string& text, ActivityConfig* out, std::string* error);
    /** The configuration written on first start (`test`: the test activity, all nine modes). */
    static std::string defaultText(bool test);

    /** The window [*begin, *end) that applies at `now` (seconds since the epoch). */
    void window(int64_t now, int64_t* begin, int64_t* end) const;

    /** File code of mode 0-8 ("qq" ... "mhd"), or "" for another number. */
    static const char* modeCode(int mode);
    /** Field of the activity reply that carries mode m's package number ("mode_ballon" ...). */
    static const char* packageField(int mode);
};

} // namespace kserver
