// The chair controller on real chairs: leg commands and the move stack as the
// joints see them, both abilities of every chair type, and the per-frame
// behaviours of chair types 3, 6 and 7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/chair/ChairControl.h"
#include "game/course/ChairData.h"
#include "game/course/LevelControl.h"
#include "tests/game/chair/chair_fixture.h"

using chairtest::ChairWorld;
using chairtest::near;
using tetrapod::MC_Control;
using tp::JointDrive;
using tp::Quat;

namespace {
tp::ConfigurableJoint& J(MC_Control& c, int i) { return *c.legs[size_t(i)].get(); }

void expectLeg(MC_Control& c, int leg, Quat first, Quat second, const JointDrive& x, const JointDrive& yz) {
    for (int s = 0; s < 2; ++s) {
        tp::ConfigurableJoint& j = J(c, 2 * leg + s);
        EXPECT_TRUE(near(j.targetRotation, s == 0 ? first : second)) << "leg " << leg << " joint " << 2 * leg + s;
        EXPECT_EQ(j.angularXDrive, x) << "leg " << leg << " joint " << 2 * leg + s;
        EXPECT_EQ(j.angularYZDrive, yz) << "leg " << leg << " joint " << 2 * leg + s;
    }
}
}  // namespace

TEST(MC_Control, InitialisesDrivesAndRotationsFromTheRig) {
    ChairWorld w;
    for (int type : {0, 4}) {
        MC_Control& c = *tetrapod::chairController(*w.spawn(type, {float(type) * 2, 0, 0}));
        EXPECT_EQ(c.XDriveD, J(c, 0).angularXDrive);
        EXPECT_EQ(c.XDrive.positionSpring, type == 4 ? 60000.0f : 50000.0f);
        EXPECT_EQ(c.YZDrive.positionDamper, 10.0f);
        EXPECT_EQ(c.XDrive.maximumForce, c.XDriveD.maximumForce) << "maximum force kept";
        EXPECT_TRUE(near(c.forwardQua[1], Quat::euler(c.forwardrotations[1])));
        EXPECT_EQ(c.legsStage, (std::array<int32_t, 4>{0, 0, 0, 0}));
        EXPECT_TRUE(c.ControlisOn);
    }
}

TEST(MC_Control, MoveStackReposesTheLeg) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(0));
    const JointDrive x = c.XDriveD, yz = c.YZDriveD;

    c.LFF();
    c.LFB();
    EXPECT_EQ(c.legsStage[1], 6);
    expectLeg(c, 1, c.backwardQua[2], c.backwardQua[3], x, yz);
    c.LFN2();  // release backward: forward again
    EXPECT_EQ(c.legsStage[1], 1);
    expectLeg(c, 1, c.forwardQua[2], c.forwardQua[3], x, yz);

    c.LFB();
    c.LFN1();  // release the older forward: backward stays
    EXPECT_EQ(c.legsStage[1], 2);
    expectLeg(c, 1, c.backwardQua[2], c.backwardQua[3], x, yz);

    c.LFN2();  // the only move released: rest, default drives
    EXPECT_EQ(c.legsStage[1], 0);
    expectLeg(c, 1, c.restQua[2], c.restQua[3], x, yz);

    c.RBF();
    c.RBF();
    EXPECT_EQ(c.legsStage[3], 1) << "a move on top is not pushed twice";
    c.RBN2();
    EXPECT_EQ(c.legsStage[3], 0) << "a one-move stack clears on any release";

    // The on-screen buttons reach the same commands.
    c.MobileButtonPerformed(4);
    EXPECT_EQ(c.legsStage[0], 2);
    c.MobileButtonPerformed(0);
    EXPECT_EQ(c.legsStage[0], 9);
    c.MobileButtonRelease(0);
    EXPECT_EQ(c.legsStage[0], 2);
    c.MobileButtonRelease(42);
    c.MobileButtonPerformed(-1);
    EXPECT_EQ(c.legsStage[0], 2);
}

// Both abilities of the leg-ability chair types, pressed and released, on the joints.
TEST(MC_Control, LegAbilitiesPoseStackAndRelease) {
    struct Case {
        int type;
        int ability;                 // 1 or 2
        std::vector<int> legs;       // legs posed, in push order
        std::vector<int> abIndex;    // first Abilites index per leg
        int copyFrom;                // joint whose drives a release copies; -1: default drives
    };
    const std::vector<Case> cases = {
        {0, 1, {1}, {0}, 0}, {0, 2, {2}, {0}, 0},
        {1, 1, {0}, {0}, 2}, {1, 2, {3}, {2}, 2},
        {2, 1, {1}, {0}, 0}, {2, 2, {2}, {2}, 0},
        {4, 1, {0, 1}, {0, 0}, -1}, {4, 2, {2, 3}, {2, 2}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("chair type " + std::to_string(k.type) + " ability " + std::to_string(k.ability));
        ChairWorld w;
        MC_Control& c = *tetrapod::chairController(*w.spawn(k.type));
        const JointDrive copied = k.copyFrom < 0 ? c.XDriveD : J(c, k.copyFrom).angularXDrive;
        k.ability == 1 ? c.Ability1() : c.Ability2();
        for (size_t i = 0; i < k.legs.size(); ++i) {
            int leg = k.legs[i];
            EXPECT_EQ(c.legsStage[size_t(leg)], 3);
            expectLeg(c, leg, c.Abilites[size_t(k.abIndex[i])], c.Abilites[size_t(k.abIndex[i] + 1)], c.XDrive,
                      c.YZDrive);
        }
        // A forward move pressed on top and released returns the leg to its ability pose.
        int leg = k.legs[0];
        c.MobileButtonPerformed(leg);
        expectLeg(c, leg, c.forwardQua[size_t(2 * leg)], c.forwardQua[size_t(2 * leg + 1)], c.XDriveD, c.YZDriveD);
        c.MobileButtonRelease(leg);
        expectLeg(c, leg, c.Abilites[size_t(k.abIndex[0])], c.Abilites[size_t(k.abIndex[0] + 1)], c.XDrive,
                  c.YZDrive);

        k.ability == 1 ? c.AbNorm1() : c.AbNorm2();
        for (int l : k.legs) {
            EXPECT_EQ(c.legsStage[size_t(l)], 0);
            for (int s = 0; s < 2; ++s) {
                EXPECT_TRUE(near(J(c, 2 * l + s).targetRotation, c.restQua[size_t(2 * l + s)]));
                EXPECT_EQ(J(c, 2 * l + s).angularXDrive, copied);
            }
        }
    }
}

TEST(MC_Control, AbilityPressedOnAHeldMoveReturnsToTheMove) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(0));
    c.LFF();
    c.Ability1();
    EXPECT_EQ(c.legsStage[1], 7);
    c.AbNorm1();
    EXPECT_EQ(c.legsStage[1], 1);
    expectLeg(c, 1, c.forwardQua[2], c.forwardQua[3], J(c, 0).angularXDrive, J(c, 0).angularYZDrive);
}

TEST(MC_Control, WholeRigPosesOfChairType5) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(5));
    c.Ability1();
    for (int leg = 0; leg < 4; ++leg) {
        const auto& table = (leg == 0 || leg == 3) ? c.backwardQua : c.forwardQua;
        expectLeg(c, leg, table[size_t(2 * leg)], table[size_t(2 * leg + 1)], c.XDrive, c.YZDrive);
    }
    c.AbNorm1();
    for (int leg = 0; leg < 4; ++leg) {
        const auto& table = (leg == 0 || leg == 3) ? c.backwardQua : c.forwardQua;
        expectLeg(c, leg, table[size_t(2 * leg)], table[size_t(2 * leg + 1)], c.XDriveD, c.YZDriveD);
    }
    c.Ability2();
    for (int leg = 0; leg < 4; ++leg) expectLeg(c, leg, c.Abilites[size_t(leg)], c.restQua[0], c.XDrive, c.YZDrive);
    c.AbNorm2();
    EXPECT_EQ(J(c, 5).angularYZDrive, c.YZDriveD);
    EXPECT_EQ(c.legsStage, (std::array<int32_t, 4>{0, 0, 0, 0})) << "no move stack involved";
}

TEST(MC_Control, ChairType3ExtendsAndTheLimitShrinksInOneSecond) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(3));
    ASSERT_GE(c.specials.size(), 2u);
    tp::ConfigurableJoint& s0 = *c.specials[0].get();
    tp::ConfigurableJoint& s1 = *c.specials[1].get();
    c.Ability1();
    EXPECT_EQ(s0.targetPosition, tp::Vec3(0, -0.55f, 0));
    EXPECT_EQ(s1.targetPosition, tp::Vec3(0, -0.55f, 0));
    EXPECT_FLOAT_EQ(s1.linearLimit.limit, 0.5f);
    EXPECT_TRUE(c.flag);
    w.frames(30);
    EXPECT_FLOAT_EQ(s0.linearLimit.limit, 0.5f) << "no shrinking while extended";
    c.AbNorm1();
    c.AbNorm2();
    EXPECT_TRUE(c.flag) << "releases do nothing";

    c.Ability2();
    EXPECT_EQ(s0.targetPosition, tp::Vec3::zero());
    EXPECT_FALSE(c.flag);
    w.frames(30);
    EXPECT_NEAR(s0.linearLimit.limit, 0.25f, 0.01f);
    EXPECT_EQ(s1.linearLimit, s0.linearLimit);
    w.frames(31);
    EXPECT_FLOAT_EQ(s0.linearLimit.limit, 0.0f);

    // The boards stay as wide as the back legs stand apart.
    float d = tp::distance(J(c, 0).transform().position(), J(c, 6).transform().position());
    for (auto& box : c.boxColliders) EXPECT_NEAR(box->size().x, d, 1e-4f);
}

TEST(MC_Control, ChairType6TurnsOnlyWithOneAbilityAndBelowTheSpeedCap) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(6));
    // A free body without gravity shows the torque alone.
    tp::GameObject* probe = w.world.createObject("Probe");
    probe->transform().setPosition({0, 10, 20});
    auto* body = probe->addComponent<tp::RigidBody>();
    body->setMass(50);
    body->setUseGravity(false);
    body->setAngularDrag(0);
    probe->addComponent<tp::SphereCollider>()->setRadius(0.2f);
    c.turncentre = body;

    c.Ability1();
    c.Ability2();
    w.frames(10);
    EXPECT_LT(body->angularVelocity().length(), 1e-4f) << "both held: nothing";
    c.AbNorm2();
    w.frames(10);
    float left = body->angularVelocity().y;
    // x right, y up, z forward: a turn to the left is negative about up, so
    // the child chair's turnspeed is negative.
    EXPECT_LT(left, -0.01f) << "Ability1 turns to the left";
    c.AbNorm1();
    c.Ability2();
    w.frames(10);
    EXPECT_GT(body->angularVelocity().y, left) << "Ability2 pushes the other way";
    c.AbNorm2();

    body->setAngularVelocity({0, -19.5f, 0});  // squared 380: above the cap
    c.Ability1();
    w.frames(10);
    EXPECT_GE(body->angularVelocity().y, -19.5f - 1e-3f);
    body->setAngularVelocity({0, -18.5f, 0});  // squared 342: below
    w.frames(4);
    EXPECT_LT(body->angularVelocity().y, -18.5f);
}

TEST(MC_Control, ChairType7WheelsAndLift) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(7));
    ASSERT_EQ(c.specials.size(), 5u);
    auto wheel = [&](int k) -> tp::ConfigurableJoint& { return *c.specials[size_t(k)].get(); };

    // Forward commands spin the wheel instead of posing the leg.
    Quat before = J(c, 0).targetRotation;
    c.LBF();
    EXPECT_TRUE(near(J(c, 0).targetRotation, before));
    EXPECT_EQ(c.legsStage[0], 1);
    float w0 = wheel(0).targetAngularVelocity.x;
    w.frames(60);
    EXPECT_NEAR(wheel(0).targetAngularVelocity.x, w0 + 20.0f, 0.05f) << "+20 per second while forward is held";
    w.frames(60);
    EXPECT_GE(wheel(0).targetAngularVelocity.x, 30.0f);
    EXPECT_LT(wheel(0).targetAngularVelocity.x, 30.5f) << "stops rising at 30";
    c.LBN1();

    // No move held: slows by 5 per second, then dithers around 0 below 5 x frame time.
    wheel(1).targetAngularVelocity = {10, 0, 0};
    w.frames(60);
    EXPECT_NEAR(wheel(1).targetAngularVelocity.x, 5.0f, 0.05f);
    w.frames(80);
    EXPECT_LE(std::fabs(wheel(1).targetAngularVelocity.x), 5.0f * chairtest::kFrame + 1e-5f);

    // Backward then forward: two moves (9), so the wheel slows either way.
    c.RFB();
    c.RFF();
    wheel(2).targetAngularVelocity = {10, 0, 0};
    EXPECT_EQ(c.legsStage[2], 9);
    w.frames(60);
    EXPECT_NEAR(wheel(2).targetAngularVelocity.x, 5.0f, 0.05f);

    // Lift: Ability1 lowers the target to -0.15 (stick 0.35); holding Ability2 raises it to 0.15.
    tp::ConfigurableJoint& lift = wheel(4);
    c.Ability1();
    EXPECT_FLOAT_EQ(lift.targetPosition.y, -0.15f);
    EXPECT_NEAR(c.stick->height(), 0.35f, 1e-5f);
    c.Ability2();
    EXPECT_TRUE(c.flag);
    w.frames(60);
    EXPECT_GE(lift.targetPosition.y, 0.15f);
    EXPECT_LT(lift.targetPosition.y, 0.15f + 0.6f * chairtest::kFrame + 1e-5f);
    EXPECT_NEAR(c.stick->height(), 0.35f - 0.8f * (lift.targetPosition.y + 0.15f), 1e-5f);
    c.AbNorm2();
    EXPECT_FALSE(c.flag);
}

TEST(MC_Control, BalanceForceIsBalenceTimesTheFixedStep) {
    // A balence whose force (balence × 0.02 s) is 90 % of the chair's weight
    // leaves it standing; 110 % lifts it off.
    float weight = 0;
    {
        ChairWorld w;
        for (auto* b : w.spawn(0)->getComponentsInChildren<tp::RigidBody>()) weight += b->mass() * 9.81f;
    }
    auto rise = [](float balence) {
        ChairWorld w;
        tp::GameObject* chair = w.spawn(0);
        tetrapod::chairController(*chair)->balence = balence;
        float y0 = tetrapod::chairSeat(*chair)->transform().position().y;
        w.frames(60);
        return tetrapod::chairSeat(*chair)->transform().position().y - y0;
    };
    EXPECT_LT(rise(0.9f * weight / 0.02f), 0.01f);
    EXPECT_GT(rise(1.1f * weight / 0.02f), 0.1f);
}

namespace {
// Stand-ins for the course's level controller and chair body that count the
// chair's calls into them.
struct CountingLevel : tetrapod::LevelControl {
    int timer = 0, speedups = 0;
    void startedtimer() override { ++timer; }
    void speedup() override { ++speedups; }
};
struct CountingBody : tetrapod::ChairData {
    int saves = 0, locks = 0;
    void setsavepoint() override { ++saves; }
    void LockCam() override { ++locks; }
};
}  // namespace

TEST(MC_Control, CallsIntoTheCourseWhenItExistsAndSkipsItOtherwise) {
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(0));
    c.LFF();
    c.SetSavePoint();
    c.LockCam();  // no level controller, no chair body: skipped

    auto* level = w.world.createObject("Level")->addComponent<CountingLevel>();
    tetrapod::LevelControl::Instance = level;
    auto* body = c.gameObject().addComponent<CountingBody>();
    c.LFN1();
    c.Ability1();
    EXPECT_EQ(level->timer, 2) << "every move reports to the timer";
    c.SetSavePoint();
    c.LockCam();
    EXPECT_EQ(level->speedups, 1);
    EXPECT_EQ(body->saves, 1);
    EXPECT_EQ(body->locks, 1);

    // Chair types whose abilities bypass the move stack start the timer themselves.
    for (int type : {3, 5, 6, 7}) {
        MC_Control& s = *tetrapod::chairController(*w.spawn(type, {float(type) * 2, 0, 0}));
        int before = level->timer;
        s.Ability1();
        s.Ability2();
        EXPECT_EQ(level->timer, before + 2) << "chair type " << type;
    }
    tetrapod::LevelControl::Instance.reset();
}

TEST(MC_Control, ControlTriggerSwitchesTheChairMap) {
    ChairWorld w;
    tp::GameObject* chair = w.spawn(1);
    MC_Control& c = *tetrapod::chairController(*chair);
    EXPECT_TRUE(c.controls->Chair.enabled());
    c.ControlTrigger(false);
    EXPECT_FALSE(c.ControlisOn);
    EXPECT_FALSE(c.controls->Chair.enabled());
    c.ControlTrigger(true);
    EXPECT_TRUE(c.controls->Chair.enabled());
    tetrapod::chairSeat(*chair)->setActive(false);
    EXPECT_FALSE(c.ControlisOn) << "an inactive controller takes no input";
}

// Each key number, pressed as its action's keyboard key or as the on-screen
// button, moves the leg its name says (chair type 0: Ability1 pokes the
// left-front leg, Ability2 the right-front one), and letting go rests it.
TEST(MC_Control, EveryKeyNumberReachesTheCommandItsActionNames) {
    struct Row {
        const char* action;
        int leg, stage;
    };
    const Row rows[tetrapod::ChairControl::kKeyCount] = {
        {"LBF", 0, MC_Control::kForward},  {"LFF", 1, MC_Control::kForward},  {"RFF", 2, MC_Control::kForward},
        {"RBF", 3, MC_Control::kForward},  {"LBB", 0, MC_Control::kBackward}, {"LFB", 1, MC_Control::kBackward},
        {"RFB", 2, MC_Control::kBackward}, {"RBB", 3, MC_Control::kBackward}, {"Ability1", 1, MC_Control::kAbility},
        {"Ability2", 2, MC_Control::kAbility},
    };
    tp::Input::reset();
    ChairWorld w;
    MC_Control& c = *tetrapod::chairController(*w.spawn(0));
    double now = 0;
    auto key = [&](const std::string& path, bool down) {
        ASSERT_TRUE(tp::Input::queueControl(path, down, tp::kSourceKeyboard)) << path;
        tp::Input::update(now += 1.0 / 60);
    };
    for (int k = 0; k < tetrapod::ChairControl::kKeyCount; ++k) {
        const Row& r = rows[k];
        SCOPED_TRACE(std::string("key ") + std::to_string(k) + " " + r.action);
        tp::InputAction& action = *c.controls->rebindableAction(k);
        EXPECT_EQ(action.name(), r.action);
        const std::string path = action.bindings()[size_t(c.controls->keyboardBinding(k))].path;
        key(path, true);
        EXPECT_EQ(c.legsStage[size_t(r.leg)], r.stage) << "pressed " << path;
        key(path, false);
        EXPECT_EQ(c.legsStage[size_t(r.leg)], 0) << "released " << path;
        c.MobileButtonPerformed(k);
        EXPECT_EQ(c.legsStage[size_t(r.leg)], r.stage) << "on-screen button";
        c.MobileButtonRelease(k);
        EXPECT_EQ(c.legsStage[size_t(r.leg)], 0) << "on-screen button let go";
    }
    tp::Input::reset();
}
