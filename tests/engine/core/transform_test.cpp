// Transforms: world/local composition, Euler order (z, then x, then y), look rotation.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace tp;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, EulerAppliesZThenXThenY) {
    Quat q = Quat::euler(90, 90, 90);
    // A quaternion product acts from right to left, so the rightmost factor, the turn about
    // forward, is applied first.
    Quat manual = Quat::axisAngle(Vec3::up(), 90) * Quat::axisAngle(Vec3::right(), 90) *
                  Quat::axisAngle(Vec3::forward(), 90);
    // q and -q are the same rotation, so the sign of the dot product is dropped before comparing
    // with 1.
    EXPECT_NEAR(std::fabs(q.dot(manual)), 1.0f, 1e-6f);
    // z first: +x goes to +y; then x turns +y to +z; then y turns +z to +x.
    expectNear(q * Vec3::right(), Vec3::right());
}

TEST(Transform, EulerRoundTripsAcrossTheTable) {
    const Vec3 cases[] = {{60, 0, 0}, {0, 0, -40}, {45, 300, 270}, {-20, 0, 20}, {10, 20, 30}, {300, 45, 10}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        // One rotation has several Euler triples, for example -40 and 320 degrees about z, so the
        // test compares the rotations and not the numbers.
        Quat back = Quat::euler(q.eulerAngles());
        EXPECT_LT(Quat::angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Transform, LookRotationPointsForwardAndKeepsUp) {
    // The direction is not of unit length, and it is level, so the up axis can stay exactly where
    // it was.
    Quat q = Quat::lookRotation({1, 0, 1}, Vec3::up());
    expectNear(q * Vec3::forward(), Vec3{1, 0, 1}.normalized());
    expectNear(q * Vec3::up(), Vec3::up());
    // Looking along the up vector leaves the roll undefined, because the cross product of the two
    // is zero. The check therefore covers the forward axis alone.
    Quat straightUp = Quat::lookRotation(Vec3::up(), Vec3::up());
    expectNear(straightUp * Vec3::forward(), Vec3::up());
}

TEST(Transform, ChildWorldPoseFollowsParentAndSettersInvert) {
    World w;
    GameObject* parent = w.createObject("P");
    GameObject* child = w.createObject("C", parent);
    parent->transform().setPosition({1, 2, 3});
    parent->transform().setRotation(Quat::axisAngle(Vec3::up(), 90));
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({1, 0, 0});
    // In numbers: (1, 0, 0) scaled is (2, 0, 0), turned it is (0, 0, -2), and adding the parent's
    // (1, 2, 3) gives (1, 2, 1).
    expectNear(child->transform().position(), Vec3{1, 2, 1});  // +x turned to -z, scaled by 2
    // The world setter has to undo the parent's move, turn and scale to find the local position
    // that lands on the origin.
    child->transform().setPosition({0, 0, 0});
    expectNear(child->transform().position(), Vec3{0, 0, 0});
    // Read before the parent moves, so the comparison below sees a change that was not made
    // through the child itself.
    uint64_t v = child->transform().worldVersion();
    parent->transform().translate({0, 1, 0});
    EXPECT_GT(child->transform().worldVersion(), v) << "a parent's move changes the child's world version";
    expectNear(child->transform().position(), Vec3{0, 1, 0});
}

TEST(Transform, ReparentKeepsWorldPose) {
    World w;
    GameObject* a = w.createObject("A");
    GameObject* b = w.createObject("B");
    a->transform().setPosition({5, 0, 0});
    b->transform().setPosition({1, 1, 1});
    b->setParent(a);
    expectNear(b->transform().position(), Vec3{1, 1, 1});
    // The local position is recomputed against the new parent: 1 - 5 = -4 on x, the other axes
    // unchanged.
    expectNear(b->transform().localPosition(), Vec3{-4, 1, 1});
    a->setParent(b);  // would be a cycle: refused
    EXPECT_EQ(a->parent(), nullptr);
}
