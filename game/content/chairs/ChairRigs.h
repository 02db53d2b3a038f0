#pragma once
// The eight chair rigs as plain data. A designer tunes a chair here; the one
// builder in ChairBuilder.cpp turns a row into a chair object. Conventions
// (hierarchy, joint order, axes, units) are in docs/content.md.

#include <array>

#include "engine/core/math.h"
#include "engine/physics/configurable_joint.h"
#include "engine/render/color.h"

namespace tetrapod {

// Extra parts some chair types carry.
enum class RigExtra {
    None,
    Sliders,  // chair type 3: two boards under the seat on sliding joints
    Wheels,   // chair type 7: a seat lift over a base, a wheel at every leg tip
};

struct ChairRig {
    const char* look;           // what the chair looks like (also its object name)
    int chairId;                // MC_Control.ChairID
    // Seat: a box, sizes in metres (x width, y thickness, z depth), mass in kg.
    tp::Vec3 seatSize;
    float seatMass;
    float seatAngularDrag;      // steadies the seat against tipping (1/s)
    // Hips sit this far in from the seat's corners (x, z), at the seat's underside.
    float hipInsetX, hipInsetZ;
    // Each leg: two capsule segments hanging straight down at rest.
    float upperLength, lowerLength, legRadius;
    float segmentMass;
    float footFriction;
    tp::JointDrive legDrive;    // built drives: MC_Control's default drives
    // Per joint, in MC_Control.legs order (leg k: joints 2k hip, 2k+1 knee):
    // Euler degrees (z, then x, then y). +x swings the segment's foot forwards.
    std::array<tp::Vec3, 8> rest, forward, backward;
    float balence;              // MC_Control.balence (force = balence × fixed step)
    float turnspeed;            // MC_Control.turnspeed (chair type 6)
    // Backrest: a slab on the seat's back edge (height 0 for none).
    float backrestHeight;
    tp::Color seatColor, legColor, trimColor;
    RigExtra extra;
    // Fastest a leg joint's drive may turn it (rad/s): a leg swung back onto
    // the ground at full torque pushes the chair up no faster than its foot
    // moves, so this is what keeps a released pose from hurling the chair.
    float legSpeedCap = 6.0f;
};

// The rig of a chair type, 0 to 7; out-of-range types give chair type 0's rig.
const ChairRig& chairRig(int chairId);
constexpr int kChairTypeCount = 8;

}  // namespace tetrapod
