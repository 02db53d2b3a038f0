#include "game/content/chairs/ChairRigs.h"

#include <limits>

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

// Leg poses. Forwards the hip swings the upper segment forwards by `hip` and
// the knee folds the lower one back by as much, so the lower segment stays
// upright: the foot lands ahead of the hip, a few centimetres up, and pushes
// the chair forwards when the leg returns to rest under it. Backwards is the
// mirror image. A knee that folds further than the hip swings puts the foot
// behind the hip and walks the chair backwards on the forward keys.
constexpr std::array<Vec3, 8> legTable(float hipDeg, float kneeDeg) {
    std::array<Vec3, 8> t{};
    for (size_t j = 0; j < 8; ++j) t[j] = Vec3{j % 2 ? kneeDeg : hipDeg, 0, 0};
    return t;
}
constexpr std::array<Vec3, 8> forwardPose(float hipDeg) { return legTable(hipDeg, -hipDeg); }
constexpr std::array<Vec3, 8> backwardPose(float hipDeg) { return legTable(-hipDeg, hipDeg); }
constexpr std::array<Vec3, 8> kRest{};

// A whole-rig pose (hip, knee per leg, in MC_Control.legs order).
constexpr std::array<Vec3, 8> rigPose(Vec3 lbHip, Vec3 lbKnee, Vec3 lfHip, Vec3 lfKnee, Vec3 rfHip, Vec3 rfKnee,
                                      Vec3 rbHip, Vec3 rbKnee) {
    return {lbHip, lbKnee, lfHip, lfKnee, rfHip, rfKnee, rbHip, rbKnee};
}

// Spring and damper as the legs were tuned; the maximum torque (N·m) is per
// chair: enough to carry the chair on two legs and swing a leg briskly, too
// little to throw it into the air.
constexpr tp::JointDrive legDrive(float maxTorque) { return {3000, 40, maxTorque}; }

// A seat drag so strong that the seat keeps none of its spin from one physics
// step to the next (the velocity decays as exp(-drag t): infinite drag clears
// it). The leisure chair was tuned so: it rocks and turns only as far as its
// legs push it each step.
constexpr float kSeatKeepsNoSpin = std::numeric_limits<float>::infinity();

const std::array<ChairRig, kChairTypeCount> kRigs = {{
    // 0: the starter chair, plain pine: middling in everything, forgiving. Its
    // backward keys are a kick like the office chair's (the back legs swing
    // up past level and out, the front legs forwards and in with the knees
    // folded in): all four held roll it off its back, and with its ability
    // kick after them off either side; the diagonal pairs still step it back.
    {"StarterChair", 0, {0.46f, 0.05f, 0.46f}, 4.0f, 15.0f, 0.03f, 0.03f, 0.3f, 0.3f, 0.03f, 0.3f, 0.8f,
     legDrive(80), kRest, forwardPose(20),
     rigPose({53, 0, 126}, {51, 0, 105}, {108, 0, -62}, {-82, 0, -84}, {108, 0, 62}, {-82, 0, 84}, {53, 0, -126},
             {51, 0, -105}),
     500, 0, 0.45f,
     Color::hex(0xC8955A), Color::hex(0x9A6B3C), Color::hex(0x7A5230), RigExtra::None},
    // 1: the school chair, blue plastic shell on thin splayed steel legs: light and quick.
    {"SchoolChair", 1, {0.42f, 0.04f, 0.42f}, 3.0f, 15.0f, -0.04f, -0.04f, 0.3f, 0.3f, 0.025f, 0.25f, 0.8f,
     legDrive(80), kRest, forwardPose(20), backwardPose(20), 500, 0, 0.4f,
     Color::hex(0x2F6FD0), Color::hex(0x9AA3AD), Color::hex(0x1E4E9A), RigExtra::None, 8},
    // 2: the dining chair, dark walnut with a tall back: a deep heavy seat high
    // on long legs, whose strides carry it furthest of all. Its backward keys
    // are a kick like the starter chair's, its abilities mirrored front-leg
    // kicks: the same get-up, the four backward keys and then both abilities.
    {"DiningChair", 2, {0.46f, 0.05f, 0.5f}, 6.0f, 15.0f, 0.0f, 0.0f, 0.4f, 0.4f, 0.03f, 0.35f, 0.8f,
     legDrive(100), kRest, forwardPose(17),
     rigPose({50, 0, 133}, {47, 0, 86}, {115, 0, -48}, {-83, 0, -74}, {115, 0, 48}, {-83, 0, 74}, {50, 0, -133},
             {47, 0, -86}),
     500, 0, 0.6f,
     Color::hex(0x5A3A22), Color::hex(0x3E2716), Color::hex(0xB8A07A), RigExtra::None},
    // 3: the bench, a long seat of green slats: hard to tip sideways, slow to
    // turn; two boards slide down under it. Its backward keys are a scramble
    // rather than a step: the back legs kick back and out, the front legs
    // swing up and in with their knees folded out, so all four held at once
    // roll a bench lying on its end or its back onto its feet, and the
    // diagonal pairs still scurry it backwards.
    {"Bench", 3, {1.1f, 0.05f, 0.38f}, 6.0f, 15.0f, 0.04f, 0.03f, 0.27f, 0.27f, 0.03f, 0.3f, 0.8f,
     legDrive(100), kRest, forwardPose(20),
     rigPose({-55, 0, 35}, {-70, 0, 35}, {75, 0, -40}, {20, 0, 140}, {75, 0, 30}, {10, 0, -130}, {-65, 0, -85},
             {-90, 0, -45}),
     600, 0, 0.0f,
     Color::hex(0x3F8A4A), Color::hex(0x2B2B2B), Color::hex(0x6FB46F), RigExtra::Sliders, 12},
    // 4: the sofa, a heavy red cushion low on short stout legs: slow and steady.
    // The body is thin enough, and the legs long and heavy enough, that a sofa
    // standing on its end leans over onto its legs once the lower ones let go.
    {"Sofa", 4, {0.9f, 0.12f, 0.6f}, 9.0f, 15.0f, 0.04f, 0.04f, 0.15f, 0.15f, 0.04f, 0.6f, 0.8f,
     legDrive(150), kRest, forwardPose(25), backwardPose(25), 500, 0, 0.35f,
     Color::hex(0xC0392B), Color::hex(0x4A2A1A), Color::hex(0xE57368), RigExtra::None, 8},
    // 5: the leisure chair, orange canvas on a wide, low, splayed frame: it
    // rocks least of all (its seat keeps no spin), and shuffles quickly.
    {"LeisureChair", 5, {0.55f, 0.06f, 0.55f}, 4.5f, kSeatKeepsNoSpin, -0.05f, -0.05f, 0.25f, 0.25f, 0.03f, 0.3f, 0.8f,
     legDrive(80), kRest, forwardPose(20), backwardPose(20), 500, 0, 0.5f,
     Color::hex(0xE67E22), Color::hex(0xD9D2C5), Color::hex(0xF5B041), RigExtra::None, 8},
    // 6: the child chair, small and light, yellow with pink legs; turns on the spot.
    {"ChildChair", 6, {0.3f, 0.04f, 0.3f}, 1.6f, 15.0f, 0.03f, 0.03f, 0.16f, 0.16f, 0.02f, 0.1f, 0.8f,
     legDrive(20), kRest, forwardPose(25), backwardPose(25), 500, -400, 0.25f,
     Color::hex(0xF4D03F), Color::hex(0xEC7AB4), Color::hex(0x5DADE2), RigExtra::None},
    // 7: the office chair, black seat on a gas lift over a five-star base whose
    // arms reach past the seat, wheels at the arm tips. Its backward keys swing
    // the arms into a kick (the back arms out past level, the front ones up and
    // in) that rolls it back onto its wheels from either side or its back.
    {"OfficeChair", 7, {0.48f, 0.07f, 0.48f}, 2.5f, 15.0f, -0.08f, -0.08f, 0.25f, 0.2f, 0.03f, 0.4f, 0.8f,
     legDrive(80), kRest, legTable(20, -60),
     rigPose({45, 0, 120}, {60, 0, 105}, {105, 0, -60}, {-90, 0, -75}, {105, 0, 60}, {-90, 0, 75}, {45, 0, -120},
             {60, 0, -105}),
     500, 0, 0.5f, Color::hex(0x222428), Color::hex(0x6C7A89), Color::hex(0x3A3D42), RigExtra::Wheels, 8},
}};
}  // namespace

const ChairRig& chairRig(int chairId) {
    if (chairId < 0 || chairId >= kChairTypeCount) chairId = 0;
    return kRigs[size_t(chairId)];
}

}  // namespace tetrapod
