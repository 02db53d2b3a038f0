#include "game/content/levels/course/CourseLevels.h"
#include "game/content/levels/course/CoursePieces.h"

namespace tetrapod {

// Turn movers, the clockwork mill at dusk: two bridges over the mill race
// tip over sideways and back, and a double gate swings open between them.
// Cross a bridge while it lies flat (12 s and 16 s) and go through the gate
// while it stands open (16 s); beyond the gate its doors sweep the way as
// they open and close.
LevelRow courseLevel8() {
    using namespace course;
    using tp::Color;
    using tp::Primitive;
    const Color floor = Color::hex(0x6B5B4B), boards = Color::hex(0x7D6A55), white = Color::hex(0xE6DCC8);
    const Color brass = Color::hex(0xC9A227), plank = Color::hex(0x3E8E8A), iron = Color::hex(0x3A3A40);
    auto railAlong = [](float length) { return tp::Vec3{0.08f, 0.12f, length}; };
    return LevelRow{
        .name = "Level8",
        .pieces =
            {
                slab("Landing", {0, 0, 1}, {4, 0.5f, 6}, floor),
                slab("MillFloor", {0, 0, 10}, {4, 0.5f, 8}, boards),
                slab("Yard", {0, 0, 18.5f}, {4, 0.5f, 5}, floor),
                {.name = "TiltingBridge", .position = {0, -0.1f, 5}, .size = {1.6f, 0.2f, 1.98f}, .color = plank,
                 .material = {.friction = 0.9f}, .mass = 40, .label = "Tilting bridge: cross while it lies flat",
                 .mover = {.kind = MoverKind::Turn, .direction = {0, 0, 35}, .time = 2, .stoptime = 12}},
                // The doors turn on their centres beside the way, so they swing open away from the chair.
                {.name = "GateLeft", .position = {-2.2f, 0.46f, 10}, .size = {4.4f, 0.6f, 0.15f}, .color = brass,
                 .mass = 30, .label = "Gate: through while it stands open",
                 .mover = {.kind = MoverKind::Turn, .direction = {0, -90, 0}, .time = 3, .stoptime = 16}},
                {.name = "GateRight", .position = {2.2f, 0.46f, 10}, .size = {4.4f, 0.6f, 0.15f}, .color = brass,
                 .mass = 30, .mover = {.kind = MoverKind::Turn, .direction = {0, 90, 0}, .time = 3, .stoptime = 16}},
                {.name = "SecondTiltingBridge", .position = {0, -0.1f, 15}, .size = {1.6f, 0.2f, 1.98f}, .color = plank,
                 .material = {.friction = 0.9f}, .mass = 40, .label = "Tilting bridge: it tips the other way",
                 .mover = {.kind = MoverKind::Turn, .direction = {0, 0, -35}, .time = 2, .stoptime = 16}},
                rail("LandingRailL", {-1.96f, 0, 1}, railAlong(6), white),
                rail("LandingRailR", {1.96f, 0, 1}, railAlong(6), white),
                rail("LandingRailBack", {0, 0, -1.96f}, {3.84f, 0.12f, 0.08f}, white),
                rail("MillRailL", {-1.96f, 0, 10}, railAlong(8), white),
                rail("MillRailR", {1.96f, 0, 10}, railAlong(8), white),
                rail("YardRailL", {-1.96f, 0, 18.5f}, railAlong(5), white),
                rail("YardRailR", {1.96f, 0, 18.5f}, railAlong(5), white),
                rail("YardRailEnd", {0, 0, 20.96f}, {3.84f, 0.12f, 0.08f}, white),
                startPad(Color::hex(0x4F8FD0)),
                paint("LandingEdge", {0, 0, 3.85f}, {3.8f, 0, 0.2f}, brass),
                paint("MillEdgeNear", {0, 0, 6.15f}, {3.8f, 0, 0.2f}, brass),
                paint("GateLine", {0, 0, 9.4f}, {3.8f, 0, 0.12f}, Color::hex(0xB03A2E)),
                paint("MillEdgeFar", {0, 0, 13.85f}, {3.8f, 0, 0.2f}, brass),
                paint("YardEdge", {0, 0, 16.15f}, {3.8f, 0, 0.2f}, brass),
                // The doors' posts and the mill around them.
                prop("GatePostLeft", Primitive::Cylinder, {-2.2f, 0, 10}, {0.22f, 1.1f, 0.22f}, iron),
                prop("GatePostRight", Primitive::Cylinder, {2.2f, 0, 10}, {0.22f, 1.1f, 0.22f}, iron),
                underlay("MillRace", -5, Color::hex(0x233A4A)),
                prop("MillHouse", Primitive::Box, {-9, -5, 12}, {6, 11, 9}, Color::hex(0x8E5B3A)),
                prop("MillRoof", Primitive::Box, {-9, 6, 12}, {6.6f, 0.6f, 9.6f}, Color::hex(0x4A3B35)),
                prop("Wheel", Primitive::Cylinder, {-5.5f, -4, 12}, {6, 0.8f, 6}, Color::hex(0x5C4632)),
                prop("Chimney", Primitive::Box, {16, -5, 38}, {2.4f, 18, 2.4f}, Color::hex(0x9A4B38)),
            },
        .lights = {{.name = "Sun", .rotation = {28, 130, 0}, .color = Color::hex(0xFFC890), .intensity = 1.0f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 2.4f}, .radius = 1.1f},
                       {.position = {0, 0.3f, 7.6f}, .radius = 1.1f}},
        .goal = GoalPad{.position = {0, 0.012f, 18.6f}, .size = {2.4f, 0.05f, 2.4f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // Dusk: a violet sky over a warm glow low down.
        .look = {.sky = Color::hex(0x3A3569), .horizon = Color::hex(0xD98C6A),
                 .ambientSky = Color(0.46f, 0.44f, 0.60f), .ambientGround = Color(0.30f, 0.26f, 0.24f),
                 .fogStart = 25, .fogEnd = 95},
    };
}

}  // namespace tetrapod
