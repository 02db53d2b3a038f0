// Rigid bodies: forces, drag, teleports, kinematic bodies, shapes changed at
// run time, lifecycle and determinism.
#include <limits>
#include <memory>

#include "tests/support/physics/reference_rig.h"
#include "physics_fixture.h"

using namespace tp;
using namespace phystest;

// Builds small headless scenes, advances them in fixed 0.02 s steps, and compares the state
// written back to transforms and bodies with closed-form motion, resting heights and counts of
// live parts. Tests change bodies, colliders or joints between calls to steps() and check the
// outcome after stepping. PhysicsScene owns a fresh world each time, which the lifecycle and
// determinism tests depend on when they repeat a run and expect the same numbers. Tolerances are
// part of each claim: many are tight enough to tell the right method from a plausible wrong one.
TEST(RigidBody, FallsUnderGravityAndWritesItsPoseBack) {
    PhysicsScene s;
    GameObject* ball = s.body("Ball", {0, 10, 0});
    s.steps(50);
    EXPECT_NEAR(rb(ball).velocity().y, -9.81f, 1e-3f);
    // Semi-implicit Euler over the substeps of 50 steps.
    const int n = 50 * s.physics.substeps();
    const float h = 0.02f / float(s.physics.substeps());
    // Speed is updated before position, so substep k falls g·h²·k and the sum over k = 1..n is
    // n(n+1)/2. With one substep per step that is 9.81 × 0.0004 × 1275 = 5.003 m, against 4.905 m
    // for the exact parabola, so the tolerance fixes the integration order too.
    float fallen = 9.81f * h * h * float(n) * float(n + 1) / 2;
    EXPECT_NEAR(ball->transform().position().y, 10 - fallen, 1e-3f);
}

TEST(RigidBody, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        float expectedDv;  // for 4 units along x on a 2 kg body over one 0.02 s step
    };
    // Force gives 4 / 2 × 0.02 = 0.04 m/s, Acceleration ignores mass and gives 0.08, Impulse
    // ignores the step length and gives 2, and VelocityChange ignores both and gives 4. The 2 kg
    // mass is what separates the modes; at 1 kg they would agree in pairs.
    const Case cases[] = {{ForceMode::Force, 4 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 4 * 0.02f},
                          {ForceMode::Impulse, 4 / 2.0f},
                          {ForceMode::VelocityChange, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        PhysicsScene s;
        s.physics.setGravity({});
        GameObject* o = s.body("Box", {}, 2);
        s.steps(1);
        rb(o).addForce({4, 0, 0}, c.mode);
        s.steps(1);
        EXPECT_NEAR(rb(o).velocity().x, c.expectedDv, 1e-5f);
        s.steps(1);  // continuous forces last one step only
        EXPECT_NEAR(rb(o).velocity().x, c.expectedDv, 1e-5f);
    }
}

TEST(RigidBody, TorquesAndForcesAtAPointSpinTheBody) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* o = s.body("Ball", {}, 1);  // sphere r 0.5: I = 0.1
    rb(o).setAngularDrag(0);
    s.steps(1);
    rb(o).addTorque({0, 0.5f, 0});
    s.steps(1);
    // Torque over inertia is 0.5 / 0.1 = 5 rad/s², which over one 0.02 s step gives 0.1 rad/s. Any
    // angular drag would take a share of it, hence the zero set above.
    EXPECT_NEAR(rb(o).angularVelocity().y, 0.5f / 0.1f * 0.02f, 1e-4f);
    rb(o).setAngularVelocity({});
    rb(o).addForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);  // torque (0,-1,0)
    s.steps(1);
    // The unit impulse one metre off centre changes spin by -1 / 0.1 = -10 rad/s, and the same
    // impulse still moves the 1 kg body at 1 m/s: the offset adds spin without costing linear
    // speed.
    EXPECT_NEAR(rb(o).angularVelocity().y, -10, 1e-3f);
    EXPECT_NEAR(rb(o).velocity().z, 1, 1e-4f);
    rb(o).setAngularVelocity({});
    o->transform().setRotation(Quat::axisAngle(Vec3::forward(), 90));  // local y is world -x
    // No step runs between the turn and this call, so the torque has to act in the new
    // orientation. VelocityChange leaves inertia out, giving exactly 1 rad/s.
    rb(o).addRelativeTorque({0, 1, 0}, ForceMode::VelocityChange);
    s.steps(1);
    EXPECT_NEAR(rb(o).angularVelocity().x, -1, 1e-4f);
    rb(o).setMaxAngularVelocity(3);
    rb(o).setAngularVelocity({0, 10, 0});
    s.steps(1);
    EXPECT_NEAR(rb(o).angularVelocity().length(), 3, 1e-3f);
}

TEST(RigidBody, DragDecaysVelocityExponentiallyAndChangesAtRunTime) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* o = s.body("Ball", {});
    rb(o).setVelocity({10, 0, 0});
    s.steps(50);
    EXPECT_NEAR(rb(o).velocity().x, 10, 1e-4f);
    rb(o).setDrag(2);
    s.steps(50);
    // One second at drag 2 leaves 10 × e^-2 = 1.353 m/s. Scaling by (1 - 2 × 0.02) in each of the
    // 50 steps would leave about 1.30, well outside the tolerance.
    EXPECT_NEAR(rb(o).velocity().x, 10 * std::exp(-2.0f), 1e-3f);
}

TEST(RigidBody, StrongDragsDecayAsTheyShouldRatherThanStopTheBodyDead) {
    // Bullet's damping cannot hold drags from about 17/s in single precision;
    // a body with one of them must still slow as exp(-drag t), set at build
    // time or later, and only an infinite drag stops it within a step.
    const float kInfinite = std::numeric_limits<float>::infinity();
    for (float drag : {1.0f, 15.0f, 17.5f, 25.0f, 30.0f, kInfinite}) {
        SCOPED_TRACE(drag);
        PhysicsScene s;
        s.physics.setGravity({});
        GameObject* built = s.body("Built", {});
        GameObject* later = s.body("Later", {0, 0, 5});
        rb(built).setDrag(drag);
        rb(built).setAngularDrag(drag);
        // This step separates the two cases: one body enters the simulation with its drag already
        // set, the other is simulated once before its drag changes. Velocities are set only after
        // both, so the two decay over the same five steps.
        s.steps(1);
        rb(later).setDrag(drag);
        rb(later).setAngularDrag(drag);
        for (GameObject* o : {built, later}) {
            rb(o).setVelocity({10, 0, 0});
            rb(o).setAngularVelocity({0, 10, 0});
        }
        s.steps(5);  // 0.1 s
        // Drag 25 leaves 10 × e^-2.5 = 0.82. For infinite drag the exponential is exactly 0, the
        // relative part of the tolerance vanishes too, and only the 1e-6 term is left.
        const float expected = 10 * std::exp(-drag * 0.1f);
        for (GameObject* o : {built, later}) {
            EXPECT_NEAR(rb(o).velocity().x, expected, expected * 1e-2f + 1e-6f) << o->name();
            EXPECT_NEAR(rb(o).angularVelocity().y, expected, expected * 1e-2f + 1e-6f) << o->name();
        }
    }
}

TEST(RigidBody, MovingTheObjectTeleportsTheBodyKeepingItsVelocity) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* o = s.body("Ball", {});
    rb(o).setVelocity({1, 0, 0});
    s.steps(5);
    o->transform().setPosition({0, 5, 0});
    s.steps(1);
    // The 0.1 m travelled before the teleport is discarded, while the kept 1 m/s adds 0.02 m in
    // the step after it.
    EXPECT_NEAR(o->transform().position().x, 0.02f, 1e-4f);
    EXPECT_NEAR(o->transform().position().y, 5, 1e-5f);
    EXPECT_NEAR(rb(o).velocity().x, 1, 1e-5f);
    // A parent's move carries the body along.
    GameObject* parent = s.world.createObject("Parent");
    GameObject* child = s.body("Child", {0, 0, 3}, 1, parent);
    s.steps(1);
    parent->transform().setPosition({10, 0, 0});
    s.steps(1);
    // The transform would follow its parent even without physics, so the centre of mass is checked
    // as well to show that the simulated body moved.
    EXPECT_NEAR(child->transform().position().x, 10, 1e-4f);
    EXPECT_NEAR(rb(child).worldCenterOfMass().x, 10, 1e-4f);
}

TEST(RigidBody, KinematicBodiesFollowTheirObjectAndCarryOthers) {
    PhysicsScene s;
    GameObject* platform = s.world.createObject("Platform");
    platform->addComponent<BoxCollider>()->setSize({2, 0.2f, 2});
    auto* body = platform->addComponent<RigidBody>();
    body->setKinematic(true);
    GameObject* box = s.body<BoxCollider>("Crate", {0, 0.6f, 0});
    box->getComponent<BoxCollider>()->setSize({0.3f, 0.3f, 0.3f});
    box->getComponent<BoxCollider>()->setFriction(1);
    s.steps(30);
    EXPECT_NEAR(platform->transform().position().y, 0, 1e-6f);  // no gravity on it
    float restY = box->transform().position().y;
    // The platform's top is at 0.1 and the crate's half height is 0.15, so it rests at 0.25.
    EXPECT_NEAR(restY, 0.25f, 0.01f);
    for (int i = 1; i <= 50; ++i) {  // slides along x at 0.5 m/s
        platform->transform().setPosition({0.01f * float(i), 0, 0});
        s.steps(1);
    }
    // Friction alone drags the crate along, so the contact must see the platform moving at 0.5
    // m/s. A platform that merely jumped from place to place would slip away beneath it.
    EXPECT_NEAR(box->transform().position().x, 0.5f, 0.05f);
    // Back to dynamic: it falls.
    body->setKinematic(false);
    s.steps(10);
    // Free fall for 0.2 s covers about 0.2 m. The platform is then moving at about 2 m/s, and
    // turning kinematic again must drop that speed as well as gravity.
    EXPECT_LT(platform->transform().position().y, -0.1f);
    body->setKinematic(true);
    float y = platform->transform().position().y;
    s.steps(10);
    EXPECT_NEAR(platform->transform().position().y, y, 1e-5f);
}

TEST(Colliders, SizesChangeAtRunTime) {
    PhysicsScene s;
    GameObject* shelf = s.staticBox("Shelf", {0, 0, 0}, {1, 0.2f, 1});
    GameObject* ball = s.body("Ball", {0.4f, 0.6f, 0});
    ball->getComponent<SphereCollider>()->setRadius(0.05f);
    s.steps(40);
    EXPECT_NEAR(ball->transform().position().y, 0.15f, 0.01f);
    // The half width shrinks from 0.5 to 0.25 while the ball sits at x = 0.4. The ball has already
    // come to rest, so the resize must also set it moving again.
    shelf->getComponent<BoxCollider>()->setSize({0.5f, 0.2f, 1});  // the ball is past the edge now
    s.steps(40);
    EXPECT_LT(ball->transform().position().y, -0.5f);
    // A capsule body grows along its axis and pushes itself up from the ground.
    s.ground();
    GameObject* stick = s.world.createObject("Stick");
    stick->transform().setPosition({3, 0.5f, 0});
    auto* cap = stick->addComponent<CapsuleCollider>();
    cap->setRadius(0.05f);
    cap->setHeight(1.0f);
    stick->addComponent<RigidBody>()->setKinematic(false);
    auto* j = stick->addComponent<ConfigurableJoint>();  // kept upright, free to move vertically
    j->yMotion = JointMotion::Free;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    s.steps(30);
    EXPECT_NEAR(stick->transform().position().y, 0.5f, 0.01f);
    // Half the height is now 0.8 with the centre still at 0.5, which puts the lower end 0.3 m
    // under the ground. The contact has to lift the body by that much.
    cap->setHeight(1.6f);
    s.steps(30);
    EXPECT_NEAR(stick->transform().position().y, 0.8f, 0.01f);
    // The joint locks the body's rotation, so only the shape turns within it. The body then drops
    // from 0.8 to the capsule's radius.
    cap->setAxis(CapsuleAxis::X);  // lying down: rests on its radius
    s.steps(60);
    EXPECT_NEAR(stick->transform().position().y, 0.05f, 0.01f);
}

TEST(Colliders, DisabledColliderStopsCollidingAndMeshesAreChecked) {
    PhysicsScene s;
    GameObject* floor = s.world.createObject("Floor");
    auto* mesh = floor->addComponent<MeshCollider>();
    std::vector<Vec3> quad = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    EXPECT_FALSE(mesh->setMesh(quad, {0, 1, 2, 0, 2}));   // not whole triangles
    EXPECT_FALSE(mesh->setMesh(quad, {0, 1, 2, 0, 2, 4}));  // index past the vertices
    // This winding makes both triangles face up: for the first, (4,0,4) × (4,0,0) = (0,16,0).
    EXPECT_TRUE(mesh->setMesh(quad, {0, 2, 1, 0, 3, 2}));
    GameObject* ball = s.body("Ball", {0, 1, 0});
    ball->getComponent<SphereCollider>()->setRadius(0.1f);
    s.steps(50);
    EXPECT_NEAR(ball->transform().position().y, 0.1f, 0.01f);
    mesh->setEnabled(false);
    s.steps(20);
    EXPECT_LT(ball->transform().position().y, -0.3f);
}

TEST(Lifecycle, PartsComeAndGoMidSceneAndWorldsDoNotShareState) {
    for (int round = 0; round < 3; ++round) {
        PhysicsScene s;
        s.ground();
        ReferenceRig rig = buildReferenceRig(s.world, {}, 1);
        s.steps(10);
        // The nine bodies are the seat plus two segments on each of four legs; the eight joints
        // are a hip and a knee per leg. Equal counts in every round show that nothing carries over
        // from the world before.
        EXPECT_EQ(s.physics.bodyCount(), 9u);
        EXPECT_EQ(s.physics.jointCount(), 8u);
        // A leg's upper segment goes with its hip joint; the knee below, having
        // lost its connected body, holds the lower segment to the world.
        s.world.destroy(&rig.segments[0]->gameObject());
        s.steps(5);
        EXPECT_EQ(s.physics.bodyCount(), 8u);
        EXPECT_EQ(s.physics.jointCount(), 7u);
        // Hiding the rig removes everything; showing it brings it back.
        rig.root->setActive(false);
        s.steps(1);
        EXPECT_EQ(s.physics.bodyCount(), 0u);
        rig.root->setActive(true);
        s.steps(1);
        EXPECT_EQ(s.physics.bodyCount(), 8u);
        EXPECT_EQ(s.physics.jointCount(), 7u);
        // Disabling a connected body differs from destroying it. The destroyed segment left its
        // knee tied to the world, but these hips drop out, leaving the four knees.
        rig.seat->gameObject().getComponent<RigidBody>()->setEnabled(false);
        s.steps(1);
        EXPECT_EQ(s.physics.jointCount(), 4u);  // the three hips left wait for the seat
        EXPECT_EQ(rig.seat->gameObject().getComponent<BoxCollider>()->attachedRigidbody(), nullptr);  // now static
    }
}

TEST(Lifecycle, SceneLoadsRebuildTheScene) {
    PhysicsScene s;
    s.world.registerScene("Rig", [](World& w) {
        w.createObject("Ground")->addComponent<PlaneCollider>();
        buildReferenceRig(w, {}, 1);
    });
    for (int i = 0; i < 3; ++i) {
        s.world.loadSceneNow("Rig");
        s.steps(20);
        EXPECT_EQ(s.physics.bodyCount(), 9u);
        // Nine rig colliders and the ground plane. Had a reload kept the earlier scene, the second
        // pass would count 20.
        EXPECT_EQ(s.physics.colliderCount(), 10u);
        EXPECT_EQ(s.physics.jointCount(), 8u);
        GameObject* seat = s.world.findByPath("Rig/Seat");
        ASSERT_NE(seat, nullptr);
        EXPECT_GT(seat->transform().position().y, 0.5f);
    }
}

namespace {
// A fixed script on two rigs: targets switch on a schedule.
uint64_t runScript(int steps) {
    PhysicsScene s;
    s.ground();
    ReferenceRig a = buildReferenceRig(s.world, {}, 1);
    ReferenceRig b = buildReferenceRig(s.world, {0.9f, 0, 0}, 2);
    for (int i = 0; i < steps; ++i) {
        if (i % 20 == 0) {
            // The angle runs through -50, -25, 0, 25 and 50 degrees, each held for 20 steps, and
            // repeats every 100. One rig is driven on its even joints and the other on its odd
            // ones, so their motions differ.
            float angle = float((i / 20) % 5) * 25 - 50;
            for (int j = 0; j < 8; j += 2) {
                a.joints[size_t(j)]->targetRotation = Quat::euler(angle, 0, 0);
                b.joints[size_t(j + 1)]->targetRotation = Quat::euler(-angle, 10, 0);
            }
            a.seat->addForce({0, 20, 5});
        }
        s.steps(1);
    }
    return s.physics.stateHash();
}
}  // namespace

TEST(Determinism, SameScriptSameStateBitForBit) {
    uint64_t first = runScript(300);
    EXPECT_EQ(runScript(300), first);
    EXPECT_EQ(runScript(300), first);
    // One step fewer must change the hash; otherwise a hash that ignored the state would pass the
    // equality checks.
    EXPECT_NE(runScript(299), first);
}

TEST(Colliders, ABodyResizedEveryStepKeepsRestingOnItsContacts) {
    PhysicsScene s;
    s.ground();
    GameObject* plank = s.body<BoxCollider>("Plank", {0, 0.05f, 0}, 2);
    auto* box = plank->getComponent<BoxCollider>();
    box->setSize({0.5f, 0.1f, 0.3f});
    s.steps(25);
    float maxSpeed = 0;
    for (int i = 0; i < 100; ++i) {  // grows 1 cm a step along x, as a sliding chair part does
        Vec3 size = box->size();
        size.x += 0.01f;
        box->setSize(size);
        s.steps(1);
        maxSpeed = std::max(maxSpeed, rb(plank).velocity().length());
    }
    EXPECT_NEAR(plank->transform().position().y, 0.05f, 2e-3f);
    // Losing its contacts for even one step would let the plank gain 9.81 × 0.02 = 0.2 m/s, four
    // times this limit.
    EXPECT_LT(maxSpeed, 0.05f);
    EXPECT_EQ(s.physics.bodyCount(), 1u);
    EXPECT_TRUE(Physics::overlapSphere({0.7f, 0.05f, 0}, 0.02f).size() == 1);  // the far end is 0.75 out
}

TEST(Colliders, FrictionAndBouncinessAct) {
    struct Case {
        float friction, bounciness;
        bool slides;       // on a 20° slope
        float bounceMin;   // highest point after the first bounce, from 1 m
    };
    // A crate holds on the slope when friction exceeds tan 20° = 0.36, so 0 slides while 0.6 and 1
    // stay put. A restitution of 0.8 returns 0.8² = 0.64 m from a 1 m drop; 0.45 leaves room for
    // losses.
    const Case cases[] = {{0.0f, 0.0f, true, 0.0f}, {1.0f, 0.0f, false, 0.0f}, {0.6f, 0.8f, false, 0.45f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("friction " + std::to_string(c.friction) + " bounciness " + std::to_string(c.bounciness));
        PhysicsScene s;
        GameObject* slope = s.staticBox("Slope", {0, 0, 0}, {4, 0.2f, 4});
        slope->transform().setRotation(Quat::axisAngle(Vec3::right(), 20));
        slope->getComponent<BoxCollider>()->setFriction(c.friction);
        // Half the slope's thickness plus half the crate's, 0.1 + 0.25, sets the crate exactly on
        // the face. The slope must be rotated first, because transformPoint uses its current
        // rotation.
        GameObject* crate = s.body<BoxCollider>("Crate", slope->transform().transformPoint({0, 0.35f, 0}));
        crate->transform().setRotation(slope->transform().rotation());
        crate->getComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        crate->getComponent<BoxCollider>()->setFriction(c.friction);
        Vec3 start = crate->transform().position();
        s.steps(50);
        EXPECT_EQ(distance(crate->transform().position(), start) > 0.2f, c.slides);

        GameObject* floor = s.staticBox("Floor", {10, -0.5f, 0}, {2, 1, 2});
        floor->getComponent<BoxCollider>()->setBounciness(c.bounciness);
        GameObject* ball = s.body("Ball", {10, 1.1f, 0});
        ball->getComponent<SphereCollider>()->setRadius(0.1f);
        ball->getComponent<SphereCollider>()->setBounciness(c.bounciness);
        float top = 0;
        bool landed = false;
        for (int i = 0; i < 100; ++i) {
            s.steps(1);
            float y = ball->transform().position().y - 0.1f;
            // Heights count only once the ball has moved upwards; otherwise the 1 m release height
            // would be taken for the bounce.
            if (rb(ball).velocity().y > 0) landed = true;
            if (landed) top = std::max(top, y);
        }
        if (c.bounceMin > 0) EXPECT_GT(top, c.bounceMin);
        else EXPECT_LT(top, 0.05f);
    }
}

// The benchmark's bare-Bullet baseline must simulate the same rig.
TEST(ReferenceRigs, BareBulletTwinStandsLikeTheComponentRig) {
    PhysicsScene s;
    s.ground();
    ReferenceRig rig = buildReferenceRig(s.world, {}, 1);
    RawBulletRigs raw(1);
    for (int i = 0; i < 100; ++i) {
        if (i == 50) {
            EXPECT_GT(rig.seat->worldCenterOfMass().y, 0.6f);  // standing
            EXPECT_LT(distance(rig.seat->worldCenterOfMass(), raw.seatPosition(0)), 1e-3f);
            // Both rigs get the target before either steps. Setting one a step late would compare
            // two different motions.
            rig.joints[2]->targetRotation = Quat::euler(60, 0, 0);
            raw.setTarget(2, Quat::euler(60, 0, 0));
        }
        s.steps(1);
        raw.step();
    }
    EXPECT_LT(distance(rig.seat->worldCenterOfMass(), raw.seatPosition(0)), 0.01f);
}

TEST(Colliders, AChildPartMovedOnItsBodyMovesTheShape) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* cart = s.body("Cart", {0, 1, 0});
    GameObject* arm = s.world.createObject("Arm", cart);
    arm->transform().setLocalPosition({1, 0, 0});
    // The arm has no body of its own, so its box becomes part of the cart's. The query below
    // reaches in to x = 0.95, clear of the cart's 0.5 m sphere, and so finds the arm alone.
    arm->addComponent<BoxCollider>()->setSize({0.2f, 0.2f, 0.2f});
    s.steps(1);
    EXPECT_EQ(Physics::overlapSphere({1, 1, 0}, 0.05f).size(), 1u);
    arm->transform().setLocalPosition({0, 0, 1});
    s.steps(1);
    EXPECT_TRUE(Physics::overlapSphere({1, 1, 0}, 0.05f).empty());
    EXPECT_EQ(Physics::overlapSphere({0, 1, 1}, 0.05f).size(), 1u);
    // Moving a part changes the body's shape but must not shift the cart itself.
    EXPECT_NEAR(cart->transform().position().y, 1, 1e-5f);
}
