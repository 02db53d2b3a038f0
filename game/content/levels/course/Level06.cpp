#include "game/content/levels/course/CourseKit.h"
#include "game/content/levels/course/CourseLevels.h"

namespace tetrapod {

// The harbour at sunset: two ferries cross open water. The first carries the
// chair straight ahead over the gap, the second sideways to the landing. Each
// stands 10 s at either end, long enough to walk on; while it moves, stand
// still, or walk off its edge into the water.
LevelRow courseLevel6() {
    using tp::Color;
    using namespace kit;
    const Color wood = Color::hex(0x8A6A4A), plank = Color::hex(0x9C7B57), rail = Color::hex(0xE8E2D0);
    const Color ferry = Color::hex(0xD9553B), stripe = Color::hex(0xF2C230);
    return LevelRow{
        .name = "Level6",
        .pieces =
            {
                deck("Quay", -2, 2, -2, 5, 0, wood),
                deck("Pier", -2, 2, 10.94f, 16, 0, plank),
                deck("Landing", 1.8f, 6.2f, 18.62f, 24.5f, 0, wood),
                // Ferries: top flush with the decks and a centimetre clear of them, so
                // that no foot drops into the joint.
                {.name = "Ferry", .position = {0, -0.15f, 6.21f}, .size = {2.6f, 0.3f, 2.4f}, .color = ferry,
                 .material = {.friction = 0.9f}, .mass = 200, .label = "Ferry: ride it across",
                 .mover = {.kind = MoverKind::Push, .direction = {0, 0, 1}, .speed = 0.5f, .distance = 3.5f,
                           .stoptime = 10}},
                {.name = "SideFerry", .position = {0, -0.15f, 17.31f}, .size = {3.4f, 0.3f, 2.6f}, .color = ferry,
                 .material = {.friction = 0.9f}, .mass = 200, .label = "Side ferry: it goes right",
                 .mover = {.kind = MoverKind::Push, .direction = {1, 0, 0}, .speed = 0.5f, .distance = 4,
                           .stoptime = 10}},
                railZ("QuayRailL", -1.96f, -2, 5, 0, rail),
                railZ("QuayRailR", 1.96f, -2, 5, 0, rail),
                railX("QuayRailBack", -1.96f, -1.92f, 1.92f, 0, rail),
                railZ("PierRailL", -1.96f, 10.94f, 16, 0, rail),
                railZ("PierRailR", 1.96f, 10.94f, 16, 0, rail),
                railZ("LandingRailL", 1.84f, 18.62f, 24.5f, 0, rail),
                railZ("LandingRailR", 6.16f, 18.62f, 24.5f, 0, rail),
                railX("LandingRailEnd", 24.46f, 1.88f, 6.12f, 0, rail),
                // Where the ground ends.
                paint("QuayEdge", -1.9f, 1.9f, 4.75f, 4.95f, 0, stripe),
                paint("PierEdgeNear", -1.9f, 1.9f, 10.99f, 11.19f, 0, stripe),
                paint("PierEdgeFar", -1.9f, 1.9f, 15.75f, 15.95f, 0, stripe),
                paint("LandingEdge", 1.9f, 6.1f, 18.67f, 18.87f, 0, stripe),
                // The harbour: water below, posts along the quays.
                {.name = "Water", .kind = PieceKind::Marking, .position = {0, -1.6f, 10}, .size = {240, 1, 240},
                 .color = Color::hex(0x1F5F7A), .castShadows = false, .shape = tp::Primitive::Plane},
                {.name = "PostA", .kind = PieceKind::Marking, .position = {-2.2f, -0.6f, 4.8f}, .size = {0.3f, 1.6f, 0.3f},
                 .color = Color::hex(0x5A4632), .shape = tp::Primitive::Cylinder},
                {.name = "PostB", .kind = PieceKind::Marking, .position = {2.2f, -0.6f, 4.8f}, .size = {0.3f, 1.6f, 0.3f},
                 .color = Color::hex(0x5A4632), .shape = tp::Primitive::Cylinder},
                {.name = "PostC", .kind = PieceKind::Marking, .position = {-2.2f, -0.6f, 11.2f}, .size = {0.3f, 1.6f, 0.3f},
                 .color = Color::hex(0x5A4632), .shape = tp::Primitive::Cylinder},
                {.name = "PostD", .kind = PieceKind::Marking, .position = {2.2f, -0.6f, 11.2f}, .size = {0.3f, 1.6f, 0.3f},
                 .color = Color::hex(0x5A4632), .shape = tp::Primitive::Cylinder},
                {.name = "Lighthouse", .kind = PieceKind::Marking, .position = {-14, 3, 30}, .size = {2.4f, 9, 2.4f},
                 .color = Color::hex(0xF4F1E8), .shape = tp::Primitive::Cylinder},
                {.name = "LighthouseBand", .kind = PieceKind::Marking, .position = {-14, 5, 30}, .size = {2.5f, 1.4f, 2.5f},
                 .color = Color::hex(0xC0392B), .shape = tp::Primitive::Cylinder},
                {.name = "Breakwater", .kind = PieceKind::Marking, .position = {10, -1.2f, 34}, .size = {40, 1.2f, 3},
                 .color = Color::hex(0x6E6A64)},
            },
        .lights = {{.name = "Sun", .rotation = {22, -55, 0}, .color = Color::hex(0xFFD2A0), .intensity = 1.1f}},
        .start = {.position = {0, 0, 0}, .facing = 0},
        .savePoints = {{.position = {0, 0.3f, 3.4f}, .radius = 1.1f},
                       {.position = {0, 0.3f, 14.8f}, .radius = 1.1f}},
        .goal = GoalPad{.position = {4, 0.012f, 21.2f}, .size = {2.4f, 0.05f, 2.4f}},
        .camera = {.position = {0, 2.5f, -3}, .orbits = {{{2.4f, 3.2f}, {1.3f, 3.6f}, {0.35f, 3.0f}}}, .vertical = 0.6f},
        // Sunset over the harbour: a deep blue sky going amber at the horizon.
        .look = {.sky = Color::hex(0x34568A), .horizon = Color::hex(0xF0B27A),
                 .ambientSky = Color(0.50f, 0.50f, 0.62f), .ambientGround = Color(0.30f, 0.30f, 0.34f),
                 .fogStart = 30, .fogEnd = 110},
    };
}

}  // namespace tetrapod
