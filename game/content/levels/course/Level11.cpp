#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

namespace {
using tp::Color;
using tp::Vec3;

constexpr float kSlope = 6;          // degrees: the steepest the chairs walk up
constexpr float kRampLength = 3;
constexpr float kRampThick = 0.1f;
// Flush box edges leave a groove that catches a foot, so at each end of the
// ramp the surface walked off lies a centimetre above the one walked onto and
// reaches under it.
constexpr float kSeamDrop = 0.01f;
constexpr float kSeamTuck = 0.1f;
constexpr float kBeamTop = 0.015f;   // the beam lies on the terraces, a lip above them
constexpr float kBeamWidth = 1.2f;
}  // namespace

// The finale, the summit at sunrise: up a ramp, along a beam over the gap,
// a right turn on the corner, a ferry over the gorge, a lift down into the
// yard and the crates at the goal to shove aside. Save points before the
// ramp, at the corner and on the dock.
LevelRow courseLevel11() {
    using namespace course;
    using tp::Primitive;
    const Color rock = Color::hex(0x8A8F98), snow = Color::hex(0xE9EEF2), beam = Color::hex(0xC9A66B);
    const Color white = Color::hex(0xF4F4F4), ferry = Color::hex(0x2E6DA4), lift = Color::hex(0xB03A2E);
    const Color stripe = Color::hex(0xF2C230), crateA = Color::hex(0xA0522D), crateB = Color::hex(0xCD853F);

    const tp::Quat tilt = tp::Quat::euler({-kSlope, 0, 0});
    const Vec3 rampFoot{0, -kSeamDrop, 3.5f};
    const Vec3 rampCentre = rampFoot + tilt * Vec3{0, -kRampThick / 2, kRampLength / 2};
    const Vec3 rampTop = rampCentre + tilt * Vec3{0, kRampThick / 2, kRampLength / 2};
    const float high = rampTop.y - kSeamDrop;       // the terraces' top
    const float terraceFrom = rampTop.z - kSeamTuck;
    const Vec3 crate{0.7f, 0.6f, 0.55f};            // taller than the seat's underside; deep along the shove

    auto railAlong = [](float length) { return Vec3{0.08f, 0.12f, length}; };
    auto railAcross = [](float length) { return Vec3{length, 0.12f, 0.08f}; };
    LevelRow row{
        .name = "Level11",
        .pieces =
            {
                slab("Base", {0, 0, 0.8f}, {4, 0.5f, 5.6f}, rock),
                {.name = "Ramp", .kind = PieceKind::Ramp, .position = rampCentre, .rotation = {-kSlope, 0, 0},
                 .size = {3, kRampThick, kRampLength}, .color = rock, .material = {.friction = 0.8f},
                 .label = "Ramp"},
                slab("Terrace", {0, high, (terraceFrom + 8.5f) / 2}, {4, 0.5f, 8.5f - terraceFrom}, snow),
                {.name = "Beam", .kind = PieceKind::Step, .position = {0, high + kBeamTop - 0.06f, 10},
                 .size = {kBeamWidth, 0.12f, 3.8f}, .color = beam, .material = {.friction = 0.8f}, .label = "Beam"},
                // The corner: walk in along z, turn right, walk out along x.
                slab("Corner", {0.5f, high, 13.9f}, {5, 0.5f, 4.8f}, snow, "Turn right"),
                {.name = "Ferry", .position = {4.21f, high - 0.15f, 14}, .size = {2.4f, 0.3f, 2.6f}, .color = ferry,
                 .material = {.friction = 0.9f}, .mass = 200, .label = "Ferry",
                 .mover = {.kind = MoverKind::Push, .direction = {1, 0, 0}, .speed = 0.5f, .distance = 3.5f,
                           .stoptime = 10}},
                // The dock goes down past the lift's lowest point: a wall, not a ledge to walk under.
                slab("Dock", {10.965f, high, 14}, {4.07f, 1.2f, 4}, rock),
                {.name = "Lift", .position = {14.21f, high - 0.15f, 14}, .size = {2.4f, 0.3f, 2.6f}, .color = lift,
                 .material = {.friction = 0.9f}, .label = "Lift: down",
                 .mover = {.kind = MoverKind::Slide, .direction = {0, -high, 0}, .time = 3, .stoptime = 14}},
                slab("Yard", {18.71f, 0, 14}, {6.58f, 0.5f, 4}, snow),
                {.name = "CrateA", .position = {18.2f, crate.y / 2, 13.63f}, .size = crate, .color = crateA,
                 .material = {.friction = 0.2f}, .mass = 0.5f, .label = "Crates"},
                {.name = "CrateB", .position = {18.2f, crate.y / 2, 14.37f}, .size = crate, .color = crateB,
                 .material = {.friction = 0.2f}, .mass = 0.5f},
                rail("BaseRailL", {-1.96f, 0, 0.8f}, railAlong(5.6f), white),
                rail("BaseRailR", {1.96f, 0, 0.8f}, railAlong(5.6f), white),
                rail("BaseRailBack", {0, 0, -1.96f}, railAcross(3.84f), white),
                rail("TerraceRailL", {-1.96f, high, (terraceFrom + 8.5f) / 2}, railAlong(8.5f - terraceFrom), white),
                rail("TerraceRailR", {1.96f, high, (terraceFrom + 8.5f) / 2}, railAlong(8.5f - terraceFrom), white),
                rail("CornerRailL", {-1.96f, high, 13.9f}, railAlong(4.8f), white),
                rail("CornerRailBack", {0.5f, high, 16.26f}, railAcross(4.92f), white),
                rail("DockRailBack", {10.965f, high, 15.96f}, railAcross(4.07f), white),
                rail("DockRailFront", {10.965f, high, 12.04f}, railAcross(4.07f), white),
                rail("YardWallBack", {18.71f, 0, 15.3f}, {6.58f, 0.4f, 0.1f}, white),
                rail("YardWallFront", {18.71f, 0, 12.7f}, {6.58f, 0.4f, 0.1f}, white),
                startPad(Color::hex(0x4F8FD0)),
                paint("TerraceEdge", {0, high, 8.35f}, {3.8f, 0, 0.2f}, stripe),
                paint("CornerEdge", {0, high, 11.65f}, {3.8f, 0, 0.2f}, stripe),
                paint("CornerEdgeFerry", {2.85f, high, 13.9f}, {0.2f, 0, 4.6f}, stripe),
                paint("DockEdgeNear", {9.08f, high, 14}, {0.2f, 0, 3.8f}, stripe),
                paint("DockEdgeLift", {12.85f, high, 14}, {0.2f, 0, 3.8f}, stripe),
                // The mountains around and the valley far below.
                underlay("Valley", -12, Color::hex(0x5E7C5A)),
                prop("PeakA", Primitive::Sphere, {-48, -14, 40}, {40, 50, 36}, Color::hex(0x7D8590)),
                prop("PeakB", Primitive::Sphere, {55, -14, 45}, {44, 40, 40}, Color::hex(0x8D949E)),
                prop("PeakC", Primitive::Sphere, {10, -14, 95}, {70, 60, 40}, Color::hex(0x9EA6AF)),
                prop("SnowCap", Primitive::Sphere, {10, 38, 95}, {30, 12, 20}, snow),
                prop("Cairn", Primitive::Sphere, {20.5f, 0, 15.6f}, {0.5f, 0.4f, 0.5f}, Color::hex(0x6C6F75)),
            },
        .lights = {{.name = "Sun", .rotation = {18, 70, 0}, .color = Color::hex(0xFFD6B0), .intensity = 1.15f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 2.0f}, .radius = 1.1f},
                       {.position = {0, high + 0.3f, 13.9f}, .radius = 1.1f},
                       {.position = {10.6f, high + 0.3f, 14}, .radius = 1.1f}},
        .goal = GoalPad{.position = {20.2f, 0.012f, 14}, .size = {2.2f, 0.05f, 2.4f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // Sunrise over the range: a cold blue sky warming to peach at the horizon.
        .look = {.sky = Color::hex(0x3F6FB5), .horizon = Color::hex(0xF7C9A8),
                 .ambientSky = Color(0.55f, 0.60f, 0.72f), .ambientGround = Color(0.40f, 0.38f, 0.36f),
                 .fogStart = 40, .fogEnd = 150},
    };
    return row;
}

}  // namespace tetrapod
