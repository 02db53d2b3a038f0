#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Everything so far at once, the canal works in autumn: a ferry over the
// basin, a bridge that tips over the lock, a lift up onto the wharf and crates
// to shove off it on the way to the goal. Each mover stands at its ends long
// enough to walk on or over (10 s, 12 s, 10 s).
LevelRow courseLevel10() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    const Color stone = Color::hex(0x9FA3A6), setts = Color::hex(0x8C8F91), white = Color::hex(0xEDEBE6);
    const Color ferry = Color::hex(0x2F6B4F), plank = Color::hex(0x8B5A2B), lift = Color::hex(0x7A2E2E);
    const Color stripe = Color::hex(0xE8A33D), leaves = Color::hex(0xD9822B), crateA = Color::hex(0xB5763C),
                crateB = Color::hex(0xC99A5B), trunk = Color::hex(0x4E3524);
    constexpr float kHigh = 0.8f;  // the wharf's top
    // Taller than the seat's underside, deep enough to slide rather than tip when shoved at the top.
    const tp::Vec3 kCrate{0.55f, 0.6f, 0.7f};
    auto railAlong = [](float length) { return tp::Vec3{0.08f, 0.12f, length}; };
    auto crate = [kCrate](const char* name, float x, float z, Color c, const char* label = "") {
        return LevelPiece{.name = name, .position = {x, kHigh + kCrate.y / 2, z}, .size = kCrate, .color = c,
                          .material = {.friction = 0.2f}, .mass = 0.5f, .label = label};
    };
    return LevelRow{
        .name = "Level10",
        .pieces =
            {
                slab("Towpath", {0, 0, 1.5f}, {4, 0.5f, 7}, stone),
                slab("LockSide", {0, 0, 13.47f}, {4, 0.5f, 5.06f}, setts),
                slab("LockFar", {0, 0, 20}, {4, 0.5f, 4}, stone),
                // The wharf goes down past the lift's lowest point: a wall, not a ledge to walk under.
                slab("Wharf", {0, kHigh, 28.21f}, {4, 1.2f, 7.58f}, setts),
                {.name = "Ferry", .position = {0, -0.15f, 6.21f}, .size = {2.6f, 0.3f, 2.4f}, .color = ferry,
                 .material = {.friction = 0.9f}, .mass = 200, .label = "Ferry",
                 .mover = {.kind = MoverKind::Push, .direction = {0, 0, 1}, .speed = 0.5f, .distance = 3.5f,
                           .stoptime = 10}},
                {.name = "TiltingBridge", .position = {0, -0.1f, 17}, .size = {1.6f, 0.2f, 1.98f}, .color = plank,
                 .material = {.friction = 0.9f}, .mass = 40, .label = "Tilting bridge",
                 .mover = {.kind = MoverKind::Turn, .direction = {0, 0, 35}, .time = 2, .stoptime = 12}},
                {.name = "Lift", .position = {0, -0.15f, 23.21f}, .size = {2.6f, 0.3f, 2.4f}, .color = lift,
                 .material = {.friction = 0.9f}, .label = "Lift",
                 .mover = {.kind = MoverKind::Slide, .direction = {0, kHigh, 0}, .time = 4, .stoptime = 10}},
                rail("TowpathRailL", {-1.96f, 0, 1.5f}, railAlong(7), white),
                rail("TowpathRailR", {1.96f, 0, 1.5f}, railAlong(7), white),
                rail("TowpathRailBack", {0, 0, -1.96f}, {3.84f, 0.12f, 0.08f}, white),
                rail("LockSideRailL", {-1.96f, 0, 13.47f}, railAlong(5.06f), white),
                rail("LockSideRailR", {1.96f, 0, 13.47f}, railAlong(5.06f), white),
                rail("LockFarRailL", {-1.96f, 0, 20}, railAlong(4), white),
                rail("LockFarRailR", {1.96f, 0, 20}, railAlong(4), white),
                rail("WharfWallL", {-1.15f, kHigh, 28.21f}, {0.1f, 0.4f, 7.58f}, white),
                rail("WharfWallR", {1.15f, kHigh, 28.21f}, {0.1f, 0.4f, 7.58f}, white),
                crate("CrateA", -0.29f, 27, crateA, "Crates: shove them off the wharf"),
                crate("CrateB", 0.29f, 27, crateB),
                startPad(Color::hex(0x4F8FD0)),
                paint("TowpathEdge", {0, 0, 4.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("LockSideEdgeNear", {0, 0, 11.09f}, {3.8f, 0, 0.2f}, stripe),
                paint("LockSideEdgeFar", {0, 0, 15.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("LockFarEdgeNear", {0, 0, 18.15f}, {3.8f, 0, 0.2f}, stripe),
                paint("LockFarEdgeFar", {0, 0, 21.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("WharfEdge", {0, kHigh, 24.57f}, {2.2f, 0, 0.2f}, stripe),
                // The basin, the lock gates and the trees along it.
                underlay("Basin", -1.8f, Color::hex(0x35525E)),
                prop("LockGateL", Primitive::Box, {-3, -1.8f, 17}, {2, 2.2f, 0.4f}, Color::hex(0x4A3320)),
                prop("LockGateR", Primitive::Box, {3, -1.8f, 17}, {2, 2.2f, 0.4f}, Color::hex(0x4A3320)),
                prop("TrunkA", Primitive::Cylinder, {-6, -1.8f, 8}, {0.4f, 3.4f, 0.4f}, trunk),
                prop("TreeA", Primitive::Sphere, {-6, 1.2f, 8}, {3.2f, 3.6f, 3.2f}, leaves),
                prop("TrunkB", Primitive::Cylinder, {6.5f, -1.8f, 14}, {0.4f, 3.2f, 0.4f}, trunk),
                prop("TreeB", Primitive::Sphere, {6.5f, 1, 14}, {3, 3.4f, 3}, Color::hex(0xC0562A)),
                prop("TrunkC", Primitive::Cylinder, {-6.5f, -1.8f, 24}, {0.4f, 3.6f, 0.4f}, trunk),
                prop("TreeC", Primitive::Sphere, {-6.5f, 1.4f, 24}, {3.4f, 3.8f, 3.4f}, Color::hex(0xE0A030)),
                prop("Warehouse", Primitive::Box, {7, -1.8f, 32}, {7, 8, 10}, Color::hex(0x8E4A3A)),
            },
        .lights = {{.name = "Sun", .rotation = {38, -120, 0}, .color = Color::hex(0xFFE2B8), .intensity = 1.05f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 3.4f}, .radius = 1.1f},
                       {.position = {0, 0.3f, 14.6f}, .radius = 1.1f},
                       {.position = {0, 0.3f, 20}, .radius = 1.1f}},
        .goal = GoalPad{.position = {0, kHigh + 0.012f, 29.6f}, .size = {2.2f, 0.05f, 2.2f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // A crisp autumn day: a clear blue sky, a warm haze over the water.
        .look = {.sky = Color::hex(0x4F86C6), .horizon = Color::hex(0xF2D9B3),
                 .ambientSky = Color(0.52f, 0.56f, 0.64f), .ambientGround = Color(0.38f, 0.32f, 0.26f),
                 .fogStart = 35, .fogEnd = 120},
    };
}

}  // namespace tetrapod
