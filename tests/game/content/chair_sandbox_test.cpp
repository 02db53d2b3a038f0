// The Sandbox scene: the command-line chair choice and the `chair N` respawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/runtime.h"
#include "engine/render/camera.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"

using tetrapod::Sandbox;

// The last accepted number is 7 and the first refused one is 8. A value must be a whole number to
// its end, so "3x" is refused although it begins with a digit, and a bare "--chair" with nothing
// after it is refused too. Unknown options such as "--other" are passed over without an error.
TEST(Sandbox, ChairOptionIsParsedAndBadValuesAreRefused) {
    struct Case {
        std::vector<std::string> extra;
        bool ok;
        int type;  // chairType afterwards
    };
    const std::vector<Case> cases = {
        {{}, true, 2},
        {{"--chair", "5"}, true, 5},
        {{"--chair", "8"}, false, 2},
        {{"--chair", "-1"}, false, 2},
        {{"--chair", "3x"}, false, 2},
        {{"--chair"}, false, 2},
        {{"--other", "x", "--chair", "7"}, true, 7},
    };
    for (const Case& c : cases) {
        // The choice is static and carries over between rows. Starting from 2, not 0, shows that a
        // refused option leaves the earlier choice alone: "8" must end at 2, and a fall back to 0
        // would fail.
        Sandbox::chairType = 2;
        std::string error;
        // Calling back() on an empty vector is undefined behaviour, so the row without arguments
        // prints an empty string.
        EXPECT_EQ(Sandbox::parseOptions(c.extra, error), c.ok) << (c.extra.empty() ? "" : c.extra.back());
        EXPECT_EQ(Sandbox::chairType, c.type);
        EXPECT_EQ(error.empty(), c.ok);
    }
    // The static choice outlives this test, so it is put back for scenes loaded later in the same
    // process.
    Sandbox::chairType = 0;
}

TEST(Sandbox, ChairCommandRespawnsTheChairAndRefusesBadTypes) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    tp::Console& con = rt.console();
    EXPECT_FALSE(con.execute("chair 1")) << "only in the Sandbox";
    ASSERT_TRUE(con.execute("load Sandbox"));
    ASSERT_TRUE(con.execute("chair 6"));
    con.execute("frames 2");
    tp::GameObject* chair = rt.world().findRoot(Sandbox::kChairName);
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(tetrapod::chairController(*chair)->ChairID, 6);
    for (const char* bad : {"chair 8", "chair x", "chair", "chair 1 2"}) {
        EXPECT_FALSE(con.execute(bad)) << bad;
    }
    // The chair is looked up again because an accepted command replaces the object; had a bad
    // command been accepted, the old pointer could dangle.
    chair = rt.world().findRoot(Sandbox::kChairName);
    EXPECT_EQ(tetrapod::chairController(*chair)->ChairID, 6) << "a refused command changes nothing";
    EXPECT_NE(rt.world().findRoot("Ground"), nullptr);
    EXPECT_NE(rt.world().findRoot("Ramp"), nullptr);
    EXPECT_NE(rt.world().findRoot("Step"), nullptr);
    EXPECT_NE(rt.world().findRoot("Ball0"), nullptr);
    Sandbox::chairType = 0;
}

TEST(Sandbox, KeyboardAndGamepadDriveTheChairThroughTheActionSet) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    tp::Console& con = rt.console();
    ASSERT_TRUE(con.execute("load Sandbox"));
    con.execute("frames 5");
    // The chair is found by name on each call, so no pointer to it is held while frames run
    // between steps.
    auto stack = [&](int leg) {
        return tetrapod::chairController(*rt.world().findRoot(Sandbox::kChairName))->legsStage[size_t(leg)];
    };
    struct Step {
        const char* line;
        int leg, expect;
    };
    // The rows build on one another, so their order matters. For leg 3 the stage goes 0, 1 with
    // the forward input held, 6 when the backward one joins it, 2 when just the backward one is
    // left, then 0.
    const std::vector<Step> steps = {
        {"press <Keyboard>/w", 1, 1},            // LFF
        {"press <Keyboard>/s", 1, 6},            // LFB on top
        {"release <Keyboard>/s", 1, 1},
        {"release <Keyboard>/w", 1, 0},
        {"gamepad attach", 3, 0},
        {"frames 5", 3, 0},                      // the controller is opened on its hot-plug event
        {"gamepad axis rightTrigger 1", 3, 1},   // RBF (a trigger is an axis)
        {"gamepad press buttonEast", 3, 6},      // RBB
        {"gamepad axis rightTrigger 0", 3, 2},
        {"gamepad release buttonEast", 3, 0},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(con.execute(s.line)) << s.line;
        con.execute("frames 2");
        EXPECT_EQ(stack(s.leg), s.expect) << s.line;
    }
}

TEST(Sandbox, CameraFramesTheChairFromBehindWithTheHorizonInView) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    ASSERT_TRUE(rt.console().execute("load Sandbox"));
    rt.console().execute("frames 60");
    tp::GameObject* cam = rt.world().findRoot("Main Camera");
    tp::GameObject* chair = rt.world().findRoot(Sandbox::kChairName);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(chair, nullptr);
    tp::Transform& seat = tetrapod::chairSeat(*chair)->transform();
    // This vector runs from the seat to the camera. Its dot product with the seat's forward is the
    // distance ahead of the seat, so a camera 3 m behind gives -3 and passes the limit of -1.
    tp::Vec3 toCam = cam->transform().position() - seat.position();
    EXPECT_LT(toCam.dot(seat.forward()), -1.0f) << "behind the chair";
    EXPECT_GT(toCam.y, 0.3f) << "a little above the seat";
    // The view's downward tilt stays well inside half the vertical field of
    // view, so the horizon shows above the chair.
    tp::Vec3 f = cam->transform().forward();
    // The forward vector has length 1, so the arcsine of its downward part is the tilt: f.y = -0.2
    // gives about 11.5 degrees.
    float downDeg = std::asin(-f.y) * 180.0f / 3.14159265f;
    // The horizon lies downDeg above the centre of the picture and leaves it at half the field of
    // view. With a field of 60 degrees the tilt would have to stay under 30 - 5 = 25.
    float halfFov = cam->getComponent<tp::Camera>()->fieldOfView / 2;
    EXPECT_GT(downDeg, 0.0f) << "looks down at the chair";
    EXPECT_LT(downDeg, halfFov - 5.0f) << "the horizon is in view";
}
