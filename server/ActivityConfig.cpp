// Activity configuration: strict reading (an unknown key is a typo the studio wants to hear about).
#include "server/ActivityConfig.h"

#include "server/ServerClock.h"

#include <nlohmann/json.hpp>

#include <set>

namespace kserver {

namespace {

// Turns JSON text into a checked activity configuration, produces the default text and works out
// which time window applies. parse collects its values in a local object that starts with the
// struct's defaults and moves it to the caller at the end, so a refused text leaves the caller's
// configuration untouched. The two tables here are indexed by mode number and must stay in step;
// parse also reads the first one backwards to turn a package key into its mode. window parses the
// stored begin and end texts again, since parse keeps the strings and not the seconds.
const char* const kCodes[ActivityConfig::kModeCount] = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};
const char* const kFields[ActivityConfig::kModeCount] = {"mode_ballon", "mode_tanqiu", "mode_xpc",
                                                         "mode_mirror", "mode_tzd",    "mode_fruite",
                                                         "mode_ddg",    "mode_zxt",    "mode_mhd"};

// A missing key counts as success and leaves *out alone, which is how defaults survive. The limit
// counts bytes, not characters: a title of 400 three-byte characters is 1200 bytes and fails the
// limit of 1000.
bool readText(const nlohmann::json& j, const char* key, size_t limit, std::string* out, std::string* error)
{
    if (!j.contains(key)) {
        return true;
    }
    if (!j[key].is_string()) {
        *error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    *out = j[key].get<std::string>();
    if (out->size() > limit) {
        *error = std::string("\"") + key + "\" is longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

} // namespace

const char* ActivityConfig::modeCode(int mode)
{
    // The range test runs before the table is read, and another number yields an empty string
    // instead of null, so the result can go straight into a std::string.
    return mode >= 0 && mode < kModeCount ? kCodes[mode] : "";
}

const char* ActivityConfig::packageField(int mode)
{
    return mode >= 0 && mode < kModeCount ? kFields[mode] : "";
}

bool ActivityConfig::parse(const std::string& text, ActivityConfig* out, std::string* error)
{
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test turns into an ordinary error.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    // A new setting has to be added here as well as read below; otherwise a file that uses it is
    // refused as a whole.
    static const std::set<std::string> known = {"id",    "title", "content", "desc",     "enabled",
                                                "begin", "end",   "modes",   "packages", "lock_seconds"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!known.count(it.key())) {
            *error = "unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    ActivityConfig c;
    // The chain stops at the first failure, so the error names that key. The 19 bytes for the two
    // times are the exact length of "YYYY-MM-DD HH:MM:SS".
    if (!readText(j, "id", 64, &c.id, error) || !readText(j, "title", 1000, &c.title, error) ||
        !readText(j, "content", 4000, &c.content, error) || !readText(j, "desc", 4000, &c.desc, error) ||
        !readText(j, "begin", 19, &c.begin, error) || !readText(j, "end", 19, &c.end, error)) {
        return false;
    }
    if (j.contains("enabled")) {
        if (!j["enabled"].is_boolean()) {
            *error = "\"enabled\" must be true or false";
            return false;
        }
        c.enabled = j["enabled"].get<bool>();
    }
    // The two emptiness tests differ when just one end of the window was given.
    if (c.begin.empty() != c.end.empty()) {
        *error = "\"begin\" and \"end\" go together (both empty: the current week)";
        return false;
    }
    if (!c.begin.empty()) {
        int64_t b = 0;
        int64_t e = 0;
        if (!ServerClock::parseLocalDateTime(c.begin, &b)) {
            *error = "\"begin\" is not a time of the form YYYY-MM-DD HH:MM:SS";
            return false;
        }
        if (!ServerClock::parseLocalDateTime(c.end, &e)) {
            *error = "\"end\" is not a time of the form YYYY-MM-DD HH:MM:SS";
            return false;
        }
        // Equal times are refused too: the window excludes its end, so it would hold no moment at
        // all.
        if (e <= b) {
            *error = "\"end\" is not after \"begin\"";
            return false;
        }
    }
    if (j.contains("modes")) {
        const nlohmann::json& m = j["modes"];
        if (!m.is_array() || m.empty() || m.size() > kModeCount) {
            *error = "\"modes\" must list 1 to 9 modes";
            return false;
        }
        // A given list replaces the eight default modes instead of adding to them.
        c.modes.clear();
        std::set<int> seen;
        for (const nlohmann::json& v : m) {
            // The type is tested first because get throws on a non-number. The range is tested in
            // 64 bits before the value is narrowed to int, so 4294967296 is refused and cannot
            // turn into mode 0. A value written as 2.0 is a float and is refused as well.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= kModeCount) {
                *error = "\"modes\" holds something other than a mode number 0-8";
                return false;
            }
            const int mode = v.get<int>();
            // insert reports false for a number already present. The set serves this test alone;
            // the vector keeps the order in which the file lists the modes.
            if (!seen.insert(mode).second) {
                *error = "\"modes\" names mode " + std::to_string(mode) + " twice";
                return false;
            }
            c.modes.push_back(mode);
        }
    }
    if (j.contains("packages")) {
        const nlohmann::json& p = j["packages"];
        if (!p.is_object()) {
            *error = "\"packages\" must be an object of mode codes (\"qq\" ... \"mhd\") and package numbers";
            return false;
        }
        for (auto it = p.begin(); it != p.end(); ++it) {
            // Stays -1 unless a code matches, and so marks an unknown key. For example {"xpc": 5}
            // finds index 2 and stores packages[2] = 5.
            int mode = -1;
            for (int m = 0; m < kModeCount; ++m) {
                if (it.key() == kCodes[m]) {
                    mode = m;
                }
            }
            if (mode < 0) {
                *error = "\"packages\" names an unknown mode code \"" + it.key() + "\"";
                return false;
            }
            if (!it.value().is_number_integer() || it.value().get<int64_t>() < 0 ||
                it.value().get<int64_t>() > kMaxPackage) {
                *error = "\"packages\" gives \"" + it.key() + "\" something other than a package number 0-99";
                return false;
            }
            // Not compared with "modes": a package for a mode that the list leaves out is
            // accepted.
            c.packages[mode] = it.value().get<int>();
        }
    }
    if (j.contains("lock_seconds")) {
        const nlohmann::json& l = j["lock_seconds"];
        if (!l.is_number_integer() || l.get<int64_t>() < 0 || l.get<int64_t>() > kMaxLockSeconds) {
            *error = "\"lock_seconds\" must be a whole number of seconds from 0 to 2592000";
            return false;
        }
        c.lockSeconds = l.get<int64_t>();
    }
    *out = std::move(c);
    return true;
}

// The ordered JSON type keeps the keys in the order they are set here, where the plain one would
// sort them by name. ActivitySettings falls back on this text without looking at parse's result,
// so a change here must still pass parse's checks.
std::string ActivityConfig::defaultText(bool test)
{
    nlohmann::ordered_json j;
    j["id"] = "";
    j["title"] = test ? "Weekly race (test)" : "Weekly race";
    j["content"] = test ? "Test activity: every special mode, for trying packs before a week starts."
                        : "Eight special modes, ten levels each. New pictures every Monday.";
    j["desc"] = "A cleared mode rests for a while before it can be raced again.";
    j["enabled"] = true;
    j["begin"] = "";
    j["end"] = "";
    j["modes"] = test ? nlohmann::ordered_json::array({0, 1, 2, 3, 4, 5, 6, 7, 8})
                      : nlohmann::ordered_json::array({0, 1, 2, 3, 4, 5, 6, 7});
    j["packages"] = nlohmann::ordered_json::object();
    j["lock_seconds"] = 41400;
    return j.dump(2) + "\n";
}

// The configured window is used if both texts parse; otherwise both results are overwritten with
// the week that contains `now`. An empty begin, as in a default-constructed configuration, goes
// directly to the week.
void ActivityConfig::window(int64_t now, int64_t* b, int64_t* e) const
{
    if (!begin.empty() && ServerClock::parseLocalDateTime(begin, b) && ServerClock::parseLocalDateTime(end, e)) {
        return;
    }
    *b = ServerClock::weekStart(now);
    *e = ServerClock::weekEnd(now);
}

} // namespace kserver
