#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

constexpr float kWidth = 3.0f;           // every walkway
constexpr float kThick = 0.6f;
constexpr float kStep = 0.015f;          // the steps: a lip the chairs' feet get over
constexpr float kSlope = 6;              // degrees: the steepest the chairs walk up
constexpr float kRampLength = 3.0f;
constexpr float kRampThick = 0.1f;
// Two box edges meeting flush leave a groove (the physics rounds each edge
// by its margin) that catches a foot, so at every seam the surface walked
// off lies a little above the one walked onto and reaches over or under it.
constexpr float kSeamDrop = 0.01f;
constexpr float kSeamTuck = 0.1f;
constexpr float kRailHeight = 0.2f;
constexpr float kRailWidth = 0.08f;

struct Ramp {
    LevelPiece piece;
    Vec3 upperEdge, lowerEdge;  // middle of the top face's two ends
};

// A ramp of kSlope degrees whose top face starts at `foot` and climbs
// (`up`) or falls along +z.
Ramp ramp(const char* name, Vec3 foot, bool up, Color color, const char* label) {
    const Vec3 tilt{up ? -kSlope : kSlope, 0, 0};
    const tp::Quat q = tp::Quat::euler(tilt);
    const Vec3 centre = foot + q * Vec3{0, -kRampThick / 2, kRampLength / 2};
    return {LevelPiece{.name = name, .kind = PieceKind::Ramp, .position = centre, .rotation = tilt,
                       .size = {kWidth, kRampThick, kRampLength}, .color = color,
                       .material = {.friction = 0.8f}, .label = label},
            foot, centre + q * Vec3{0, kRampThick / 2, kRampLength / 2}};
}

}  // namespace

// Steps and ramps: two low steps up on the flat, a ramp up to a terrace, a
// ramp down off it and a last step up to the goal, with low rails along the
// ramps.
LevelRow courseLevel3() {
    using namespace course;
    using tp::Primitive;
    const Color sand = Color::hex(0xD8B878);
    const Color stepColor = Color::hex(0xC79A5A);
    const Color rampColor = Color::hex(0xB5854E);
    const Color terrace = Color::hex(0xE2C99A);
    const Color railColor = Color::hex(0x7A5432);
    const Color paintColor = Color::hex(0xFFF4DC);
    const float half = kWidth / 2;

    // Along z: start flat, step one, step two, ramp up, terrace, ramp down, flat, last step, goal.
    const float step1 = 2.5f, step2 = 4.5f, rampUp = 6.5f;
    const Ramp up = ramp("RampUp", {0, 2 * kStep - kSeamDrop, rampUp}, true, rampColor, "Ramp 6\u00B0: up and over");
    const float terraceTop = up.lowerEdge.y - kSeamDrop;  // below the ramp's upper edge
    const float terraceFrom = up.lowerEdge.z - kSeamTuck, terraceTo = terraceFrom + 3.2f;
    const Ramp down = ramp("RampDown", {0, terraceTop - kSeamDrop, terraceTo}, false, rampColor, "");
    const float lowTop = down.lowerEdge.y - kSeamDrop;
    const float lowFrom = down.lowerEdge.z - kSeamTuck, lastStep = lowFrom + 2.5f, end = lastStep + 4.0f;

    LevelRow row{
        .name = "Level3",
        .pieces =
            {
                slab("Flat", {0, 0, (step1 - 1.5f) / 2}, {kWidth, kThick, step1 + 1.5f}, sand),
                slab("StepOne", {0, kStep, (step1 + step2) / 2}, {kWidth, kThick, step2 - step1}, stepColor,
                     "Low steps: 1.5 cm"),
                // Reaches under the ramp's foot, so the ramp starts on it.
                slab("StepTwo", {0, 2 * kStep, (step2 + rampUp + kSeamTuck) / 2},
                     {kWidth, kThick, rampUp + kSeamTuck - step2}, stepColor),
                up.piece,
                slab("Terrace", {0, terraceTop, (terraceFrom + terraceTo) / 2},
                     {kWidth, kThick + terraceTop, terraceTo - terraceFrom}, terrace),
                down.piece,
                slab("LowFlat", {0, lowTop, (lowFrom + lastStep) / 2}, {kWidth, kThick, lastStep - lowFrom}, sand),
                slab("LastStep", {0, lowTop + kStep, (lastStep + end) / 2}, {kWidth, kThick, end - lastStep},
                     stepColor),
                startPad(Color::hex(0x5B8FC9)),
                paint("StepOneEdge", {0, kStep, step1 + 0.05f}, {kWidth - 0.2f, 0, 0.1f}, paintColor),
                paint("StepTwoEdge", {0, 2 * kStep, step2 + 0.05f}, {kWidth - 0.2f, 0, 0.1f}, paintColor),
                paint("LastStepEdge", {0, lowTop + kStep, lastStep + 0.05f}, {kWidth - 0.2f, 0, 0.1f}, paintColor),
            },
        .lights = {{.name = "Sun", .rotation = {58, 35, 0}, .color = Color::hex(0xFFF0D8), .intensity = 1.1f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 2 * kStep + 0.3f, 5.4f}, .radius = 0.8f},
                       {.position = {0, terraceTop + 0.3f, (terraceFrom + terraceTo) / 2}, .radius = 0.8f}},
        .goal = GoalPad{.position = {0, lowTop + kStep, end - 1.6f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.4f}, {0.35f, 3.0f}}}, .vertical = 0.5f},
        // Desert noon: a hard white sun, a pale hot sky, a sand-coloured haze.
        .look = {.sky = Color::hex(0x4f86c6), .horizon = Color::hex(0xf0dcb4),
                 .ambientSky = Color(0.58f, 0.60f, 0.66f), .ambientGround = Color(0.50f, 0.40f, 0.28f),
                 .fogStart = 35, .fogEnd = 150},
    };
    auto& pieces = row.pieces;
    // Low rails along both ramps, tilted with them.
    for (const Ramp* r : {&up, &down})
        for (float side : {-1.0f, 1.0f}) {
            LevelPiece railPiece = r->piece;
            railPiece.name = r == &up ? (side < 0 ? "RampUpRailLeft" : "RampUpRailRight")
                                      : (side < 0 ? "RampDownRailLeft" : "RampDownRailRight");
            railPiece.kind = PieceKind::Box;
            railPiece.label = "";
            railPiece.color = railColor;
            railPiece.size = {kRailWidth, kRailHeight, kRampLength};
            railPiece.position += tp::Quat::euler(r->piece.rotation) *
                                      Vec3{side * (half + kRailWidth / 2), kRampThick / 2 + kRailHeight / 2, 0};
            pieces.push_back(railPiece);
        }
    // Dunes far off and a few rocks below the walk.
    pieces.push_back(underlay("Dunes", -8, Color::hex(0xCFA868)));
    pieces.push_back(prop("DuneFar", Primitive::Sphere, {-30, -20, 150}, {220, 50, 80}, Color::hex(0xD9B27A)));
    pieces.push_back(prop("DuneRight", Primitive::Sphere, {140, -20, 40}, {90, 40, 220}, Color::hex(0xCCA06A)));
    pieces.push_back(prop("RockLeft", Primitive::Sphere, {-5, -4, 9}, {2.5f, 3, 2.2f}, Color::hex(0xA0704A)));
    pieces.push_back(prop("RockRight", Primitive::Sphere, {5.5f, -4.5f, 3}, {2, 3.4f, 2.6f}, Color::hex(0x9A6A44)));
    return row;
}

}  // namespace tetrapod
