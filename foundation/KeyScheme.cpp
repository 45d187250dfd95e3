// Key formats of the settings store and the rules that pick the per-slot, per-mode or offline form.
#include "foundation/KeyScheme.h"

#include "foundation/AppState.h"

#include <cstdarg>
#include <cstdio>

namespace {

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

const FamilyFormats& formatsOf(KeyScheme::Family family)
{
    return kFamilies[static_cast<int>(family)];
}

// Every format here has at most three %d and a short fixed text, so 96 bytes always suffice.
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...)
{
    char buf[96];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

} // namespace

std::string KeyScheme::guardKey(const std::string& key)
{
    return "Tarvex_" + key;
}

bool KeyScheme::hasOfflineForm(Family family)
{
    return formatsOf(family).local != nullptr;
}

std::string KeyScheme::progress(Family family, int mode, int slot, bool isConnect, int levelNum)
{
    const FamilyFormats& f = formatsOf(family);
    if (!isSpecialMode(mode)) {
        return format(f.slot, slot);
    }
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

std::string KeyScheme::packManguan(int pack, int slot)
{
    return format("game_manguan_%d_%d", pack, slot);
}

std::string KeyScheme::keyPackManguan(int pack, int slot)
{
    return format("key_game_manguan_%d_%d", pack, slot);
}
