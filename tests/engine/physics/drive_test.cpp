// Joint drives against analytic and discrete references, targets on a rig leg,
// velocity drives, linear limits.
#include <algorithm>
#include <vector>

#include "tests/support/physics/reference_rig.h"
#include "physics_fixture.h"

using namespace tp;
using namespace phystest;

namespace {

// A body on a hinge about world x at its own centre (only the X twist is free).
struct Hinge {
    GameObject* obj;
    RigidBody* body;
    ConfigurableJoint* joint;
};

// Angular drag is zeroed so that the drive's own damper is what damps the swing; extra drag would
// pull the response away from the references the tests compute. The drive acts on X alone, so a
// test that frees another axis has to set that axis's drive itself.
Hinge makeHinge(PhysicsScene& s, Vec3 bodyAt, Vec3 anchorLocal, float mass, JointDrive drive) {
    GameObject* o = s.world.createObject("Arm");
    o->transform().setPosition(bodyAt);
    o->addComponent<BoxCollider>();  // 1 m cube
    auto* b = o->addComponent<RigidBody>();
    b->setMass(mass);
    b->setAngularDrag(0);
    auto* j = o->addComponent<ConfigurableJoint>();
    j->setAnchor(anchorLocal);
    j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    j->angularXDrive = drive;
    return {o, b, j};
}

struct Peak {
    float overshoot;  // first peak past the target, as a fraction of the step
    float period;     // from the first two upward crossings of the target
};

// Overshoot (parabola through the samples around the first maximum) and period
// (linearly interpolated crossings) of a sampled step response.
Peak analyse(const std::vector<float>& x, float target, float dt) {
    // Both fields stay zero when no peak or no second crossing turns up, so a response that does
    // not oscillate fails the comparison instead of passing by chance.
    Peak p{0, 0};
    // Each candidate needs a neighbour on both sides. Writing i + 1 < size, not i < size - 1,
    // keeps an empty vector from wrapping the unsigned bound.
    for (size_t i = 1; i + 1 < x.size(); ++i)
        if (x[i] >= x[i - 1] && x[i] >= x[i + 1] && x[i] > target) {
            // Fits a parabola through samples at -1, 0 and 1; off is its vertex. For 0.8, 0.9,
            // 0.85 the denominator is -0.15, off is 0.167 and the peak is 0.9021, slightly above
            // the highest sample.
            float a = x[i - 1], b = x[i], c = x[i + 1];
            float denom = a - 2 * b + c;
            // At a local maximum the denominator is zero just when the three samples are equal;
            // the middle one is then the peak.
            float off = denom != 0 ? 0.5f * (a - c) / denom : 0;
            float peak = b - 0.25f * (a - c) * off;
            p.overshoot = (peak - target) / target;
            break;
        }
    std::vector<float> ups;
    // The strict test on the left sample keeps the divisor positive. With target 0.5, samples 0.4
    // and 0.6 at i = 3 give 2.5 steps, or 0.05 s. Sample 0 is taken after the first step, but that
    // constant shift cancels when two crossings are subtracted.
    for (size_t i = 1; i < x.size() && ups.size() < 2; ++i)
        if (x[i - 1] < target && x[i] >= target) ups.push_back((float(i) - (x[i] - target) / (x[i] - x[i - 1])) * dt);
    if (ups.size() == 2) p.period = ups[1] - ups[0];
    return p;
}

}  // namespace

TEST(JointDrive, SoftHingeStepResponseMatchesTheDampedOscillator) {
    PhysicsScene s;
    s.physics.setGravity({});
    // These give a natural frequency of 20 rad/s and a damping ratio of 0.1: overshoot about 0.73,
    // period about 0.316 s. That is some 16 samples a period, and 100 steps cover about six
    // periods.
    const float k = 400, d = 4, inertia = 1;  // a 6 kg unit cube: 1 kg·m² about x
    // FLT_MAX leaves the drive's force uncapped; a drive that saturated would not follow the
    // linear oscillator formula.
    Hinge h = makeHinge(s, {0, 1, 0}, {}, 6, {k, d, FLT_MAX});
    const float target = 0.5f;
    h.joint->targetRotation = Quat::axisAngleRad(Vec3::right(), target);
    std::vector<float> x;
    for (int i = 0; i < 100; ++i) {
        s.steps(1);
        x.push_back(twistX(h.joint->currentRotation()));
    }
    float wn = std::sqrt(k / inertia), zeta = d / (2 * std::sqrt(k * inertia));
    float wd = wn * std::sqrt(1 - zeta * zeta);
    float overshoot = std::exp(-zeta * kPi / std::sqrt(1 - zeta * zeta));
    Peak p = analyse(x, target, 0.02f);
    EXPECT_NEAR(p.overshoot, overshoot, 0.05f * overshoot);
    EXPECT_NEAR(p.period, 2 * kPi / wd, 0.05f * 2 * kPi / wd);
}

TEST(JointDrive, StiffHingeFollowsTheImplicitEulerRecurrence) {
    PhysicsScene s;
    s.physics.setGravity({});
    // h is a quarter of the 0.02 s step, so the reference takes four substeps for each call to
    // steps(1).
    const float k = 200000, d = 50, inertia = 1, h = 0.005f;
    Hinge hg = makeHinge(s, {0, 1, 0}, {}, 6, {k, d, FLT_MAX});
    hg.joint->maxDriveSpeed = 1e6f;  // the reference has no speed cap
    const float target = 0.5f;
    hg.joint->targetRotation = Quat::axisAngleRad(Vec3::right(), target);
    // The reference runs in double, which keeps its own rounding out of the measured error.
    double th = 0, w = 0;
    float worst = 0;
    for (int step = 0; step < 20; ++step) {
        for (int sub = 0; sub < 4; ++sub) {
            // Solves I(w' - w) = h(k(target - th - h·w') - d·w') for the new speed w'. The
            // denominator is 1 + 5 + 0.25 = 6.25, so the first substep gives w = 500 / 6.25 = 80
            // and th = 0.4, the second w = 28.8 and th = 0.544.
            w = (inertia * w + h * k * (target - th)) / (inertia + h * h * k + h * d);
            // Uses the speed just computed; with the old one this would no longer be the implicit
            // recurrence.
            th += h * w;
        }
        s.steps(1);
        // Compared after every step, so an error in the transient counts even if the final angle
        // is right.
        worst = std::max(worst, std::fabs(twistX(hg.joint->currentRotation()) - float(th)));
    }
    EXPECT_LT(worst, 0.05f * target);
    EXPECT_NEAR(twistX(hg.joint->currentRotation()), target, 1e-3f);
}

// An arm of mass m at distance L sagging under gravity against the X drive.
struct SagCase {
    // spring and damper go straight into the X drive; a fraction of 0 selects the uncapped drive
    // and the other formula for the expected angle.
    float spring, damper, maxForceFraction;  // maximum force as a fraction of m·g·L (0: none)
};

class JointSag : public ::testing::TestWithParam<SagCase> {};

TEST_P(JointSag, SettlesWhereTheDriveBalancesGravity) {
    const SagCase c = GetParam();
    PhysicsScene s;
    const float m = 1, L = 0.5f, g = 9.81f;
    GameObject* o = s.world.createObject("Arm");
    // Centre at z = L and anchor at -L put the hinge at (0, 1, 0). The rod starts level, where
    // gravity's torque is greatest, and sags towards positive twist.
    o->transform().setPosition({0, 1, L});
    o->addComponent<BoxCollider>()->setSize({0.05f, 0.05f, 2 * L});  // a rod from the hinge
    auto* b = o->addComponent<RigidBody>();
    b->setMass(m);
    b->setDrag(3);  // settles the swing about the hinge
    b->setAngularDrag(3);
    auto* j = o->addComponent<ConfigurableJoint>();
    j->setAnchor({0, 0, -L});
    j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    float torque = m * g * L;
    j->angularXDrive = {c.spring, c.damper, c.maxForceFraction > 0 ? c.maxForceFraction * torque : FLT_MAX};
    s.steps(500);
    float expected;
    if (c.maxForceFraction > 0) {
        // A saturated drive gives a constant torque, so balance is at cos θ = fraction: 60 degrees
        // for 0.5. This holds because both capped springs would ask for far more than their cap at
        // that angle.
        expected = std::acos(c.maxForceFraction);
    } else {
        expected = torque / c.spring;  // k·θ = m·g·L·cos θ, by fixed point
        // The iteration converges because torque / spring is at most 4.905 / 50 = 0.098. For that
        // spring it goes from 0.0981 to about 0.0976 rad.
        for (int i = 0; i < 50; ++i) expected = torque * std::cos(expected) / c.spring;
    }
    float sag = twistX(j->currentRotation());
    // At spring 50000 the sag is about 9.8e-5 rad, and 2% of that would be about 2e-6, so the
    // absolute floor of 1e-5 applies instead.
    EXPECT_NEAR(sag, expected, std::max(0.02f * expected, 1e-5f)) << "spring " << c.spring;
    EXPECT_LT(j->stretch(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Drives, JointSag,
                         ::testing::Values(SagCase{50, 2, 0}, SagCase{50000, 10, 0}, SagCase{50000, 10, 0.5f},
                                           SagCase{2000, 20, 0.8f}));

// Hip targets on a leg of the standing reference rig.
struct TargetCase {
    // Angles are in degrees; within is the time allowed in seconds.
    Vec3 euler;
    float spring, damper, within;
};

class LegTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LegTarget, ReachesTheTargetInTime) {
    const TargetCase c = GetParam();
    PhysicsScene s;
    s.ground();
    ReferenceRigParams p;
    p.spring = c.spring;
    p.damper = c.damper;
    ReferenceRig rig = buildReferenceRig(s.world, {}, 1, p);
    s.steps(50);  // stand
    // A rig that had already collapsed would make the hip timing meaningless, so the test stops
    // here.
    ASSERT_GT(rig.seat->transform().position().y, 0.5f);
    ConfigurableJoint* hip = rig.joints[2];  // left-front leg
    Quat target = Quat::euler(c.euler);
    hip->targetRotation = target;
    float reached = -1;
    // Runs up to 0.8 s, well past the longest limit, so a late arrival is reported with its time
    // and not as never arriving.
    for (int i = 1; i <= 40 && reached < 0; ++i) {
        s.steps(1);
        if (Quat::angle(hip->currentRotation(), target) < 5) reached = 0.02f * float(i);
    }
    ASSERT_GT(reached, 0) << "never within 5 degrees";
    // Arrival is known to one step: for 0.15 s the seventh step (0.14) passes and the eighth
    // (0.16) fails. The margin absorbs float rounding when step 15 lands on 0.3.
    EXPECT_LE(reached, c.within + 1e-4f);
    s.steps(10);  // and it stays there
    EXPECT_LT(Quat::angle(hip->currentRotation(), target), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LegTarget,
    ::testing::Values(TargetCase{{60, 0, 0}, 50000, 10, 0.15f}, TargetCase{{120, 0, 0}, 50000, 10, 0.15f},
                      TargetCase{{45, 300, 270}, 50000, 10, 0.15f}, TargetCase{{60, 0, 0}, 2000, 20, 0.3f},
                      TargetCase{{120, 0, 0}, 2000, 20, 0.3f}, TargetCase{{45, 300, 270}, 2000, 20, 0.3f}));

TEST(JointDrive, TargetAngularVelocitySpinsAWheel) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* o = s.world.createObject("Wheel");
    o->addComponent<SphereCollider>()->setRadius(0.1f);
    auto* b = o->addComponent<RigidBody>();
    b->setMass(0.5f);
    auto* j = o->addComponent<ConfigurableJoint>();
    j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    // With no spring, the damper alone pulls the spin towards targetAngularVelocity.
    j->angularXDrive = {0, 5, FLT_MAX};
    j->targetAngularVelocity = {30, 0, 0};
    s.steps(50);
    EXPECT_NEAR(b->angularVelocity().x, 30, 0.3f);
    EXPECT_NEAR(b->angularVelocity().y, 0, 1e-3f);
    // A zero target still drives: the damper brakes the wheel, where an undriven one would coast
    // on.
    j->targetAngularVelocity = {};
    s.steps(50);
    EXPECT_NEAR(b->angularVelocity().x, 0, 0.3f);
}

TEST(JointDrive, LinearLimitStopsTheSliderAndChangesAtRunTime) {
    PhysicsScene s;
    s.physics.setGravity({});
    GameObject* o = s.world.createObject("Slider");
    o->addComponent<BoxCollider>()->setSize({0.1f, 0.1f, 0.1f});
    o->addComponent<RigidBody>()->setMass(0.3f);
    auto* j = o->addComponent<ConfigurableJoint>();
    j->xMotion = JointMotion::Limited;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    j->linearLimit.limit = 0.2f;
    j->xDrive = {1000, 50, FLT_MAX};
    // The target lies beyond the limit, so the spring keeps pushing, with about 1000 · 0.3 = 300 N
    // at 0.2, and the limit has to hold against it.
    j->targetPosition = {0.5f, 0, 0};
    s.steps(50);
    EXPECT_NEAR(j->currentPosition().x, 0.2f, 0.005f);
    EXPECT_NEAR(o->transform().position().x, 0.2f, 0.005f);
    // Set on a joint that has already been stepped; the new limit has to take effect without the
    // joint being made again.
    j->linearLimit.limit = 0.35f;
    s.steps(50);
    EXPECT_NEAR(j->currentPosition().x, 0.35f, 0.005f);
    j->linearLimit.limit = 0.1f;  // shrinking pushes it back
    s.steps(50);
    EXPECT_NEAR(j->currentPosition().x, 0.1f, 0.005f);
    j->targetPosition = {-0.05f, 0, 0};  // inside the limit the drive rules
    s.steps(50);
    EXPECT_NEAR(j->currentPosition().x, -0.05f, 0.005f);
    EXPECT_NEAR(j->currentPosition().y, 0, 1e-3f);
}

TEST(JointDrive, AngularLimitsStopTwistAndSwing) {
    struct Case {
        const char* name;
        Quat target;
        float twistDeg, swingDeg;  // where it must stop
    };
    // The low and high limits differ in size, so a swapped pair or a wrong sign shows in the
    // resting angle.
    const Case cases[] = {
        {"twist past the high limit", Quat::axisAngle(Vec3::right(), 90), 45, 0},
        {"twist past the low limit", Quat::axisAngle(Vec3::right(), -90), -30, 0},
        {"inside the limits", Quat::axisAngle(Vec3::right(), 20), 20, 0},
        {"swing past the y limit", Quat::axisAngle(Vec3::up(), 80), 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        s.physics.setGravity({});
        Hinge h = makeHinge(s, {0, 1, 0}, {}, 6, {2000, 50, FLT_MAX});
        // Replaces the Locked that makeHinge set; Z stays locked, so the swing is about y.
        h.joint->angularYMotion = JointMotion::Limited;
        // makeHinge drives X alone; without this nothing would pull the swing case towards its
        // target.
        h.joint->angularYZDrive = {2000, 50, FLT_MAX};
        h.joint->angularXMotion = JointMotion::Limited;
        h.joint->lowAngularXLimit.limit = -30;
        h.joint->highAngularXLimit.limit = 45;
        h.joint->angularYLimit.limit = 25;
        h.joint->targetRotation = c.target;
        s.steps(100);
        Quat q = h.joint->currentRotation();
        EXPECT_NEAR(twistX(q) * kRadToDeg, c.twistDeg, 1.0f);
        // Takes the rotation as swing times twist, so multiplying by the inverse twist on the
        // right leaves the swing.
        Quat swing = q * Quat::axisAngleRad(Vec3::right(), -twistX(q));
        // A 25 degree swing about y has y = sin 12.5° = 0.216. The absolute value makes q and -q
        // read the same, at the price of the swing's direction.
        EXPECT_NEAR(2 * std::asin(std::fabs(swing.y)) * kRadToDeg, c.swingDeg, 1.0f);
    }
}
