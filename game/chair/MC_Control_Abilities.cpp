// The chair types' abilities and per-frame behaviours, part of MC_Control.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigid_body.h"
#include "game/chair/MC_Control.h"

namespace tetrapod {

namespace {
// The lift's target height runs between minus and plus this value, a travel of 0.3.
constexpr float kLiftTop = 0.15f;
constexpr float kWheelTopSpeed = 30.0f;

// Legs of the leg abilities, by chair type: which legs Ability1 and Ability2
// swing, and which ability rotations their two joints take.
struct LegAbility {
    // Legs are numbered as in legsStage. Each abIndex must be at most 2, because the second joint
    // reads the entry after it in the four-element Abilites.
    int legs[2];       // -1: unused
    int abIndex[2];    // first Abilites index per leg (the second joint takes the next)
};
struct TypeAbilities {
    LegAbility one, two;
};

// Null means the type has no leg ability; Ability1 and Ability2 then use their own switch and push
// nothing on the stacks.
const TypeAbilities* legAbilities(int chairId) {
    static const TypeAbilities k0{{{1, -1}, {0, 0}}, {{2, -1}, {0, 0}}};
    static const TypeAbilities k1{{{0, -1}, {0, 0}}, {{3, -1}, {2, 0}}};
    static const TypeAbilities k2{{{1, -1}, {0, 0}}, {{2, -1}, {2, 0}}};
    // Type 4 swings two legs per ability, and both legs of a pair share the same two rotations.
    static const TypeAbilities k4{{{0, 1}, {0, 0}}, {{2, 3}, {2, 2}}};
    switch (chairId) {
        case 0: return &k0;
        case 1: return &k1;
        case 2: return &k2;
        case 4: return &k4;
        default: return nullptr;
    }
}
}  // namespace

void MC_Control::setAbilities() {
    using tp::Quat;
    switch (ChairID) {
        case 0:
            // The get-up kick, one pose for both front legs: the hip swings 76
            // back and 28 towards -x, the knee 63 forwards. Held after the
            // backward kick it tips a chair lying on either side onto its feet.
            Abilites = {Quat::euler(-76, 0, 28), Quat::euler(63, 0, 16), Quat::euler(-76, 0, 28),
                        Quat::euler(63, 0, 16)};
            break;
        case 1:
            // The get-up kick: a back hip swings 60 forwards and 105 in under the
            // seat, its knee 45 forwards and 75 in. Held on both back legs the
            // kicks lever a chair lying on either side or its back over onto
            // its feet; letting go puts the legs back under it.
            Abilites = {Quat::euler(60, 0, 105), Quat::euler(45, 0, 75), Quat::euler(60, 0, -105),
                        Quat::euler(45, 0, -75)};
            break;
        case 2:
            // Get-up kicks of the front legs, mirror images: the hip swings 75
            // back and 34 out, the knee 85 forwards and 12 out.
            Abilites = {Quat::euler(-75, 0, 34), Quat::euler(85, 0, 12), Quat::euler(-75, 0, -34),
                        Quat::euler(85, 0, -12)};
            break;
        case 4:
            // Get-up kicks, held together: the left legs swing forwards and a
            // little in with the knees folded back, the right legs swing
            // forwards and far in under the seat. Whatever the sofa lies on, they
            // lever it over, and letting go stands it on its legs.
            Abilites = {Quat::euler(60, 0, -30), Quat::euler(-60, 0, 0), Quat::euler(90, 0, 120),
                        Quat::euler(-40, 0, -65)};
            break;
        case 5:
            // The get-up pose: every hip swings 60 degrees in and the back
            // hips also swing 90 forwards. Whatever the chair lies on, the legs
            // on the ground lever it over onto its feet.
            Abilites = {Quat::euler(90, 0, -60), Quat::euler(0, 0, -60), Quat::euler(0, 0, 60),
                        Quat::euler(90, 0, 60)};
            break;
        default: Abilites.fill(Quat{0, 0, 0, 0}); break;
    }
}

// Ability poses for the re-pose from the move stack: the rotations each leg takes
// in the pressed columns of its chair type.
void MC_Control::abilityPose(int leg) {
    ensureInitialised();
    const TypeAbilities* t = legAbilities(ChairID);
    if (!t) return;
    for (const LegAbility* a : {&t->one, &t->two}) {
        for (int s = 0; s < 2; ++s) {
            if (a->legs[s] != leg) continue;
            int ab = a->abIndex[s];
            setLegDrives(leg, XDrive, YZDrive);
            setLegRotations(leg, Abilites[size_t(ab)], Abilites[size_t(ab + 1)]);
            return;
        }
    }
}

// Leg-ability types are handled from the table and return early; the switch covers types whose
// abilities act on special joints, turn flags or all legs at once.
void MC_Control::Ability1() {
    ensureInitialised();
    if (const TypeAbilities* t = legAbilities(ChairID)) {
        for (int s = 0; s < 2; ++s) {
            int leg = t->one.legs[s];
            if (leg < 0) continue;
            int ab = t->one.abIndex[s];
            setLegDrives(leg, XDrive, YZDrive);
            setLegRotations(leg, Abilites[size_t(ab)], Abilites[size_t(ab + 1)]);
        }
        // The push records the ability so that its release can return to an older held move. It
        // leaves the stiff drives set above in place.
        for (int s = 0; s < 2; ++s)
            if (t->one.legs[s] >= 0) movesave(kAbility, true, t->one.legs[s]);
        return;
    }
    switch (ChairID) {
        case 3: {
            for (size_t i : {size_t(0), size_t(1)})
                if (auto* j = special(i)) j->targetPosition = tp::Vec3::down() * 0.55f;
            if (auto* s0 = special(0)) {
                // The limit is copied, changed and written back so that its other settings
                // survive. The second joint receives the first one's whole limit.
                tp::SoftJointLimit lim = s0->linearLimit;
                lim.limit = 0.5f;
                s0->linearLimit = lim;
                if (auto* s1 = special(1)) s1->linearLimit = lim;
            }
            // While set, this stops type3Frame from shrinking the limit. Releasing the key does
            // not clear it, so the extension stays until Ability2.
            flag = true;
            startTimer();
            break;
        }
        case 5:
            // All legs move without a stack entry, so a leg's held moves are remembered unchanged.
            // On release AbNorm1 puts back the default drives, but the pose remains until another
            // command.
            for (int leg = 0; leg < 4; ++leg) {
                setLegDrives(leg, XDrive, YZDrive);
                // Back legs swing backwards, front legs forwards.
                poseLeg(leg, (leg == 0 || leg == 3) ? backwardQua : forwardQua);
            }
            // The cases of this switch bypass movesave, so they have to start the timer
            // themselves.
            startTimer();
            break;
        case 6:
            // type6Frame applies the torque for as long as this stays set; AbNorm1 clears it.
            leftturn = true;
            startTimer();
            break;
        case 7: {
            if (auto* lift = special(4)) {
                // Drops the lift target to its lowest point in one step, and the stick's capsule
                // is resized to match.
                lift->targetPosition = tp::Vec3::down() * kLiftTop;
                setStickFromLift();
            }
            startTimer();
            break;
        }
        default: break;
    }
}

void MC_Control::Ability2() {
    ensureInitialised();
    if (const TypeAbilities* t = legAbilities(ChairID)) {
        for (int s = 0; s < 2; ++s) {
            int leg = t->two.legs[s];
            if (leg < 0) continue;
            int ab = t->two.abIndex[s];
            setLegDrives(leg, XDrive, YZDrive);
            setLegRotations(leg, Abilites[size_t(ab)], Abilites[size_t(ab + 1)]);
        }
        for (int s = 0; s < 2; ++s)
            if (t->two.legs[s] >= 0) movesave(kAbility, true, t->two.legs[s]);
        return;
    }
    switch (ChairID) {
        case 3:
            for (size_t i : {size_t(0), size_t(1)})
                if (auto* j = special(i)) j->targetPosition = tp::Vec3::zero();
            // From now on type3Frame shrinks the linear limit by 0.5 per second, so a limit of 0.5
            // reaches zero after one second.
            flag = false;
            startTimer();
            break;
        case 5:
            for (int leg = 0; leg < 4; ++leg) {
                setLegDrives(leg, XDrive, YZDrive);
                // The first joint takes the leg's own get-up rotation; the second joint of every
                // leg takes the rest rotation of joint 0.
                setLegRotations(leg, Abilites[size_t(leg)], restQua[0]);
            }
            startTimer();
            break;
        case 6:
            rightturn = true;
            startTimer();
            break;
        case 7:
            // Gives the lift a first small step on the press itself; with flag set, type7Frame
            // continues at four times this rate.
            if (auto* lift = special(4)) lift->targetPosition = lift->targetPosition + tp::Vec3::up() * (kLiftTop * tp::Time::deltaTime());
            flag = true;
            startTimer();
            break;
        default: break;
    }
}

void MC_Control::AbNorm1() {
    ensureInitialised();
    switch (ChairID) {
        case 0:
        case 2:
            // Joint 0 belongs to leg 0, which neither ability of types 0 and 2 uses, so it still
            // has unstiffened drives. Type 1 uses leg 1, through joint 2, for the same reason.
            copyDrivesOf(1, 0);
            movesave(kAbility, false, 1);
            break;
        case 1:
            copyDrivesOf(0, 2);
            movesave(kAbility, false, 0);
            break;
        case 4:
            // Drives are restored before the moves are removed, because a leg with nothing left on
            // its stack is only posed at rest and would otherwise stay stiff.
            setLegDrives(0, XDriveD, YZDriveD);
            setLegDrives(1, XDriveD, YZDriveD);
            movesave(kAbility, false, 0);
            movesave(kAbility, false, 1);
            break;
        case 5:
            for (int leg = 0; leg < 4; ++leg) setLegDrives(leg, XDriveD, YZDriveD);
            break;
        case 6: leftturn = false; break;
        default: break;
    }
}

void MC_Control::AbNorm2() {
    ensureInitialised();
    switch (ChairID) {
        case 0:
        case 2:
            copyDrivesOf(2, 0);
            movesave(kAbility, false, 2);
            break;
        case 1:
            copyDrivesOf(3, 2);
            movesave(kAbility, false, 3);
            break;
        case 4:
            setLegDrives(2, XDriveD, YZDriveD);
            setLegDrives(3, XDriveD, YZDriveD);
            movesave(kAbility, false, 3);
            movesave(kAbility, false, 2);
            break;
        case 5:
            for (int leg = 0; leg < 4; ++leg) setLegDrives(leg, XDriveD, YZDriveD);
            break;
        case 6: rightturn = false; break;
        // Stops the climb and leaves the lift at the height it has reached.
        case 7: flag = false; break;
        default: break;
    }
}

// --- per-frame behaviours ----------------------------------------------------

void MC_Control::perFrame(float dt) {
    switch (ChairID) {
        case 3: type3Frame(dt); break;
        case 6: type6Frame(dt); break;
        case 7: type7Frame(dt); break;
        default: break;
    }
}

void MC_Control::type3Frame(float dt) {
    auto* j0 = joint(0);
    auto* j6 = joint(6);
    if (j0 && j6) {
        // Stretches both box colliders along x to the current distance between the first joints of
        // legs 0 and 3, keeping their other dimensions. If either joint is missing, the sizes stay
        // as they are.
        float d = tp::distance(j0->transform().position(), j6->transform().position());
        for (auto& ref : boxColliders) {
            if (auto* box = ref.get()) {
                tp::Vec3 size = box->size();
                size.x = d;
                box->setSize(size);
            }
        }
    }
    if (!flag) {
        if (auto* s0 = special(0)) {
            tp::SoftJointLimit lim = s0->linearLimit;
            // Clamped at zero so that a long frame cannot make the limit negative.
            lim.limit = std::max(0.0f, lim.limit - 0.5f * dt);
            s0->linearLimit = lim;
            if (auto* s1 = special(1)) s1->linearLimit = lim;
        }
    }
}

void MC_Control::type6Frame(float dt) {
    auto* body = turncentre.get();
    // Holding both turn keys cancels out, just like holding neither.
    if (!body || leftturn == rightturn) return;
    // Compares squared speed, so the cut-off is about 19 (the root of 360). Above it no torque is
    // added, in either direction, and nothing brakes the body.
    if (body->angularVelocity().sqrLength() >= 360.0f) return;
    float sign = leftturn ? 1.0f : -1.0f;
    body->addTorque(transform().up() * (sign * turnspeed * dt), tp::ForceMode::Force);
}

void MC_Control::setStickFromLift() {
    auto* lift = special(4);
    auto* capsule = stick.get();
    if (!lift || !capsule) return;
    // The capsule shortens as the lift rises: height 0.35 at target -0.15, and 0.35 - 0.8 * 0.3 =
    // 0.11 at target 0.15.
    capsule->setHeight(0.35f - 0.8f * (lift->targetPosition.y + kLiftTop));
}

void MC_Control::spinWheel(int leg) {
    ensureInitialised();
    auto* wheel = special(size_t(leg));
    if (!wheel) return;
    float v = 0;
    // Starts from the wheel's measured speed, or zero without a body, so a target left over from
    // before is discarded. At speed 4 and a 0.02 second frame the new target is 4.2.
    if (auto* body = wheel->gameObject().getComponent<tp::RigidBody>()) v = body->angularVelocity().x;
    wheel->targetAngularVelocity = tp::Vec3{v + 10.0f * tp::Time::deltaTime(), 0, 0};
}

void MC_Control::type7Frame(float dt) {
    // The height is tested before the step, so the last step may pass the top by up to 0.6 * dt.
    // The full travel of 0.3 takes half a second.
    if (auto* lift = special(4); lift && flag && lift->targetPosition.y < kLiftTop) {
        lift->targetPosition = lift->targetPosition + tp::Vec3::up() * (kLiftTop * 4.0f * dt);
        setStickFromLift();
    }
    for (int k = 0; k < 4; ++k) {
        auto* wheel = special(size_t(k));
        if (!wheel) continue;
        float w = wheel->targetAngularVelocity.x;
        int32_t stage = legsStage[size_t(k)];
        // The whole stack is compared, not its newest digit, so a wheel is driven while exactly
        // one move is held. With both held, for example 6, it slows down as if released.
        if (stage == kForward) {
            // From rest, 20 per second reaches the top speed of 30 in 1.5 seconds.
            if (w < kWheelTopSpeed) w += 20.0f * dt;
        } else if (stage == kBackward) {
            if (w > -kWheelTopSpeed) w -= 20.0f * dt;
        } else {
            // Works on the magnitude and puts the sign back, so both directions slow at 5 per
            // second; from 30 that takes six seconds.
            float s = w >= 0 ? 1.0f : -1.0f;
            w = (std::fabs(w) - 5.0f * dt) * s;
        }
        wheel->targetAngularVelocity = tp::Vec3{w, 0, 0};
    }
}

}  // namespace tetrapod
