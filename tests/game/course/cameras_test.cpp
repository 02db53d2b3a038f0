// The course cameras on a headless world: settings into the orbit rig
// (initially and through the saved record), device-dependent turning speeds,
// the smoothed look point and the free-flying inspection mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/course/Camerasetting.h"
#include "game/course/Inspector.h"
#include "game/course/lookpt.h"
#include "game/menu/PlayerDataControl.h"
#include "support/temp_dir.h"

using tetrapod::Camerasetting;
using tetrapod::Inspector;
using tetrapod::lookpt;
using tetrapod::PlayerData;
using tetrapod::PlayerDataControl;

namespace {
// Each test builds a camera, look point or inspector in a fresh world, queues input or edits the
// stored settings, and steps whole frames before reading the result back. Settings travel from the
// static player record through a static callback into the component and on to the rig's axes, so
// the fixture clears those statics around each test. The order inside a test matters: component
// fields are set before the first frame, and input is queued before the frame that should see it.
// The look-point and inspection fixtures build on the same base and its frame stepping.
constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the real display so that a test can pick the refresh rate. The resolution stays
// 1920 x 1080 and only the rate varies, including 0 for a display that reports none.
struct FixedRate : tp::DisplayBackend {
    int hz;
    explicit FixedRate(int h) : hz(h) {}
    tp::Resolution currentResolution() const override { return {1920, 1080, hz}; }
};

// The base fixture owns the world and the input clock. The raw object and component pointers that
// tests hold stay usable only while the world keeps those objects.
struct Cameras : ::testing::Test {
    tp::World world;
    double now = 0;

    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tp::Application::setDataPath(tp::testing::freshTempDir(std::string("cams-") + info->name()));
        // The default display counts as 60 Hz in these tests. Installing it again here undoes the
        // backend that the refresh-rate test leaves behind.
        tp::Application::setDisplay(std::make_shared<tp::DisplayBackend>());
        tp::Log::setPrintToStderr(false);
        tp::Input::reset();
        PlayerDataControl::playerdata = PlayerData{};
        // The callback and the current camera instance are statics that outlive a world, so both
        // are cleared before a new camera registers itself. Otherwise a settings change could
        // reach a camera from an earlier test.
        PlayerDataControl::cameraSettingsChanged = nullptr;
        Camerasetting::camS.reset();
        // Rigs read their axes through the input system, so queued mouse and stick events drive
        // them as they would in play.
        tp::installCamera(world, [](const std::string& axis) { return tp::Input::getAxis(axis); });
    }
    void TearDown() override {
        tp::Input::reset();
        // The world is a fixture member and is destroyed after this method, so the callback has to
        // go first, while the camera it serves still exists.
        PlayerDataControl::cameraSettingsChanged = nullptr;
    }
    // One frame; input queued before it is delivered first, as the input
    // system does at frame start.
    void frame() {
        // The clock adds up over frames, which gives every input update a later time than the one
        // before it.
        now += kFrame;
        tp::Input::update(now);
        world.runFrame(kFrame);
    }
    struct Cam {
        tp::GameObject* obj;
        tp::OrbitCameraRig* rig;
        Camerasetting* set;
    };
    // The fields are filled in after the component is added but before any frame has run, so the
    // first frame already works with them. The rig is added first because the setting component
    // drives the rig on its own object.
    Cam camera(const std::string& name, bool real) {
        tp::GameObject* o = world.createObject(name);
        auto* rig = o->addComponent<tp::OrbitCameraRig>();
        auto* cs = o->addComponent<Camerasetting>();
        cs->real = real;
        cs->Xspeed = 100;
        cs->Yspeed = 2;
        return {o, rig, cs};
    }
};

TEST_F(Cameras, StoredSettingsReachTheRigAtStartAndAfterEveryChange) {
    // The record is changed before the camera exists, which makes this half of the test cover the
    // initial read and not the change callback.
    auto& us = PlayerDataControl::playerdata.usersetting;
    us.sensitivity = 2;
    us.invertx = true;
    us.isautocentrey = true;
    Cam c = camera("Main", true);
    frame();
    EXPECT_FLOAT_EQ(c.set->ratio, 5.0f);  // 300 / 60 Hz
    // Turning speed is base speed x sensitivity x ratio: 100 x 2 x 5 = 1000 across and 2 x 2 x 5 =
    // 20 up and down.
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 1000.0f);
    EXPECT_FLOAT_EQ(c.rig->yAxis.maxSpeed, 20.0f);
    EXPECT_TRUE(c.rig->xAxis.invert);
    EXPECT_FALSE(c.rig->yAxis.invert);
    EXPECT_TRUE(c.rig->recenterVertical);

    // A settings panel change goes through the saved record at once.
    tetrapod::UserSetting next = us;
    next.sensitivity = 0.5f;
    next.invertx = false;
    next.inverty = true;
    next.isautocentrey = false;
    // No frame runs between this call and the checks, so the rig must be updated inside the call.
    // With sensitivity 0.5 the speeds become 100 x 0.5 x 5 = 250 and 2 x 0.5 x 5 = 5.
    PlayerDataControl::playerdata.applyUserSetting(next);
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 250.0f);
    EXPECT_FLOAT_EQ(c.rig->yAxis.maxSpeed, 5.0f);
    EXPECT_FALSE(c.rig->xAxis.invert);
    EXPECT_TRUE(c.rig->yAxis.invert);
    EXPECT_FALSE(c.rig->recenterVertical);
}

TEST_F(Cameras, MouseTurnsWithFixedSpeedsOtherInputWithRefreshRateSpeeds) {
    Cam c = camera("Main", true);
    frame();
    // A fatal check, because the rest of the test only means something when it starts from the
    // refresh-rate speed.
    ASSERT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 1000.0f);

    tp::Input::queueMouseDelta(12, 0);
    frame();
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 60.0f);  // 100 x 2 x 0.3
    // The same fixed factor serves the vertical axis: 2 x 2 x 0.3 = 1.2. The refresh-rate ratio
    // plays no part while the mouse moves.
    EXPECT_FLOAT_EQ(c.rig->yAxis.maxSpeed, 1.2f);
    EXPECT_TRUE(c.set->flag);
    tp::Input::queueMouseDelta(0, -4);  // vertical motion alone counts too
    frame();
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 60.0f);

    // The first frame without mouse motion switches back, stick held or not.
    tp::Input::queueStick(1, 1, 0, tp::kSourceGamepad0);
    frame();
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 1000.0f);
    EXPECT_FLOAT_EQ(c.rig->yAxis.maxSpeed, 20.0f);
    EXPECT_FALSE(c.set->flag);
    // A further frame without mouse motion must leave the speeds alone, so the switch back is not
    // applied a second time on top of itself.
    frame();
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 1000.0f);
}

TEST_F(Cameras, RatioFollowsTheDisplaysRefreshRate) {
    struct Case { int hz; float ratio; };
    // The ratio is 300 divided by the rate: 144 Hz gives about 2.08 and 30 Hz gives 10. A rate of
    // 0 cannot be divided by and falls back to the 60 Hz ratio of 5.
    for (Case k : {Case{144, 300.0f / 144}, Case{30, 10}, Case{0, 5}}) {
        tp::Application::setDisplay(std::make_shared<FixedRate>(k.hz));
        // The display is set before the camera is made, since the ratio is checked after its first
        // frame. Each pass adds another real camera, which takes over from the one of the pass
        // before.
        Cam c = camera("Main" + std::to_string(k.hz), true);
        frame();
        EXPECT_FLOAT_EQ(c.set->ratio, k.ratio) << k.hz << " Hz";
        EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, 100 * 2 * k.ratio) << k.hz << " Hz";
    }
}

TEST_F(Cameras, ANewInstanceReplacesAndDestroysThePreviousOne) {
    Cam first = camera("First", true);
    frame();
    // A tracking reference is needed here: it turns empty when the object is destroyed, while the
    // raw pointer in `first` would dangle.
    tp::Ref<tp::GameObject> firstObj = first.obj;
    Cam second = camera("Second", true);
    // The new instance takes over as soon as it is added, but the old object is only expected to
    // be gone after the next frame.
    EXPECT_EQ(Camerasetting::camS.get(), second.set);
    frame();
    EXPECT_FALSE(firstObj);
    PlayerDataControl::playerdata.usersetting.invertx = true;
    // Calling the callback directly shows that it now belongs to the second camera and does not
    // reach into the destroyed one.
    PlayerDataControl::cameraSettingsChanged();
    EXPECT_TRUE(second.rig->xAxis.invert);
}

TEST_F(Cameras, AnInstanceOffTheRealCameraNeverChangesTheRig) {
    Cam c = camera("Preview", false);
    // Taken before the first frame, so that a write made during start-up would show up as well as
    // a later one.
    const float before = c.rig->xAxis.maxSpeed;
    frame();
    tp::Input::queueMouseDelta(5, 5);
    frame();
    frame();
    tetrapod::UserSetting next = PlayerDataControl::playerdata.usersetting;
    // Every setting is moved away from its default, and mouse motion has come and gone, so each
    // path that could write to the rig has been tried.
    next.invertx = next.inverty = next.isautocentrey = true;
    next.sensitivity = 9;
    PlayerDataControl::playerdata.applyUserSetting(next);
    EXPECT_FLOAT_EQ(c.rig->xAxis.maxSpeed, before);
    EXPECT_FALSE(c.rig->xAxis.invert);
    EXPECT_FALSE(c.rig->yAxis.invert);
    EXPECT_FALSE(c.rig->recenterVertical);
}

TEST_F(Cameras, ARealInstanceWithoutARigReportsItAndKeepsRunning) {
    std::string error;
    int id = tp::Log::addListener([&](tp::LogLevel l, std::string_view t) {
        if (l == tp::LogLevel::Error) error = t;
    });
    auto* cs = world.createObject("Bare")->addComponent<Camerasetting>();
    cs->real = true;
    frame();
    // Mouse motion followed by a frame without it runs both speed switches, the places where a
    // missing rig would be touched after start-up.
    tp::Input::queueMouseDelta(3, 0);
    frame();
    frame();
    // The listener captures the local string by reference, so it is removed before the string goes
    // out of scope.
    tp::Log::removeListener(id);
    EXPECT_NE(error.find("no orbit rig"), std::string::npos);
}

// Adds a look point over four marker objects. The markers are kept in an array so that tests can
// move or destroy them one by one.
struct LookPoint : Cameras {
    tp::GameObject* pts[4] = {};
    lookpt* lp = nullptr;
    void make(float high) {
        const tp::Vec3 at[4] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 4, 2}};  // average (1, 1, 1)
        lp = world.createObject("Look")->addComponent<lookpt>();
        for (int i = 0; i < 4; ++i) {
            pts[i] = world.createObject("P" + std::to_string(i));
            pts[i]->transform().setPosition(at[i]);
            lp->bottom.push_back(pts[i]);
        }
        lp->high = high;
    }
};

TEST_F(LookPoint, FloatsAboveTheAverageAndClosesOnePercentPerFrame) {
    make(3);
    frame();
    // The very first frame puts the point on its target, the average (1, 1, 1) raised by 3,
    // without easing in from the origin.
    EXPECT_NEAR(tp::distance(lp->transform().position(), {1, 4, 1}), 0, 1e-5f);

    // All four jump 1 unit: the point moves 0.01 in the first frame.
    for (auto* p : pts) p->transform().translate({1, 0, 0});
    frame();
    EXPECT_NEAR(lp->transform().position().x, 1.01f, 1e-5f);
    // With the frame above this makes 300 in all. The gap of 1 shrinks to 0.99^300, about 0.049,
    // which leaves x near 1.951.
    for (int i = 0; i < 299; ++i) frame();
    // After n frames the remaining gap is 0.99^n.
    EXPECT_NEAR(lp->transform().position().x, 2 - std::pow(0.99f, 300.0f), 1e-3f);
    EXPECT_NEAR(lp->transform().position().y, 4, 1e-5f);
}

TEST_F(LookPoint, TurnonHoldsPitchAndRollAndKeepsTheYaw) {
    make(0);
    lp->turnon = true;
    lp->x = 20;
    lp->z = 10;
    // Only the yaw of 90 is expected to survive; pitch and roll are overwritten from `x` and `z`.
    lp->transform().setEulerAngles({0, 90, 0});
    frame();
    tp::Vec3 e = lp->transform().eulerAngles();
    EXPECT_NEAR(e.x, 20, 1e-3f);
    EXPECT_NEAR(e.y, 90, 1e-3f);
    EXPECT_NEAR(e.z, 10, 1e-3f);
}

TEST_F(LookPoint, ALostPointIsLeftOutInsteadOfPullingTowardsTheOrigin) {
    make(0);
    frame();
    world.destroyImmediate(pts[3]);  // (2, 4, 2) goes; the rest average (2/3, 0, 2/3)
    frame();
    tp::Vec3 p = lp->transform().position();
    EXPECT_NEAR(p.y, 0.99f, 1e-4f);
    // x tells the two behaviours apart. Closing 1% of the way from 1 to 2/3 gives 0.9967, while
    // counting the lost point as the origin would aim at 0.5 and give 0.995. y is 0.99 either way.
    EXPECT_NEAR(p.x, 0.99f + (2.0f / 3) * 0.01f, 1e-4f);
}

// Sets up a rig that follows a chair and looks at a target, with an inspector that can take the
// camera over.
struct Inspection : Cameras {
    tp::GameObject* chair = nullptr;
    tp::GameObject* target = nullptr;
    tp::OrbitCameraRig* rig = nullptr;
    Inspector* ins = nullptr;
    void SetUp() override {
        Cameras::SetUp();
        chair = world.createObject("Chair");
        target = world.createObject("LookAt");
        tp::GameObject* cam = world.createObject("Main");
        rig = cam->addComponent<tp::OrbitCameraRig>();
        rig->follow = chair;
        rig->lookAt = target;
        rig->recenterHeading = true;
        // A silent axis source keeps queued input from turning the rig, so camera motion in these
        // tests comes from the inspector.
        rig->axisSource = [](const std::string&) { return 0.0f; };
        ins = world.createObject("Inspector")->addComponent<Inspector>();
        ins->freelookcamera = rig;
        ins->thecamera = cam;
        // The rig and camera are handed over before this frame, in which the inspector picks up
        // the rig's look target.
        frame();
    }
    tp::Transform& cam() { return ins->thecamera->transform(); }
    // Places the camera `d` units behind the target, looking at it along +z.
    void at(float d) {
        cam().setPositionAndRotation(tp::Vec3{0, 0, -d}, tp::Quat::lookRotation({0, 0, 1}));
        // The smoothed input carries over between frames, so it is cleared along with the
        // position. Otherwise a new placement would start with leftover speed.
        ins->forwardmove = ins->rightmove = 0;
    }
};

TEST_F(Inspection, ToggleLetsGoOfTheChairAndKeepsTheLookTarget) {
    EXPECT_FLOAT_EQ(ins->smoothstep, 20);
    EXPECT_FLOAT_EQ(ins->speed, 20);
    EXPECT_EQ(ins->looktarget.get(), target);
    ins->SetInspectorMode();
    EXPECT_TRUE(ins->turnOn);
    EXPECT_FALSE(rig->follow);
    EXPECT_FALSE(rig->recenterHeading);
    EXPECT_EQ(rig->lookAt.get(), target);
    ins->ResetInspectorMode();
    EXPECT_FALSE(ins->turnOn);
    EXPECT_FALSE(rig->follow);  // nothing else is restored
}

TEST_F(Inspection, FliesWithSmoothedInputInRealTimeAndStopsSevenUnitsOut) {
    target->transform().setPosition({0, 0, 0});
    at(20);
    tp::Input::queueControl("<Keyboard>/w", true, tp::kSourceKeyboard);
    frame();
    // Not in inspection mode: input is not even read.
    EXPECT_EQ(ins->forwardmove, 0);

    ins->SetInspectorMode();
    // Placed again because the frame above ran with the rig still following the chair, which may
    // have moved the camera.
    at(20);
    frame();
    // Smoothing keeps 19 parts of the old value and adds 1 part of the new one. With the key held
    // it goes from 0 to 0.05, then to (0.95 + 1) / 20 = 0.0975.
    EXPECT_NEAR(ins->forwardmove, 1.0f / 20, 1e-6f);
    // The move uses the freshly smoothed value: speed 20 x 1/60 s x 0.05 is about 0.017 units.
    EXPECT_NEAR(cam().position().z, -20 + 20 * kFrame * (1.0f / 20), 1e-4f);
    frame();
    EXPECT_NEAR(ins->forwardmove, (19.0f / 20 + 1) / 20, 1e-6f);
    EXPECT_NEAR(ins->upmove, ins->forwardmove, 1e-6f);

    // Paused game: the motion runs on real time.
    world.time().timeScale = 0;
    float z0 = cam().position().z;
    frame();
    EXPECT_GT(cam().position().z, z0);
    world.time().timeScale = 1;

    // Pushing forward inside 7 units does not bring it closer.
    at(5);
    // Thirty frames let the forward input build up well above zero, so the unchanged distance
    // comes from the 7-unit limit and not from weak input.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(cam().position().z, -5, 1e-4f);
    tp::Input::queueControl("<Keyboard>/w", false, tp::kSourceKeyboard);

    // Strafing still works there.
    tp::Input::queueControl("<Keyboard>/d", true, tp::kSourceKeyboard);
    frame();
    EXPECT_GT(cam().position().x, 0);
    tp::Input::queueControl("<Keyboard>/d", false, tp::kSourceKeyboard);
    frame();
}

TEST_F(Inspection, PullingBackInsideSevenUnitsScalesWithTheDistance) {
    ins->SetInspectorMode();
    auto stepBack = [&](float d) {
        at(d);
        // The smoothed value is seeded directly and no key is held, so one frame brings it to
        // -0.475 in both runs and only the distance differs.
        ins->forwardmove = -0.5f;
        ins->rightmove = 0;
        float z0 = cam().position().z;
        frame();
        return z0 - cam().position().z;
    };
    float at3 = stepBack(3), at8 = stepBack(8);
    // This also guards the division below. Beyond 7 units the step is unscaled, while at 3 units
    // it is multiplied by the distance, hence the ratio of 3.
    EXPECT_GT(at8, 0);
    EXPECT_NEAR(at3 / at8, 3, 1e-3f);
}

}  // namespace
