#include "engine/core/random.h"

#include "engine/core/world.h"

namespace tp {

namespace {
// One source per world, so a host and a client in one process draw
// independent, repeatable sequences.
struct RandomSource {
    uint64_t seed = 5489u;
    std::mt19937_64 engine{5489u};
};
RandomSource& source() { return currentContext<RandomSource>(); }
}  // namespace

std::mt19937_64& Random::engine() { return source().engine; }

void Random::seed(uint64_t s) {
    RandomSource& r = source();
    r.seed = s;
    r.engine.seed(s);
}

uint64_t Random::currentSeed() { return source().seed; }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(engine());
}

float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    return d(engine());
}

float Random::value() { return range(0.0f, 1.0f); }

}  // namespace tp
