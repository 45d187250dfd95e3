// The game's random source over a Mersenne twister.
#include "foundation/GameRandom.h"

#include <random>

namespace {

std::mt19937& engine()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

std::uint32_t GameRandom::next()
{
    return static_cast<std::uint32_t>(engine()());
}

void GameRandom::seed(std::uint32_t value)
{
    engine().seed(value);
}

void GameRandom::seedFromEntropy()
{
    engine().seed(std::random_device{}());
}
