// The game's uniform random source (picture variants, mode sprites, draws); seeded from --seed so a
// run repeats exactly, otherwise from the system's entropy.
#pragma once

#include <cstdint>

class GameRandom final {
public:
    GameRandom() = delete;

    /** The next uniformly distributed 32-bit value (what the game calls arc4random). */
    static std::uint32_t next();
    /** Restarts the sequence from a seed. */
    static void seed(std::uint32_t value);
    /** Restarts the sequence from the system's entropy. */
    static void seedFromEntropy();
};
