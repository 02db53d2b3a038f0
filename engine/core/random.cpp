#include "engine/core/random.h"

namespace tp {

namespace {
uint64_t g_seed = 5489u;
}

std::mt19937_64& Random::engine() {
    static std::mt19937_64 e(g_seed);
    return e;
}

void Random::seed(uint64_t s) {
    g_seed = s;
    engine().seed(s);
}

uint64_t Random::currentSeed() { return g_seed; }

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
