// The soak's player (see SoakPlayer.h): one screen at a time, each step checked against the model.
#include "SoakPlayer.h"

#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"
#include "progression/MissionRecord.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <dirent.h>

namespace fs = std::filesystem;

namespace {

// Plays the game from a fresh install to the last level asked for, by sending text commands to a
// steered game process, and holds its saved progress to a separate rule model. run() prepares the
// folder, the server and the kill moments, then loops over m_screen: a screen method sends its
// commands, moves or consults m_model and names the next screen. When a planned kill ends the
// process, restart() starts it again and works out from m_pending how far the slot may have moved.
// A recorded failure ends the loop, after which the game's logs and the server's log are still
// checked.
constexpr const char* kPlayButton = "btn_start_play.png";
constexpr const char* kDownloadButton = "savedata/btn_cundang_share.png";
constexpr const char* kPromptLater = "btn_later1.png";
constexpr const char* kReviveButton = "Start/btn_pause_bg1.png";
// Game time a round takes to run out when nobody plays it, with room to spare.
constexpr double kTimeOutLimit = 400;

// Lines of the game's log that mean a screen did not find a picture it asked for.
constexpr const char* kMissingPicture[] = {"sprite: no frame or picture", "sprite: no picture",
                                           "sprite: no sprite frame", "texture: picture \""};

} // namespace

std::string SoakPlayer::seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

// Reads the number after NAME= in a reply line, or gives the fallback when the name is not there.
// The space in the key keeps "level" from matching inside a longer name, so a name at the very
// start of a line is not found. Text that is no number reads as 0.
int SoakPlayer::field(const std::string& line, const std::string& name, int fallback)
{
    const std::string key = " " + name + "=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return fallback;
    return std::atoi(line.c_str() + at + key.size());
}

std::string SoakPlayer::describe(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += "\n    " + l;
    return text;
}

// The random source is seeded from m_o because options has already been moved from; this needs m_o
// declared ahead of m_random in the class.
SoakPlayer::SoakPlayer(SoakOptions options) : m_o(std::move(options)), m_random(m_o.seed) {}

// Only records the failure, so the caller must still return. run() leaves its loop once the list
// is not empty.
void SoakPlayer::fail(const std::string& what)
{
    m_report.failures.push_back(what);
    std::cerr << "soak: FAILED: " << what << "\n";
}

void SoakPlayer::note(const std::string& what)
{
    if (m_o.verbose)
        std::cerr << "soak: " << what << "\n";
}

// Fills the model's missions and the list of levels whose mission keys readProgress() asks for, so
// it has to run before the first game start. It puts a new model in place, which would wipe
// progress already held. List entries that atoi reads as 0 or less are skipped, and so are levels
// without a table entry.
bool SoakPlayer::loadMissions()
{
    // The game's own table, read the way the game reads it (through the resource pack).
    const std::string scratch = m_o.work + "/mission-reader";
    fs::create_directories(scratch);
    ke::Log::setLevel(ke::Log::Level::Error);
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(m_o.package);
    files->setWritablePath(scratch);
    ResPackMgr::purge();
    PackFileLoader::install();
    const ke::ValueMap table = MissionRecord::loadTable();
    std::map<int, Mission> missions;
    auto nums = table.find("mission_nums");
    if (nums == table.end() || !nums->second.isString()) {
        fail("the mission table has no \"mission_nums\"");
        return false;
    }
    std::stringstream list(nums->second.asString());
    std::string entry;
    while (std::getline(list, entry, ',')) {
        const int level = std::atoi(entry.c_str());
        if (level <= 0)
            continue;
        if (const auto r = MissionRecord::find(table, level)) {
            missions[level] = Mission{r->missionType, r->missionThreshold, r->rewardCount, r->rewardTool};
            m_missionLevels.push_back(level);
        }
    }
    PackFileLoader::uninstall();
    ResPackMgr::purge();
    m_model = ProgressModel(Progress{}, std::move(missions));
    return true;
}

// A pack counts as complete by its number of directory entries alone, "." and ".." included, as
// entriesNeeded() expects. An empty folder name means the package's own pictures, which need
// nothing here; a folder that cannot be opened is incomplete.
bool SoakPlayer::packComplete(const std::string& folder, int chapter) const
{
    if (folder.empty())
        return true;
    const std::string path = m_o.work + "/game-data/tmpDir/" + folder;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return false;
    int entries = 0;
    while (::readdir(dir) != nullptr)
        ++entries;
    ::closedir(dir);
    return entries >= ProgressModel::entriesNeeded(chapter);
}

// Chooses how a round is to end. A played pattern is marked as chapter * 10 plus its number, so
// chapter 2 at position 2 gives a revive until 21 is in the set and a win from then on. Without
// the marks, a loss that restarts its chapter would be played again without end.
SoakPlayer::Plan SoakPlayer::planFor(int chapter, int position) const
{
    // Each pattern once per chapter that has it, so a replay of the chapter is won.
    if (chapter < 2)
        return Plan::Win;
    if (chapter % 7 == 2 && position == 2 && !m_patternsDone.count(chapter * 10 + 1))
        return Plan::TimeOutRevive;
    if (chapter % 7 == 3 && position == 0 && !m_patternsDone.count(chapter * 10 + 2))
        return Plan::TimeOutAtChapterStart;
    if (chapter % 11 == 4 && position == 3 && !m_patternsDone.count(chapter * 10 + 3))
        return Plan::TimeOutDecline;
    return Plan::Win;
}

// ---- talking to the game ---------------------------------------------------------------------

SoakPlayer::Step SoakPlayer::command(const std::string& line, SteeredGame::Reply* out)
{
    SteeredGame::Reply r = m_game.send(line, 300);
    if (out)
        *out = r;
    // Died means that the process is gone, Failed that it lives but did not carry out the line. A
    // planned kill records no failure, since run() answers it with a restart; any other death is
    // recorded here.
    if (!r.alive) {
        if (!m_game.wasKilledOnPurpose())
            fail("\"" + line + "\": " + r.failure);
        return Step::Died;
    }
    if (!r.ok) {
        fail("\"" + line + "\" failed: " + r.failure);
        return Step::Failed;
    }
    return Step::Ok;
}

SoakPlayer::Step SoakPlayer::waitForDialog(const char* picture)
{
    // A dialog drops in from above: shown, then settled where a finger would press it.
    if (Step s = command(std::string("wait until shown ") + picture + " 5"); s != Step::Ok)
        return s;
    return command("wait 0.5");
}

SoakPlayer::Step SoakPlayer::expectScene(const std::string& name, double limit)
{
    char line[96];
    std::snprintf(line, sizeof line, "wait until scene %s %g", name.c_str(), limit);
    return command(line);
}

// Returns false both when the game died, which records nothing here, and when a reply was bad,
// which does; restart() asks alive() to tell them apart. p is written only after the last key was
// read, so a kill halfway leaves it as it was.
bool SoakPlayer::readProgress(Progress& p)
{
    std::map<std::string, std::string> values;
    for (const std::string& key : ProgressModel::keys(m_missionLevels)) {
        SteeredGame::Reply r = m_game.send("get " + key);
        if (!r.alive)
            return false;
        if (!r.ok || r.lines.empty() || r.lines.front().compare(0, key.size() + 1, key + "=") != 0) {
            fail("get " + key + ": " + (r.ok ? "no KEY=VALUE line" : r.failure));
            return false;
        }
        values[key] = r.lines.front().substr(key.size() + 1);
    }
    p = ProgressModel::fromKeys(values, m_missionLevels);
    return true;
}

// Compares the slot with the model, which the caller must already have moved, and with the last
// reading, to catch progress that went back. The new reading replaces m_lastRead even after a
// mismatch. False may also mean a kill during the reading, which run() looks for before it takes
// the step as failed.
bool SoakPlayer::checkProgress(const std::string& when)
{
    Progress found;
    if (!readProgress(found))
        return false;
    const std::vector<std::string> wrong = ProgressModel::differences(m_model.state(), found);
    const std::vector<std::string> back = ProgressModel::wentBack(m_lastRead, found);
    if (!wrong.empty())
        fail(when + ": the progress keys are not as the result rules say:" + describe(wrong));
    if (!back.empty())
        fail(when + ": progress went back:" + describe(back));
    m_lastRead = found;
    return wrong.empty() && back.empty();
}

// Starts a new process on the same data folder, so the slot lives on, with its own log and a seed
// that changes by start. True does not promise a running game: a planned kill during the start
// also gives true, and the caller must look at alive(). Only the first start that reads the slot
// sets the model from it.
bool SoakPlayer::startGame()
{
    ++m_starts;
    m_phase = "starting";
    const std::string log = m_o.work + "/game-" + std::to_string(m_starts) + ".log";
    const std::vector<std::string> args{"--headless",
                                        "--script",
                                        "-",
                                        "--lang",
                                        m_o.lang,
                                        "--seed",
                                        std::to_string(m_o.seed + static_cast<unsigned>(m_starts)),
                                        "--data-dir",
                                        m_o.work + "/game-data",
                                        "--package",
                                        m_o.package,
                                        "--server",
                                        m_server.url()};
    if (!m_game.start(m_o.game, args, log)) {
        fail("cannot start " + m_o.game);
        return false;
    }
    if (!m_killAt.empty()) {
        // Kill moments run on a clock that adds up the lifetimes of all processes: a moment of
        // 120.5 s, after 100 s lived, is armed at 20.5. One already passed is armed at 0.
        m_game.armKill(std::max(0.0, m_killAt.front() - m_livedBefore));
        note("kill armed at " + seconds(m_killAt.front()) + " s");
    }
    // The welcome screen hands over to the main menu; a first run copies the pack data first.
    const Step s = expectScene("StartScene", 30);
    if (s == Step::Died)
        return !m_game.wasKilledOnPurpose() ? false : true;
    if (s != Step::Ok)
        return false;
    if (!m_haveStart) {
        Progress start;
        if (!readProgress(start))
            return m_game.wasKilledOnPurpose();
        // A fresh install: the first level of the first chapter, nothing scored or cleared.
        Progress expected = start;
        // expected is a copy of what was read, so only the fields reset here are really checked;
        // tool stocks and the download flag are taken as found.
        expected.chapter = expected.level = expected.highest = expected.score = expected.oldScore = 0;
        expected.gameDone = expected.celebrated = false;
        for (auto& [last, done] : expected.packDone)
            done = false;
        for (auto& [last, value] : expected.packValue)
            value = 0;
        expected.missions.clear();
        const std::vector<std::string> wrong = ProgressModel::differences(expected, start);
        if (!wrong.empty())
            fail("a fresh install does not start at the beginning:" + describe(wrong));
        m_model.setState(start);
        m_model.restarted();
        m_lastRead = start;
        m_haveStart = true;
    }
    return true;
}

// While a download kill is armed, it is taken as the one that struck, and the fixed moment at the
// front stays for the next start to arm. Dropping that moment as well would leave the run short of
// its kills.
void SoakPlayer::consumeKill()
{
    note(std::string("kill consumed: ") + (m_downloadKillArmed ? "the download's" : "a fixed moment") + ", " +
         std::to_string(m_killAt.size()) + " fixed moments left");
    if (m_downloadKillArmed) {
        m_downloadKillArmed = false; // the moving kill, not one of the fixed moments
    } else if (!m_killAt.empty()) {
        m_killAt.erase(m_killAt.begin());
    }
}

// Books the end of one process and must run once for it, since it adds the lifetime to the kill
// clock. An end that no kill explains is a failure. Only the first kill of a restart hands its
// time back; further ones get their own report line here.
bool SoakPlayer::countKill(int firstKill, double& killTime)
{
    m_livedBefore += m_game.lifetime();
    if (!m_game.wasKilledOnPurpose()) {
        if (m_report.failures.empty())
            fail("the game ended by itself (see " + m_o.work + "/game-" + std::to_string(m_starts) + ".log)");
        return false;
    }
    ++m_report.kills;
    consumeKill();
    if (m_report.kills == firstKill) {
        killTime = m_livedBefore;
    } else {
        m_report.resumes.push_back("kill " + std::to_string(m_report.kills) + " at " +
                                   seconds(m_livedBefore) + " s, while the game started again");
    }
    return true;
}

// Brings the game back after a kill and checks that the slot stands either where the model has it
// or exactly one finished step further. The loop goes on while new kills end the process before
// the whole slot is read.
bool SoakPlayer::restart()
{
    // The kill that ended the game, and any that end it again before the slot has been read back.
    const int firstKill = m_report.kills + 1;
    const std::string phase = m_phase;
    const int nextBefore = ProgressModel::levelNo(m_model.state().chapter, m_model.state().level);
    double killTime = 0;
    Progress found;
    for (;;) {
        if (!countKill(firstKill, killTime))
            return false;
        if (!startGame())
            return false;
        if (!m_game.alive())
            continue;
        if (readProgress(found))
            break;
        if (m_game.alive())
            return false; // a failure, reported
    }
    std::string how = "as last checked";
    if (!(found == m_model.state())) {
        // The kill may have come after the game committed what the soak had not read yet.
        bool adopted = false;
        const Progress& s = m_model.state();
        // The possible step is tried on a copy of the model, which is taken over only if its whole
        // state equals the slot, so a partly written slot is not adopted.
        if (m_pending == Pending::Download) {
            ProgressModel copy = m_model;
            copy.downloadSucceeded();
            adopted = copy.state() == found;
            if (adopted)
                m_model = copy;
            how = "after the download the kill interrupted had finished";
        } else if (m_pending == Pending::Round) {
            // The value of the interrupted win was not read, so candidates come from the slot
            // itself: a score of 1260 after 1200 suggests 60. The stored pack values are tried as
            // well.
            std::set<int> values{found.score - s.score, found.oldScore - s.score};
            for (const auto& [last, v] : found.packValue)
                values.insert(v);
            // Whether the pack was complete when the round was scored is not known here, so both
            // answers are tried.
            for (bool present : {true, false}) {
                if (m_clearanceForm) {
                    ProgressModel copy = m_model;
                    copy.round(true, m_model.clearanceValue(), true, false, present);
                    if ((adopted = copy.state() == found))
                        m_model = copy;
                } else if (!m_pendingWon) {
                    ProgressModel copy = m_model;
                    copy.round(false, 0, false, m_missionDue, present);
                    if ((adopted = copy.state() == found))
                        m_model = copy;
                } else {
                    for (int v : values) {
                        if (v < 0 || v > 1000)
                            continue;
                        ProgressModel copy = m_model;
                        copy.round(true, v, false, m_missionDue, present);
                        if ((adopted = copy.state() == found)) {
                            m_model = copy;
                            break;
                        }
                    }
                }
                if (adopted)
                    break;
            }
            how = "after the round the kill interrupted had been scored";
        }
        if (!adopted) {
            fail("after kill " + std::to_string(firstKill) + " (during " + phase + ")" +
                 " the game did not resume where the last completed step left the slot:" +
                 describe(ProgressModel::differences(m_model.state(), found)));
            return false;
        }
    }
    const std::vector<std::string> back = ProgressModel::wentBack(m_lastRead, found);
    if (!back.empty()) {
        fail("after kill " + std::to_string(firstKill) + " (during " + phase +
             ") progress went back:" + describe(back));
        return false;
    }
    m_lastRead = found;
    const int next = ProgressModel::levelNo(found.chapter, found.level);
    m_report.resumes.push_back("kill " + std::to_string(firstKill) + " at " + seconds(killTime) +
                               " s, during " + phase + ": resumed with level " + std::to_string(next) +
                               " next (" + how + "; level " + std::to_string(nextBefore) +
                               " was next before)");
    note(m_report.resumes.back());
    // This has to follow the adoption, because restarted() takes the download outcome from the
    // model's state. The new process opens on the menu, so the interrupted round or result is
    // dropped and the play button decides the way again.
    m_model.restarted();
    m_pending = Pending::None;
    m_clearanceForm = false;
    m_screen = Screen::Menu;
    return true;
}

// ---- the screens -------------------------------------------------------------------------------

SoakPlayer::Step SoakPlayer::menu()
{
    m_phase = "the main menu";
    if (Step s = expectScene("StartScene", 30); s != Step::Ok)
        return s;
    SteeredGame::Reply r;
    if (Step s = command("get PLAY_TIME_1", &r); s != Step::Ok)
        return s;
    // field() looks for a space before the name, and a reply such as PLAY_TIME_1=3 has none.
    const int playTime = r.lines.empty() ? 0 : field(" " + r.lines.front(), "PLAY_TIME_1", 0);
    const int chapter = m_model.state().chapter;
    const bool complete = packComplete(ProgressModel::packOfChapter(chapter), chapter);
    // The target is worked out before the press, from the play time, the model and the folder on
    // disk. The next step tests it: it waits for the predicted screen and fails when the game went
    // elsewhere.
    const ProgressModel::MenuPlay target = m_model.menuPlay(playTime, complete);
    if (Step s = command(std::string("press ") + kPlayButton); s != Step::Ok)
        return s;
    switch (target) {
    case ProgressModel::MenuPlay::DownloadScreen: {
        note("the menu's play opens the download screen for chapter " + std::to_string(chapter));
        if (Step s = command(std::string("wait until shown ") + kDownloadButton + " 5"); s != Step::Ok)
            return s;
        if (Step s = command(std::string("press ") + kDownloadButton); s != Step::Ok)
            return s;
        if (Step s = command(std::string("wait until gone ") + kDownloadButton + " 240"); s != Step::Ok)
            return s;
        if (!packComplete(ProgressModel::packOfChapter(chapter), chapter)) {
            fail("the download screen closed without the pack of chapter " + std::to_string(chapter));
            return Step::Failed;
        }
        ++m_report.downloads;
        m_screen = Screen::Menu; // play again, now with the pack
        return Step::Ok;
    }
    case ProgressModel::MenuPlay::ClearanceResult:
        // This flag makes result() and restart() expect the value of clearanceValue() and a screen
        // that counts as won, with no mission to pay.
        m_clearanceForm = true;
        m_missionDue = false;
        m_screen = Screen::Result;
        return Step::Ok;
    case ProgressModel::MenuPlay::LevelSelect:
        m_screen = Screen::LevelSelect;
        return Step::Ok;
    case ProgressModel::MenuPlay::PlayScene: {
        const int level = ProgressModel::levelNo(chapter, m_model.state().level);
        m_missionDue = m_model.mission(level).has_value() && !m_model.state().missions.count(level);
        m_screen = Screen::Play;
        return Step::Ok;
    }
    }
    return Step::Failed;
}

// Starts the slot's next level, after fetching its pack if the game asks for one. After a download
// m_screen is left as it is, so the next turn taps again with the pack in place. A mission is due
// when the level has one that the slot does not yet show as paid.
SoakPlayer::Step SoakPlayer::levelSelect()
{
    m_phase = "level select";
    if (Step s = expectScene("LevelScene", 15); s != Step::Ok)
        return s;
    const Progress& p = m_model.state();
    const int level = ProgressModel::levelNo(p.chapter, p.level);
    // By level 41 chapters 2 to 4 are done, and with them one round of each pattern in planFor(),
    // so the jump skips no kind of round.
    if (m_o.shortForm && !m_jumped && level > 40)
        return moveToLevel99();
    if (Step s = command("tap 400 200"); s != Step::Ok)
        return s;
    // Level select checks the packs of chapters 11 to 19 before a round starts.
    const bool checks = p.chapter >= 11 && p.chapter <= 19 && p.chapter % 2 == 1;
    // checks is limited to odd chapters because a pack serves two: chapter 13 opens a pack with
    // level 121, and chapter 14 plays from the same folder.
    if (checks && !packComplete(ProgressModel::packOfChapter(p.chapter), p.chapter)) {
        if (Step s = command(std::string("wait until shown ") + kDownloadButton + " 5"); s != Step::Ok)
            return s;
        if (Step s = command(std::string("press ") + kDownloadButton); s != Step::Ok)
            return s;
        if (Step s = command(std::string("wait until gone ") + kDownloadButton + " 240"); s != Step::Ok)
            return s;
        ++m_report.downloads;
        return Step::Ok; // level select again
    }
    m_missionDue = m_model.mission(level).has_value() && !p.missions.count(level);
    m_screen = Screen::Play;
    return Step::Ok;
}

// Writes the new place into the game, the model and m_lastRead alike; leaving one out would make a
// later check report a difference. Positions count from 0, so 8 in a chapter that begins at 91 is
// level 99. The lifetime is added before the stop so that the kill clock goes on.
SoakPlayer::Step SoakPlayer::moveToLevel99()
{
    // As a save of a later session would have it: chapter 10 (levels 91 to 100), level 99 next.
    for (const char* line : {"set iStart_1 10", "set currentlevle_1 8", "set highest_level_1 8"}) {
        if (Step s = command(line); s != Step::Ok)
            return s;
    }
    Progress p = m_model.state();
    p.chapter = 10;
    p.level = 8;
    p.highest = 8;
    m_model.setState(p);
    m_lastRead = p;
    m_jumped = true;
    note("short form: the slot moves on to level 99");
    m_livedBefore += m_game.lifetime();
    m_game.stop();
    if (!startGame())
        return Step::Failed;
    m_screen = Screen::Menu;
    return Step::Ok;
}

// Ends one round as planFor() asks and leaves behind what is needed to judge it: m_roundWon for
// result(), m_pending and m_pendingWon for restart(). These are set before the round can end,
// because a kill may fall between the game's saving and the soak's next reading.
SoakPlayer::Step SoakPlayer::play()
{
    if (Step s = command("wait until round 1 15"); s != Step::Ok)
        return s;
    const Progress& p = m_model.state();
    const int level = ProgressModel::levelNo(p.chapter, p.level);
    SteeredGame::Reply r;
    if (Step s = command("print round", &r); s != Step::Ok)
        return s;
    const std::string line = r.lines.empty() ? "" : r.lines.front();
    // The play scene prints levels from 0 and the model counts from 1: level 41 must show as
    // level=40.
    if (field(line, "level") != level - 1) {
        fail("level " + std::to_string(level) + " should be played, the play scene shows: " + line);
        return Step::Failed;
    }
    for (int after : m_o.memoryAfter) {
        // A sample is due when the count of finished rounds matches. A kill in this round leaves
        // the count as it was, so the sample is then taken again.
        if (after != m_report.rounds)
            continue;
        if (Step s = sampleMemory(false); s != Step::Ok)
            return s;
    }

    const Plan plan = planFor(p.chapter, p.level);
    m_pending = Pending::Round;
    m_phase = "the round of level " + std::to_string(level);
    m_clearanceForm = false;
    switch (plan) {
    case Plan::Win:
        m_pendingWon = m_roundWon = true;
        if (Step s = command("solve"); s != Step::Ok)
            return s;
        m_screen = Screen::Result;
        return expectScene("ResultScene", 15);
    case Plan::TimeOutAtChapterStart:
        // The first level of a chapter: no revive is offered, the loss comes at once.
        m_pendingWon = m_roundWon = false;
        m_screen = Screen::Result;
        return expectScene("ResultScene", kTimeOutLimit);
    case Plan::TimeOutRevive: {
        m_pendingWon = m_roundWon = false;
        if (Step s = command("wait until round 3 " + std::to_string(static_cast<int>(kTimeOutLimit)));
            s != Step::Ok)
            return s;
        if (Step s = waitForDialog(kReviveButton); s != Step::Ok)
            return s;
        if (Step s = command(std::string("press ") + kReviveButton); s != Step::Ok)
            return s;
        // The host grants the revive: level select, the same level again, nothing lost.
        if (Step s = expectScene("LevelScene", 15); s != Step::Ok)
            return s;
        // A revive scores nothing, so restart() has no round to look for, and the slot must still
        // equal the unmoved model.
        m_pending = Pending::None;
        if (!checkProgress("after a revive at level " + std::to_string(level)))
            return Step::Failed;
        // Marked only after the slot was checked, so a kill before this repeats the pattern
        // instead of skipping it.
        m_patternsDone.insert(p.chapter * 10 + 1);
        ++m_report.rounds;
        ++m_report.revives;
        m_screen = Screen::LevelSelect;
        return Step::Ok;
    }
    case Plan::TimeOutDecline:
        m_pendingWon = m_roundWon = false;
        if (Step s = command("wait until round 3 " + std::to_string(static_cast<int>(kTimeOutLimit)));
            s != Step::Ok)
            return s;
        if (Step s = waitForDialog(kReviveClose); s != Step::Ok)
            return s;
        if (Step s = command(std::string("press ") + kReviveClose); s != Step::Ok)
            return s;
        m_screen = Screen::Result;
        return expectScene("ResultScene", 15);
    }
    return Step::Failed;
}

// Holds the result screen to the rules in order: the right round, a possible value, the same
// decision as round(), then the slot itself. Counts and follow-ups come only after that, so a kill
// before then leaves the round uncounted. before is a copy because round() moves the model.
SoakPlayer::Step SoakPlayer::result()
{
    m_phase = "a result screen";
    if (Step s = expectScene("ResultScene", 15); s != Step::Ok)
        return s;
    const Progress before = m_model.state();
    const int level = ProgressModel::levelNo(before.chapter, before.level);
    SteeredGame::Reply r;
    if (Step s = command("print result", &r); s != Step::Ok)
        return s;
    const std::string line = r.lines.empty() ? "" : r.lines.front();
    const bool won = field(line, "won") == 1;
    const int value = field(line, "value");
    const bool clearance = m_clearanceForm;
    const bool expectWon = clearance || m_roundWon;
    const std::string where =
        "level " + std::to_string(level) + (clearance ? " (the menu's clearance screen)" : "");
    if (won != expectWon || field(line, "chapter") != before.chapter ||
        field(line, "level") != before.level) {
        fail(where + ": the result screen took another round: " + line);
        return Step::Failed;
    }
    // A clearance must show the very value the model holds. A win may have 0 to 1000 steps left,
    // and a loss 0 to 4 differences found, as a level needs five.
    if (clearance ? value != m_model.clearanceValue()
        : won     ? value < 0 || value > 1000
                  : value < 0 || value > 4) {
        fail(where + ": round value out of place: " + line);
        return Step::Failed;
    }
    const std::optional<PackStep> pack = ProgressModel::packAfter(before.chapter);
    const bool present = pack && packComplete(pack->folder, pack->chapter);
    const Evaluation e = m_model.round(won, value, clearance, m_missionDue && !clearance, present);
    if (field(line, "kind") != e.kind || (field(line, "offer") == 1) != e.offer) {
        fail(where + ": expected kind " + std::to_string(e.kind) +
             (e.offer ? " with the download offer" : "") + ", the result screen says: " + line);
        return Step::Failed;
    }
    if (!checkProgress(where + (won ? " won" : " lost")))
        return Step::Failed;
    m_pending = Pending::None;
    ++m_report.results;
    if (!clearance) {
        ++m_report.rounds;
        ++(won ? m_report.wins : m_report.losses);
        if (!won) {
            const int c = before.chapter;
            // Only two plans lose a round, so position 0 in a chapter with remainder 3 is the loss
            // at a chapter's start, and any other is the declined revive. Chapter 3 marks 32,
            // chapter 4 marks 43.
            m_patternsDone.insert(c * 10 + (before.level == 0 && c % 7 == 3 ? 2 : 3));
        }
    }

    // Follow-ups: the rating prompt, the pack download, the way on.
    if (e.prompt) {
        if (Step s = waitForDialog(kPromptLater); s != Step::Ok)
            return s;
        if (Step s = command(std::string("press ") + kPromptLater); s != Step::Ok)
            return s;
        if (Step s = command(std::string("wait until gone ") + kPromptLater + " 3"); s != Step::Ok)
            return s;
        m_model.promptPutOff();
    } else {
        SteeredGame::Reply shown;
        if (Step s = command("print nodes", &shown); s != Step::Ok)
            return s;
        for (const std::string& node : shown.lines) {
            if (node.find(kPromptLater) != std::string::npos) {
                fail(where + ": a rating prompt the rules do not call for");
                return Step::Failed;
            }
        }
    }
    if (e.offer) {
        // Set before the press, since from here on a kill may leave the slot on either side of the
        // download. Using pack relies on round() making an offer only where packAfter() names one.
        m_pending = Pending::Download;
        m_phase = "the download of " + pack->folder;
        const std::vector<PackStep> all = ProgressModel::packs();
        const int index =
            static_cast<int>(std::find_if(all.begin(), all.end(),
                                          [&](const PackStep& p) { return p.chapter == pack->chapter; }) -
                             all.begin());
        if (m_killDownloads.count(index)) {
            // One of the kills falls inside this download, a moment after it starts (a download
            // and its unpacking take some 50 ms here).
            m_killDownloads.erase(index);
            // The index has left the set, so a repeat of this download after the restart is not
            // picked again. The flag tells consumeKill() to spare the fixed moments.
            m_downloadKillArmed = true;
            m_game.armKill(m_game.lifetime() + std::uniform_real_distribution<double>(0.002, 0.05)(m_random));
        }
        const double pressed = m_game.lifetime();
        if (Step s = command(std::string("press ") + kDownloadButton); s != Step::Ok)
            return s;
        // The download runs; its success leads on to level select in the next chapter.
        if (Step s = expectScene("LevelScene", 240); s != Step::Ok)
            return s;
        note("the download of " + pack->folder + " took " + seconds(m_game.lifetime() - pressed) + " s");
        m_model.downloadSucceeded();
        if (!checkProgress("after the download of " + pack->folder))
            return Step::Failed;
        m_pending = Pending::None;
        // The count needed goes with the chapter that will play from the folder: after chapter 20,
        // the check for 21 wants 160 entries, not 80.
        if (!packComplete(pack->folder, pack->chapter + 1)) {
            fail("the download of " + pack->folder + " left an incomplete folder");
            return Step::Failed;
        }
        ++m_report.downloads;
        m_clearanceForm = false;
        m_screen = Screen::LevelSelect;
        return Step::Ok;
    }
    // The last screens of the game: the clearance after level 600 and the menu's clearance screen
    // after it; the whole game's peak is known at the second.
    const bool sampleEnd = e.kind == 4 && !m_o.memoryAfter.empty() && m_model.state().gameDone;
    if (sampleEnd) {
        if (Step s = sampleMemory(true); s != Step::Ok)
            return s;
    }
    if (Step s = command("tap 400 240"); s != Step::Ok)
        return s;
    m_clearanceForm = false;
    if (e.kind == 4) {
        if (Step s = expectScene("StartScene", 15); s != Step::Ok)
            return s;
        if (sampleEnd && clearance) {
            if (Step s = sampleMemory(true); s != Step::Ok)
                return s;
        }
        // The first clearance sends the run back to the menu for the repeat screen, and the repeat
        // ends the run.
        return clearance ? (m_screen = Screen::Done, Step::Ok) : afterClearance();
    }
    if (won && level >= m_o.lastLevel) {
        m_screen = Screen::Done;
        return expectScene("LevelScene", 15);
    }
    m_screen = Screen::LevelSelect;
    return Step::Ok;
}

// Level pictures are counted as texture lines that hold /zc_. The clearance flag keeps samples
// from the end screens out of the comparison in run().
SoakPlayer::Step SoakPlayer::sampleMemory(bool clearance)
{
    SteeredGame::Reply mem;
    if (Step s = command("print memory", &mem); s != Step::Ok)
        return s;
    SteeredGame::Reply held;
    if (Step s = command("print textures", &held); s != Step::Ok)
        return s;
    int levelPictures = 0;
    for (const std::string& t : held.lines) {
        if (t.find("/zc_") != std::string::npos)
            ++levelPictures;
        note("  " + t);
    }
    m_report.memory.push_back({m_report.rounds, mem.lines.empty() ? "" : mem.lines.front(), levelPictures, clearance});
    note((clearance ? "at the clearance screen after " : "after ") + std::to_string(m_report.rounds) +
         " rounds: " + m_report.memory.back().line);
    return Step::Ok;
}

SoakPlayer::Step SoakPlayer::afterClearance()
{
    // The game is cleared: play on the menu opens the clearance screen again, which changes nothing.
    note("level 600 cleared; play on the menu once more");
    m_screen = Screen::Menu;
    return Step::Ok;
}

// Wipes the work folder so that the install is fresh, plays until the last screen or a failure,
// then checks what the run left behind. The game is stopped before its logs are read, and the
// server's log is read before the server stops.
SoakReport SoakPlayer::run()
{
    const auto t0 = std::chrono::steady_clock::now();
    std::error_code ec;
    fs::remove_all(m_o.work, ec);
    fs::create_directories(m_o.work + "/game-data");
    std::string error;
    const std::vector<RaceCard> cards = m_o.raceModes > 0 ? raceCards() : std::vector<RaceCard>{};
    if (!cards.empty() && !writeActivity(cards)) {
        fail("cannot write the race's activity file in " + m_o.work);
    } else if (loadMissions() && m_server.start(m_o.serverBin, m_o.content, m_o.work, error)) {
        // Most kills fall at random moments of the game's lifetime; a few inside pack downloads
        // (the normal game's packs, or the race cards'), the riskiest moments for what is on disk.
        const int inDownloads = m_o.kills >= 6 && !m_o.shortForm ? (cards.empty() ? 5 : 3) : 0;
        std::vector<int> downloads(cards.empty() ? ProgressModel::packs().size() : cards.size());
        for (std::size_t i = 0; i < downloads.size(); ++i)
            downloads[i] = static_cast<int>(i);
        std::shuffle(downloads.begin(), downloads.end(), m_random);
        // With 20 kills in the full game, 5 go to downloads and 15 to random moments; with fewer
        // than 6, or in the short form, none goes to downloads. The list must be at least
        // inDownloads long, as that many are taken from its front.
        m_killDownloads.insert(downloads.begin(), downloads.begin() + inDownloads);
        std::uniform_real_distribution<double> moment(0.05, std::max(0.1, m_o.killSpan));
        for (int i = 0; i < m_o.kills - inDownloads; ++i)
            m_killAt.push_back(moment(m_random));
        // startGame() arms only the front moment, so the list must be in rising order.
        std::sort(m_killAt.begin(), m_killAt.end());
        if (!cards.empty()) {
            if (startGame())
                race(cards);
        } else if (startGame() || (m_game.wasKilledOnPurpose() && restart())) {
            int doneClearances = 0;
            while (m_screen != Screen::Done && m_report.failures.empty()) {
                // startGame() can return true with the game already killed, so the process is
                // asked before a screen is played.
                if (!m_game.alive()) {
                    if (!restart())
                        break;
                    continue;
                }
                Step s = Step::Failed;
                switch (m_screen) {
                case Screen::Menu:
                    s = menu();
                    break;
                case Screen::LevelSelect:
                    s = levelSelect();
                    break;
                case Screen::Play:
                    s = play();
                    break;
                case Screen::Result:
                    // The repeat clearance screen comes once in a run without kills; a kill on it
                    // can bring it back, hence one more visit for each kill.
                    if (m_clearanceForm && m_model.state().gameDone &&
                        ++doneClearances > 1 + m_report.kills) {
                        fail("the cleared game keeps coming back to its clearance screen");
                        s = Step::Failed;
                        break;
                    }
                    s = result();
                    break;
                case Screen::Done:
                    s = Step::Ok;
                    break;
                }
                // A kill may end any step (a key read included): start again unless something failed.
                if (!m_game.alive() && m_game.wasKilledOnPurpose() && m_report.failures.empty()) {
                    if (!restart())
                        break;
                } else if (s != Step::Ok) {
                    break;
                }
            }
        }
    } else if (!error.empty()) {
        fail(error);
    }
    // A planned moment that the game did not live to reach fails the run, so killSpan has to stay
    // below the play time.
    if (m_report.failures.empty() && m_report.kills != m_o.kills)
        fail("the run ended after " + std::to_string(m_report.kills) + " of " + std::to_string(m_o.kills) +
             " kills");
    m_livedBefore += m_game.lifetime();
    const int status = m_game.stop();
    if (m_report.failures.empty() && status != 0 && status != -1)
        fail("the last game process exited with status " + std::to_string(status));

    // Every screen found its pictures, also after the caches dropped them.
    for (int i = 1; i <= m_starts; ++i) {
        std::ifstream log(m_o.work + "/game-" + std::to_string(i) + ".log");
        std::string line;
        int shown = 0;
        while (std::getline(log, line)) {
            for (const char* pattern : kMissingPicture) {
                if (line.find(pattern) != std::string::npos && shown++ < 3)
                    fail("game-" + std::to_string(i) + ".log: " + line);
            }
        }
    }
    // Each pack came from the server when its chapter came.
    const std::string serverLog = m_server.log();
    const int reached = ProgressModel::levelNo(m_lastRead.chapter, m_lastRead.level);
    for (const PackStep& p : ProgressModel::packs()) {
        // With level 121 next, the packs of 100 and 120 must have been sent, while that of 140 is
        // not yet due.
        if (p.lastLevel >= reached)
            continue;
        if (serverLog.find("GET " + p.zip + " 200") == std::string::npos)
            fail("the server never sent " + p.zip);
    }
    for (const RaceCard& c : cards) {
        const std::string zip = "/quillbrook/" + raceZip(c.mode, c.package);
        if (serverLog.find("GET " + zip + " 200") == std::string::npos)
            fail("the server never sent " + zip);
        else
            ++m_report.downloads;
    }
    // Every result screen posted the score to the ranking service (the last post may still have
    // been on its way when the game ended; a kill may have taken one more).
    std::size_t posts = 0;
    for (std::size_t at = serverLog.find("POST /service/setusernews.php 200"); at != std::string::npos;
         at = serverLog.find("POST /service/setusernews.php 200", at + 1))
        ++posts;
    m_report.rankPosts = static_cast<int>(posts);
    // With 600 results and 30 kills, 569 posts are enough.
    if (m_report.failures.empty() && m_report.rankPosts < m_report.results - m_report.kills - 1)
        fail(std::to_string(m_report.results) + " result screens, but the ranking service had " +
             std::to_string(m_report.rankPosts) + " posts");
    m_server.stop();
    // The pictures of finished rounds do not pile up: a later sample (taken at the same place, a
    // round in play) holds no more level pictures than the first.
    std::vector<MemorySample> inRounds;
    for (const MemorySample& m : m_report.memory) {
        if (!m.clearance)
            inRounds.push_back(m);
    }
    if (inRounds.size() >= 2) {
        const MemorySample& first = inRounds.front();
        const MemorySample& last = inRounds.back();
        if (last.levelPictures > first.levelPictures)
            fail("the texture cache held " + std::to_string(first.levelPictures) + " level pictures after " +
                 std::to_string(first.rounds) + " rounds and " + std::to_string(last.levelPictures) +
                 " after " + std::to_string(last.rounds));
    }
    m_report.final = m_lastRead;
    m_report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m_report.ok = m_report.failures.empty();
    return m_report;
}
