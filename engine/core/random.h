#pragma once
// The current world's random source (one per world), seedable for
// repeatable runs (--seed).

#include <cstdint>
#include <random>

namespace tp {

class Random {
public:
    static void seed(uint64_t s);
    static uint64_t currentSeed();
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static std::mt19937_64& engine();
};

}  // namespace tp
