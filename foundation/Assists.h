// The switches of the assists: help the game gives beyond its design (the review of missed
// differences, the miss marker, the found counter, the zoom, the tap slack).
#pragma once

/**
 * An assist only adds to the screen; it never changes a score, a key of the design, a timing the
 * design fixes or a hit test, except those that change outcomes (the tap slack), which are off
 * until the player turns them on. One switch turns every assist off, giving the game exactly as
 * designed ("classic"): the `--classic` option for a run, or the stored switch "assists_classic"
 * that the pause dialog changes. The tap slack has a stored switch of its own, "assist_tap_slack",
 * and counts only while the assists are on. Both switches go through the guarded store, so a value
 * edited by hand reads as not set (assists on, slack off).
 */
class Assists final {
public:
    Assists() = delete;

    /** How far outside a difference's rectangle a tap still finds it while the slack is on. */
    static constexpr int kTapSlack = 6;

    /** True when every assist is off: for this run (--classic) or by the stored switch. */
    static bool classic();
    static bool on() { return !classic(); }
    /** True while the assists are on and the stored slack switch is on. */
    static bool tapSlack();

    /** The run's --classic (tests start their stages with it). */
    static void setClassicRun(bool classic);
    static bool classicRun();

    /** The stored switches (written through the guarded store). */
    static bool storedClassic();
    static void setStoredClassic(bool classic);
    static bool storedTapSlack();
    static void setStoredTapSlack(bool on);
};
