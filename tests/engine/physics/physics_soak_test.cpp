// Random target switching on the four-legged two-segment rig: no NaN, no body
// above 100 m/s, joint stretch within 20 mm at the 99th percentile, nothing
// through the ground. 20 s of simulated time by default; TETRAPOD_SOAK=full
// runs ten minutes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/physics/reference_rig.h"
#include "physics_fixture.h"

using namespace tp;

namespace {
bool fullSoak() {
    const char* v = std::getenv("TETRAPOD_SOAK");
    return v && std::strcmp(v, "full") == 0;
}
}  // namespace

TEST(PhysicsSoak, RandomTargetsKeepTheRigSane) {
    const float seconds = fullSoak() ? 600.0f : 20.0f;
    for (float spring : {50000.0f, 2000.0f}) {
        SCOPED_TRACE("spring " + std::to_string(spring));
        phystest::PhysicsScene s;
        s.ground();
        ReferenceRigParams p;
        p.spring = spring;
        ReferenceRig rig = buildReferenceRig(s.world, {}, 1, p);
        std::vector<RigidBody*> bodies = rig.segments;
        bodies.push_back(rig.seat);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> angle(-100, 100), hold(0.1f, 0.4f);
        std::vector<float> next(rig.joints.size(), 0);
        std::vector<float> stretch;
        float maxSpeed = 0, minY = 1e9f, minCentre = 1e9f, t = 0;
        std::vector<int> deepFor(bodies.size(), 0);  // consecutive steps a capsule is in deeper than its radius
        int longestDeep = 0;
        const int steps = int(seconds / 0.02f);
        for (int i = 0; i < steps; ++i, t += 0.02f) {
            for (size_t j = 0; j < rig.joints.size(); ++j)
                if (t >= next[j]) {
                    rig.joints[j]->targetRotation = Quat::euler(angle(rng), angle(rng) * 0.5f, angle(rng) * 0.5f);
                    next[j] = t + hold(rng);
                }
            s.steps(1);
            for (size_t bi = 0; bi < bodies.size(); ++bi) {
                RigidBody* b = bodies[bi];
                Vec3 c = b->worldCenterOfMass(), v = b->velocity(), w = b->angularVelocity();
                ASSERT_TRUE(std::isfinite(c.x + c.y + c.z + v.x + v.y + v.z + w.x + w.y + w.z)) << "step " << i;
                maxSpeed = std::max(maxSpeed, v.length());
                minCentre = std::min(minCentre, c.y);
                if (b != rig.seat) {  // the capsule's lowest point
                    float up = std::fabs(b->transform().up().y);
                    float low = c.y - up * (p.segmentLength * 0.5f - p.segmentRadius) - p.segmentRadius;
                    minY = std::min(minY, low);
                    deepFor[bi] = low < -p.segmentRadius ? deepFor[bi] + 1 : 0;
                    longestDeep = std::max(longestDeep, deepFor[bi]);
                }
            }
            for (ConfigurableJoint* j : rig.joints) stretch.push_back(j->stretch());
        }
        std::sort(stretch.begin(), stretch.end());
        float p99 = stretch[stretch.size() * 99 / 100];
        EXPECT_LE(maxSpeed, 100.0f);
        EXPECT_LE(p99, 0.020f);
        // Nothing goes through the ground. A segment whipped round at its speed
        // cap may dent it past its radius for one step (rotation outruns the
        // swept test); it is out again by the next.
        EXPECT_GT(minCentre, 0.0f);
        EXPECT_LE(longestDeep, 1);
        std::printf("spring %.0f: max speed %.1f m/s, stretch median %.1f mm p99 %.1f mm, deepest dent %.1f mm\n", spring,
                    maxSpeed, 1000 * stretch[stretch.size() / 2], 1000 * p99, 1000 * minY);
    }
}
