// The always-running countdown node: the wait before the next timed lucky draw and the weekly
// race clocks, ticked once a second whatever screen is shown.
#pragma once

#include "engine/scene/Node.h"

class updateNode : public ke::Node {
public:
    static updateNode* create();

    /** Ticks the draw wait every second; calling it again while it runs keeps one schedule. */
    void startChronography();
    /** One tick of the draw wait: notifies, stops itself at zero, counts down (ends at -1). */
    void timeForBless(float dt);

    /** Starts the race clocks once; a second start while they run changes nothing. */
    void startWeekRateChronography();
    /** Stops the race clocks if they run. */
    void stopWeekRateChronography();
    /** One tick of the race clocks: notifies, then counts each clock down (an expired one reads -1). */
    void timeForWeekRate(float dt);

    bool isWeekRateRunning() const { return m_bWeekRateRunning; }

private:
    bool m_bWeekRateRunning = false;
};
