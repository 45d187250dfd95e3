// What a round does to the save slot (see RoundResult.h).
#include "progression/RoundResult.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Turns one finished round into writes to the save slot, through the secure store and a few
// AppState fields. Each step looks up the slot when it runs, so the slot and mode must not change
// while a round is being settled. Normal levels keep two scores: wins inside a chapter raise the
// running one, the chapter's end copies it to the banked one, and a loss sets the running one back
// to the banked one. At the end of the game bankChapterEnd has to run before clearGame, which sets
// the flag that bankChapterEnd takes as the sign of a replay.
constexpr int kLastChapter = 60;

using F = KeyScheme::Family;

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// Score sums in 64 bits, kept inside what the store's int holds.
int addScore(int total, int round)
{
    const long long sum = static_cast<long long>(total) + round;
    // A total of 2147483647 plus a round of 5 clamps back to 2147483647 instead of wrapping to a
    // negative score.
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

} // namespace

RoundResult::RoundResult(int chapterIndex, int levelInChapter, int roundValue, bool toolUsed)
    : m_chapterIndex(chapterIndex), m_levelInChapter(levelInChapter), m_roundValue(roundValue),
      m_toolUsed(toolUsed)
{
}

int RoundResult::levelNo() const
{
    const AppState& st = AppState::shared();
    int before = 0;
    if (KeyScheme::isSpecialMode(st.iCurMode)) {
        before = m_chapterIndex * st.modeStartSize;
    } else {
        // A chapter past the end of the table counts all the sizes there are. With sizes 10 and
        // 20, chapter 1 at position 4 gives 10 + 4 + 1 = 15.
        const int chapters = std::clamp(m_chapterIndex, 0, static_cast<int>(st.startSizeArr.size()));
        for (int i = 0; i < chapters; ++i) before += st.startSizeArr[i];
    }
    return before + m_levelInChapter + 1;
}

int RoundResult::winInChapter()
{
    const int slot = AppState::shared().cundangIndex;
    const int next = m_levelInChapter + 1;
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot), next);
    const std::string highest = KeyScheme::slotProgress(F::highest_level, slot);
    // Replaying an earlier level must not lower the mark: winning position 4 makes next 5, and a
    // stored 8 stays 8.
    if (secure()->getSecureIntForKey(highest) <= next) secure()->setSecureIntForKey(highest, next);
    const std::string score = KeyScheme::slotProgress(F::score, slot);
    secure()->setSecureIntForKey(score, addScore(secure()->getSecureIntForKey(score), m_roundValue));
    return kWon;
}

void RoundResult::bankChapterEnd(const LevelPacks::Pack* pack)
{
    const int slot = AppState::shared().cundangIndex;
    const bool lastChapter = m_chapterIndex == kLastChapter;
    // A replay of a pack's last level (its flag set) adds nothing.
    const std::string oldKey = KeyScheme::slotProgress(F::old_score, slot);
    const std::string scoreKey = KeyScheme::slotProgress(F::score, slot);
    const int old = secure()->getSecureIntForKey(oldKey);
    int total = addScore(secure()->getSecureIntForKey(scoreKey), m_roundValue);
    const bool flagged = pack ? secure()->getSecureBoolForKey(KeyScheme::packManguan(pack->firstLevel, slot))
                              : lastChapter && secure()->getSecureBoolForKey(KeyScheme::gameManguan(slot));
    // With a running score of 900, a banked 850 and a round of 20, a first win stores 920 in both
    // keys. On a flagged replay the total falls back to 900, which still beats 850 and is stored
    // in both.
    if (flagged) total = addScore(total, -m_roundValue);
    if (old < total) {
        secure()->setSecureIntForKey(oldKey, total);
        secure()->setSecureIntForKey(scoreKey, total);
    }
}

int RoundResult::openNextChapter()
{
    const int slot = AppState::shared().cundangIndex;
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::iStart, slot), m_chapterIndex + 1);
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot), 0);
    // The highest level is a position inside the chapter, so the old chapter's mark would
    // otherwise carry over into the new one.
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::highest_level, slot), 0);
    return kChapterDone;
}

int RoundResult::clearGame()
{
    const int slot = AppState::shared().cundangIndex;
    secure()->setSecureIntForKey(KeyScheme::keyPackManguan(600, slot), m_roundValue);
    secure()->setSecureBoolForKey(KeyScheme::packManguan(600, slot), true);
    secure()->setSecureBoolForKey(KeyScheme::gameManguan(slot), true);
    return kCleared;
}

int RoundResult::winSpecialMode()
{
    AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    const std::string scoreKey = KeyScheme::progress(F::score, st);
    secure()->setSecureIntForKey(scoreKey, addScore(secure()->getSecureIntForKey(scoreKey), m_roundValue));
    // With modeStartSize 20, positions 0 to 18 move on and 19 goes to the clearance below, where
    // the stored position stays as it is. The score is added before this test so that the last
    // level counts too.
    if (m_levelInChapter < st.modeStartSize - 1) {
        const int next = m_levelInChapter + 1;
        secure()->setSecureIntForKey(KeyScheme::progress(F::currentlevle, st), next);
        const std::string highest = KeyScheme::progress(F::highest_level, st);
        if (secure()->getSecureIntForKey(highest) <= next) secure()->setSecureIntForKey(highest, next);
        return kWon;
    }

    const int entry = secure()->getSecureIntForKey(KeyScheme::raceCur(slot, st.isConnect, st.levelNum));
    // The stored entry is an index into mode_num_arr, not a mode number. Outside the array no mode
    // is marked, yet the round still answers kCleared.
    if (entry >= 0 && entry < static_cast<int>(st.mode_num_arr.size())) {
        secure()->setSecureBoolForKey(KeyScheme::raceOver(slot, st.mode_num_arr[entry], st.isConnect, st.levelNum),
                                      true);
    } else {
        ke::Log::warning("result: race entry %d out of range, no race mode marked over", entry);
    }
    return kCleared;
}

void RoundResult::lockRaceMode()
{
    AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    // Slots 1 to 3 use rows 0 to 2; for another slot no lock is set.
    if (slot >= 1 && slot <= 3) st.raceLvTime[slot - 1][st.iCurMode] = kRaceRestartSeconds;
}

// Only the position and the running score go back: with 850 banked and 910 running, the score
// returns to 850. The chapter and the highest level reached are kept.
int RoundResult::lose()
{
    const AppState& st = AppState::shared();
    if (KeyScheme::isSpecialMode(st.iCurMode)) {
        secure()->setSecureIntForKey(KeyScheme::progress(F::currentlevle, st), 0);
        secure()->setSecureIntForKey(
            KeyScheme::progress(F::score, st),
            secure()->getSecureIntForKey(KeyScheme::modeProgress(F::old_score, st.iCurMode, st.cundangIndex)));
    } else {
        const int slot = st.cundangIndex;
        secure()->setSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot), 0);
        secure()->setSecureIntForKey(KeyScheme::slotProgress(F::score, slot),
                                     secure()->getSecureIntForKey(KeyScheme::slotProgress(F::old_score, slot)));
    }
    return kLost;
}

void RoundResult::markCleared()
{
    const AppState& st = AppState::shared();
    if (KeyScheme::isSpecialMode(st.iCurMode)) return;
    const std::string key = KeyScheme::boolManguan(st.cundangIndex);
    if (!secure()->getSecureBoolForKey(key)) secure()->setSecureBoolForKey(key, true);
}

std::optional<MissionRecord> RoundResult::grantMission()
{
    AppState& st = AppState::shared();
    const int level = levelNo();
    const ke::ValueMap table = MissionRecord::loadTable();
    const auto record = MissionRecord::find(table, level);
    if (!record || !record->achievedBy(m_roundValue, m_toolUsed)) return std::nullopt;
    // Tested before the first write, so an unknown tool neither indexes toolNum nor marks the
    // mission done.
    if (!record->hasKnownTool()) {
        ke::Log::warning("missions: level %d rewards unknown tool %d; nothing granted", level, record->rewardTool);
        return std::nullopt;
    }

    const int slot = st.cundangIndex;
    const std::string stockKey = KeyScheme::toolNum(record->rewardTool, slot);
    const int stock = addScore(secure()->getSecureIntForKey(stockKey), record->rewardCount);
    secure()->setSecureIntForKey(stockKey, stock);
    // The stock is held both in the store and in AppState; both get the same sum, so the count in
    // memory agrees with the saved one.
    st.toolNum[record->rewardTool] = stock;
    secure()->setSecureBoolForKey(KeyScheme::mission(slot, level), true);
    return record;
}
