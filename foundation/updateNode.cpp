// The always-running countdown node (see updateNode.h).
#include "foundation/updateNode.h"

#include "foundation/AppState.h"

#include "engine/base/NotificationCenter.h"

namespace {

constexpr const char* kBlessTimeNotice = "UPDATE_TIME_BLESS_TIME";
constexpr const char* kWeekRaceNotice = "UPDATE_TIME_WEEK_RACE";

// One second off a clock; a clock that has run out stays at -1 (readers treat < 1 as expired).
void countDown(int& seconds)
{
    if (seconds <= 0) {
        seconds = 0;
    }
    --seconds;
}

} // namespace

updateNode* updateNode::create()
{
    auto* node = new updateNode();
    node->autorelease();
    return node;
}

void updateNode::startChronography()
{
    // Scheduling an already scheduled callback only sets its interval again: one schedule.
    schedule(&updateNode::timeForBless, 1.0f);
}

void updateNode::timeForBless(float dt)
{
    // Observers see the value before this tick's decrement.
    ke::NotificationCenter::getInstance()->postNotification(kBlessTimeNotice);
    int& wait = AppState::shared().blessLimitTime;
    if (wait <= 0) {
        wait = 0;
        unschedule(&updateNode::timeForBless);
    }
    --wait;
}

void updateNode::startWeekRateChronography()
{
    if (m_bWeekRateRunning) {
        return;
    }
    m_bWeekRateRunning = true;
    schedule(&updateNode::timeForWeekRate, 1.0f);
}

void updateNode::stopWeekRateChronography()
{
    if (!m_bWeekRateRunning) {
        return;
    }
    m_bWeekRateRunning = false;
    unschedule(&updateNode::timeForWeekRate);
}

void updateNode::timeForWeekRate(float dt)
{
    ke::NotificationCenter::getInstance()->postNotification(kWeekRaceNotice);
    AppState& state = AppState::shared();
    countDown(state.iWeekRaceSce);
    for (auto& slot : state.raceLvTime) {
        for (int& seconds : slot) {
            countDown(seconds);
        }
    }
}
