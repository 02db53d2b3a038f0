// The bare-Bullet twin that benchmarks measure the component layer against:
// stepped from the world's state, it must land where the world lands, or the
// comparison would be against other work.
#include "physics_fixture.h"
#include "tests/support/physics/bare_twin.h"
#include "tests/support/physics/reference_rig.h"

using namespace tp;
using namespace phystest;

TEST(BareBulletTwin, StepsFromTheWorldsStateToWhereTheWorldGoes) {
    PhysicsScene s;
    s.ground();
    ReferenceRig rig = buildReferenceRig(s.world, {}, 1);
    rig.seat->setAngularDrag(0.5f);  // a setting of the body's own that the copy must carry
    s.steps(10);
    BareBulletTwin twin(s.physics);
    std::vector<RigidBody*> bodies = rig.segments;
    bodies.push_back(rig.seat);
    float worst = 0;
    int touching = 0;
    for (int i = 0; i < 60; ++i) {
        if (i % 20 == 0)  // one leg swings forwards and back, the others stand
            rig.joints[2]->targetRotation = Quat::euler(i % 40 ? 0.0f : 40.0f, 0, 0);
        twin.mirror();
        s.steps(1);
        twin.step(0.02f);
        for (RigidBody* b : bodies) worst = std::max(worst, distance(b->worldCenterOfMass(), twin.centerOfMass(*b)));
        touching = std::max(touching, twin.touchingPairs());
    }
    EXPECT_LT(worst, 4e-5f);  // a missing drag shows as 8e-5, a missing friction as 3e-3
    EXPECT_GE(touching, 1) << "the standing feet touch the twin's ground";
}
