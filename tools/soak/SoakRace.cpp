// The soak's weekly race (see SoakPlayer.h): from a fresh install into the race over the soak's
// server, every mode of the activity downloaded, its help page tapped and its ten levels played
// (one loss on the way), the mode's keys checked against the race's result rules after every round;
// then the first mode's pack saved and played again with the server stopped.
#include "SoakPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// These node names are matched as plain text by the game's "press" and "wait until shown"
// commands, so they have to equal the pictures the game's own screens use.
constexpr const char* kRaceButton = "Start/btn_race.png";
constexpr const char* kSaveButton = "btn_reset1.png";
constexpr const char* kDialog = "Start/bg_pause.png";
constexpr const char* kDialogYes = "Start/btn_pause_bg1.png";
// Indexed by mode, 0 to 8. The same code goes into the pack's folder name and into the activity's
// "packages" keys, so reordering the entries would point modes at other packs.
constexpr const char* kCodes[] = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};
constexpr int kModeLevels = 10;  // levels of a race pack
constexpr int kPackagesHeld = 4; // packages 0 to 3 of every mode in the generated content
constexpr int kLossLevel = 3;    // the second mode times out at its fourth level once
// Handed to expectScene as the limit for the result screen, for won and lost rounds alike.
constexpr double kTimeOut = 600; // game time a race round takes to run out, with room to spare

// Builds the pack's folder name from the mode's code and a level span. Package 0 is the special
// case that starts at 1: mode 0, package 0 gives png_qq_1_10, while mode 2, package 3 gives
// png_xpc_30_40.
std::string packName(int mode, int package)
{
    const int first = package == 0 ? 1 : 10 * package;
    return std::string("png_") + kCodes[mode] + "_" + std::to_string(first) + "_" +
           std::to_string(10 * package + 10);
}

// "name=V" of a printed line, or `fallback`.
} // namespace

std::string SoakPlayer::raceZip(int mode, int package)
{
    return packName(mode, package) + ".zip";
}

// Draws distinct modes by shuffling all nine and keeping the front of the list. A card's position
// in the returned vector is the index used everywhere else: for its place in the strip, its node
// path and the stored current card.
std::vector<SoakPlayer::RaceCard> SoakPlayer::raceCards()
{
    std::vector<int> modes{0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::shuffle(modes.begin(), modes.end(), m_random);
    // A request outside 1 to 9 is pulled into range, so there is at least one card and
    // m_raceCards.front() is valid.
    modes.resize(static_cast<std::size_t>(std::clamp(m_o.raceModes, 1, 9)));
    std::vector<RaceCard> cards;
    // The package draws follow the shuffle on the same generator, so adding or moving a draw
    // changes the cards a given seed produces.
    for (int m : modes)
        cards.push_back({m, std::uniform_int_distribution<int>(0, kPackagesHeld - 1)(m_random)});
    return cards;
}

bool SoakPlayer::writeActivity(const std::vector<RaceCard>& cards)
{
    // This week's race on the soak's server: the modes in card order, each with a fixed package.
    const std::string dir = m_o.work + "/server-data";
    fs::create_directories(dir);
    // Cards {2, 3} and {0, 0} become {"modes": [2, 0], "packages": {"xpc": 3, "qq": 0}}. The modes
    // keep card order because raceToCard relies on the strip showing them in that order.
    std::string modes, packages;
    for (const RaceCard& c : cards) {
        modes += (modes.empty() ? "" : ", ") + std::to_string(c.mode);
        packages += std::string(packages.empty() ? "" : ", ") + "\"" + kCodes[c.mode] +
                    "\": " + std::to_string(c.package);
    }
    std::ofstream out(dir + "/activity.json");
    out << "{\"modes\": [" << modes << "], \"packages\": {" << packages << "}}\n";
    // A file that could not be opened leaves the stream in a failed state, which comes back as
    // false.
    return static_cast<bool>(out);
}

// Reads the six stored values of one mode through the game's "get" command. False means that a
// command did not succeed, perhaps because the game was killed; callers that care ask
// m_game.alive() which it was.
bool SoakPlayer::readRaceKeys(int mode, int package, bool local, RaceKeys& out)
{
    const std::string m = std::to_string(mode);
    const std::string tail = local ? "_1_" + std::to_string(package) + "_local" : "_1";
    // For mode 2 the online score key is score_mode_2_1, and the saved copy of package 3 has
    // score_mode_2_1_3_local. The old score has no local form, so both views read the same key.
    // The order here must match the order in which RaceKeys is filled below.
    const std::string names[] = {"iStart_mode_" + m + tail,
                                 "currentlevle_mode_" + m + tail,
                                 "highest_level_mode_" + m + tail,
                                 "score_mode_" + m + tail,
                                 "old_score_mode_" + m + "_1",
                                 "user_1_key_race_" + m + "_over" +
                                     (local ? "_" + std::to_string(package) + "_local" : "")};
    int values[6] = {};
    for (int i = 0; i < 6; ++i) {
        SteeredGame::Reply r;
        if (command("get " + names[i], &r) != Step::Ok)
            return false;
        const std::string line = r.lines.empty() ? "" : r.lines.front();
        // The reply has the form name=value, so the number starts one past the name's length. The
        // min keeps the offset inside a shorter or empty line, where atoi then yields 0.
        values[i] = std::atoi(line.c_str() + std::min(line.size(), names[i].size() + 1));
    }
    out = {values[0], values[1], values[2], values[3], values[4], values[5] != 0};
    return true;
}

// False covers both a mismatch, which is reported through fail(), and a read that did not succeed,
// which is not reported here. That difference lets race() tell a killed game, which it restarts,
// from broken keys, which end the run.
bool SoakPlayer::checkRaceKeys(const std::string& when, int mode, int package, bool local,
                               const RaceKeys& model)
{
    RaceKeys found;
    if (!readRaceKeys(mode, package, local, found))
        return false;
    if (found == model)
        return true;
    // snprintf cuts a longer message at the buffer's end, so an unusually long "when" text costs
    // the tail of the report.
    char text[320];
    std::snprintf(
        text, sizeof text,
        "%s: the %s keys of mode %d are chapter %d level %d highest %d score %d old score %d over %d; "
        "the rules say %d %d %d %d %d %d",
        when.c_str(), local ? "saved pack's" : "race", mode, found.chapter, found.level, found.highest,
        found.score, found.oldScore, found.over ? 1 : 0, model.chapter, model.level, model.highest,
        model.score, model.oldScore, model.over ? 1 : 0);
    fail(text);
    return false;
}

// Works in a closed loop: find the centred card, drag one page towards the wanted one, look again.
// With at most nine cards the longest way is eight pages, so twelve tries leave room for drags
// that did not turn the page.
SoakPlayer::Step SoakPlayer::raceToCard(int index)
{
    // A slow drag turns the strip one page (a flick runs on); the card is on show in the middle.
    for (int tries = 0; tries < 12; ++tries) {
        SteeredGame::Reply r;
        if (Step s = command("print nodes", &r); s != Step::Ok)
            return s;
        int shown = -1;
        for (const std::string& node : r.lines) {
            for (std::size_t i = 0; i < m_raceCards.size(); ++i) {
                // The trailing space closes the file name, so the prefix comparison matches the
                // whole picture name.
                const std::string picture =
                    "node race/sp_type_" + std::to_string(m_raceCards[i].mode) + ".png ";
                if (node.compare(0, picture.size(), picture) == 0 && std::fabs(field(node, "x") - 400) < 4)
                    shown = static_cast<int>(i);
            }
        }
        if (shown == index)
            return Step::Ok;
        if (shown < 0) {
            fail("no race card stands in the middle of the strip" + describe(r.lines));
            return Step::Failed;
        }
        // Dragging from 500 to 340 pulls the strip left and brings a higher index into the middle;
        // the opposite drag brings a lower one.
        if (Step s = command(shown < index ? "drag 500 200 340 200 1.5" : "drag 340 200 500 200 1.5");
            s != Step::Ok)
            return s;
        // The strip needs to settle before the nodes are read again, because a pass that finds no
        // card within 4 units of x = 400 fails at once.
        if (Step s = command("wait 1"); s != Step::Ok)
            return s;
    }
    fail("the race strip does not bring card " + std::to_string(index) + " into the middle");
    return Step::Failed;
}

// Runs the lines in order and stops at the first that is not Ok, handing that step back, so later
// lines can rely on the earlier ones having succeeded.
SoakPlayer::Step SoakPlayer::commands(std::initializer_list<std::string> lines)
{
    for (const std::string& line : lines) {
        if (Step s = command(line); s != Step::Ok)
            return s;
    }
    return Step::Ok;
}

// Plays one round from level select or the play scene through the result screen, then holds the
// stored keys against the rules. The model is advanced once the keys agree, so after a kill it
// still describes the last checked state.
SoakPlayer::Step SoakPlayer::raceRound(int index, bool local, bool lose, RaceKeys& model)
{
    const RaceCard& card = m_raceCards[static_cast<std::size_t>(local ? 0 : index)];
    // Zero-based, as the game stores and prints it; messages add one.
    const int level = model.level;
    const std::string where = std::string(local ? "the saved pack of mode " : "race mode ") +
                              std::to_string(card.mode) + " level " + std::to_string(level + 1) +
                              (lose ? " lost" : " won");
    // Level select (a round not begun), or the play scene itself (a round a kill left unfinished).
    SteeredGame::Reply r;
    // Polls because the previous result screen may still be leaving. Other scenes are tolerated
    // for 600 waits of 0.1, about 60 seconds, before the round is reported as failed.
    for (int tries = 0;; ++tries) {
        if (Step s = command("print scene", &r); s != Step::Ok)
            return s;
        const std::string scene = r.lines.empty() ? "" : r.lines.front();
        if (scene == "scene LevelScene") {
            if (Step s = commands({"wait until scene LevelScene 10", "wait 0.5", "tap 400 200"});
                s != Step::Ok)
                return s;
            break;
        }
        if (scene == "scene GameScene")
            break;
        if (tries == 600) {
            fail(where + ": neither level select nor the play scene came: " + scene);
            return Step::Failed;
        }
        if (Step s = command("wait 0.1"); s != Step::Ok)
            return s;
    }
    if (Step s = command("wait until scene GameScene 10"); s != Step::Ok)
        return s;
    m_phase = where;
    const std::string help = "race/sp_type_" + std::to_string(card.mode) + ".png";
    // The three-second wait gives a count-in the chance to start wrongly; the state must still be
    // 0 after it. A loss puts the mode back to level 0, so the help page is expected again on the
    // replay, not just on the first visit.
    if (level == 0) {
        // The mode's first level waits under its help page: no count-in until it is tapped.
        if (Step s = commands({"wait until shown " + help + " 10", "wait 3"}); s != Step::Ok)
            return s;
        if (Step s = command("print round", &r); s != Step::Ok)
            return s;
        if (field(r.lines.empty() ? "" : r.lines.front(), "state") != 0) {
            fail(where + ": the round did not wait under the mode's help page: " + r.lines.front());
            return Step::Failed;
        }
        if (Step s = command("tap 400 240"); s != Step::Ok)
            return s;
    }
    if (Step s = command("wait until round 1 15"); s != Step::Ok)
        return s;
    if (level != 0) {
        if (Step s = command("print nodes", &r); s != Step::Ok)
            return s;
        for (const std::string& node : r.lines) {
            if (node.find(help) != std::string::npos) {
                fail(where + ": the mode's help page came again after its first level");
                return Step::Failed;
            }
        }
    }
    if (Step s = command("print round", &r); s != Step::Ok)
        return s;
    // An empty reply makes field() return -1, which matches no level and so is reported as well.
    if (field(r.lines.empty() ? "" : r.lines.front(), "level") != level) {
        fail(where + ": the play scene shows another level: " + (r.lines.empty() ? "" : r.lines.front()));
        return Step::Failed;
    }
    // Noted before the round can end. If a kill falls after the game has stored the outcome but
    // before the keys are read here, raceRestart uses this record to work out what they should
    // hold. It is cleared once the keys have been checked.
    m_raceRound = {card.mode, local, !lose, level};
    if (!lose) {
        if (Step s = command("solve"); s != Step::Ok)
            return s;
    } else {
        // Nobody plays: the time runs out; a revive offer is declined.
        for (;;) {
            // Looks every ten seconds for one of two ends: the result screen itself, or round
            // state 3, where the revive offer has to be closed before the result can come.
            if (Step s = command("wait 10"); s != Step::Ok)
                return s;
            if (Step s = command("print scene", &r); s != Step::Ok)
                return s;
            if (!r.lines.empty() && r.lines.front() == "scene ResultScene")
                break;
            if (Step s = command("print round", &r); s != Step::Ok)
                return s;
            if (field(r.lines.empty() ? "" : r.lines.front(), "state") == 3) {
                if (Step s = waitForDialog(kReviveClose); s != Step::Ok)
                    return s;
                if (Step s = command(std::string("press ") + kReviveClose); s != Step::Ok)
                    return s;
                note(where + ": the revive offer declined");
                break;
            }
        }
    }
    if (Step s = expectScene("ResultScene", kTimeOut); s != Step::Ok)
        return s;
    if (Step s = command("print result", &r); s != Step::Ok)
        return s;
    const std::string line = r.lines.empty() ? "" : r.lines.front();
    const int value = field(line, "value");
    const bool last = level == kModeLevels - 1;
    // The expected kind is 1 for a loss, 2 for a win and 4 for the win that clears the mode. Level
    // index 9 won must therefore say 4, and index 3 lost must say 1. The value may reach 1000 on a
    // win but no more than 4 on a loss.
    const int kind = lose ? 1 : last ? 4 : 2;
    if (field(line, "won") != (lose ? 0 : 1) || field(line, "chapter") != 0 ||
        field(line, "level") != level || field(line, "kind") != kind || value < 0 ||
        value > (lose ? 4 : 1000)) {
        fail(where + ": the result screen says " + line);
        return Step::Failed;
    }
    // The rules run on a copy with the value the result screen showed. If the check fails or the
    // game dies during it, the model is left untouched for raceRestart to compare against.
    RaceKeys next = model;
    raceResult(next, level, !lose, value);
    if (!checkRaceKeys(where, card.mode, card.package, local, next))
        return Step::Failed;
    model = next;
    m_raceRound = {};
    // Remembers that the planned loss has happened, so the next time the mode reaches that level
    // it is played to win.
    if (lose)
        m_raceLost.insert(card.mode);
    // The game also stores which card is current. The local view has a key of its own that carries
    // the package number, so the two views are checked separately.
    const std::string curKey =
        local ? "user_1_key_race_cur_" + std::to_string(card.package) + "_local" : "user_1_key_race_cur";
    if (Step s = command("get " + curKey, &r); s != Step::Ok)
        return s;
    if (r.lines.empty() || r.lines.front() != curKey + "=" + std::to_string(index)) {
        fail(where + ": the stored card is not card " + std::to_string(index) + ": " +
             (r.lines.empty() ? "" : r.lines.front()));
        return Step::Failed;
    }
    ++m_report.rounds;
    ++(lose ? m_report.losses : m_report.wins);
    // An online mode is not played again once it is over, so this branch counts it at its clearing
    // round. The saved pack adds to the offline rounds instead.
    if (local)
        ++m_report.offlineRounds;
    else if (model.over)
        ++m_report.raceModes;
    if (Step s = commands({"wait 1.5", "tap 400 240"}); s != Step::Ok)
        return s;
    // Clearing the last level leads back to the race strip, which raceMode needs for its lock
    // checks. After other rounds the next raceRound call waits for the scene itself.
    return last && !lose ? expectScene("WeekRaceScene", 20) : Step::Ok;
}

// Shared by raceRound and raceRestart, so both judge by the same rules. From level 3, highest 3,
// score 240 and old score 0, a win worth 80 gives level 4, highest 4, score 320; a loss gives
// level 0 and score 0 with highest still 3, and its value is ignored.
void SoakPlayer::raceResult(RaceKeys& keys, int level, bool won, int value)
{
    // The result rules of a race round.
    if (!won) {
        keys.level = 0;
        keys.score = keys.oldScore; // nothing writes the banked mode score
    } else {
        keys.score += value;
        if (level == kModeLevels - 1) {
            // The level and the highest level stay at 9 after the last win; the over flag alone
            // marks the mode as cleared.
            keys.over = true;
        } else {
            keys.level = level + 1;
            keys.highest = std::max(keys.highest, level + 1);
        }
    }
}

// Plays a mode from wherever its model stands, so calling it again after a restart carries on at
// the last checked level. The first use of a mode creates its map entry with zeroed keys.
SoakPlayer::Step SoakPlayer::raceMode(int index, bool local)
{
    const RaceCard& card = m_raceCards[static_cast<std::size_t>(index)];
    RaceKeys& model = local ? m_report.raceLocal : m_report.raceOnline[card.mode];
    m_phase = "the race card of mode " + std::to_string(card.mode);
    if (Step s = raceToCard(index); s != Step::Ok)
        return s;
    // Online the pack comes from the server first; a kill may fall a moment into its download.
    const std::string folder = m_o.work + "/game-data/tmpDir/" + packName(card.mode, card.package);
    // In the race m_killDownloads is looked up by card index. Erasing the entry in the condition
    // spends it, so the restarted download is not killed for the same entry. The kill is armed 2
    // to 50 ms ahead, before the press that opens the card, so that it can fall into the transfer.
    if (!local && !fs::is_directory(folder) && m_killDownloads.erase(index)) {
        m_phase = "the download of " + packName(card.mode, card.package);
        m_downloadKillArmed = true;
        m_game.armKill(m_game.lifetime() + std::uniform_real_distribution<double>(0.002, 0.05)(m_random));
    }
    if (Step s = command("press race/sp_type_" + std::to_string(card.mode) + ".png"); s != Step::Ok)
        return s;
    // Online, the second mode loses once on the way; offline two levels are enough.
    const bool loses = !local && index == 1;
    // The second card takes 14 rounds: three wins, the loss at index 3, which sends it back to
    // level 0, then ten wins. Without the m_raceLost test it would lose at index 3 every time and
    // never be cleared. Offline the loop ends after levels 0 and 1.
    while (local ? model.level < 2 : !model.over) {
        const bool lose = loses && !m_raceLost.count(card.mode) && model.level == kLossLevel;
        if (Step s = raceRound(index, local, lose, model); s != Step::Ok)
            return s;
        // Checked after each round, so a mode that plays without its unpacked folder on disk is
        // caught, offline too.
        if (!fs::is_directory(folder)) {
            fail("mode " + std::to_string(card.mode) + " played without its pack " + folder);
            return Step::Failed;
        }
    }
    if (local)
        return Step::Ok;
    // Cleared: the card is locked, its clock from the server running.
    if (Step s = commands({"wait until shown sp_type_cover.png 10", "wait 2"}); s != Step::Ok)
        return s;
    SteeredGame::Reply r;
    // Both node numbers count up with the card: the third card, index 2, is
    // race/21/cards/1103/1203.
    const std::string path =
        "race/21/cards/" + std::to_string(1101 + index) + "/" + std::to_string(1201 + index);
    if (Step s = command("print text " + path, &r); s != Step::Ok)
        return s;
    // The reply starts with the five characters "text ", so a length under 10 means fewer than
    // five characters of clock.
    if (r.lines.empty() || r.lines.front().size() < 10) {
        fail("cleared mode " + std::to_string(card.mode) +
             " shows no lock time: " + (r.lines.empty() ? "" : r.lines.front()));
        return Step::Failed;
    }
    // The header's race score: the sum of the cards' scores.
    int sum = 0;
    for (const auto& [mode, keys] : m_report.raceOnline)
        sum += keys.score;
    if (Step s = command("print text race/10016/1008", &r); s != Step::Ok)
        return s;
    if (r.lines.empty() || r.lines.front() != "text " + std::to_string(sum)) {
        fail("after mode " + std::to_string(card.mode) + " the race score should be " + std::to_string(sum) +
             ": " + (r.lines.empty() ? "" : r.lines.front()));
        return Step::Failed;
    }
    return Step::Ok;
}

// Saves the first card's pack and confirms both stored lists. For mode 4, package 2 they must read
// 4-100-100-100-100 and 2-0-0-0-0: the first of five places is taken and the others keep their
// unused values.
SoakPlayer::Step SoakPlayer::raceSave()
{
    const RaceCard& card = m_raceCards.front();
    m_phase = "saving the pack of mode " + std::to_string(card.mode);
    if (Step s = raceToCard(0); s != Step::Ok)
        return s;
    if (Step s = command(std::string("press ") + kSaveButton); s != Step::Ok)
        return s;
    if (Step s = waitForDialog(kDialog); s != Step::Ok)
        return s;
    if (Step s =
            commands({std::string("press ") + kDialogYes, std::string("wait until gone ") + kDialog + " 5",
                      "expect race_model " + std::to_string(card.mode) + "-100-100-100-100",
                      "expect race_level " + std::to_string(card.package) + "-0-0-0-0"});
        s != Step::Ok)
        return s;
    // Set after both lists have been confirmed. A kill before this point leaves it false, and
    // raceRestart settles it from the stored list.
    m_raceSaved = true;
    return Step::Ok;
}

// Expects the main menu, where a started game stands. The same button serves both views, so this
// runs after each start, online or offline.
SoakPlayer::Step SoakPlayer::raceEnter()
{
    m_phase = "the race entry";
    return commands({std::string("press ") + kRaceButton, "wait until scene WeekRaceScene 40",
                     "wait until shown sp_dot1.png 10", "wait 1"});
}

// One pass over the whole race, written to be run again from the top after a kill: cleared modes,
// a finished save and the switch to offline are each skipped by their own flag or key.
SoakPlayer::Step SoakPlayer::raceOnce()
{
    if (Step s = raceEnter(); s != Step::Ok)
        return s;
    if (!m_raceOffline) {
        for (std::size_t i = 0; i < m_raceCards.size(); ++i) {
            if (m_report.raceOnline[m_raceCards[i].mode].over)
                continue;
            if (Step s = raceMode(static_cast<int>(i), false); s != Step::Ok)
                return s;
        }
        // No mode touched another's keys.
        for (const RaceCard& c : m_raceCards) {
            if (!checkRaceKeys("at the end of the race", c.mode, c.package, false,
                               m_report.raceOnline[c.mode]))
                return Step::Failed;
        }
        if (!m_raceSaved) {
            if (Step s = raceSave(); s != Step::Ok)
                return s;
        }
        // The server goes; the race entry opens the local view and the saved pack plays from the
        // device with progress of its own, leaving the mode's race keys as they were.
        m_phase = "stopping the server";
        // Kill times count over the lifetimes of all processes, so this one's share is added
        // before the process is stopped.
        m_livedBefore += m_game.lifetime();
        m_game.stop();
        m_server.stop();
        // Set before the game starts again, so a kill during that start resumes in the offline
        // part and not in the online one.
        m_raceOffline = true;
        if (!startGame())
            return Step::Failed;
        // startGame can succeed and still leave a dead game when a kill falls into the start; Died
        // lets race() handle it like other kills.
        if (!m_game.alive())
            return Step::Died;
        if (Step s = raceEnter(); s != Step::Ok)
            return s;
    }
    if (Step s = raceMode(0, true); s != Step::Ok)
        return s;
    const RaceCard& first = m_raceCards.front();
    // The saved pack must have left the online keys of the same mode alone.
    if (!checkRaceKeys("after the saved pack was played", first.mode, first.package, false,
                       m_report.raceOnline[first.mode]))
        return Step::Failed;
    m_screen = Screen::Done;
    return Step::Ok;
}

// Brings the game back after a kill and proves that its stored keys are either the last checked
// ones or those with the interrupted round scored. Another kill during these checks starts the
// procedure again; a failed check with the game still alive ends the run.
bool SoakPlayer::raceRestart()
{
    const int firstKill = m_report.kills + 1;
    const std::string phase = m_phase;
    double killTime = 0;
    // A further kill can fall into the start itself, so it repeats until a started game is alive,
    // counting each kill on the way.
    for (;;) {
        if (!countKill(firstKill, killTime))
            return false;
        if (!startGame())
            return false;
        if (m_game.alive())
            break;
    }
    // The round under way may have been scored before the kill: the keys are then exactly those
    // the rules give for it (its value is what the score gained).
    std::string how = "as last checked";
    const RaceRound round = m_raceRound;
    m_raceRound = {};
    if (round.mode >= 0) {
        // The first card's package is the right one for a local round, since that is the pack
        // saved; an online round looks up its own mode's package.
        int pkg = m_raceCards.front().package;
        for (const RaceCard& c : m_raceCards) {
            if (!round.local && c.mode == round.mode)
                pkg = c.package;
        }
        RaceKeys& model = round.local ? m_report.raceLocal : m_report.raceOnline[round.mode];
        RaceKeys found;
        if (!readRaceKeys(round.mode, pkg, round.local, found))
            return m_game.alive() ? false : raceRestart();
        // Equal keys mean that the round was not stored and will be played again. Otherwise the
        // score gained is taken as the round's value: from 300 at level 4 to 380 at level 5 gives
        // 80, and the rules applied with 80 must reproduce every key.
        if (!(found == model)) {
            RaceKeys scored = model;
            const int value = found.score - model.score;
            raceResult(scored, round.level, round.won, value);
            // The value was derived from the score, so a won round's score always agrees with the
            // rules; the range 0 to 1000 is what catches a wrong one.
            if (!(found == scored) || (round.won && (value < 0 || value > 1000))) {
                // Called for its report of the found and expected keys; the run fails whatever it
                // returns.
                checkRaceKeys("after kill " + std::to_string(firstKill) + " (during " + phase + ")",
                              round.mode, pkg, round.local, model);
                return false;
            }
            // Takes over what raceRound could not finish: the model moves on, the planned loss is
            // marked as used, and a mode cleared by this round is counted.
            model = scored;
            if (!round.won)
                m_raceLost.insert(round.mode);
            else if (model.over && !round.local)
                ++m_report.raceModes;
            how = "after the round the kill interrupted had been scored";
        }
    }
    // Every other key is as last checked.
    for (const RaceCard& c : m_raceCards) {
        // Runs after the interrupted round is settled, so that round's mode is compared with its
        // updated model. A dead game here means another kill, not wrong keys.
        if (!checkRaceKeys("after kill " + std::to_string(firstKill) + " (during " + phase + ")", c.mode,
                           c.package, false, m_report.raceOnline[c.mode]))
            return m_game.alive() ? false : raceRestart();
    }
    if (m_raceOffline &&
        !checkRaceKeys("after kill " + std::to_string(firstKill) + " (during " + phase + ")",
                       m_raceCards.front().mode, m_raceCards.front().package, true, m_report.raceLocal))
        return m_game.alive() ? false : raceRestart();
    // A save the kill interrupted either stands or is not there at all.
    if (!m_raceSaved && !m_raceOffline) {
        SteeredGame::Reply r;
        if (command("get race_model", &r) != Step::Ok)
            return m_game.alive() ? false : raceRestart();
        const std::string saved = r.lines.empty() ? "" : r.lines.front();
        if (saved == "race_model=" + std::to_string(m_raceCards.front().mode) + "-100-100-100-100")
            m_raceSaved = true;
        else if (saved != "race_model=" && saved != "race_model=100-100-100-100-100") {
            fail("after kill " + std::to_string(firstKill) + " the saved list reads " + saved);
            return false;
        }
    }
    m_report.resumes.push_back("kill " + std::to_string(firstKill) + " at " + seconds(killTime) +
                               " s, during " + phase + ": resumed " + how);
    note(m_report.resumes.back());
    return true;
}

// Repeats raceOnce until it finishes or fails for good.
SoakPlayer::Step SoakPlayer::race(const std::vector<RaceCard>& cards)
{
    m_raceCards = cards;
    for (;;) {
        const Step s = raceOnce();
        // Decides by the state of the game, not by the step alone, because a key check cut short
        // by a kill comes back as Failed. A restart follows when the game is dead, was killed on
        // purpose and no failure has been recorded.
        if (s == Step::Ok || m_game.alive() || !m_game.wasKilledOnPurpose() || !m_report.failures.empty())
            return s;
        if (!raceRestart())
            return Step::Failed;
    }
}
