// The normal game's progress as the result rules move it: chapters, levels, score banking, the
// pack flags and their round values, the clearance, missions and the rating prompt. Written apart
// from the game's own code, so the soak's checks hold the game to the rules rather than to itself.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

/** The progress keys of one save slot (slot 1), as read from the game or as the rules say. */
struct Progress {
    int chapter = 0;              // "iStart_%d"
    int level = 0;                // "currentlevle_%d": 0-based position of the next level in the chapter
    int highest = 0;              // "highest_level_%d"
    int score = 0;                // "score_%d"
    int oldScore = 0;             // "old_score_%d"
    std::map<int, bool> packDone; // "game_manguan_N_%d", N the last level of a pack (100 ... 560, 600)
    std::map<int, int> packValue; // "key_game_manguan_N_%d"
    bool gameDone = false;        // "game_manguan_%d"
    bool celebrated = false;      // "bool_manguan_%d"
    bool downloadDone = false;    // "updown_is_sucess"
    std::array<int, 4> tools{};   // "tool_num_T_%d"
    std::set<int> missions;       // levels whose "mission_%d_%d" is set

    bool operator==(const Progress&) const = default;
};

/** A mission of the game's table: what a level asks for and what it pays. */
struct Mission {
    int type = 0; // 0: at least `threshold` steps left; otherwise: no tool used
    int threshold = 0;
    int count = 0;
    int tool = 0;
};

/** The pack that follows a chapter's end. */
struct PackStep {
    int chapter = 0;    // the chapter whose last level ends the pack
    int lastLevel = 0;  // 100, 120, ... 560
    std::string folder; // "test", "png_120_140", ...
    std::string zip;    // "/quillbrook/text.zip", ...
    int entries = 0;    // entries a complete folder lists ("." and ".." counted)
};

/** What the result screen is to decide for a round. */
struct Evaluation {
    int kind = 0;         // 1 lost, 2 won inside the chapter, 3 chapter done, 4 cleared
    bool offer = false;   // the pack download offer is shown
    bool prompt = false;  // the rating prompt drops in
    int missionPaid = -1; // the level whose mission paid out, or -1
};

class ProgressModel final {
public:
    static constexpr int kChapters = 61;
    static constexpr int kLastLevel = 600;

    /** Levels of a chapter: 5, 5, then 10. */
    static int chapterSize(int chapter);
    /** Absolute number (1-based) of a chapter's level. */
    static int levelNo(int chapter, int position);
    /** The pack after a chapter's end, or none. */
    static std::optional<PackStep> packAfter(int chapter);
    /** The pack folder a chapter plays from (chapters 11 and on), or "" (the package's pictures). */
    static std::string packOfChapter(int chapter);
    /** Entries a complete pack folder lists for a chapter (80, or 160 above chapter 20). */
    static int entriesNeeded(int chapter);
    /** Every pack, in order. */
    static std::vector<PackStep> packs();
    /** Every progress key the soak reads for slot 1, and how to fill a Progress from them. */
    static std::vector<std::string> keys(const std::vector<int>& missionLevels);
    static Progress fromKeys(const std::map<std::string, std::string>& values,
                             const std::vector<int>& missionLevels);
    /** "key: expected X, found Y" lines for every key on which two states differ. */
    static std::vector<std::string> differences(const Progress& expected, const Progress& found);
    /** "key went back from X to Y" lines: what the rules never undo (the chapter, the best level of
     *  the chapter, the banked score, flags, missions, tool stocks; a loss may restart the chapter). */
    static std::vector<std::string> wentBack(const Progress& before, const Progress& after);

    ProgressModel() = default;
    ProgressModel(const Progress& start, std::map<int, Mission> missions)
        : m_state(start), m_missions(std::move(missions))
    {
    }

    const Progress& state() const { return m_state; }
    void setState(const Progress& p) { m_state = p; }
    /** The game was started again: what lives only in the process (the rating prompt's due flag,
     *  the download outcome the menu consults) comes from the store again. */
    void restarted()
    {
        m_promptDue = false;
        m_downloadDoneInProcess = m_state.downloadDone;
    }

    /**
     * A round of the slot's next level ended: won with `value` steps left (lost: `value` differences
     * found). `missionDue`: the round was started with its mission pending (level select and the
     * menu's direct start set it; the menu's clearance screen does not). `packPresent`: whether the
     * pack after this chapter is complete on the device. Moves the state and returns the decision.
     */
    Evaluation round(bool won, int value, bool toolUsed, bool missionDue, bool packPresent);
    /** The download the offer started succeeded: the next chapter opens. */
    void downloadSucceeded();
    /** The player put the rating prompt off. */
    void promptPutOff() { m_promptDue = false; }

    /** Where the main menu's play leads now. */
    enum class MenuPlay { DownloadScreen, ClearanceResult, LevelSelect, PlayScene };
    MenuPlay menuPlay(int playTime, bool chapterPackComplete) const;
    /** The round value the menu's clearance screen evaluates again. */
    int clearanceValue() const;
    /** The mission of a level, if it has one. */
    std::optional<Mission> mission(int levelNo) const;

private:
    Progress m_state;
    std::map<int, Mission> m_missions;
    bool m_promptDue = false;             // AppState.showEvaluate
    bool m_downloadDoneInProcess = false; // AppState.updownSuccess
};
