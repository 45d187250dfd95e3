// The soak's player: the normal game from a fresh install to the clearance of its last level,
// headless, through the real screens (main menu, level select, play, result, the pack downloads
// from kelvane-server), losing some rounds on a pattern (a time-out at a chapter's start, a revive,
// a declined revive), checking the progress keys against the result rules after every round; and,
// when asked, killing the game at random moments and starting it again on the same data folder.
// Or, instead of the normal game, the weekly race (SoakRace.cpp).
#pragma once

#include "ProgressModel.h"
#include "SoakServer.h"
#include "SteeredGame.h"

#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

struct SoakOptions {
    std::string game;                          // the kelvane executable
    std::string serverBin;                     // kelvane-server
    std::string content;                       // the server's content tree
    std::string package;                       // the application package
    std::string work;                          // the run's folder (emptied first)
    int lastLevel = ProgressModel::kLastLevel; // the run ends when this level is won
    // The short form: levels 1 to 40, then the slot is moved to level 99 (as a save of a later
    // session would have it) and plays on through the first pack's download to level 101.
    bool shortForm = false;
    int kills = 0;        // SIGKILLs at random moments
    double killSpan = 60; // ... spread over this many seconds of the game's lifetime
    unsigned seed = 1;
    // Rounds after which the memory is sampled (in the next round); with any, it is sampled once more
    // at the clearance screen after the last level.
    std::vector<int> memoryAfter{10, 200, 400, 600};
    bool verbose = false;
    std::string lang = "en"; // the game's language (--lang of kelvane)
    // The weekly race instead of the normal game: this many of its nine modes (the server's
    // activity lists them in a seeded order, each with a seeded package).
    int raceModes = 0;
};

struct MemorySample {
    int rounds = 0;
    std::string line;      // the game's `print memory` line
    int levelPictures = 0; // level pictures the texture cache held (the round's own two and any left over)
    bool clearance = false; // taken at the clearance screen after the last level, not in a round
};

// The keys the game keeps for one race mode (or one saved pack).
struct RaceKeys {
    int chapter = 0, level = 0, highest = 0, score = 0, oldScore = 0;
    bool over = false;
    bool operator==(const RaceKeys&) const = default;
};

struct SoakReport {
    bool ok = false;
    std::vector<std::string> failures;
    int rounds = 0; // rounds played to their end (won, lost or revived)
    int wins = 0;
    int losses = 0;
    int revives = 0;
    int downloads = 0;
    int results = 0;   // result screens checked
    int rankPosts = 0; // score posts the server answered
    int kills = 0;
    int raceModes = 0;     // race modes cleared online
    int offlineRounds = 0; // rounds of the saved pack played with the server stopped
    double seconds = 0;    // wall time of the whole run
    std::vector<MemorySample> memory;
    std::vector<std::string> resumes;   // one line per restart after a kill
    Progress final;                     // the slot as the game had it at the end
    std::map<int, RaceKeys> raceOnline; // the race: every mode's keys as last checked
    RaceKeys raceLocal;                 // ... and those of the saved pack
};

class SoakPlayer final {
public:
    explicit SoakPlayer(SoakOptions options);
    SoakReport run();

private:
    // The revive offer's close button: a declined revive (the normal game and the race).
    static constexpr const char* kReviveClose = "btn_relive_close.png";
    enum class Screen { Menu, LevelSelect, Play, Result, Done };
    enum class Step { Ok, Died, Failed };
    // What was under way when the game was killed, so a restart may find it already committed.
    enum class Pending { None, Round, Download };
    enum class Plan { Win, TimeOutAtChapterStart, TimeOutRevive, TimeOutDecline };

    Step menu();
    Step levelSelect();
    Step play();
    Step result();
    Step afterClearance();
    /** `print memory` and `print textures` now: one more sample of the report. */
    Step sampleMemory(bool clearance);
    Step moveToLevel99();

    bool startGame();
    bool restart();
    void consumeKill();
    /** Counts the kill that ended the game (false, reported, when it ended by itself). */
    bool countKill(int firstKill, double& killTime);
    Step expectScene(const std::string& name, double limit);
    Step waitForDialog(const char* picture);
    Step command(const std::string& line, SteeredGame::Reply* out = nullptr);
    bool readProgress(Progress& p);
    bool checkProgress(const std::string& when);
    bool packComplete(const std::string& folder, int chapter) const;
    Plan planFor(int chapter, int position) const;
    void fail(const std::string& what);
    void note(const std::string& what);
    bool loadMissions();
    /** "name=V" of a printed line (`print result`, `print round`, `print nodes`), or `fallback`. */
    static int field(const std::string& line, const std::string& name, int fallback = -1);
    /** Lines for a failure message, one a line. */
    static std::string seconds(double s);
    static std::string describe(const std::vector<std::string>& lines);

    // The weekly race (SoakRace.cpp).
    struct RaceCard {
        int mode = 0;
        int package = 0;
    };
    // A round the game may have committed before a kill the soak had not read yet.
    struct RaceRound {
        int mode = -1; // none
        bool local = false;
        bool won = false;
        int level = 0;
    };
    std::vector<RaceCard> raceCards();
    static std::string raceZip(int mode, int package);
    bool writeActivity(const std::vector<RaceCard>& cards);
    Step race(const std::vector<RaceCard>& cards);
    Step raceOnce();
    Step raceEnter();
    bool raceRestart();
    Step raceToCard(int index);
    Step raceMode(int index, bool local);
    Step raceRound(int index, bool local, bool lose, RaceKeys& model);
    Step raceSave();
    static void raceResult(RaceKeys& keys, int level, bool won, int value);
    bool readRaceKeys(int mode, int package, bool local, RaceKeys& out);
    bool checkRaceKeys(const std::string& when, int mode, int package, bool local, const RaceKeys& model);
    Step commands(std::initializer_list<std::string> lines);
    std::vector<RaceCard> m_raceCards;
    std::set<int> m_raceLost;   // the modes that had their loss
    bool m_raceSaved = false;   // the first card's pack is in the saved list
    bool m_raceOffline = false; // the server is stopped: the local view
    RaceRound m_raceRound;

    SoakOptions m_o;
    SoakReport m_report;
    SoakServer m_server;
    SteeredGame m_game;
    ProgressModel m_model;
    std::vector<int> m_missionLevels;
    Progress m_lastRead;      // the keys as last read and checked
    bool m_haveStart = false; // the fresh install's state has been read
    Screen m_screen = Screen::Menu;
    Pending m_pending = Pending::None;
    bool m_pendingWon = false;
    bool m_missionDue = false;
    bool m_clearanceForm = false; // the result screen was opened by the menu's clearance check
    bool m_roundWon = false;      // the outcome of the round just played
    bool m_jumped = false;        // the short form's move to level 99 is done
    std::set<int> m_patternsDone; // chapter * 10 + pattern: each loss pattern once per chapter
    std::vector<double> m_killAt; // lifetimes (summed over processes) at which to kill
    std::set<int>
        m_killDownloads; // the packs (indexes in ProgressModel::packs()) whose download a kill falls into
    bool m_downloadKillArmed = false;
    std::string m_phase;      // what the soak is doing, for the report of a kill
    double m_livedBefore = 0; // lifetime of the processes before the current one
    int m_starts = 0;
    std::mt19937 m_random;
};
