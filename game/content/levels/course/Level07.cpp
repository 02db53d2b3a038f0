#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Slide movers, the quarry: a lift carries the chair up onto the high bench,
// a bridge slides in across the cut and out again, and a second lift brings
// the chair down to the goal. Lifts stand 10 s at top and bottom, the bridge
// 14 s in place; walk on while they stand, stand still while they move.
LevelRow courseLevel7() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    const Color sand = Color::hex(0xC8A27A), bench = Color::hex(0xB48A62), dust = Color::hex(0xD9BE98);
    const Color lift = Color::hex(0xB03A2E), steel = Color::hex(0x5B7C99), white = Color::hex(0xEFE7DA);
    const Color cliff = Color::hex(0xA8714A), stripe = Color::hex(0x2B2B2B);
    constexpr float kHigh = 0.8f;  // the bench's top
    auto railAlong = [](float length) { return tp::Vec3{0.08f, 0.12f, length}; };
    return LevelRow{
        .name = "Level7",
        .pieces =
            {
                slab("Floor", {0, 0, 1}, {4, 0.5f, 6}, sand),
                // The benches go down past the lifts' lowest point: a wall, not a ledge to walk under.
                slab("Bench", {0, kHigh, 9.71f}, {4, 1.2f, 6.58f}, bench),
                slab("FarBench", {0, kHigh, 16.75f}, {4, 1.2f, 3.5f}, bench),
                slab("Yard", {0, 0, 23.96f}, {4, 0.5f, 6.08f}, sand),
                {.name = "Lift", .position = {0, -0.15f, 5.21f}, .size = {2.6f, 0.3f, 2.4f}, .color = lift,
                 .material = {.friction = 0.9f}, .label = "Lift: ride it up",
                 .mover = {.kind = MoverKind::Slide, .direction = {0, kHigh, 0}, .time = 4, .stoptime = 10}},
                {.name = "SlidingBridge", .position = {-3.2f, kHigh - 0.15f, 14}, .size = {2.4f, 0.3f, 1.98f},
                 .color = steel, .material = {.friction = 0.9f}, .label = "Sliding bridge: cross while it is in",
                 .mover = {.kind = MoverKind::Slide, .direction = {3.2f, 0, 0}, .time = 4, .stoptime = 14}},
                {.name = "LiftDown", .position = {0, kHigh - 0.15f, 19.71f}, .size = {2.6f, 0.3f, 2.4f}, .color = lift,
                 .material = {.friction = 0.9f}, .label = "Lift: down to the yard",
                 .mover = {.kind = MoverKind::Slide, .direction = {0, -kHigh, 0}, .time = 4, .stoptime = 10}},
                rail("FloorRailL", {-1.96f, 0, 1}, railAlong(6), white),
                rail("FloorRailR", {1.96f, 0, 1}, railAlong(6), white),
                rail("FloorRailBack", {0, 0, -1.96f}, {3.84f, 0.12f, 0.08f}, white),
                rail("BenchRailL", {-1.96f, kHigh, 9.71f}, railAlong(6.58f), white),
                rail("BenchRailR", {1.96f, kHigh, 9.71f}, railAlong(6.58f), white),
                rail("FarBenchRailL", {-1.96f, kHigh, 16.75f}, railAlong(3.5f), white),
                rail("FarBenchRailR", {1.96f, kHigh, 16.75f}, railAlong(3.5f), white),
                rail("YardRailL", {-1.96f, 0, 23.96f}, railAlong(6.08f), white),
                rail("YardRailR", {1.96f, 0, 23.96f}, railAlong(6.08f), white),
                rail("YardRailEnd", {0, 0, 26.96f}, {3.84f, 0.12f, 0.08f}, white),
                startPad(Color::hex(0x4F8FD0)),
                // Hazard paint where the ground ends at a lift or the cut.
                paint("FloorEdge", {0, 0, 3.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("BenchEdgeNear", {0, kHigh, 6.57f}, {3.8f, 0, 0.2f}, stripe),
                paint("BenchEdgeFar", {0, kHigh, 12.85f}, {3.8f, 0, 0.2f}, stripe),
                paint("FarBenchEdge", {0, kHigh, 15.15f}, {3.8f, 0, 0.2f}, stripe),
                paint("FarBenchEdgeLift", {0, kHigh, 18.35f}, {3.8f, 0, 0.2f}, stripe),
                paint("YardEdge", {0, 0, 21.07f}, {3.8f, 0, 0.2f}, stripe),
                // The pit far below and the quarry's walls.
                underlay("PitFloor", -8, Color::hex(0x8C5A3C)),
                prop("CliffLeft", Primitive::Box, {-16, -8, 12}, {12, 14, 60}, cliff),
                prop("CliffRight", Primitive::Box, {17, -8, 12}, {12, 11, 60}, cliff),
                prop("CliffFar", Primitive::Box, {0, -8, 46}, {60, 16, 10}, Color::hex(0x9C6642)),
                prop("Spoil", Primitive::Sphere, {10, -9, 30}, {12, 6, 9}, dust),
            },
        .lights = {{.name = "Sun", .rotation = {58, 35, 0}, .color = Color::hex(0xFFF0D8), .intensity = 1.15f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 2.2f}, .radius = 1.1f},
                       {.position = {0, kHigh + 0.3f, 11}, .radius = 1.1f}},
        .goal = GoalPad{.position = {0, 0.012f, 24.4f}, .size = {2.4f, 0.05f, 2.4f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // A hot, hazy afternoon: a bleached sky and warm dust in the distance.
        .look = {.sky = Color::hex(0x6C9BC9), .horizon = Color::hex(0xE9D3B4),
                 .ambientSky = Color(0.58f, 0.58f, 0.60f), .ambientGround = Color(0.42f, 0.34f, 0.26f),
                 .fogStart = 35, .fogEnd = 120},
    };
}

}  // namespace tetrapod
