// How many of the collection's pictures a save slot has unlocked and not yet collected: the number
// the main menu's collection badge shows.
#pragma once

class CollectionCount final {
public:
    CollectionCount() = delete;

    /** Pictures at most: one per ten levels. */
    static constexpr int kPictures = 12;

    /**
     * Unlocked pictures of slot `slot` without their "collected" flag. Level `levelNo` (absolute,
     * from 1) unlocks one picture per ten levels before it; from chapter 13 on all twelve are
     * unlocked, and in chapter 10 with the first pack's flag set ten.
     */
    static int uncollected(int slot, int levelNo);
};
