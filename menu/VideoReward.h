// The tool a finished rewarded video earns: one of the day's five rewards, the last of them a
// different tool, counted down in the settings store.
#pragma once

class VideoReward final {
public:
    VideoReward() = delete;

    /**
     * Grants the next reward to the current save slot: with 2..5 rewards left tool 0, with the last
     * one tool 2; the slot's stock (store and AppState::toolNum) grows by one. The toast to show:
     * "gotreword", "gotreword2", or "noItem" when none is left (nothing changes then).
     */
    static const char* grant();
};
