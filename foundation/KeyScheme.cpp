// Key formats of the settings store and the rules that pick the per-slot, per-mode or offline form.
#include "foundation/KeyScheme.h"

#include "foundation/AppState.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Builds the settings store's key strings from printf formats and, in the other direction, reads
// the save slot back out of a finished key. The builders pick a table row by family and a column
// by mode and connection state. slotOfKey and withSlot match a key against a list made of this
// table plus the other slot-bearing formats. Those other formats are spelled out both in their
// builders and in that list, so a change to one has to be made in both places, or its keys stop
// being recognised as belonging to a slot.
struct FamilyFormats {
    const char* slot;  // slot
    const char* mode;  // mode, slot
    const char* local; // mode, slot, levelNum; nullptr when the family has no offline form
};

// Indexed by KeyScheme::Family.
constexpr FamilyFormats kFamilies[] = {
    {"iStart_%d", "iStart_mode_%d_%d", "iStart_mode_%d_%d_%d_local"},
    {"currentlevle_%d", "currentlevle_mode_%d_%d", "currentlevle_mode_%d_%d_%d_local"},
    {"highest_level_%d", "highest_level_mode_%d_%d", "highest_level_mode_%d_%d_%d_local"},
    {"score_%d", "score_mode_%d_%d", "score_mode_%d_%d_%d_local"},
    {"old_score_%d", "old_score_mode_%d_%d", nullptr},
    {"PLAY_TIME_%d", "PLAY_TIME_MODE_%d_%d", "PLAY_TIME_MODE_%d_%d_%d_local"},
    {"hasfound_%d", "hasfound_mode_%d_%d", nullptr},
    {"key_point_arr_%d", "key_point_arr_mode_%d_%d", nullptr},
};

// The enumerator's value is the row number, so the rows have to stay in the order Family declares
// them: score has the value 3 and picks the fourth row.
const FamilyFormats& formatsOf(KeyScheme::Family family)
{
    return kFamilies[static_cast<int>(family)];
}

// Every format here has at most three %d and a short fixed text, so 96 bytes always suffice.
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...)
{
    // With 32-bit ints a number takes at most 11 characters. The longest formats have 27
    // characters of fixed text, so the worst case is 27 + 33 + the terminator = 61 bytes.
    char buf[96];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

} // namespace

// A guard key matches none of the forms in slotForms, so slotOfKey gives 0 for it; to move one to
// another slot, rename the logical key first and add the prefix afterwards.
std::string KeyScheme::guardKey(const std::string& key)
{
    return "Tarvex_" + key;
}

bool KeyScheme::hasOfflineForm(Family family)
{
    return formatsOf(family).local != nullptr;
}

// For score, slot 2 and levelNum 5: mode -1 gives "score_2", mode 3 online gives "score_mode_3_2",
// and mode 3 offline gives "score_mode_3_2_5_local".
std::string KeyScheme::progress(Family family, int mode, int slot, bool isConnect, int levelNum)
{
    const FamilyFormats& f = formatsOf(family);
    if (!isSpecialMode(mode)) {
        return format(f.slot, slot);
    }
    // A family without an offline form falls through to the per-mode key, so old_score in mode 3,
    // slot 2 uses "old_score_mode_3_2" both online and offline.
    if (!isConnect && f.local != nullptr) {
        return format(f.local, mode, slot, levelNum);
    }
    return format(f.mode, mode, slot);
}

std::string KeyScheme::progress(Family family, const AppState& state)
{
    return progress(family, state.iCurMode, state.cundangIndex, state.isConnect, state.levelNum);
}

std::string KeyScheme::modeProgress(Family family, int mode, int slot)
{
    return format(formatsOf(family).mode, mode, slot);
}

std::string KeyScheme::slotProgress(Family family, int slot)
{
    return format(formatsOf(family).slot, slot);
}

// Unlike progress, the mode plays no part here: only the connection state chooses the form, and
// levelNum is ignored while online.
std::string KeyScheme::lastindex(int slot, bool isConnect, int levelNum)
{
    return isConnect ? format("lastindex_%d", slot) : format("lastindex_%d_%d_local", slot, levelNum);
}

std::string KeyScheme::lastindex(const AppState& state)
{
    return lastindex(state.cundangIndex, state.isConnect, state.levelNum);
}

std::string KeyScheme::raceCur(int slot, bool isConnect, int levelNum)
{
    return isConnect ? format("user_%d_key_race_cur", slot)
                     : format("user_%d_key_race_cur_%d_local", slot, levelNum);
}

std::string KeyScheme::raceOver(int slot, int entry, bool isConnect, int levelNum)
{
    return isConnect ? format("user_%d_key_race_%d_over", slot, entry)
                     : format("user_%d_key_race_%d_over_%d_local", slot, entry, levelNum);
}

std::string KeyScheme::toolNum(int tool, int slot)
{
    return format("tool_num_%d_%d", tool, slot);
}

std::string KeyScheme::cundangInUse(int slot)
{
    return format("key_start_cundang_bool_%d", slot);
}

std::string KeyScheme::collected(int slot, int item)
{
    return format("collected_%d_%d", slot, item);
}

std::string KeyScheme::mission(int slot, int level)
{
    return format("mission_%d_%d", slot, level);
}

std::string KeyScheme::boolManguan(int slot)
{
    return format("bool_manguan_%d", slot);
}

std::string KeyScheme::gameManguan(int slot)
{
    return format("game_manguan_%d", slot);
}

// The pack comes first and the slot second, the reverse of collected and mission: pack 100 in slot
// 2 gives "game_manguan_100_2". slotForms relies on this order.
std::string KeyScheme::packManguan(int pack, int slot)
{
    return format("game_manguan_%d_%d", pack, slot);
}

std::string KeyScheme::keyPackManguan(int pack, int slot)
{
    return format("key_game_manguan_%d_%d", pack, slot);
}

namespace {

// A key format that carries a slot: the format and which of its %d is the slot.
struct SlotForm {
    const char* format;
    // Counted from 0, so 1 for "tool_num_%d_%d", where the tool precedes the slot.
    int slotArg;
};

const std::vector<SlotForm>& slotForms()
{
    // Built by the first call and shared by all later ones; the formats are string literals, so
    // the stored pointers stay valid.
    static const std::vector<SlotForm> forms = [] {
        std::vector<SlotForm> all;
        for (const FamilyFormats& f : kFamilies) {
            all.push_back({f.slot, 0});
            all.push_back({f.mode, 1});
            if (f.local != nullptr) {
                all.push_back({f.local, 1});
            }
        }
        const SlotForm others[] = {
            {"lastindex_%d", 0},
            {"lastindex_%d_%d_local", 0},
            {"user_%d_key_race_cur", 0},
            {"user_%d_key_race_cur_%d_local", 0},
            {"user_%d_key_race_%d_over", 0},
            {"user_%d_key_race_%d_over_%d_local", 0},
            {"tool_num_%d_%d", 1},
            {"key_start_cundang_bool_%d", 0},
            {"collected_%d_%d", 0},
            {"mission_%d_%d", 0},
            {"bool_manguan_%d", 0},
            {"game_manguan_%d", 0},
            {"game_manguan_%d_%d", 1},
            {"key_game_manguan_%d_%d", 1},
        };
        all.insert(all.end(), std::begin(others), std::end(others));
        return all;
    }();
    return forms;
}

// Matches the whole key against a format whose only conversions are %d (a run of decimal digits,
// without sign or leading zero unless it is 0 itself, as "%d" writes them). The numbers'
// positions in the key go to `spans`.
bool matchForm(const char* format, const std::string& key,
               std::vector<std::pair<std::size_t, std::size_t>>& spans)
{
    // The caller reuses one vector for every form, and a failed match can leave spans behind, so
    // each attempt starts empty.
    spans.clear();
    std::size_t k = 0;
    for (const char* f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            const std::size_t start = k;
            // Taking the longest digit run needs no backtracking, because no format has a digit
            // right after a %d.
            while (k < key.size() && std::isdigit(static_cast<unsigned char>(key[k])) != 0) {
                ++k;
            }
            // "score_" has no number and "score_02" is not how %d writes 2, so both are refused,
            // while "score_0" matches.
            if (k == start || (key[start] == '0' && k - start > 1)) {
                return false;
            }
            spans.emplace_back(start, k - start);
            // Steps over the 'd'; the loop's own increment then leaves the conversion.
            ++f;
            continue;
        }
        if (k >= key.size() || key[k] != *f) {
            return false;
        }
        ++k;
    }
    // Leftover characters mean a different key: "game_manguan_100_2" must not pass as
    // "game_manguan_%d".
    return k == key.size();
}

// The form the key is written in and the place of its slot number; false when it has none.
bool findSlot(const std::string& key, std::size_t& at, std::size_t& length, int& slot)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // The formats differ in their fixed text and contain no literal digits, so a key can match at
    // most one of them and the order of the list doesn't matter.
    for (const SlotForm& form : slotForms()) {
        if (!matchForm(form.format, key, spans)) {
            continue;
        }
        const auto& span = spans[static_cast<std::size_t>(form.slotArg)];
        const std::string digits = key.substr(span.first, span.second);
        // The form is right but the slot is not 1 to 3, as in "score_0" or "score_12". No other
        // form could match, so the search ends here.
        if (digits.size() != 1 || digits[0] < '1' || digits[0] > '3') {
            return false;
        }
        // For "collected_2_17" this gives position 10, length 1 and slot 2.
        at = span.first;
        length = span.second;
        slot = digits[0] - '0';
        return true;
    }
    return false;
}

} // namespace

int KeyScheme::slotOfKey(const std::string& key)
{
    std::size_t at = 0;
    std::size_t length = 0;
    int slot = 0;
    return findSlot(key, at, length, slot) ? slot : 0;
}

std::string KeyScheme::withSlot(const std::string& key, int slot)
{
    std::size_t at = 0;
    std::size_t length = 0;
    int current = 0;
    if (slot < 1 || slot > 3 || !findSlot(key, at, length, current)) {
        return {};
    }
    // Built from its pieces: GCC 12 takes an in-place replace here for an overlapping copy.
    return key.substr(0, at) + std::to_string(slot) + key.substr(at + length);
}
