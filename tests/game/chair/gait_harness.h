#pragma once
// Drives a chair with a repeating input pattern through the on-screen button
// entry points (the same commands the keys reach), with seeded timing jitter
// the way a player's hands wobble, and measures where it went.
#include <cmath>
#include <random>
#include <vector>

#include "tests/game/chair/chair_fixture.h"

namespace chairtest {

// Button numbers (key numbers): legs forwards 0-3, backwards 4-7, abilities 8, 9.
enum Button { LBF = 0, LFF, RFF, RBF, LBB, LFB, RFB, RBB, Ab1, Ab2 };

// One step of a pattern: the buttons held, for this many frames.
struct Phase {
    std::vector<int> held;
    int frames;
};
using Pattern = std::vector<Phase>;

struct Motion {
    float forward = 0;   // metres along the chair's starting facing
    float sideways = 0;  // metres to its starting right
    float turned = 0;    // degrees turned to the left (about up), unwrapped
    float upright = 0;   // seat up · world up at the end
    float gotUpAt = -1;  // seconds until the seat stood upright (get-up runs), -1 never
};

inline float heading(const tp::GameObject& seat) {
    tp::Vec3 f = seat.transform().forward();
    return std::atan2(f.x, f.z) * 57.29578f;  // degrees, 0 facing +z, positive towards +x
}

// Holds the pattern's phases in turn for `seconds`, each phase's length scaled
// by a factor drawn from [1 - jitter, 1 + jitter]. With `stopWhenUp` the run
// ends once the seat has stood upright on its feet for half a second.
inline Motion drive(ChairWorld& w, tp::GameObject& chair, const Pattern& pattern, float seconds, unsigned seed,
                    float jitter, bool stopWhenUp = false) {
    tetrapod::MC_Control& c = *tetrapod::chairController(chair);
    tp::GameObject& seat = *tetrapod::chairSeat(chair);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> wobble(1 - jitter, 1 + jitter);
    const tp::Vec3 start = seat.transform().position();
    const float startHeading = heading(seat);
    const float s = std::sin(startHeading / 57.29578f), co = std::cos(startHeading / 57.29578f);
    Motion m;
    float lastHeading = startHeading, turned = 0;
    int frame = 0, upFrames = 0;
    const int total = int(seconds / kFrame + 0.5f);
    std::vector<int> held;
    for (size_t p = 0; frame < total; p = (p + 1) % pattern.size()) {
        for (int b : held) c.MobileButtonRelease(b);
        held = pattern[p].held;
        for (int b : held) c.MobileButtonPerformed(b);
        int n = std::max(1, int(std::lround(float(pattern[p].frames) * wobble(rng))));
        for (int i = 0; i < n && frame < total; ++i, ++frame) {
            w.frames(1);
            float h = heading(seat);
            float d = h - lastHeading;
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            turned += d;
            lastHeading = h;
            if (stopWhenUp) {
                upFrames = seat.transform().up().y > 0.9f ? upFrames + 1 : 0;
                if (upFrames >= 30) {
                    m.gotUpAt = float(frame + 1 - 30) * kFrame;
                    frame = total;
                }
            }
        }
    }
    for (int b : held) c.MobileButtonRelease(b);
    tp::Vec3 d = seat.transform().position() - start;
    m.forward = d.x * s + d.z * co;
    m.sideways = d.x * co - d.z * s;
    m.turned = -turned;  // heading grows towards +x (right); report left turns positive
    m.upright = seat.transform().up().y;
    return m;
}

// Spawns a chair turned by `pose` (lying on a side or on its back) a little
// above the ground and lets it fall and settle there.
inline tp::GameObject* spawnLying(ChairWorld& w, int type, tp::Quat pose) {
    tp::GameObject* chair = tetrapod::spawnChair(w.world, type, {0, 0.7f, 0});
    chair->transform().setLocalRotation(pose);
    w.frames(120);
    return chair;
}

}  // namespace chairtest
