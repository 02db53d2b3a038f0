// Every chair type under random legal input: no NaN, no body above 100 m/s,
// nothing through the ground. Short by default; TETRAPOD_SOAK=full runs ten
// minutes of simulated time per chair type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>

#include "tests/game/chair/chair_fixture.h"

namespace {
bool fullSoak() {
    const char* v = std::getenv("TETRAPOD_SOAK");
    return v && std::strcmp(v, "full") == 0;
}

// Presses and releases like a player would: every button held at most once.
struct RandomPlayer {
    std::mt19937 rng;
    bool held[10] = {};
    explicit RandomPlayer(unsigned seed) : rng(seed) {}
    void act(tetrapod::MC_Control& c) {
        int b = int(rng() % 10);
        if (held[b]) c.MobileButtonRelease(b); else c.MobileButtonPerformed(b);
        held[b] = !held[b];
    }
};
}  // namespace

TEST(ChairSoak, RandomInputKeepsEveryChairSane) {
    const float seconds = fullSoak() ? 600.0f : 6.0f;
    for (int type = 0; type < 8; ++type) {
        SCOPED_TRACE("chair type " + std::to_string(type));
        chairtest::ChairWorld w;
        tp::GameObject* chair = w.spawn(type);
        tetrapod::MC_Control& c = *tetrapod::chairController(*chair);
        std::vector<tp::RigidBody*> bodies = chair->getComponentsInChildren<tp::RigidBody>();
        ASSERT_GE(bodies.size(), 9u);
        RandomPlayer player(1234u + unsigned(type));
        float maxSpeed = 0, minY = 1e9f;
        const int frames = int(seconds / chairtest::kFrame);
        for (int f = 0; f < frames; ++f) {
            if (f % 6 == 0) player.act(c);  // ten changes a second
            w.frames(1);
            for (tp::RigidBody* b : bodies) {
                tp::Vec3 p = b->worldCenterOfMass(), v = b->velocity();
                ASSERT_TRUE(std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z)) << "frame " << f;
                maxSpeed = std::max(maxSpeed, v.length());
                minY = std::min(minY, p.y);
            }
            ASSERT_LT(maxSpeed, 100.0f) << "frame " << f;
            ASSERT_GT(minY, 0.0f) << "a body's centre went below the ground at frame " << f;
        }
        std::printf("chair type %d: %.0f s, max body speed %.1f m/s, lowest body centre %.3f m\n", type, seconds, maxSpeed,
                    minY);
    }
}
