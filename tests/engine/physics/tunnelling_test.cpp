// Fast leg parts against the thinnest level geometry, a 0.05 m plank: a leg
// segment thrown at it faster than any part moves in the long soak runs
// (about 22 m/s), and a leg swung down onto it by a drive allowed three times the
// usual joint speed, never end up on its far side.
#include "physics_fixture.h"

using namespace tp;
using namespace phystest;

namespace {
constexpr float kPlankThickness = 0.05f;
constexpr float kPlankTop = 0.5f;

GameObject* plank(PhysicsScene& s) {
    return s.staticBox("Plank", {0, kPlankTop - kPlankThickness / 2, 0}, {2, kPlankThickness, 2});
}

// A chair leg segment: a capsule with continuous collision, as the chairs build them.
GameObject* segment(PhysicsScene& s, Vec3 at, Quat rot, float radius) {
    GameObject* o = s.world.createObject("Segment");
    o->transform().setPositionAndRotation(at, rot);
    auto* cap = o->addComponent<CapsuleCollider>();
    cap->setRadius(radius);
    cap->setHeight(0.3f + 2 * radius);
    auto* body = o->addComponent<RigidBody>();
    body->setMass(0.3f);
    body->setContinuousCollision(true);
    return o;
}

struct ThrowCase {
    float speed;      // m/s, straight down
    float tilt;       // degrees from upright: 0 foot first, 90 broadside
    float spin;       // rad/s about the horizontal axis
    float radius;     // the thinnest leg is 0.02 m
};

class ThrownSegment : public ::testing::TestWithParam<ThrowCase> {};
}  // namespace

TEST_P(ThrownSegment, StaysAboveThePlank) {
    const ThrowCase c = GetParam();
    PhysicsScene s;
    s.ground();
    plank(s);
    // Released a short way up, so the plank is met within a step or two at full speed.
    GameObject* seg = segment(s, {0, kPlankTop + 0.45f, 0}, Quat::euler(c.tilt, 0, 0), c.radius);
    rb(seg).setVelocity({0, -c.speed, 0});
    rb(seg).setAngularVelocity({c.spin, 0, 0});
    float lowest = 1e9f;
    for (int i = 0; i < 25; ++i) {
        s.steps(1);
        lowest = std::min(lowest, rb(seg).worldCenterOfMass().y);
    }
    // Its centre may dent the plank's top but never reach past its middle.
    EXPECT_GT(lowest, kPlankTop - kPlankThickness / 2);
    EXPECT_GT(rb(seg).worldCenterOfMass().y, kPlankTop);
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrownSegment,
                         ::testing::Values(ThrowCase{20, 0, 0, 0.03f}, ThrowCase{20, 90, 0, 0.03f},
                                           ThrowCase{30, 0, 0, 0.02f}, ThrowCase{30, 90, 0, 0.02f},
                                           ThrowCase{30, 45, 40, 0.02f}, ThrowCase{40, 90, 0, 0.03f}));

// A two-segment leg on a fixed hip half a metre above the plank, built
// pointing up and swung down onto the plank and back up by its hip drive: the
// foot strikes at the drive's speed cap (60 rad/s, about 36 m/s at the foot).
TEST(Tunnelling, ADrivenLegCannotSwingThroughAPlank) {
    PhysicsScene s;
    plank(s);
    const Vec3 hip{0, kPlankTop + 0.5f, 0};
    const Quat up = Quat::euler(180, 0, 0);
    GameObject* upper = segment(s, hip + Vec3{0, 0.15f, 0}, up, 0.03f);
    GameObject* lower = segment(s, hip + Vec3{0, 0.45f, 0}, up, 0.03f);
    auto drive = [](GameObject* o, RigidBody* to, Vec3 anchor) {
        auto* j = o->addComponent<ConfigurableJoint>();
        j->setConnectedBody(to);
        j->setAnchor(anchor);
        j->angularXDrive = j->angularYZDrive = {50000, 10, FLT_MAX};
        j->maxDriveSpeed = 60;
        return j;
    };
    ConfigurableJoint* hipJoint = drive(upper, nullptr, {0, 0.15f, 0});
    drive(lower, &rb(upper), {0, 0.15f, 0});
    s.steps(1);
    float lowestFoot = 1e9f;
    for (int swing = 0; swing < 6; ++swing) {
        hipJoint->targetRotation = Quat::euler(swing % 2 ? 0.0f : 180.0f, 0, 0);  // down, then up again
        for (int i = 0; i < 15; ++i) {
            s.steps(1);
            Vec3 foot = lower->transform().transformPoint({0, -0.15f, 0});
            lowestFoot = std::min(lowestFoot, foot.y);
        }
    }
    // The foot's centre line stays above the plank's middle: it was stopped on top.
    EXPECT_GT(lowestFoot, kPlankTop - kPlankThickness / 2);
    EXPECT_GT(rb(lower).worldCenterOfMass().y, kPlankTop);
}
