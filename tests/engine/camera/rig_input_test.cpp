// The rig reads the input system's axes by default: mouse motion and the
// right stick turn it in a headless runtime, through the console.
#include <gtest/gtest.h>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/game_object.h"
#include "engine/platform/runtime.h"

using namespace tp;

TEST(RigInput, MouseAndStickAxesTurnTheRig) {
    RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    Runtime rt(o);
    rt.world().registerScene("RigScene", [](World& w) {
        GameObject* t = w.createObject("Target");
        auto* rig = w.createObject("Cam")->addComponent<OrbitCameraRig>();
        rig->follow = t;
        rig->xAxis.maxSpeed = 10;
        rig->yAxis.maxSpeed = 0.1f;
    });
    ASSERT_TRUE(rt.console().execute("load RigScene"));
    // Lets the rig run once before the starting values are read, so they do not include anything
    // from its first frame.
    ASSERT_TRUE(rt.console().execute("frames 1"));
    auto* rig = rt.world().find("Cam")->getComponent<OrbitCameraRig>();
    float h0 = rig->xAxis.value, v0 = rig->yAxis.value;

    ASSERT_TRUE(rt.console().execute("mouse move 30 0"));
    ASSERT_TRUE(rt.console().execute("frames 1"));
    float h1 = rig->xAxis.value;
    EXPECT_GT(h1, h0);  // moving right turns right
    // The motion had no vertical part, so the vertical axis must not change at all.
    EXPECT_FLOAT_EQ(rig->yAxis.value, v0);

    rig->xAxis.invert = true;
    ASSERT_TRUE(rt.console().execute("mouse move 30 0"));
    ASSERT_TRUE(rt.console().execute("frames 1"));
    // The same 30 units with the axis inverted must undo the first turn. This holds only if each
    // mouse motion counts for a single frame and is not carried into the next.
    EXPECT_NEAR(rig->xAxis.value, h0, 1e-3);

    ASSERT_TRUE(rt.console().execute("gamepad attach"));
    // Unlike mouse motion, a stick value stays set, so one command drives the axis through all ten
    // frames.
    ASSERT_TRUE(rt.console().execute("gamepad axis rightStick/y 1"));
    ASSERT_TRUE(rt.console().execute("frames 10"));
    EXPECT_GT(rig->yAxis.value, v0);
    ASSERT_TRUE(rt.console().execute("gamepad detach"));
}
