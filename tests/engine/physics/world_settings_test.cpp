// Each world's physics keeps its own settings and Bullet state.
#include "physics_fixture.h"
#include "tests/support/physics/reference_rig.h"

using namespace tp;
using namespace phystest;

namespace {
struct Settings {
    Vec3 gravity;
    int substeps, iterations;
};

struct RigWorld {
    PhysicsScene s;
    ReferenceRig rig;
    // The settings go in before the ground and the rig are built, in the same order for the lone
    // and the interleaved runs, so their hashes can be compared.
    explicit RigWorld(const Settings& set) {
        s.physics.setGravity(set.gravity);
        s.physics.setSubsteps(set.substeps);
        s.physics.setSolverIterations(set.iterations);
        s.ground();
        rig = buildReferenceRig(s.world, {}, 1);
    }
    void step(int i) {
        // Here i % 50 is 0 or 25, so every second joint switches between -25 and 0 degrees.
        if (i % 25 == 0)
            for (size_t j = 0; j < rig.joints.size(); j += 2) rig.joints[j]->targetRotation = Quat::euler(float(i % 50) - 25, 0, 0);
        s.steps(1);
    }
};
}  // namespace

TEST(PerWorld, TwoWorldsWithDifferentSettingsStepAsIfAlone) {
    const Settings earth{{0, -9.81f, 0}, 4, 10}, moon{{0.5f, -1.6f, 0}, 2, 30};
    uint64_t alone[2];
    for (int k = 0; k < 2; ++k) {
        RigWorld w(k == 0 ? earth : moon);
        for (int i = 0; i < 120; ++i) w.step(i);
        alone[k] = w.s.physics.stateHash();
    }
    // If both settings gave the same hash, a setting leaking from one world to the other could go
    // unseen.
    ASSERT_NE(alone[0], alone[1]);
    // Interleaved, with settings changed on one while the other runs.
    RigWorld a(earth), b(moon);
    for (int i = 0; i < 120; ++i) {
        a.step(i);
        b.step(i);
    }
    EXPECT_EQ(a.s.physics.stateHash(), alone[0]);
    EXPECT_EQ(b.s.physics.stateHash(), alone[1]);
    EXPECT_EQ(a.s.physics.gravity(), earth.gravity);
    EXPECT_EQ(b.s.physics.solverIterations(), 30);
    {
        // The static calls act on the current world, which is b's while this scope lives; a must
        // keep its own gravity and layer pairs.
        WorldScope in(b.s.world);
        Physics::setGravity({0, -20, 0});
        Physics::ignoreLayerCollision(0, 9);
    }
    EXPECT_EQ(a.s.physics.gravity(), earth.gravity);
    EXPECT_FALSE(a.s.physics.getIgnoreLayerCollision(0, 9));
    EXPECT_TRUE(b.s.physics.getIgnoreLayerCollision(0, 9));
}
