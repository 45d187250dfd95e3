// The game's application object: the engine calls it at launch, when the app goes to the
// background and when it returns; it seeds the settings on the first run and fills AppState.
#pragma once

#include "engine/scene/Application.h"

#include <string>

namespace ke {
class Node;
}

/**
 * One per process, created by the engine's app runner. AppState (AppState::shared()) is the
 * game state it holds for the whole process; every scene reads and writes it directly.
 */
class KelvaneApplication : public ke::Application {
public:
    KelvaneApplication();
    ~KelvaneApplication() override;

    /** The application object of the process, or nullptr before it exists. */
    static KelvaneApplication* sharedApplication();

    /**
     * Launch, when the engine's view exists: design size 800 x 480 (show all), frame interval
     * 1/60 s, an always-on node, the day check, the countdown node and the welcome screen.
     */
    bool applicationDidFinishLaunching() override;
    /** Leaving the screen: frames, music and effects stop; the lucky-draw wait is saved. */
    void applicationDidEnterBackground() override;
    /** Back on screen: frames and (when sound is on) music go on; a round in play replays its count-in. */
    void applicationWillEnterForeground() override;

    /**
     * Fills AppState and, on the first run, writes the first-run defaults. Called once by the
     * welcome screen right after its picture has faded in.
     */
    static void initSystem();

    /**
     * The first start of a calendar day (by the local clock) sets "key_ad_num" back to 5 and
     * remembers the day in "key_data_year" / "key_data_month" / "key_data_day". Returns whether
     * it was a new day.
     */
    static bool checkNewDay();

    /** The first-run defaults, in their fixed order (also what a damaged "first" entry re-runs). */
    static void writeFirstRunDefaults();

    /** The always-on node made at launch (the countdown node is its child). */
    ke::Node* getAlwaysOnNode() const { return m_alwaysOn; }

private:
    ke::Node* m_alwaysOn = nullptr;
};
