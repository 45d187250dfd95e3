// The main menu's play decisions (see PlayRoute.h).
#include "menu/PlayRoute.h"

#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "progression/MissionRecord.h"

namespace {

// The last chapter: finishing it clears the whole game ("game_manguan_%d" with its 600 levels).
constexpr int kLastChapter = 60;
constexpr int kAllLevels = 600;
// The clearance form waits for the first two packs (levels 100 and 120) only while no pack
// download has succeeded since.
constexpr int kLastLevelWaitingForDownload = 120;

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

} // namespace

std::optional<int> PlayRoute::clearanceValue(int chapter, int slot, bool updownSuccess)
{
    const LevelPacks::Pack* next = LevelPacks::packAfterChapter(chapter);
    if (next == nullptr && chapter != kLastChapter) return std::nullopt;
    // A pack is named by the levels finished before it; the whole game by its level count.
    const int finished = next != nullptr ? next->firstLevel : kAllLevels;
    const bool done = next != nullptr ? secure()->getSecureBoolForKey(KeyScheme::packManguan(finished, slot))
                                      : secure()->getSecureBoolForKey(KeyScheme::gameManguan(slot));
    const bool waitsForDownload = finished <= kLastLevelWaitingForDownload;
    if (!done || (waitsForDownload && updownSuccess)) return std::nullopt;
    return secure()->getSecureIntForKey(KeyScheme::keyPackManguan(finished, slot));
}

bool PlayRoute::missionDue(int slot, int level)
{
    const ke::ValueMap table = MissionRecord::loadTable();
    const auto it = table.find("mission_nums");
    if (it == table.end() || !it->second.isString()) return false;
    for (const std::string& entry : CommFunc::stringSplit(it->second.asString(), ",")) {
        // Only the first equal entry counts.
        if (SecureUserDefaults::parseInt(entry) == level) return !secure()->getSecureBoolForKey(KeyScheme::mission(slot, level));
    }
    return false;
}
