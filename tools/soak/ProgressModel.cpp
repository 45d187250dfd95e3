// The result rules of the normal game as a reference model (see ProgressModel.h).
#include "ProgressModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Chapters whose end asks for the host's interstitial instead of the rating prompt.
constexpr int kQuietChapters[] = {10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48};
// First chapters of the packs, where the menu's play checks the pack before anything else.
constexpr int kPackFirstChapters[] = {11, 13, 15, 17, 19, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57};

// Levels whose win makes the rating prompt due (the first 39 of the game's table).
std::vector<int> promptLevels()
{
    // The irregular levels come first, then every tenth from 210 to 480: 11 + 28 = 39 entries.
    std::vector<int> levels{24, 38, 46, 66, 86, 106, 126, 146, 166, 186, 200};
    for (int l = 210; l <= 480; l += 10)
        levels.push_back(l);
    return levels;
}

std::string slotKey(const std::string& family)
{
    return family + "_1";
}
std::string packFlagKey(int last)
{
    return "game_manguan_" + std::to_string(last) + "_1";
}
std::string packValueKey(int last)
{
    return "key_game_manguan_" + std::to_string(last) + "_1";
}
std::string toolKey(int tool)
{
    return "tool_num_" + std::to_string(tool) + "_1";
}
std::string missionKey(int level)
{
    return "mission_1_" + std::to_string(level);
}

// A missing key, an empty value and text that is not a number all read as 0, so a fresh save needs
// no special case.
int toInt(const std::map<std::string, std::string>& values, const std::string& key)
{
    auto it = values.find(key);
    return it == values.end() || it->second.empty() ? 0 : std::atoi(it->second.c_str());
}

// The last level of each chapter that ends in a pack, plus 600 for the end of the game. Listing,
// reading and comparing keys all go through this list, which keeps them in step.
std::vector<int> packLastLevels()
{
    std::vector<int> levels;
    for (const PackStep& p : ProgressModel::packs())
        levels.push_back(p.lastLevel);
    levels.push_back(600);
    return levels;
}

} // namespace

// Chapters count from 0: the first two hold levels 1 to 5 and 6 to 10, and chapter 2 holds 11 to
// 20.
int ProgressModel::chapterSize(int chapter)
{
    return chapter < 2 ? 5 : 10;
}

// Position counts from 0 and the result from 1. Chapter 10, position 9 gives 5 + 5 + 8 * 10 + 9 +
// 1 = 100.
int ProgressModel::levelNo(int chapter, int position)
{
    int before = 0;
    for (int c = 0; c < chapter; ++c)
        before += chapterSize(c);
    return before + position + 1;
}

std::vector<PackStep> ProgressModel::packs()
{
    std::vector<PackStep> out;
    // Written out by hand because its folder and archive names do not follow the pattern of the
    // others.
    out.push_back({10, 100, "test", "/quillbrook/text.zip", 80});
    // The chapters must stay in ascending order, since packOfChapter relies on it. Chapter 12 ends
    // at level 120 and gives png_120_140; chapter 20 ends at 200 and is the first with a span of
    // 40, png_200_240, while the entry count rises to 160 only after it.
    for (int chapter : {12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56}) {
        const int last = levelNo(chapter, chapterSize(chapter) - 1);
        const int next = last + (chapter < 20 ? 20 : 40);
        const std::string folder = "png_" + std::to_string(last) + "_" + std::to_string(next);
        out.push_back({chapter, last, folder, "/quillbrook/" + folder + ".zip", chapter > 20 ? 160 : 80});
    }
    return out;
}

std::optional<PackStep> ProgressModel::packAfter(int chapter)
{
    for (const PackStep& p : packs()) {
        if (p.chapter == chapter)
            return p;
    }
    return std::nullopt;
}

// The last pack whose chapter lies before this one wins. Chapter 12 still uses "test", chapter 13
// uses png_120_140, and chapters up to 10 get an empty string.
std::string ProgressModel::packOfChapter(int chapter)
{
    std::string folder;
    for (const PackStep& p : packs()) {
        if (chapter > p.chapter)
            folder = p.folder;
    }
    return folder;
}

int ProgressModel::entriesNeeded(int chapter)
{
    return chapter > 20 ? 160 : 80;
}

// Mission keys exist per level, so only the levels passed in are listed. fromKeys needs the same
// levels to pick up their values.
std::vector<std::string> ProgressModel::keys(const std::vector<int>& missionLevels)
{
    std::vector<std::string> k{slotKey("iStart"), slotKey("currentlevle"), slotKey("highest_level"),
                               slotKey("score"),  slotKey("old_score"),    "game_manguan_1",
                               "bool_manguan_1",  "updown_is_sucess"};
    for (int last : packLastLevels()) {
        k.push_back(packFlagKey(last));
        k.push_back(packValueKey(last));
    }
    for (int t = 0; t < 4; ++t)
        k.push_back(toolKey(t));
    for (int level : missionLevels)
        k.push_back(missionKey(level));
    return k;
}

Progress ProgressModel::fromKeys(const std::map<std::string, std::string>& values,
                                 const std::vector<int>& missionLevels)
{
    Progress p;
    p.chapter = toInt(values, slotKey("iStart"));
    p.level = toInt(values, slotKey("currentlevle"));
    p.highest = toInt(values, slotKey("highest_level"));
    p.score = toInt(values, slotKey("score"));
    p.oldScore = toInt(values, slotKey("old_score"));
    p.gameDone = toInt(values, "game_manguan_1") != 0;
    p.celebrated = toInt(values, "bool_manguan_1") != 0;
    p.downloadDone = toInt(values, "updown_is_sucess") != 0;
    // Every pack level gets an entry, even when its keys are absent from the values.
    for (int last : packLastLevels()) {
        p.packDone[last] = toInt(values, packFlagKey(last)) != 0;
        p.packValue[last] = toInt(values, packValueKey(last));
    }
    for (int t = 0; t < 4; ++t)
        p.tools[t] = toInt(values, toolKey(t));
    for (int level : missionLevels) {
        if (toInt(values, missionKey(level)) != 0)
            p.missions.insert(level);
    }
    return p;
}

// Takes the expected state first and the found one second. A pack level without an entry counts as
// 0, so a sparse map equals one filled with zeros.
std::vector<std::string> ProgressModel::differences(const Progress& e, const Progress& f)
{
    std::vector<std::string> out;
    auto check = [&out](const std::string& key, long long expected, long long found) {
        if (expected != found)
            out.push_back(key + ": expected " + std::to_string(expected) + ", found " +
                          std::to_string(found));
    };
    check(slotKey("iStart"), e.chapter, f.chapter);
    check(slotKey("currentlevle"), e.level, f.level);
    check(slotKey("highest_level"), e.highest, f.highest);
    check(slotKey("score"), e.score, f.score);
    check(slotKey("old_score"), e.oldScore, f.oldScore);
    check("game_manguan_1", e.gameDone, f.gameDone);
    check("bool_manguan_1", e.celebrated, f.celebrated);
    check("updown_is_sucess", e.downloadDone, f.downloadDone);
    for (int last : packLastLevels()) {
        check(packFlagKey(last), e.packDone.count(last) && e.packDone.at(last),
              f.packDone.count(last) && f.packDone.at(last));
        check(packValueKey(last), e.packValue.count(last) ? e.packValue.at(last) : 0,
              f.packValue.count(last) ? f.packValue.at(last) : 0);
    }
    for (int t = 0; t < 4; ++t)
        check(toolKey(t), e.tools[t], f.tools[t]);
    // Joining both sets reports a mission missing from the found state as well as one that should
    // not be there.
    std::set<int> levels = e.missions;
    levels.insert(f.missions.begin(), f.missions.end());
    for (int level : levels)
        check(missionKey(level), e.missions.count(level), f.missions.count(level));
    return out;
}

// Takes the earlier state first. The current level and score are left out because a lost round
// lowers them, the download flag because round clears it when a pack is absent, and the pack
// values because each win at a chapter's end overwrites them.
std::vector<std::string> ProgressModel::wentBack(const Progress& b, const Progress& a)
{
    std::vector<std::string> out;
    auto back = [&out](const std::string& key, long long before, long long after) {
        if (after < before)
            out.push_back(key + " went back from " + std::to_string(before) + " to " + std::to_string(after));
    };
    back(slotKey("iStart"), b.chapter, a.chapter);
    // round resets the highest position to 0 on entering a chapter, so it can be compared only
    // within one chapter.
    if (a.chapter == b.chapter)
        back(slotKey("highest_level"), b.highest, a.highest);
    back(slotKey("old_score"), b.oldScore, a.oldScore);
    back("game_manguan_1", b.gameDone, a.gameDone);
    back("bool_manguan_1", b.celebrated, a.celebrated);
    for (const auto& [last, done] : b.packDone)
        back(packFlagKey(last), done, a.packDone.count(last) && a.packDone.at(last));
    for (int t = 0; t < 4; ++t)
        back(toolKey(t), b.tools[t], a.tools[t]);
    for (int level : b.missions)
        back(missionKey(level), 1, a.missions.count(level));
    return out;
}

std::optional<Mission> ProgressModel::mission(int levelNo) const
{
    auto it = m_missions.find(levelNo);
    if (it == m_missions.end())
        return std::nullopt;
    return it->second;
}

// Applies one finished round to the state and returns what the game should show: kind 1 for a
// loss, 2 for a win inside a chapter, 3 for a chapter's end and 4 for the end of the game.
Evaluation ProgressModel::round(bool won, int value, bool toolUsed, bool missionDue, bool packPresent)
{
    Progress& s = m_state;
    Evaluation e;
    const int chapter = s.chapter;
    const int position = s.level;
    // Taken before any change, because the branches below move the chapter and position on while
    // the mission check still needs the level just played.
    const int level = levelNo(chapter, position);

    if (!won) {
        // The chapter starts again from its first level; the score falls back to the banked one.
        s.level = 0;
        s.score = s.oldScore;
        e.kind = 1;
        return e;
    }

    static const std::vector<int> prompts = promptLevels();
    const bool hasRated = false; // the soak always puts the prompt off
    // The mark outlasts the round. A win at level 24 sets it, later wins keep reporting a prompt,
    // and within this function only the end of a quiet chapter clears it, such as level 100 at the
    // end of chapter 10.
    if (!hasRated && std::find(prompts.begin(), prompts.end(), level) != prompts.end())
        m_promptDue = true;

    if (position < chapterSize(chapter) - 1) {
        s.level = position + 1;
        // Replaying an earlier position leaves the highest one alone.
        if (s.highest <= position + 1)
            s.highest = position + 1;
        s.score += value;
        e.kind = 2;
        e.prompt = m_promptDue;
    } else {
        const bool quiet = std::find(std::begin(kQuietChapters), std::end(kQuietChapters), chapter) !=
                           std::end(kQuietChapters);
        if (quiet)
            m_promptDue = false;
        e.prompt = !quiet && m_promptDue;
        const std::optional<PackStep> pack = packAfter(chapter);
        const bool last = chapter == kChapters - 1;
        int total = s.score + value;
        // The flag means this ending was already won, so its value is not banked twice. With 900
        // points and a value of 50, the first win banks 950; a repeat computes 950 + 50 - 50 and
        // changes nothing.
        const bool flagged = pack ? s.packDone[pack->lastLevel] : last && s.gameDone;
        if (flagged)
            total -= value;
        if (s.oldScore < total) {
            s.oldScore = total;
            s.score = total;
        }
        e.kind = 3;
        if (pack) {
            s.packValue[pack->lastLevel] = value;
            if (packPresent) {
                s.chapter = chapter + 1;
                s.level = 0;
                s.highest = 0;
            } else {
                // Without the pack the chapter stays where it is, and downloadSucceeded makes the
                // step forward later. The done flag set here is what stops a repeated win from
                // adding its value again.
                m_downloadDoneInProcess = false;
                s.downloadDone = false;
                s.packDone[pack->lastLevel] = true;
                e.offer = true;
            }
        } else if (last) {
            e.kind = 4;
            s.packValue[600] = value;
            s.packDone[600] = true;
            s.gameDone = true;
            s.celebrated = true;
        } else {
            s.chapter = chapter + 1;
            s.level = 0;
            s.highest = 0;
        }
    }

    // A mission pays once per level. Type 0 asks for a value of at least the threshold, any other
    // type for a round without tools. A mission whose tool lies outside 0 to 3 is neither paid nor
    // recorded, which also keeps the tools index in range.
    if (missionDue && !s.missions.count(level)) {
        if (const std::optional<Mission> m = mission(level)) {
            const bool achieved = m->type == 0 ? value >= m->threshold : !toolUsed;
            if (achieved && m->tool >= 0 && m->tool <= 3) {
                s.tools[m->tool] += m->count;
                s.missions.insert(level);
                e.missionPaid = level;
            }
        }
    }
    return e;
}

// Completes the chapter change that round held back, so it belongs after a round that returned an
// offer. It does not check this, and each call advances one chapter.
void ProgressModel::downloadSucceeded()
{
    m_state.downloadDone = true;
    m_downloadDoneInProcess = true;
    m_state.chapter += 1;
    m_state.level = 0;
    m_state.highest = 0;
}

// The order of the tests matters: an incomplete pack leads to the download screen before any
// clearance state is looked at.
ProgressModel::MenuPlay ProgressModel::menuPlay(int playTime, bool chapterPackComplete) const
{
    const Progress& s = m_state;
    if (std::find(std::begin(kPackFirstChapters), std::end(kPackFirstChapters), s.chapter) !=
            std::end(kPackFirstChapters) &&
        !chapterPackComplete)
        return MenuPlay::DownloadScreen;
    if (s.chapter == kChapters - 1 && s.gameDone)
        return MenuPlay::ClearanceResult;
    if (const std::optional<PackStep> pack = packAfter(s.chapter)) {
        const bool done = s.packDone.count(pack->lastLevel) && s.packDone.at(pack->lastLevel);
        const bool needsNoDownload = pack->chapter == 10 || pack->chapter == 12;
        // For chapters 10 and 12, a download finished in this process lets play go on despite the
        // done flag; for the other pack chapters the flag alone decides.
        if (done && !(needsNoDownload && m_downloadDoneInProcess))
            return MenuPlay::ClearanceResult;
    }
    return playTime < 1 ? MenuPlay::LevelSelect : MenuPlay::PlayScene;
}

// The value of the latest win at the end of the current chapter, or 0 when the chapter ends in no
// pack or has no value stored yet.
int ProgressModel::clearanceValue() const
{
    const Progress& s = m_state;
    if (s.chapter == kChapters - 1)
        return s.packValue.count(600) ? s.packValue.at(600) : 0;
    const std::optional<PackStep> pack = packAfter(s.chapter);
    return pack && s.packValue.count(pack->lastLevel) ? s.packValue.at(pack->lastLevel) : 0;
}
