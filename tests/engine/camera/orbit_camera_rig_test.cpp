// The orbit rig: following, re-centring, inversion, speed caps and ordering
// against lateUpdate, on a headless world.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace tp;

namespace {

// A rig following and looking at one target that is off the origin, so a mix-up of world and
// relative positions shows. Tests put input into axes and then run frames. Damping is zero, so the
// camera reaches its desired pose in a single frame unless a test sets it otherwise.
struct RigTest : ::testing::Test {
    World world;
    std::map<std::string, float> axes;
    GameObject* target = nullptr;
    OrbitCameraRig* rig = nullptr;

    void SetUp() override {
        installCamera(world);
        target = world.createObject("Target");
        target->transform().setPosition({3, 1, -2});
        GameObject* cam = world.createObject("Cam");
        rig = cam->addComponent<OrbitCameraRig>();
        // Feeds the rig from the map in place of real input. An axis that is not in the map reads
        // 0, so axes.clear() means that nothing is touched.
        rig->axisSource = [this](const std::string& n) {
            auto it = axes.find(n);
            return it == axes.end() ? 0.0f : it->second;
        };
        rig->follow = target;
        rig->lookAt = target;
        rig->positionDamping = 0;
        rig->lookDamping = 0;
    }
    void run(float seconds, float dt = 0.02f) {
        // Rounds to the nearest frame count, since the float division may land just under a whole
        // number and truncation would then lose a frame. 1.0 s at 0.02 s gives 50 frames.
        for (int i = 0; i < int(std::lround(seconds / dt)); ++i) world.runFrame(dt);
    }
    Vec3 camPos() const { return rig->transform().position(); }
    // Heading of the camera around the target, degrees 0..360 (0: camera behind, at -z).
    float orbitHeading() const {
        // The vector runs from camera to target, so a camera at -z gives 0 degrees and one at -x
        // gives 90. It is measured from positions alone, which makes it an independent check on
        // xAxis.value.
        Vec3 d = target->transform().position() - camPos();
        float a = std::atan2(d.x, d.z) * kRadToDeg;
        return a < 0 ? a + 360 : a;
    }
};

// Smallest angle between two headings, from 0 to 180, whatever number of full turns lies between
// them: 350 and 10 differ by 340, which gives 20.
float angleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

}  // namespace

TEST_F(RigTest, SitsOnTheMiddleOrbitAndLooksAtTheTarget) {
    run(0.1f);
    Vec3 off = camPos() - target->transform().position();
    // yAxis is left at its initial value here, so this also pins that value to the middle orbit.
    EXPECT_NEAR(off.y, rig->orbits[1].height, 1e-4);
    EXPECT_NEAR(std::hypot(off.x, off.z), rig->orbits[1].radius, 1e-4);
    Vec3 toTarget = (target->transform().position() - camPos()).normalized();
    EXPECT_GT(rig->transform().forward().dot(toTarget), 0.9999f);
}

TEST_F(RigTest, VerticalAxisBlendsBetweenOrbits) {
    struct Case {
        float y;
        float height, radius;
    };
    // The ends give the lowest and highest orbit, and the quarter points are halfway to the middle
    // one, which has height 2.5 and radius 3. For 0.25 the height is (0.4 + 2.5) / 2 = 1.45 and
    // the radius (1.3 + 3) / 2 = 2.15. No frame runs: desiredPosition() reads the axis directly.
    for (Case c : {Case{0, 0.4f, 1.3f}, Case{1, 4.5f, 1.75f}, Case{0.25f, 1.45f, 2.15f}, Case{0.75f, 3.5f, 2.375f}}) {
        rig->yAxis.value = c.y;
        Vec3 off = rig->desiredPosition() - target->transform().position();
        EXPECT_NEAR(off.y, c.height, 1e-4) << "y=" << c.y;
        EXPECT_NEAR(std::hypot(off.x, off.z), c.radius, 1e-4) << "y=" << c.y;
    }
}

TEST_F(RigTest, FollowsAMovingTargetWithDamping) {
    rig->positionDamping = 0.2f;
    run(0.1f);
    target->transform().setPosition({13, 1, -2});
    world.runFrame(0.02f);
    Vec3 lagging = camPos();
    // The target jumped 10 units along x, so after one frame the damped camera must have covered
    // less than half of the way.
    EXPECT_LT(lagging.x, rig->desiredPosition().x - 5);  // still far behind
    run(3.0f);
    EXPECT_LT(distance(camPos(), rig->desiredPosition()), 0.01f);
}

TEST_F(RigTest, FollowPointMovedInLateUpdateIsSeenTheSameFrame) {
    struct Mover : Component {
        GameObject* what = nullptr;
        void lateUpdate() override { what->transform().translate({1, 0, 0}); }
    };
    // Added after the rig: a component order that would lag a frame if the rig ran in lateUpdate.
    world.createObject("Mover")->addComponent<Mover>()->what = target;
    run(0.02f);
    world.runFrame(0.02f);
    // The target moves one unit in each frame, so a rig that placed itself before lateUpdate would
    // be a full unit behind, far over this limit.
    EXPECT_LT(distance(camPos(), rig->desiredPosition()), 1e-4f);
}

TEST_F(RigTest, InputTurnsAtMaxSpeedAndInversionFlipsEachAxisAlone) {
    rig->xAxis.maxSpeed = 90;  // degrees per second at full input
    rig->yAxis.maxSpeed = 0.25f;
    run(0.1f);
    float h0 = rig->xAxis.value, v0 = rig->yAxis.value;
    axes["Mouse X"] = 1;
    axes["Mouse Y"] = 1;
    run(1.0f);
    EXPECT_NEAR(angleGap(rig->xAxis.value, h0), 90, 0.01);
    EXPECT_NEAR(rig->yAxis.value - v0, 0.25f, 1e-4);
    // Compares the real position of the camera with the axis value, so a turn in the wrong
    // direction fails even when the axis itself is right.
    EXPECT_NEAR(angleGap(orbitHeading(), h0 + 90), 0, 0.01);

    rig->xAxis.invert = true;
    run(1.0f);  // horizontal back, vertical on up
    // The vertical axis has now gone up for two seconds at 0.25 per second, from the middle to the
    // top of its range. A faster speed would hit the limit and spoil the expected difference.
    EXPECT_NEAR(angleGap(rig->xAxis.value, h0), 0, 0.01);
    EXPECT_NEAR(rig->yAxis.value - v0, 0.5f, 1e-4);

    rig->xAxis.invert = false;
    rig->yAxis.invert = true;
    run(1.0f);
    EXPECT_NEAR(angleGap(rig->xAxis.value, h0), 90, 0.01);
    EXPECT_NEAR(rig->yAxis.value - v0, 0.25f, 1e-4);
}

TEST_F(RigTest, StickAndTouchAxesAddUpAndVerticalStaysInRange) {
    rig->xAxis.maxSpeed = 100;
    rig->yAxis.maxSpeed = 3;
    axes["RightStick X"] = 0.5f;
    axes["Touch X"] = 0.25f;
    axes["Touch Y"] = -1;
    float h0 = rig->xAxis.value;
    run(1.0f);
    // The two sources sum to 0.75 of full input, so one second at 100 degrees per second gives 75.
    // The vertical input would reach far below zero in that time and has to stop at 0.
    EXPECT_NEAR(angleGap(rig->xAxis.value, h0), 75, 0.01);
    EXPECT_FLOAT_EQ(rig->yAxis.value, 0.0f);
    // NaN spreads through arithmetic, so one bad sample let into the axis would stay there and
    // reach the camera position.
    axes["Touch Y"] = std::nanf("");  // a broken source moves nothing
    run(0.2f);
    EXPECT_FLOAT_EQ(rig->yAxis.value, 0.0f);
    EXPECT_TRUE(std::isfinite(camPos().x));
}

TEST_F(RigTest, HeadingRecentresBehindTheTargetOnlyWhenSwitchedOn) {
    target->transform().setRotation(Quat::euler(0, 120, 0));
    rig->recenterWait = 0.5f;
    rig->recenterTime = 1.0f;
    run(3.0f);
    EXPECT_NEAR(rig->xAxis.value, 0, 0.01) << "switch off: heading kept";

    rig->recenterHeading = true;
    axes["Mouse X"] = 0.01f;  // input holds re-centring off
    run(1.0f);
    EXPECT_GT(angleGap(rig->xAxis.value, 120), 90);
    axes.clear();
    // The wait of 0.5 s counts from the last input, so 0.4 s after clearing the axes nothing may
    // have moved yet. The next 2 s cover the rest of the wait and leave about 1.9 s for the turn.
    run(0.4f);  // still inside the wait
    EXPECT_GT(angleGap(rig->xAxis.value, 120), 90);
    run(2.0f);
    EXPECT_LT(angleGap(rig->xAxis.value, 120), 0.5f);
    // Behind: the camera sits opposite the target's forward.
    Vec3 back = camPos() - target->transform().position();
    // Drops the height of the orbit, since forward is level and the dot product could not come
    // near -1 with a vertical part left in.
    back.y = 0;
    EXPECT_LT(back.normalized().dot(target->transform().forward()), -0.999f);
}

TEST_F(RigTest, VerticalRecentresToTheMiddleOrbit) {
    rig->yAxis.value = 0.95f;
    rig->recenterWait = 0;
    rig->recenterTime = 0.5f;
    run(1.0f);
    EXPECT_NEAR(rig->yAxis.value, 0.95f, 1e-6) << "switch off";
    rig->recenterVertical = true;
    run(1.0f);
    EXPECT_NEAR(rig->yAxis.value, 0.5f, 0.01f);
}

TEST_F(RigTest, WithoutFollowTargetTheCameraStaysAndStillAims) {
    run(0.1f);
    rig->follow.reset();
    rig->transform().setPosition({20, 5, 20});
    target->transform().setPosition({0, 0, 0});
    // Input is held on purpose: turning the axis must not move a camera that has nothing to
    // follow. Only follow was reset, so lookAt still steers the aim.
    axes["Mouse X"] = 1;
    run(0.5f);
    EXPECT_EQ(camPos(), (Vec3{20, 5, 20}));
    EXPECT_GT(rig->transform().forward().dot((Vec3{0, 0, 0} - camPos()).normalized()), 0.9999f);
}

TEST_F(RigTest, DestroyedTargetLeavesTheRigInPlace) {
    run(0.1f);
    Vec3 before = camPos();
    world.destroy(target);
    run(0.1f);
    // The rig's reference goes empty by itself once the target is destroyed; the test never resets
    // it. The camera then has to keep its last position exactly.
    EXPECT_FALSE(rig->follow);
    EXPECT_EQ(camPos(), before);
}
