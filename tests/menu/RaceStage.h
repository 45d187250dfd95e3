// A headless stage for the weekly race: the menu stage (package, settings, writable folder, test
// host, loopback server, timer node) with the race's own helpers: the activity in AppState, the
// saved packs, race pack folders, taps on the card on show and on the scene's buttons, and the
// host's answer to the race's network check.
#pragma once

#include "MenuStage.h"

#include <string>
#include <vector>

class WeekRaceScene;

namespace ke {
class Node;
}

class RaceStage {
public:
    RaceStage();

    MenuStage& menu() { return m_menu; }
    ke::HeadlessDriver& driver() { return m_menu.driver(); }
    LoopbackHttpServer& server() { return m_menu.server(); }

    /** A running activity in AppState: its modes in card order, their package numbers, the race's time left. */
    static void setActivity(const std::vector<int>& modes, const std::vector<int>& packages = {}, int leftTime = 600);
    /** The local view: no activity, offline keys. */
    static void setOffline();
    /** The two stored lists of saved packs. */
    static void setSaved(const std::string& modes, const std::string& packages);

    /** Runs a new race scene (as the routes build it) and lets it enter the stage. */
    WeekRaceScene* showRace();
    /** The race layer on stage now, or nullptr. */
    static WeekRaceScene* race();

    /** Taps the middle of the card on show and lets its pulse end. */
    void tapCard();
    /** Taps one of the scene's buttons by tag and lets its pop end. */
    void pressButton(int tag);
    /** The host's answer to the race's network check (as the host's entry point gives it). */
    static void answerNetwork(bool up);
    /** Lets frames run (with real time passing) until `done` or `seconds` of real time. */
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) { return m_menu.pumpUntil(done, seconds); }
    void wait(double seconds) { m_menu.wait(seconds); }

    /** Writes `files` files into "tmpDir/<folder>" ("." and ".." come on top of them). */
    void makePack(const std::string& folder, int files) const { m_menu.makePackFolder(folder, files); }
    /** Writes a difference list "tmpDir/<name>" with one record. */
    void makePlist(const std::string& name) const;
    std::string tmpDir() const { return m_menu.writableDir() + "/tmpDir"; }

    /** The text of a label (a LabelBMFont or a LabelTTF), "" for none. */
    static std::string text(ke::Node* node);
    /** The title shown on card `index`. */
    static std::string cardTitle(int index);
    /** The time shown on card `index`'s timer. */
    static std::string cardTimer(int index);
    /** Whether card `index` shows its cover (the mode is cleared and locked). */
    static bool cardLocked(int index);

private:
    MenuStage m_menu;
};
